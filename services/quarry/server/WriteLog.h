#pragma once

#include "services/quarry/server/Protocol.h"

#include <cstdint>
#include <string>
#include <vector>

// The write logs of a repository. Every integer is unsigned little-endian.
//
// A client's Write payload: repository (class key, 4), then actions to the end:
//
// | code      | payload                                                        |
// |-----------|----------------------------------------------------------------|
// | 0 add     | field count (1); per field: key (4), length L (4), L bytes     |
// | 1 change  | record id (4); then as for 0                                   |
// | 2 remove  | record id (4)                                                  |
// | 4 clear   | nothing                                                        |
//
// A stored event log (one per revision) holds the same actions one after
// another, except that an add carries the record id the server gave it
// before its field count, as a change does.

namespace Quarry::Server {

enum Code : std::uint8_t { kAdd = 0, kChange = 1, kRemove = 2, kRemoveChunk = 3, kClear = 4 };

/// The largest field count one action holds.
inline constexpr std::size_t kMaxFields = 255;

struct Field {
  std::uint32_t key = 0;
  Bytes value;
};

struct Action {
  Code code = kClear;
  std::uint32_t record = 0;
  std::vector<Field> fields;
};

struct WriteBatch {
  std::uint32_t repository = 0;
  std::vector<Action> actions;
};

/// Reads a client's Write payload (views into it): false for anything but
/// whole actions of the codes above filling it exactly.
bool ReadWriteBatch(Bytes payload, WriteBatch& batch);

/// Reads a stored event log the same way.
bool ReadEvents(Bytes log, std::vector<Action>& events);
/// Appends action in the stored form; at most kMaxFields of its fields.
void WriteEvent(Writer& out, const Action& action);

/// The repository's logs (revision order) as one log of the same records:
/// a clear, then each live record's add with its merged fields (changes
/// after it when more than kMaxFields). False when a log does not read.
bool CompactLogs(const std::vector<std::string>& logs, Writer& compacted);

}  // namespace Quarry::Server
