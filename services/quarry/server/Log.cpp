/*
 * Writes lines stamped in UTC to the standard error, dropping those above one process-wide level
 * that can change while threads log.
 */
#include "services/quarry/server/Log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

namespace Quarry::Server {

namespace {

std::atomic<LogLevel> gLevel{LogLevel::kInfo};

/// The levels by name, from the least.
constexpr std::pair<std::string_view, LogLevel> kLevels[] = {
    {"error", LogLevel::kError}, {"info", LogLevel::kInfo}, {"debug", LogLevel::kDebug}};

}  // namespace

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
  for (const auto& [named, level] : kLevels)
    if (named == name) return level;
  return std::nullopt;
}

// Relaxed order is enough, since the level guards no other data.
void SetLogLevel(LogLevel level) noexcept { gLevel.store(level, std::memory_order_relaxed); }

// Needs the enum's values to rise with detail: at kInfo, errors pass and debug lines do not.
bool IsLogged(LogLevel level) noexcept { return level <= gLevel.load(std::memory_order_relaxed); }

void Log(std::string_view text, LogLevel level) {
  if (!IsLogged(level)) return;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
  std::string line = std::string(stamp) + " quarry-server: ";
  line.append(text);
  line.push_back('\n');
  // One call writes the whole line, newline included, so lines of concurrent threads do not mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace Quarry::Server
