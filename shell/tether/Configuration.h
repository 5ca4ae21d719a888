#pragma once

#include "framework/core/Array.h"

namespace tether {

/// Where the maker's web service is, as the shell's settings name it; handed
/// to AquireLibrary, which keeps a copy for the library's life. Nothing here
/// is built in: with no server or no endpoint path every web-API request
/// fails at once.
///
/// The two addresses are kept scrambled, never in plain form: every use
/// unscrambles a fresh copy (Detail::GetServer, Detail::GetLoginURL).
struct Configuration {
  /// Key with which server and loginURL are unscrambled.
  unsigned int serverKey = 0;
  /// The host of the web service, with ":port" when it has one.
  Vantor::Array<unsigned char> server;
  /// The endpoint path of the account and custom calls, without a leading "/".
  Vantor::Array<unsigned char> loginURL;
  /// The PEM file the service's certificate is verified against, in place of
  /// the system's store; empty for the system's store.
  Vantor::WString trustedCertificates;

  /// A configuration of the plain texts, scrambled with a key of its own.
  static Configuration Make(Vantor::CStringView server, Vantor::CStringView loginURL,
                            Vantor::WStringView trustedCertificates);
};

/// The configuration the environment's service settings name:
///
/// | variable                  | setting                                 |
/// |---------------------------|-----------------------------------------|
/// | KERF_SERVICE_SERVER       | host of the web service ("host:port")   |
/// | KERF_SERVICE_PATH         | endpoint path of the account calls      |
/// | KERF_SERVICE_CERTIFICATES | trusted-certificate file (PEM), UTF-8   |
///
/// An unset variable leaves its setting empty.
Configuration ReadServiceSettings();

}  // namespace tether
