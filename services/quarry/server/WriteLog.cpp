/*
 * Parses and writes the actions of a repository's logs, and merges many logs into one.
 * ReadWriteBatch and ReadEvents share one parser, which differs only in whether an add carries its
 * record id; WriteEvent writes what ReadEvents takes. CompactLogs replays the logs into a map and
 * writes out what is left. Parsed field values point into the input, which must outlive them.
 */
#include "services/quarry/server/WriteLog.h"

#include <algorithm>
#include <map>

namespace Quarry::Server {

namespace {

bool ReadFields(Reader& reader, Action& action) {
  std::uint8_t count = 0;
  if (!reader.U8(count)) return false;
  action.fields.resize(count);
  for (Field& field : action.fields) {
    std::uint32_t length = 0;
    if (!reader.U32(field.key) || !reader.U32(length) || !reader.Take(length, field.value)) return false;
  }
  return true;
}

/// Reads actions to the end of reader; adds carry an id when stored is set.
bool ReadActions(Reader& reader, bool stored, std::vector<Action>& actions) {
  actions.clear();
  while (!reader.AtEnd()) {
    std::uint8_t code = 0;
    reader.U8(code);
    Action action;
    action.code = static_cast<Code>(code);
    switch (code) {
      case kAdd:
        if (stored && !reader.U32(action.record)) return false;
        if (!ReadFields(reader, action)) return false;
        break;
      case kChange:
        if (!reader.U32(action.record) || !ReadFields(reader, action)) return false;
        break;
      case kRemove:
        if (!reader.U32(action.record)) return false;
        break;
      case kClear:
        break;
      default:
        return false;
    }
    actions.push_back(std::move(action));
  }
  return true;
}

}  // namespace

// The repository stays set when the actions do not parse, but their list is emptied, so no partial
// batch remains.
bool ReadWriteBatch(Bytes payload, WriteBatch& batch) {
  Reader reader(payload);
  if (!reader.U32(batch.repository)) return false;
  if (ReadActions(reader, false, batch.actions)) return true;
  batch.actions.clear();
  return false;
}

bool ReadEvents(Bytes log, std::vector<Action>& events) {
  Reader reader(log);
  if (ReadActions(reader, true, events)) return true;
  events.clear();
  return false;
}

void WriteEvent(Writer& out, const Action& action) {
  out.U8(action.code);
  if (action.code == kClear) return;
  out.U32(action.record);
  if (action.code == kRemove) return;
  // The count is one byte, so fields past 255 are dropped here; CompactLogs splits its records
  // beforehand to lose none.
  const std::size_t count = std::min(action.fields.size(), kMaxFields);
  out.U8(static_cast<std::uint8_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    out.U32(action.fields[i].key);
    out.U32(static_cast<std::uint32_t>(action.fields[i].value.size()));
    out.Append(action.fields[i].value);
  }
}

bool CompactLogs(const std::vector<std::string>& logs, Writer& compacted) {
  // Record id to its fields by key, views into logs.
  std::map<std::uint32_t, std::map<std::uint32_t, Bytes>> records;
  for (const std::string& log : logs) {
    std::vector<Action> events;
    if (!ReadEvents(AsBytes(log), events)) return false;
    for (const Action& event : events) {
      if (event.code == kClear) records.clear();
      if (event.code == kRemove) records.erase(event.record);
      if (event.code != kAdd && event.code != kChange) continue;
      // Makes the entry even for an action without fields, so an empty record survives; a later
      // value of a key replaces the earlier one.
      auto& fields = records[event.record];
      for (const Field& field : event.fields) fields[field.key] = field.value;
    }
  }
  // A default Action is a clear, so replaying the result starts from no records.
  WriteEvent(compacted, Action{});
  for (const auto& [record, fields] : records) {
    Action action{kAdd, record, {}};
    for (const auto& [key, value] : fields) {
      action.fields.push_back(Field{key, value});
      // A record of 600 fields becomes an add of 255, then changes of 255 and 90; one of exactly
      // 255 leaves an empty change, which the check after the loop skips.
      if (action.fields.size() < kMaxFields) continue;
      WriteEvent(compacted, action);
      action = Action{kChange, record, {}};
    }
    if (action.code == kAdd || !action.fields.empty()) WriteEvent(compacted, action);
  }
  return true;
}

}  // namespace Quarry::Server
