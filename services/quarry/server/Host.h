#pragma once

#include <cstddef>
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

/// The address of the peer of a connected socket, as text; empty when unknown.
std::string GetPeerAddress(int socket);
/// The key that address counts under where clients are limited by address:
/// an IPv4 address as it is (also when written as an IPv4-mapped IPv6 one),
/// an IPv6 address by its first 64 bits, which one user holds all of; any
/// other text as it is.
std::string KeyOfAddress(const std::string& address);
/// Shuts a connected socket down both ways, so that whoever reads or writes
/// it next fails; false when it was connected no more.
bool CutConnection(int socket);
/// Shuts a socket down both ways and closes it.
void CloseSocket(int socket);
/// Raises the limit of files open at once to wanted, as far as the system
/// lets this process; the limit then.
std::size_t RaiseFileLimit(std::size_t wanted);

}  // namespace Quarry::Server
