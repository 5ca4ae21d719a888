#pragma once

#include "services/quarry/CloudDB.h"
#include "services/quarry/tests/CloudTesting.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What the admin panels' tests read back from a real quarry-server: the
// actions its stored write logs hold, decoded by python3 from the server's
// file rather than by the server's own reader.

namespace Plexa::Nimbus::Testing {

/// One line per add or change of the repository's logs, in revision order:
/// "add" or "change", the record id, then each field as key=value in the
/// order stored (8 hex digits; the value in hex up to 64 bytes, its size
/// followed by "bytes" beyond).
inline constexpr char kDecodeStoredWrites[] = R"(import sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
for (log,) in db.execute("SELECT log FROM events WHERE repository = ? ORDER BY revision", (int(sys.argv[2]),)):
    at = 0
    while at < len(log):
        code = log[at]; at += 1
        if code == 4: continue
        (record,) = struct.unpack_from("<I", log, at); at += 4
        if code == 2: continue
        count = log[at]; at += 1
        fields = []
        for _ in range(count):
            key, size = struct.unpack_from("<II", log, at); at += 8
            value = log[at:at + size]; at += size
            fields.append("%08x=%s" % (key, value.hex() if size <= 64 else "%dbytes" % size))
        print(" ".join(["add" if code == 0 else "change", str(record)] + fields))
)";

inline std::vector<std::string> StoredWrites(const Quarry::Testing::QuarryServer& server, std::uint32_t repository) {
  const std::string script = server.GetFolder() + "/stored-writes.py";
  std::ofstream(script) << kDecodeStoredWrites;
  std::istringstream lines(
      Quarry::Testing::Printed("python3 " + script + " " + server.GetDatabase() + " " + std::to_string(repository)));
  std::vector<std::string> writes;
  for (std::string line; std::getline(lines, line);) writes.push_back(line);
  return writes;
}

/// Ticks until every write of database has been sent and answered and the
/// synchronisation each answer starts has ended; whether that came in time.
inline bool SettleWrites(Quarry::Database& database) {
  auto& cloud = static_cast<Quarry::Cloud::CloudDB&>(database);
  return Quarry::Testing::TickMainTimerUntil([&cloud] {
    const Quarry::Cloud::CloudDB::Batches* pending = cloud.GetPendingWrites();
    return (!pending || pending->Empty()) && !cloud.IsSynchronisePending() &&
           tether::Detail::GetLibrary().GetRequests().Empty();
  });
}

/// key as the decoder writes it.
inline std::string KeyText(Vantor::Key32 key) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(digits[key.GetValue() >> shift & 0xF]);
  return text;
}

}  // namespace Plexa::Nimbus::Testing
