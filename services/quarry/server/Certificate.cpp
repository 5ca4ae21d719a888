/*
 * Makes a self-signed X.509 certificate and its P-256 key with OpenSSL and writes both as PEM
 * files. MakeCertificate creates the two objects, Fill sets the fields and extensions and signs,
 * and WritePem writes the key first, then the certificate. The steps signal failure by a false
 * result, which MakeCertificate turns into a text; an empty optional means success. OpenSSL
 * objects are held in Owned, so an early return frees them.
 */
#include "services/quarry/server/Certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace Quarry::Server {

namespace {

// The free function is part of the type through integral_constant, so the pointer stores no
// deleter of its own.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

// The parser accepts IPv4 and IPv6 text and gives null for other text. The distinction matters
// because clients match an address against IP entries, not DNS ones.
bool IsAddress(const std::string& name) {
  const Owned<ASN1_OCTET_STRING, ASN1_OCTET_STRING_free> parsed(a2i_IPADDRESS(name.c_str()));
  return parsed != nullptr;
}

/// "DNS:a,IP:1.2.3.4": the subject's other names, in the form of an extension's configuration.
std::string AlternativeNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ',';
    text += IsAddress(name) ? "IP:" : "DNS:";
    text += name;
  }
  return text;
}

// Builds the extension from its configuration text, where a leading "critical," marks it critical.
// The certificate is passed as issuer and subject alike, since it signs itself. X509_add_ext adds
// a copy, so the extension made here is still freed here.
bool AddExtension(X509* certificate, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
  return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

bool Fill(X509* certificate, EVP_PKEY* key, const std::vector<std::string>& names) {
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return false;
  // With the top bit clear the number fits 16 bytes in DER; a set bit would need a 17th, zero byte
  // to keep it positive.
  serial[0] &= 0x7F;
  Owned<BIGNUM, BN_free> number(BN_bin2bn(serial, sizeof serial, nullptr));
  X509_NAME* subject = X509_get_subject_name(certificate);
  // Version 2 stands for X.509 v3, which extensions need. Validity begins an hour back, so a
  // client whose clock is somewhat behind accepts it at once, and ends after 5 * 365 = 1825 days.
  // The public key must be set before the subject key identifier, which is its hash, and signing
  // comes last because the signature covers everything before it.
  return number && X509_set_version(certificate, 2) == 1 &&
         BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)) &&
         X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) &&
         X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 365 * kCertificateYears) &&
         X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(names[0].c_str()), -1, -1, 0) == 1 &&
         X509_set_issuer_name(certificate, subject) == 1 && X509_set_pubkey(certificate, key) == 1 &&
         AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
         AddExtension(certificate, NID_ext_key_usage, "serverAuth") &&
         AddExtension(certificate, NID_subject_key_identifier, "hash") &&
         AddExtension(certificate, NID_subject_alt_name, AlternativeNames(names)) &&
         X509_sign(certificate, key, EVP_sha256()) > 0;
}

template <class Write>
bool WritePem(const std::string& path, Write write) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = write(file);
  // fclose comes first in the condition, so the file is closed even when write failed; buffered
  // bytes may meet a full disk only there.
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::optional<std::string> MakeCertificate(const std::vector<std::string>& names, const std::string& certificate,
                                           const std::string& key) {
  if (names.empty()) return std::string("a certificate needs a name");
  Owned<EVP_PKEY, EVP_PKEY_free> pair(EVP_EC_gen("P-256"));
  Owned<X509, X509_free> made(X509_new());
  if (!pair || !made || !Fill(made.get(), pair.get(), names)) return std::string("cannot make the certificate");
  namespace fs = std::filesystem;
  // The key's file is its owner's alone before the key goes into it.
  if (!WritePem(key, [](std::FILE*) { return true; })) return "cannot write " + key;
  std::error_code error;
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write, error);
  // Opening the file again empties it but keeps the permissions just set.
  if (error || !WritePem(key, [&pair](std::FILE* file) {
        return PEM_write_PrivateKey(file, pair.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      }))
    return "cannot write " + key;
  // When this fails, the new key file stays behind without its certificate.
  if (!WritePem(certificate, [&made](std::FILE* file) { return PEM_write_X509(file, made.get()) == 1; }))
    return "cannot write " + certificate;
  return std::nullopt;
}

}  // namespace Quarry::Server
