#pragma once
// Signing of the installers the service offers, with the test key: its
// secret half is written in this fixture's source, so no build of the
// program trusts it. The tests hand its public half to the update check
// themselves.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace devserver {

// The test key's public half.
std::array<unsigned char, 32> TestPublicKey();

// The detached Ed25519 signature of the bytes, in base64, by the secret key
// (crypto_sign_SECRETKEYBYTES bytes).
std::string SignWithKey(std::string_view bytes, const unsigned char* secretKey);
// The same by the test key.
std::string SignWithTestKey(std::string_view bytes);

// What a release signs for an installer it offers (README, "Installers are
// signed"): a fixed first line, the installer's SHA-256 as lower-case hex,
// the offered version and the silent flag, one "name:value" line each.
std::string OfferMessage(std::string_view installer, std::string_view version, bool silent);

// An update description as served: one whose Version has no
// "OfferSignature" gets the test key's signature of the offer of the
// installer its URL names in the update folder (the URL's last path
// segment, without its query), with its VersionID and Silent; a description
// that carries an OfferSignature, even an empty one, is served as it is.
std::string SignedDescription(const std::string& xml, const std::filesystem::path& updateDir);

}  // namespace devserver
