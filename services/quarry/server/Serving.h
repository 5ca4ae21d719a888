#pragma once

#include "services/quarry/server/Connections.h"
#include "services/quarry/server/Log.h"
#include "services/quarry/server/Store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Quarry::Server {

/// What a run of the server needs: its files, where it listens, its limits.
struct Serving {
  static constexpr int kDefaultPort = 8443;
  /// The connections served at once at most: well above the clients a
  /// studio runs, so that slow clients leave threads for the others.
  static constexpr std::size_t kDefaultThreads = 2048;

  std::string database;
  std::string certificate;
  std::string key;
  std::string seed;
  std::string portFile;
  /// Gets the address the server listens at, as its clients name it
  /// ("ADDRESS:PORT", an IPv6 address in brackets), beside the port file.
  std::string addressFile;
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  std::size_t threads = kDefaultThreads;
  /// The connections one address may hold open at once.
  std::size_t perAddress = 64;
  /// How long a request's header may take, and its body beyond what a rate
  /// of a MiB a second needs (Connections).
  std::chrono::seconds deadline{5};
  std::int64_t tokenLifetime = Store::kTokenLifetime;
  long signInDelay = 1000;
  std::size_t logLimit = Store::kLogLimit;
  /// The bodies held in memory at once at most, and the rate below which
  /// one is cut past its deadline, in bytes a second (Connections).
  std::size_t bodies = Connections::kBodies;
  std::size_t bodyRate = Connections::kBodyRate;
  LogLevel logLevel = LogLevel::kInfo;
  /// How often the log sums up the events it counts (LogSummary).
  std::chrono::seconds logInterval{60};
};

/// The options of a command line by name, each with its value.
using Options = std::map<std::string, std::string>;

/// The decimal number text is, when it is one from low to high.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high);
/// Takes the option name out of options into value, a number from low to
/// high; what is wrong with it, when something is.
std::optional<std::string> TakeNumber(Options& options, const char* name, long long low, long long high,
                                      long long& value);
/// Reads "ADDRESS", "ADDRESS:PORT", "[IPv6]:PORT" or a bare IPv6 address
/// ("::") into serving's host and port (Serving::kDefaultPort when it names none);
/// what is wrong with it, when something is.
std::optional<std::string> ParseListen(const std::string& text, Serving& serving);
/// Takes the options every form of serving shares out of options into
/// serving: --listen, --port-file (which alone, without --listen, takes a
/// free port), --address-file, --token-lifetime, --threads, --sign-in-delay,
/// --deadline, --connections-per-address, --log-limit (MB), --body-memory (MB),
/// --body-rate (KiB a second), --log-level and --log-interval (seconds);
/// what is wrong with one, when something is.
std::optional<std::string> TakeServingOptions(Options& options, Serving& serving);

}  // namespace Quarry::Server
