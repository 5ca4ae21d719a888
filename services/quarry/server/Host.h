#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quarry::Server {

/// This machine's name, as clients in its network reach it by; empty when unknown.
std::string GetHostName();
/// The addresses of this machine's network interfaces, loopback ones included.
std::vector<std::string> GetHostAddresses();

/// A secret read from the standard input: on a terminal prompt is shown and
/// the typing is not echoed; otherwise the first line is taken. Nothing at
/// the input's end.
std::optional<std::string> ReadSecret(const std::string& prompt);
/// Whether the standard input is a terminal.
bool InputIsTerminal();

}  // namespace Quarry::Server
