#pragma once

#include <string_view>

namespace Quarry::Server {

/// Writes one line of the server's log to the standard error: the UTC time,
/// then text. Lines say which account did what from where; they never carry
/// a password, a token or a value of a record. Safe from any thread: each
/// line goes out in one write.
void Log(std::string_view text);

}  // namespace Quarry::Server
