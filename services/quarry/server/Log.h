#pragma once

#include <optional>
#include <string_view>

namespace Quarry::Server {

/// How much the log says, from the least: kInfo (the default) has the start
/// and stop, sign-ins and their refusals, what administrators change, every
/// refusal and error; kDebug adds a line per write.
enum class LogLevel { kError, kInfo, kDebug };

/// The level named "error", "info" or "debug"; nothing for another name.
std::optional<LogLevel> ParseLogLevel(std::string_view name);
/// Lines of levels above level are left out from now on. Call before the
/// server's threads start.
void SetLogLevel(LogLevel level) noexcept;
/// Whether lines of level are written.
bool IsLogged(LogLevel level) noexcept;

/// Writes one line of the server's log to the standard error when level is
/// logged: the UTC time, then text. Lines say which account did what from
/// where; they never carry a password, a token or a value of a record. Safe
/// from any thread: each line goes out in one write.
void Log(std::string_view text, LogLevel level = LogLevel::kInfo);

}  // namespace Quarry::Server
