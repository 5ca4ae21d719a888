/*
 * Turns the service's environment variables into a Configuration whose server and path are held
 * only as scrambled bytes. ReadServiceSettings gathers the texts and Make scrambles both addresses
 * under one key, which travels with them for unscrambling.
 */
#include "shell/tether/Configuration.h"

#include "framework/core/Constants.h"
#include "framework/core/Scrambler.h"
#include "framework/core/UTF8.h"

#include <cstdlib>

namespace tether {

using namespace Vantor;

namespace {

Array<unsigned char> Scramble(unsigned int key, CStringView text) {
  Array<unsigned char> bytes(ArrayViewOfType<const unsigned char>(
      reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()));
  // Works in place on the copy, so the caller's text stays as it was.
  Data::EncryptDecrypt32(key, bytes);
  return bytes;
}

// The view borrows the environment's own memory; Make copies the bytes before it returns.
CStringView GetVariable(const char* name) { return CStringView(std::getenv(name)); }

}  // namespace

Configuration Configuration::Make(CStringView server, CStringView loginURL, WStringView trustedCertificates) {
  Configuration configuration;
  // Differs from run to run, so the scrambled bytes are never the same twice; odd, so never 0.
  configuration.serverKey = static_cast<unsigned int>(kStartupTime) * 2654435761u | 1u;
  // The key must be set before this line, as both addresses are scrambled with it.
  configuration.server = Scramble(configuration.serverKey, server);
  configuration.loginURL = Scramble(configuration.serverKey, loginURL);
  configuration.trustedCertificates = trustedCertificates;
  return configuration;
}

Configuration ReadServiceSettings() {
  WString certificates;
  DecodeUTF8(GetVariable("KERF_SERVICE_CERTIFICATES"), certificates);
  return Configuration::Make(GetVariable("KERF_SERVICE_SERVER"), GetVariable("KERF_SERVICE_PATH"), certificates);
}

}  // namespace tether
