#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quarry::Server {

/// The access levels of a repository, lowest first, and the attributes of its
/// schema's "Properties" that list their users (';'-separated account ids). A
/// user listed for a level has every lower one; reading is open to all while
/// the "read" list is empty.
enum Level : unsigned int { kReadLevel = 0, kWriteLevel = 1, kAdminLevel = 2 };
inline constexpr const char* kLevelNames[] = {"read", "write", "admin"};

/// Whether user has level in schema.
bool Grants(const std::string& schema, std::uint32_t user, unsigned int level);
/// The highest level user has in schema, or -1 for none.
int LevelOf(const std::string& schema, std::uint32_t user);
/// The ids level's list names.
std::vector<std::uint32_t> GetAccessList(const std::string& schema, unsigned int level);
/// schema with level's list replaced by users (in that order), written anew
/// by the XML format; nothing when schema has no "Properties" element.
std::optional<std::string> SetAccessList(const std::string& schema, unsigned int level,
                                         const std::vector<std::uint32_t>& users);

}  // namespace Quarry::Server
