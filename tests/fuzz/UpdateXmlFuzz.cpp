// The update description as the start-up check reads it from the download,
// its version ordered against a running one, then the installer check over
// the input taken as the installer: under the description's own offer
// signature, and under a valid signature of the input's offer by a key this
// target trusts, which must hold for that offer and for no other flag.
#include <sodium.h>

#include <cstdlib>

#include <juce_cryptography/juce_cryptography.h>

#include "FuzzSupport.h"
#include "client/windows/InstallerCheck.h"
#include "client/windows/UpdateInfo.h"
#include "client/windows/UpdateVersion.h"
#include "devserver/UpdateSigning.h"

namespace {

// A key pair of this process: the key the checks trust, and its secret half.
struct Signer {
  Signer() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(key.data(), secret);
  }
  UpdateKey key{};
  unsigned char secret[crypto_sign_SECRETKEYBYTES];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Signer signer;
  const std::string path = dorvfuzz::WriteInput(data, size, "update.xml");
  UpdateInfo info;
  info.ReadUpdateXml(path);
  CanonicalVersion(info.m_sVersionID);
  IsNewerVersion(info.m_sVersionID, "1.0.0");
  IsNewerVersion("1.0.0", info.m_sVersionID);

  const juce::File file(path);
  const UpdateKeys keys{signer.key};
  CheckInstaller(file, info.Offer(), keys);
  if (size == 0) return 0;
  InstallerOffer offer = info.Offer();
  offer.md5 = juce::MD5(data, size).toHexString().toStdString();
  offer.signature = devserver::SignWithKey(SignedOfferMessage(data, size, offer.version, offer.silent), signer.secret);
  if (CheckInstaller(file, offer, keys) != InstallerVerdict::Matches) std::abort();
  offer.silent = !offer.silent;
  if (CheckInstaller(file, offer, keys) != InstallerVerdict::NotSigned) std::abort();
  return 0;
}
