#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quarry::Server {

/// A key as a name: its four bytes in memory order as eight lower-case
/// hexadecimal digits, as files, paths, the clients' logs and the server's
/// name repositories, records and chunks ("0d0c0b0a" is 0x0A0B0C0D).

/// The key name stands for; nothing for any other name.
std::optional<std::uint32_t> KeyOfName(std::string_view name);
/// The name of key.
std::string NameOfKey(std::uint32_t key);

}  // namespace Quarry::Server
