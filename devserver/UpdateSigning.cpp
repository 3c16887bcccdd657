/*
 * Signs update descriptions with an Ed25519 key made from a fixed seed, using libsodium.
 * SignedDescription parses the XML and finds the installer the Version element's URL names in the
 * update folder. It hashes that installer with SHA-256 into the text OfferMessage builds, then
 * signs the text with SignWithTestKey. The signature is inserted into the original text as an
 * OfferSignature attribute, leaving every other byte as it was. TestPublicKey gives the matching
 * public key for checking.
 */
#include "UpdateSigning.h"

#include <sodium.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace devserver {
namespace {

// The test key's seed. Public on purpose: the tests sign with it.
constexpr std::string_view kTestSeed = "0c50d400621a6d2e6ecbde04e34159141a49a7e359bd175b1f76e0bf5f85eaa6";

// sodium_init returns 1 when already initialized, so repeated calls pass; only a real failure
// aborts.
void InitSodium() {
  if (sodium_init() < 0) std::abort();
}

void TestKeyPair(unsigned char* publicKey, unsigned char* secretKey) {
  InitSodium();
  unsigned char seed[crypto_sign_SEEDBYTES];
  size_t length = 0;
  // The hex must decode to exactly crypto_sign_SEEDBYTES bytes; the same seed always yields the
  // same key pair.
  if (sodium_hex2bin(seed, sizeof seed, kTestSeed.data(), kTestSeed.size(), nullptr, &length, nullptr) != 0 ||
      length != sizeof seed)
    std::abort();
  crypto_sign_seed_keypair(publicKey, secretKey, seed);
}

// The installer's file in the update folder, by the URL's last path segment.
std::filesystem::path InstallerFor(const std::string& url, const std::filesystem::path& updateDir) {
  // Query and fragment go first; with no '/', rfind gives npos and npos + 1 is 0, so the whole
  // string is the name. Example: "/x/setup.exe?v=2" gives "setup.exe".
  const std::string path = url.substr(0, url.find_first_of("?#"));
  const std::string name = path.substr(path.rfind('/') + 1);
  // An empty path means no installer, and the caller then leaves the XML unsigned.
  if (name.empty() || name == "." || name == "..") return {};
  return updateDir / name;
}

// "Silent" as the program reads it: true when its first character after
// white space is one of "1tyTY".
bool SilentFlag(const char* value) {
  if (!value) return false;
  while (*value == ' ' || *value == '\t' || *value == '\r' || *value == '\n') ++value;
  // Example: "  yes" is true; "0", "" and a missing attribute are false.
  return *value && std::strchr("1tyTY", *value);
}

}  // namespace

std::array<unsigned char, 32> TestPublicKey() {
  static_assert(crypto_sign_PUBLICKEYBYTES == 32);
  std::array<unsigned char, 32> publicKey{};
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  // The secret key is made only to be discarded.
  TestKeyPair(publicKey.data(), secretKey);
  return publicKey;
}

std::string SignWithKey(std::string_view bytes, const unsigned char* secretKey) {
  InitSodium();
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       secretKey);
  // The size includes the terminating NUL, so text can be returned as a C string; the original
  // base64 alphabet with padding is used.
  char text[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, signature, sizeof signature, sodium_base64_VARIANT_ORIGINAL);
  return text;
}

std::string SignWithTestKey(std::string_view bytes) {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
  TestKeyPair(publicKey, secretKey);
  return SignWithKey(bytes, secretKey);
}

std::string OfferMessage(std::string_view installer, std::string_view version, bool silent) {
  InitSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(installer.data()), installer.size());
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  // The signed text binds the installer's hash, the version and the silent flag together, one
  // "key:value" line each after the header line.
  return "Dorv update offer v1\nsha256:" + std::string(hex) + "\nversion:" + std::string(version) + "\nsilent:" +
         (silent ? "1" : "0") + "\n";
}

std::string SignedDescription(const std::string& xml, const std::filesystem::path& updateDir) {
  TiXmlDocument document;
  document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* version = root ? root->FirstChildElement("Version") : nullptr;
  // Unchanged when there is no Version element, it is already signed, or it has no URL; only the
  // root's first Version child is read.
  if (!version || version->Attribute("OfferSignature") || !version->Attribute("URL")) return xml;
  const std::filesystem::path installer = InstallerFor(version->Attribute("URL"), updateDir);
  std::error_code error;
  if (installer.empty() || !std::filesystem::is_regular_file(installer, error)) return xml;
  // The attribute goes into the text as it is, after the element's name.
  const size_t at = xml.find("<Version");
  if (at == std::string::npos) return xml;
  std::ifstream in(installer, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* versionID = version->Attribute("VersionID");
  const std::string signature =
      SignWithTestKey(OfferMessage(bytes, versionID ? versionID : "", SilentFlag(version->Attribute("Silent"))));
  std::string signedXml = xml;
  // Inserted right after the element name, so the attribute becomes the element's first.
  signedXml.insert(at + std::string("<Version").size(), " OfferSignature=\"" + signature + "\"");
  return signedXml;
}

}  // namespace devserver
