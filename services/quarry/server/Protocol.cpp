/*
 * Turns request bodies into chunks and answers back into bytes. ReadEnvelope splits a body with a
 * Reader, and ReadBatch then pairs the chunks into numbered requests; the chunks stay views, so
 * the body must outlive the envelope and the batch's requests. Replies are built from the inside
 * out with Writers, since a chunk's length goes before its content, and MakeReply puts the header
 * in front last.
 */
#include "services/quarry/server/Protocol.h"

#include <algorithm>
#include <cstring>

namespace Quarry::Server {

bool Reader::U8(std::uint8_t& value) {
  if (Remaining() < 1) return false;
  value = mBytes[mAt++];
  return true;
}

bool Reader::U16(std::uint16_t& value) {
  if (Remaining() < 2) return false;
  // The low byte comes first: 0x34 0x12 reads as 0x1234.
  value = static_cast<std::uint16_t>(mBytes[mAt] | mBytes[mAt + 1] << 8);
  mAt += 2;
  return true;
}

bool Reader::U32(std::uint32_t& value) {
  if (Remaining() < 4) return false;
  // Widened before the shift: a byte of 0x80 or more shifted by 24 would not fit a signed int.
  value = static_cast<std::uint32_t>(mBytes[mAt]) | static_cast<std::uint32_t>(mBytes[mAt + 1]) << 8 |
          static_cast<std::uint32_t>(mBytes[mAt + 2]) << 16 | static_cast<std::uint32_t>(mBytes[mAt + 3]) << 24;
  mAt += 4;
  return true;
}

bool Reader::Take(std::size_t count, Bytes& bytes) {
  // Compares with what remains rather than adding count to mAt, a sum that could wrap for a huge
  // count.
  if (Remaining() < count) return false;
  bytes = mBytes.substr(mAt, count);
  mAt += count;
  return true;
}

bool Reader::Text(std::string& text) {
  std::uint16_t count = 0;
  Bytes bytes;
  if (!U16(count) || !Take(count, bytes)) return false;
  text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

void Writer::U16(std::uint16_t value) {
  mBytes.push_back(static_cast<unsigned char>(value));
  mBytes.push_back(static_cast<unsigned char>(value >> 8));
}

void Writer::U32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) mBytes.push_back(static_cast<unsigned char>(value >> shift));
}

void Writer::Text(std::string_view text) {
  // Cut before the count is written, so both agree: 70000 bytes go out as 65535, where a bare cast
  // would announce 4464. The cut is by bytes and may split a UTF-8 character.
  const std::size_t count = std::min<std::size_t>(text.size(), 0xFFFF);
  U16(static_cast<std::uint16_t>(count));
  Append(text.substr(0, count));
}

void Writer::AddChunk(std::uint32_t key, Bytes content) {
  U32(key);
  U32(static_cast<std::uint32_t>(content.size()));
  Append(content);
}

bool ReadEnvelope(Bytes body, Envelope& envelope) {
  Reader reader(body);
  std::uint32_t magic = 0, version = 1, kind = 0, reserved = 1, count = 0;
  std::uint16_t tokenSize = 0;
  if (!reader.U32(magic) || !reader.U32(version) || !reader.U32(kind) || !reader.U32(reserved)) return false;
  if (magic != kWebApi || version != 0 || kind != kRequest || reserved != 0) return false;
  if (!reader.U16(tokenSize) || !reader.Take(tokenSize, envelope.token) || !reader.U32(count)) return false;
  // Each chunk takes 8 bytes at least: a count beyond that is a lie, found before any allocation.
  if (count > reader.Remaining() / 8) return false;
  envelope.chunks.clear();
  // The check above bounds this by the body: with 80 bytes left, at most 10 chunks are reserved.
  envelope.chunks.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Chunk chunk;
    std::uint32_t size = 0;
    if (!reader.U32(chunk.key) || !reader.U32(size) || !reader.Take(size, chunk.bytes)) return false;
    envelope.chunks.push_back(chunk);
  }
  return reader.AtEnd();
}

std::basic_string<unsigned char> WriteEnvelope(Bytes token, const std::vector<Chunk>& chunks) {
  Writer writer;
  writer.U32(kWebApi);
  writer.U32(0);
  writer.U32(kRequest);
  writer.U32(0);
  const Bytes kept = token.substr(0, 0xFFFF);
  writer.U16(static_cast<std::uint16_t>(kept.size()));
  writer.Append(kept);
  writer.U32(static_cast<std::uint32_t>(chunks.size()));
  for (const Chunk& chunk : chunks) writer.AddChunk(chunk.key, chunk.bytes);
  return writer.Get();
}

bool ReadBatch(const std::vector<Chunk>& chunks, Batch& batch) {
  if (chunks.empty() || chunks[0].key != kApiHeader) return false;
  Reader header(chunks[0].bytes);
  Bytes version;
  if (!header.Take(kProtocolVersion.size(), version) || version != AsBytes(kProtocolVersion)) return false;
  if (!header.Text(batch.space) || !header.Text(batch.text) || !header.AtEnd()) return false;
  // A header and pairs make an odd number: 5 chunks are 2 requests, and 8193 chunks are the most
  // accepted. chunks is not empty here, so the subtraction cannot wrap.
  if (chunks.size() % 2 != 1 || (chunks.size() - 1) / 2 > kMaxRequests) return false;
  batch.requests.clear();
  for (std::size_t i = 1; i < chunks.size(); i += 2) {
    const Chunk& marker = chunks[i];
    const Chunk& request = chunks[i + 1];
    if (marker.key != kClientMarker || marker.bytes.size() != 4 || request.key == kClientMarker) return false;
    std::uint32_t number = 0;
    // Cannot fail, as the marker was just found to hold 4 bytes.
    Reader(marker.bytes).U32(number);
    batch.requests.emplace_back(number, request);
  }
  return true;
}

void AddError(Writer& out, std::string_view text) {
  Writer error;
  error.U32(0);
  error.Text(text);
  out.AddChunk(kError, error.Get());
}

void AddLog(Writer& out, std::string_view text) {
  Writer log;
  log.U8(kNoteLevel);
  log.Text(text);
  out.AddChunk(kLog, log.Get());
}

void AddMessages(Writer& out, std::uint32_t key, std::initializer_list<std::string_view> texts) {
  Writer messages;
  for (const std::string_view text : texts) messages.Text(text);
  out.AddChunk(key, messages.Get());
}

bool RequestAnswer::Fail(std::string_view text) {
  AddError(mChunks, text);
  // Kept in step with the chunks written, because the reply's header states the total that
  // AnswerBatch sums from it.
  ++mCount;
  return false;
}

void RequestAnswer::Log(std::string_view text) {
  AddLog(mChunks, text);
  ++mCount;
}

bool RequestAnswer::Give(std::uint32_t key, Bytes content) {
  mChunks.AddChunk(key, content);
  ++mCount;
  return true;
}

std::string MakeChunkReply(std::uint32_t key, Bytes content) {
  Writer chunks;
  chunks.AddChunk(key, content);
  return MakeReply(0, 1, chunks.Get());
}

std::string MakeErrorReply(std::string_view text) {
  Writer chunks;
  AddError(chunks, text);
  return MakeReply(0, 1, chunks.Get());
}

std::string MakeMessageReply(std::uint32_t key, std::string_view text) {
  Writer chunks;
  AddMessages(chunks, key, {text});
  return MakeReply(0, 1, chunks.Get());
}

// count is written as given, not derived from chunks, so the caller must pass the number it wrote.
// The string is built with an explicit length because the reply may hold zero bytes.
std::string MakeReply(std::uint32_t result, std::uint32_t count, Bytes chunks) {
  Writer writer;
  writer.U32(kWebApi);
  writer.U32(result);
  writer.U32(count);
  writer.Append(chunks);
  return std::string(reinterpret_cast<const char*>(writer.Get().data()), writer.Get().size());
}

}  // namespace Quarry::Server
