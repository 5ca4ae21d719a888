#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "services/quarry/server/Protocol.h"
#include "services/quarry/server/WriteLog.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The bodies of the requests the server's tests and benchmarks send, as
// Kerf's clients make them.

namespace Quarry::Server::Testing {

inline std::string Le32(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
inline std::string ToString(const std::basic_string<unsigned char>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

/// A POST body: the envelope with token and chunks.
inline std::string Envelope(const std::string& token,
                            const std::vector<std::pair<std::uint32_t, std::string>>& chunks) {
  std::vector<Chunk> written;
  for (const auto& [key, bytes] : chunks) written.push_back(Chunk{key, AsBytes(bytes)});
  return ToString(WriteEnvelope(AsBytes(token), written));
}

/// A store batch of space: requests numbered from 1 in order.
inline std::string BatchBody(const std::string& token, const std::string& space,
                             const std::vector<std::pair<std::uint32_t, std::string>>& requests) {
  Writer header;
  header.Append(kProtocolVersion);
  header.Text(space);
  header.Text("");
  std::vector<std::pair<std::uint32_t, std::string>> chunks{{kApiHeader, ToString(header.Get())}};
  std::uint32_t number = 0;
  for (const auto& request : requests) {
    chunks.emplace_back(kClientMarker, Le32(++number));
    chunks.push_back(request);
  }
  return Envelope(token, chunks);
}

/// Text fields packed as a record, as the service client packs its requests' records.
inline std::string PackedFields(const std::vector<std::pair<std::uint32_t, std::string>>& fields) {
  using Setter = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;
  Vantor::Data::Dynamic record;
  for (const auto& [key, text] : fields) {
    Vantor::Array<unsigned char> bytes;
    for (const char c : text) bytes.Append(static_cast<unsigned char>(c));
    Setter::Set(record, Vantor::Key32(key), bytes);
  }
  Vantor::Array<unsigned char> packed;
  Vantor::File::ibinary.OnPack(record, packed);
  return std::string(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize());
}

/// The sign-in chunk's credentials.
inline std::string Credentials(const std::string& email, const std::string& password) {
  return PackedFields({{kUserName, email}, {kPassword, password}});
}

/// A custom call's POST body: command over its text fields, in the envelope with token.
inline std::string CustomCall(const std::string& token, std::uint32_t command,
                              const std::vector<std::pair<std::uint32_t, std::string>>& fields) {
  Writer custom;
  custom.U32(0);
  custom.U32(command);
  return Envelope(token, {{kCustom, ToString(custom.Get()) + PackedFields(fields)}});
}

/// The keys of the cloud database commands the tests send.
inline constexpr std::uint32_t kSynchronise = 0xD4108B9Au;
inline constexpr std::uint32_t kSetSchema = 0x96A81BC2u;
inline constexpr std::uint32_t kWrite = 0x0E65A530u;
inline constexpr std::uint32_t kGetChunks = 0xFBE20731u;
inline constexpr std::uint32_t kCompact = 0x341DA4ECu;
inline constexpr std::uint32_t kCompileCaches = 0x6E6016F5u;
inline constexpr std::uint32_t kDrive = 0x0D0DD3DFu;
inline constexpr std::uint32_t kMetaData = 0x881F19A6u;

/// Appends an action's fields: their count, then each key, size and value.
inline void AppendFields(Writer& payload, const std::vector<std::pair<std::uint32_t, std::string>>& fields) {
  payload.U8(static_cast<std::uint8_t>(fields.size()));
  for (const auto& [key, value] : fields) {
    payload.U32(key);
    payload.U32(static_cast<std::uint32_t>(value.size()));
    payload.Append(std::string_view(value));
  }
}

/// A Write payload adding one record of fields.
inline std::string AddRecord(std::uint32_t repository,
                             const std::vector<std::pair<std::uint32_t, std::string>>& fields) {
  Writer payload;
  payload.U32(repository);
  payload.U8(kAdd);
  AppendFields(payload, fields);
  return ToString(payload.Get());
}

/// A Write payload changing record's fields.
inline std::string ChangeRecord(std::uint32_t repository, std::uint32_t record,
                                const std::vector<std::pair<std::uint32_t, std::string>>& fields) {
  Writer payload;
  payload.U32(repository);
  payload.U8(kChange);
  payload.U32(record);
  AppendFields(payload, fields);
  return ToString(payload.Get());
}

/// A GetChunks payload for keys of records.
inline std::string GetChunksOf(std::uint32_t repository, const std::vector<std::uint32_t>& keys,
                               const std::vector<std::uint32_t>& records) {
  Writer payload;
  payload.U32(repository);
  payload.U32(static_cast<std::uint32_t>(keys.size()));
  for (const std::uint32_t key : keys) payload.U32(key);
  payload.U32(static_cast<std::uint32_t>(records.size() * 4));
  for (const std::uint32_t record : records) payload.U32(record);
  return ToString(payload.Get());
}

/// The values of a GetChunks answer: per record, per key, the bytes (empty for none).
inline std::vector<std::vector<std::string>> ChunkValues(const std::string& answer) {
  std::vector<std::vector<std::string>> records;
  Reader reader(AsBytes(answer));
  std::uint32_t count = 0;
  if (!reader.U32(count)) return records;
  for (std::uint32_t i = 0, key = 0; i < count; ++i) reader.U32(key);
  for (std::uint32_t id = 0; reader.U32(id);) {
    std::vector<std::string>& values = records.emplace_back();
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t size = 0;
      Bytes bytes;
      if (!reader.U32(size) || !reader.Take(size, bytes)) return {};
      values.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  return records;
}

/// A Synchronise payload from revision 0 for keys.
inline std::string SynchroniseFrom0(std::uint32_t repository, const std::vector<std::uint32_t>& keys) {
  Writer payload;
  payload.U32(repository);
  payload.U32(0);
  payload.U32(0);
  payload.U32(static_cast<std::uint32_t>(keys.size()));
  for (const std::uint32_t key : keys) payload.U32(key);
  return ToString(payload.Get());
}

/// A Drive payload: repository, sub-command, folder, name, then extra.
inline std::string DrivePayload(std::uint32_t repository, std::uint32_t command, const std::string& folder,
                                const std::string& name, const std::string& extra = "") {
  Writer payload;
  payload.U32(repository);
  payload.U32(command);
  payload.Text(folder);
  payload.Text(name);
  payload.Append(std::string_view(extra));
  return ToString(payload.Get());
}

}  // namespace Quarry::Server::Testing
