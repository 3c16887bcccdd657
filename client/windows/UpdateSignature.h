#pragma once
// The signature that lets an installer run: one Ed25519 signature, in base64,
// over the offer a release makes (the installer's SHA-256, its version and
// whether it installs silently), checked against the keys the caller trusts.
// Any thread.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

using UpdateKey = std::array<unsigned char, 32>;
using UpdateKeys = std::vector<UpdateKey>;

// The keys the program trusts: the release key it was built with, or none.
UpdateKeys ReleaseUpdateKeys();

// The message a release signs for an offer of the installer's bytes: their
// SHA-256 as lower-case hex (64 digits), the description's VersionID as
// UTF-8 and the silent flag. Digest and flag have fixed lengths, so no
// version text can make two offers one message.
std::string SignedOfferMessage(const unsigned char* installer, size_t size, const std::string& version, bool silent);

// Whether the base64 signature over the message is by one of the keys.
bool IsSignedWithUpdateKey(const std::string& message, const std::string& signatureBase64, const UpdateKeys& keys);
