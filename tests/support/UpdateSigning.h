#pragma once
// Signatures of installer offers as a release makes them, with the test key
// of the local service (devserver/UpdateSigning.h), whose public half the
// tests hand to the update check, or with a key nobody trusts.
#include <array>
#include <string>

namespace dorvtest {

// The test key's public half.
std::array<unsigned char, 32> TestUpdateKey();
// The offer signature of the installer's bytes with version and silent flag,
// in base64, by the test key.
std::string SignOfferWithTestKey(const std::string& installer, const std::string& version, bool silent);
// The same by a fresh key pair that nobody trusts.
std::string SignOfferWithUnknownKey(const std::string& installer, const std::string& version, bool silent);
// The signature of the bytes alone, as older descriptions carried it in
// "Signature", by the test key.
std::string SignBytesWithTestKey(const std::string& bytes);

}  // namespace dorvtest
