#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The record store server's wire formats, read and written. Every integer
// is unsigned little-endian; a text is a 16-bit byte count and the bytes.
//
// Request envelope (the body of every POST):
//
// | offset | size | field                                  |
// |--------|------|----------------------------------------|
// | 0      | 4    | kWebApi 0xDA2A5A9D                     |
// | 4      | 4    | version, 0                             |
// | 8      | 4    | kRequest 0x9FBED0EE                    |
// | 12     | 4    | reserved, 0                            |
// | 16     | 2    | T: token length                        |
// | 18     | T    | the sign-in token (empty: nobody)      |
// | 18 + T | 4    | N: chunk count                         |
// | 22 + T | ...  | N chunks: key (4), length L (4), bytes |
//
// Reply: kWebApi, result (0 accepted), chunk count, chunks as above.
//
// A store batch is the envelope's chunks: the header chunk kApiHeader
// ("02.2", namespace as text, a text), then pairs of a marker chunk
// kClientMarker (4 bytes: the request number) and the request's chunk.
//
// The chunks a reply carries besides the commands' own answers, each
// written by one function below:
//
// | chunk           | content                                   | written by  |
// |-----------------|-------------------------------------------|-------------|
// | kError          | 32-bit value 0, a text                    | AddError    |
// | kLog            | 8-bit level kNoteLevel, a text            | AddLog      |
// | a message list  | texts one after another (sign-in, account | AddMessages |
// | (kError, ...)   | calls), read until the chunk ends         |             |

namespace Quarry::Server {

inline constexpr std::uint32_t kWebApi = 0xDA2A5A9Du;
inline constexpr std::uint32_t kRequest = 0x9FBED0EEu;
inline constexpr std::uint32_t kApiHeader = 0x6795D056u;
inline constexpr std::uint32_t kClientMarker = 0x2944A186u;
inline constexpr std::uint32_t kLog = 0x0B8804E7u;
inline constexpr std::uint32_t kError = 0x0D2011CFu;
inline constexpr std::uint32_t kSignIn = 0x0D9CE89Eu;
/// Ends the envelope's token; its content is empty. The key of "Logout".
inline constexpr std::uint32_t kSignOut = 0xC13A173Fu;
inline constexpr std::uint32_t kNewAccount = 0x9CE19406u;
inline constexpr std::uint32_t kUserName = 0xFE18CD45u;
inline constexpr std::uint32_t kPassword = 0x0B889F10u;
inline constexpr std::uint32_t kGetRepositories = 0x965C7BEDu;
inline constexpr std::uint32_t kAdminRequest = 0xD4FF8EF3u;
/// The custom call: token body length (4), token body, command (4), then a
/// record packed in the binary property-set format to the end.
inline constexpr std::uint32_t kCustom = 0xACAEE5A0u;
inline constexpr std::string_view kProtocolVersion = "02.2";
/// Requests in one batch at most: far more than one tick of a client queues.
inline constexpr std::size_t kMaxRequests = 4096;
/// The level of the server's "Log" chunks: a note, below the client's errors and warnings.
inline constexpr std::uint8_t kNoteLevel = 3;

/// A view of some bytes inside a body.
using Bytes = std::basic_string_view<unsigned char>;

struct Chunk {
  std::uint32_t key = 0;
  Bytes bytes;
};

struct Envelope {
  Bytes token;
  std::vector<Chunk> chunks;
};

/// Reads body as a request envelope: false for anything but one whose every
/// field and chunk lies inside it, with nothing after the last chunk.
bool ReadEnvelope(Bytes body, Envelope& envelope);
/// The request envelope of token (cut to 65535 bytes) and chunks, as ReadEnvelope reads it.
std::basic_string<unsigned char> WriteEnvelope(Bytes token, const std::vector<Chunk>& chunks);

struct Batch {
  std::string space;
  std::string text;
  /// (request number, chunk) in the order sent.
  std::vector<std::pair<std::uint32_t, Chunk>> requests;
};

/// Reads chunks as a store batch: false unless the header comes first with
/// the protocol version and its two texts exactly filling it, and every
/// marker of 4 bytes is followed by a chunk that is no marker.
bool ReadBatch(const std::vector<Chunk>& chunks, Batch& batch);

/// A bounded reader over bytes; a read past the end fails it and reads nothing.
class Reader {
 public:
  explicit Reader(Bytes bytes) : mBytes(bytes) {}

  bool U8(std::uint8_t& value);
  bool U16(std::uint16_t& value);
  bool U32(std::uint32_t& value);
  bool Take(std::size_t count, Bytes& bytes);
  bool Text(std::string& text);
  std::size_t Remaining() const noexcept { return mBytes.size() - mAt; }
  Bytes Rest() const noexcept { return mBytes.substr(mAt); }
  bool AtEnd() const noexcept { return mAt == mBytes.size(); }

 private:
  Bytes mBytes;
  std::size_t mAt = 0;
};

/// Appends little-endian fields to a byte string.
class Writer {
 public:
  void U8(std::uint8_t value) { mBytes.push_back(value); }
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void Append(Bytes bytes) { mBytes.append(bytes); }
  void Append(std::string_view text) { mBytes.append(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }
  /// A text, cut to 65535 bytes.
  void Text(std::string_view text);
  /// A chunk: key, length, content.
  void AddChunk(std::uint32_t key, Bytes content);

  const std::basic_string<unsigned char>& Get() const noexcept { return mBytes; }

 private:
  std::basic_string<unsigned char> mBytes;
};

/// An "Error" chunk of text: it fails every request of the batch still unanswered.
void AddError(Writer& out, std::string_view text);
/// A "Log" chunk: text for the client's log.
void AddLog(Writer& out, std::string_view text);
/// A chunk of key holding texts as a message list.
void AddMessages(Writer& out, std::uint32_t key, std::initializer_list<std::string_view> texts);

/// A reply body of result and chunks already written one after another.
std::string MakeReply(std::uint32_t result, std::uint32_t count, Bytes chunks);
/// An accepted reply of the one chunk of key.
std::string MakeChunkReply(std::uint32_t key, Bytes content);
/// An accepted reply of one "Error" chunk of text, as a batch's error.
std::string MakeErrorReply(std::string_view text);
/// An accepted reply of one chunk of key holding text as a message list.
std::string MakeMessageReply(std::uint32_t key, std::string_view text);

/// The chunks that answer one request of a batch, and their count.
class RequestAnswer {
 public:
  /// An "Error" chunk of text, which ends the batch: false, the value the
  /// answering functions return for it.
  bool Fail(std::string_view text);
  /// A "Log" chunk of text.
  void Log(std::string_view text);
  /// The answer chunk of key: true, the batch goes on.
  bool Give(std::uint32_t key, Bytes content);

  const std::basic_string<unsigned char>& GetChunks() const noexcept { return mChunks.Get(); }
  std::uint32_t GetCount() const noexcept { return mCount; }

 private:
  Writer mChunks;
  std::uint32_t mCount = 0;
};

inline Bytes AsBytes(std::string_view text) {
  return Bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}
inline std::string AsText(Bytes bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

}  // namespace Quarry::Server
