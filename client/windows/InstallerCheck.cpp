/*
 * Judges a file against an offer, cheapest checks first: not a link and present as a file, then a
 * size within the large-file body limit, then a read-only mapping of matching length. Next the MD5
 * hex is compared with offer.md5, and last the signature is checked over SignedOfferMessage of the
 * bytes, version and silent flag. Every failure before that last step returns NotTheDescribedFile;
 * only the signature step returns NotSigned.
 */
#include "client/windows/InstallerCheck.h"

#include <juce_cryptography/juce_cryptography.h>

#include "net/TransferLimits.h"

InstallerVerdict CheckInstaller(const juce::File& file, const InstallerOffer& offer, const UpdateKeys& keys) {
  if (file.isSymbolicLink() || !file.existsAsFile()) return InstallerVerdict::NotTheDescribedFile;
  const juce::int64 size = file.getSize();
  if (size <= 0 || size > Net::LimitsFor(Net::RequestKind::LargeFile).maxBodyBytes)
    return InstallerVerdict::NotTheDescribedFile;
  // Mapped, not read: the digests are taken over the whole file at once
  // without holding a copy of it.
  const juce::MemoryMappedFile mapped(file, juce::MemoryMappedFile::readOnly);
  const auto* bytes = static_cast<const unsigned char*>(mapped.getData());
  if (!bytes || static_cast<juce::int64>(mapped.getSize()) != size) return InstallerVerdict::NotTheDescribedFile;
  // The hex text is compared byte for byte, so an offer MD5 written in a different letter case
  // does not match.
  if (juce::MD5(bytes, mapped.getSize()).toHexString().toStdString() != offer.md5)
    return InstallerVerdict::NotTheDescribedFile;
  const std::string message = SignedOfferMessage(bytes, mapped.getSize(), offer.version, offer.silent);
  if (!IsSignedWithUpdateKey(message, offer.signature, keys)) return InstallerVerdict::NotSigned;
  return InstallerVerdict::Matches;
}
