/*
 * Verifies update offers with libsodium. ReleaseUpdateKeys decodes the build's hex public key.
 * SignedOfferMessage builds the prefixed text with the installer's SHA-256, its version and its
 * silent flag. IsSignedWithUpdateKey checks a detached Ed25519 signature of that text against each
 * trusted key.
 */
#include "client/windows/UpdateSignature.h"

#include <sodium.h>

#include <string_view>

namespace {

// The release key's public half as hex, or "" (set by the build).
constexpr std::string_view kReleaseKey = DORV_UPDATE_RELEASE_KEY;

// Fixed, so that a signature over anything else this key may ever sign never
// passes for an offer.
constexpr std::string_view kOfferPrefix = "Dorv update offer v1\n";

// Succeeds only when the whole text decodes with no ignored characters and yields exactly size
// bytes, so a shorter or longer signature fails.
bool FromBase64(const std::string& text, unsigned char* out, size_t size) {
  size_t length = 0;
  return sodium_base642bin(out, size, text.data(), text.size(), nullptr, &length, nullptr,
                           sodium_base64_VARIANT_ORIGINAL) == 0 &&
         length == size;
}

}  // namespace

UpdateKeys ReleaseUpdateKeys() {
  UpdateKey key{};
  size_t length = 0;
  // An empty, non-hex or wrong-length key yields no keys at all.
  if (kReleaseKey.empty() || sodium_hex2bin(key.data(), key.size(), kReleaseKey.data(), kReleaseKey.size(), nullptr,
                                            &length, nullptr) != 0 ||
      length != key.size())
    return {};
  return {key};
}

std::string SignedOfferMessage(const unsigned char* installer, size_t size, const std::string& version, bool silent) {
  // An empty message on failed init makes IsSignedWithUpdateKey return false.
  if (sodium_init() < 0) return {};
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, installer, size);
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  // Example for version 2.1, shown: the prefix line, then sha256:<64 hex digits>, version:2.1 and
  // silent:0, each ending in a newline.
  std::string message(kOfferPrefix);
  message += "sha256:" + std::string(hex) + "\n";
  message += "version:" + version + "\n";
  message += std::string("silent:") + (silent ? "1" : "0") + "\n";
  return message;
}

bool IsSignedWithUpdateKey(const std::string& message, const std::string& signatureBase64, const UpdateKeys& keys) {
  if (message.empty() || sodium_init() < 0) return false;
  unsigned char signature[crypto_sign_BYTES];
  if (!FromBase64(signatureBase64, signature, sizeof signature)) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  for (const UpdateKey& key : keys)
    if (crypto_sign_verify_detached(signature, bytes, message.size(), key.data()) == 0) return true;
  return false;
}
