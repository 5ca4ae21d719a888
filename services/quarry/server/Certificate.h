#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quarry::Server {

/// The years a certificate MakeCertificate makes is valid.
inline constexpr int kCertificateYears = 5;

/// Writes a new self-signed certificate for names (host names or IP
/// addresses, the first also its common name) with a new P-256 key, as the
/// PEM files certificate and key, the key readable by its owner alone.
/// Clients trust the certificate itself and check that the name they reach
/// the server by is one of names. What went wrong otherwise.
std::optional<std::string> MakeCertificate(const std::vector<std::string>& names, const std::string& certificate,
                                           const std::string& key);

}  // namespace Quarry::Server
