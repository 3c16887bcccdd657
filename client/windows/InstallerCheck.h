#pragma once
// Whether a file is the installer an update description offers: a plain file
// (no link) of a size an installer can have, whose MD5 as lower-case hex is
// the description's byte for byte, and whose SHA-256, together with the
// offered version and silent flag, carries the description's offer signature
// by one of the trusted keys. The size is checked first, so that a huge file
// is refused without reading it.
#include <string>

#include <juce_core/juce_core.h>

#include "client/windows/UpdateSignature.h"

// What the description says of its installer.
struct InstallerOffer {
  std::string md5;
  std::string version;
  bool silent = false;
  std::string signature;  // "OfferSignature"
};

enum class InstallerVerdict {
  Matches,
  NotTheDescribedFile,  // missing, a link, a wrong size or another MD5
  NotSigned,            // no offer signature, or none by a trusted key
};

InstallerVerdict CheckInstaller(const juce::File& file, const InstallerOffer& offer, const UpdateKeys& keys);
