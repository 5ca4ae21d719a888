#include "services/quarry/server/Log.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace Quarry::Server {

void Log(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
  std::string line = std::string(stamp) + " quarry-server: ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace Quarry::Server
