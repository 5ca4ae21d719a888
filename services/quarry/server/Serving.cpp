/*
 * Turns the text of command-line options into the limits, address and file names a server runs
 * with. TakeServingOptions is the way in: it hands numbers to TakeNumber and the address to
 * ParseListen, and each option that was read well leaves the map, so what remains is the caller's
 * to take or refuse. TakeNumber, ParseListen and TakeServingOptions return a sentence for the user
 * on failure and nothing on success; ParseNumber is the other way round, with nothing meaning that
 * the text is no fitting number.
 */
#include "services/quarry/server/Serving.h"

#include <charconv>
#include <tuple>

namespace Quarry::Server {

// The whole text has to be the number: from_chars stops at the first character it cannot use, so
// "80x" yields 80 but ends early and is refused. It skips no leading space and takes no plus sign,
// and a number beyond long long sets error. Both bounds are inclusive.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

std::optional<std::string> TakeNumber(Options& options, const char* name, long long low, long long high,
                                      long long& value) {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  const std::optional<long long> number = ParseNumber(found->second, low, high);
  if (!number)
    return std::string(name) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
           ", not " + found->second;
  value = *number;
  options.erase(found);
  return std::nullopt;
}

// The colons decide the form: "[::1]:9000" gives ::1 and 9000, "localhost:80" has one colon and is
// split there, and "::" has two, so it is all host and gets the default port.
std::optional<std::string> ParseListen(const std::string& text, Serving& serving) {
  std::string host = text;
  std::optional<std::string> port;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) return "--listen " + text + ": the [ of an IPv6 address has no ]";
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return "--listen " + text + ": a : and the port follow the ]";
      port = text.substr(close + 2);
    }
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos && text.find(':') == colon) {
    // One colon parts an address and a port; more are an IPv6 address alone.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty()) return "--listen " + text + " names no address";
  if (port && port->empty()) return "--listen " + text + " names no port after its :";
  const std::optional<long long> number = port ? ParseNumber(*port, 0, 65535) : Serving::kDefaultPort;
  if (!number) return "--listen " + text + ": " + *port + " is no port (0 to 65535)";
  // Host and port are set together, after both have passed, so a refused text leaves serving as it
  // was.
  serving.host = host;
  serving.port = static_cast<int>(*number);
  return std::nullopt;
}

std::optional<std::string> TakeServingOptions(Options& options, Serving& serving) {
  // Each value starts as serving has it, so an option that is not given keeps its setting. Sizes
  // are shifted down to the unit of their option and back up below; a default has to be a whole
  // number of those units to come through unchanged.
  long long lifetime = serving.tokenLifetime, threads = static_cast<long long>(serving.threads),
            delay = serving.signInDelay, deadline = serving.deadline.count(),
            perAddress = static_cast<long long>(serving.perAddress),
            logLimit = static_cast<long long>(serving.logLimit >> 20),
            bodies = static_cast<long long>(serving.bodies >> 20),
            bodyRate = static_cast<long long>(serving.bodyRate >> 10), interval = serving.logInterval.count();
  // The first wrong option ends the loop before anything is written to serving. A hundred years is
  // 3153600000 seconds, more than 32 bits hold, hence the LL.
  for (const auto& [name, low, high, value] :
       {std::tuple<const char*, long long, long long, long long*>{"--token-lifetime", 1, 100LL * 365 * 24 * 3600,
                                                                  &lifetime},
        {"--threads", 1, 65536, &threads},
        {"--sign-in-delay", 1, 3600000, &delay},
        {"--deadline", 1, 3600, &deadline},
        {"--connections-per-address", 1, 65536, &perAddress},
        {"--log-limit", 1, 65536, &logLimit},
        {"--body-memory", 8, 65536, &bodies},
        {"--body-rate", 1, 1 << 20, &bodyRate},
        {"--log-interval", 1, 24 * 3600, &interval}})
    if (auto wrong = TakeNumber(options, name, low, high, *value)) return wrong;
  serving.tokenLifetime = lifetime;
  serving.threads = static_cast<std::size_t>(threads);
  serving.signInDelay = static_cast<long>(delay);
  serving.deadline = std::chrono::seconds(deadline);
  serving.perAddress = static_cast<std::size_t>(perAddress);
  serving.logLimit = static_cast<std::size_t>(logLimit) << 20;
  serving.bodies = static_cast<std::size_t>(bodies) << 20;
  serving.bodyRate = static_cast<std::size_t>(bodyRate) << 10;
  serving.logInterval = std::chrono::seconds(interval);
  if (const auto level = options.find("--log-level"); level != options.end()) {
    const std::optional<LogLevel> parsed = ParseLogLevel(level->second);
    if (!parsed) return "--log-level takes error, info or debug, not " + level->second;
    serving.logLevel = *parsed;
    options.erase(level);
  }
  const auto listen = options.find("--listen");
  // Noted before the erase, which ends the iterator, because --port-file below still has to know.
  const bool listenGiven = listen != options.end();
  if (listenGiven) {
    if (auto wrong = ParseListen(listen->second, serving)) return wrong;
    options.erase(listen);
  }
  if (const auto found = options.find("--port-file"); found != options.end()) {
    serving.portFile = found->second;
    // A port file alone, as the tests give it, takes a free port.
    if (!listenGiven) serving.port = 0;
    options.erase(found);
  }
  if (const auto found = options.find("--address-file"); found != options.end()) {
    serving.addressFile = found->second;
    options.erase(found);
  }
  return std::nullopt;
}

}  // namespace Quarry::Server
