/*
 * Offers are built by the service's OfferMessage and signed with its test key, or with a throwaway
 * libsodium key pair.
 */
#include "UpdateSigning.h"

#include <sodium.h>

#include "devserver/UpdateSigning.h"

namespace dorvtest {

std::array<unsigned char, 32> TestUpdateKey() { return devserver::TestPublicKey(); }

std::string SignOfferWithTestKey(const std::string& installer, const std::string& version, bool silent) {
  return devserver::SignWithTestKey(devserver::OfferMessage(installer, version, silent));
}

std::string SignOfferWithUnknownKey(const std::string& installer, const std::string& version, bool silent) {
  // A fresh pair on every call, and its public half is dropped, so no check can know it.
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(publicKey, secretKey);
  return devserver::SignWithKey(devserver::OfferMessage(installer, version, silent), secretKey);
}

std::string SignBytesWithTestKey(const std::string& bytes) { return devserver::SignWithTestKey(bytes); }

}  // namespace dorvtest
