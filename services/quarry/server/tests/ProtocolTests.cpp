/*
 * Builds request bodies byte by byte and checks what the two reading steps make of them:
 * ReadEnvelope splits a body into token and chunks, and ReadBatch turns those chunks into a space
 * and numbered requests. Malformed bodies are aimed at one step at a time, so a refusal shows
 * which step noticed. The last test covers the strict form of file names that stand for keys.
 */
#include "services/quarry/server/KeyName.h"
#include "services/quarry/server/Protocol.h"
#include "services/quarry/server/Service.h"

#include <gtest/gtest.h>

#include <string>

namespace Quarry::Server {
namespace {

/// An envelope of token and chunks, as the service client writes one.
std::basic_string<unsigned char> Envelope(std::string_view token, const std::vector<std::pair<std::uint32_t, std::string>>& chunks) {
  Writer writer;
  writer.U32(kWebApi);
  writer.U32(0);
  writer.U32(kRequest);
  writer.U32(0);
  writer.Text(token);
  writer.U32(static_cast<std::uint32_t>(chunks.size()));
  for (const auto& [key, content] : chunks) writer.AddChunk(key, AsBytes(content));
  return writer.Get();
}

// The content of a batch's first chunk: the version as bare bytes, then two length-prefixed texts,
// the second left empty.
std::string Header(std::string_view version, std::string_view space) {
  Writer writer;
  writer.Append(version);
  writer.Text(space);
  writer.Text("");
  // Built with an explicit size, since the length prefixes hold zero bytes that would end a C
  // string early.
  return std::string(reinterpret_cast<const char*>(writer.Get().data()), writer.Get().size());
}

std::string Marker(std::uint32_t number) { return std::string(reinterpret_cast<const char*>(&number), 4); }

TEST(ProtocolTest, WellFormedBatchReadsAsNumberedRequests) {
  // The markers start at 7 rather than 1, so the numbers checked below must come from the markers
  // and not from counting requests.
  const auto body = Envelope("tok", {{kApiHeader, Header("02.2", "Nimbus")},
                                     {kClientMarker, Marker(7)}, {kGetRepositories, std::string(4, '\0')},
                                     {kClientMarker, Marker(8)}, {kAdminRequest, "x"}});
  // Qualified because the helper function Envelope above hides the type of the same name.
  Server::Envelope envelope;
  ASSERT_TRUE(ReadEnvelope(body, envelope));
  EXPECT_EQ(envelope.token, AsBytes("tok"));
  Batch batch;
  ASSERT_TRUE(ReadBatch(envelope.chunks, batch));
  EXPECT_EQ(batch.space, "Nimbus");
  ASSERT_EQ(batch.requests.size(), 2u);
  EXPECT_EQ(batch.requests[0].first, 7u);
  EXPECT_EQ(batch.requests[0].second.key, kGetRepositories);
  EXPECT_EQ(batch.requests[1].first, 8u);
  EXPECT_EQ(batch.requests[1].second.bytes, AsBytes("x"));
}

TEST(ProtocolTest, EnvelopesThatDoNotFitTheirBodyAreRefused) {
  const auto good = Envelope("", {{kApiHeader, Header("02.2", "N")}});
  struct Case {
    const char* what;
    std::basic_string<unsigned char> body;
  };
  auto cut = good.substr(0, good.size() - 1);
  auto longer = good + static_cast<unsigned char>(0);
  auto countLie = good;
  countLie[18 + 0] = 200;  // the chunk count right after an empty token
  auto tokenLie = good;
  // The four leading U32 take bytes 0 to 15, so the token's length starts at 16; being two bytes
  // long, it puts the chunk count of an empty token at 18.
  tokenLie[16] = 0xFF;
  auto wrongMagic = good;
  wrongMagic[0] ^= 1;
  const Case cases[] = {{"empty", {}},         {"cut short", cut},       {"a byte after the last chunk", longer},
                        {"more chunks than bytes", countLie}, {"token past the end", tokenLie},
                        {"another magic", wrongMagic}};
  for (const Case& c : cases) {
    Server::Envelope envelope;
    EXPECT_FALSE(ReadEnvelope(c.body, envelope)) << c.what;
  }
}

TEST(ProtocolTest, BatchesOutOfShapeAreRefused) {
  const std::string header = Header("02.2", "N");
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::string>> chunks;
  };
  // Apart from the first case, each starts with a header chunk and breaks one thing in it or after
  // it. The request without marker is sent twice, so the chunks still pair up and only the wrong
  // key in the marker's place can give it away.
  const Case cases[] = {
      {"no header", {{kClientMarker, Marker(1)}, {kGetRepositories, ""}}},
      {"another version", {{kApiHeader, Header("02.1", "N")}}},
      {"header text past its chunk", {{kApiHeader, header.substr(0, header.size() - 1)}}},
      {"bytes after the header's texts", {{kApiHeader, header + "!"}}},
      {"marker without its request", {{kApiHeader, header}, {kClientMarker, Marker(1)}}},
      {"short marker", {{kApiHeader, header}, {kClientMarker, "abc"}, {kGetRepositories, ""}}},
      {"request without marker", {{kApiHeader, header}, {kGetRepositories, ""}, {kGetRepositories, ""}}},
      {"marker after marker", {{kApiHeader, header}, {kClientMarker, Marker(1)}, {kClientMarker, Marker(2)}}},
  };
  for (const Case& c : cases) {
    const auto body = Envelope("", c.chunks);
    Server::Envelope envelope;
    // The envelope itself has to be sound, or the refusal below would say nothing about ReadBatch.
    ASSERT_TRUE(ReadEnvelope(body, envelope)) << c.what;
    Batch batch;
    EXPECT_FALSE(ReadBatch(envelope.chunks, batch)) << c.what;
  }
}

TEST(ProtocolTest, FileNamesAreKeysInMemoryOrder) {
  // The first two digits are the lowest byte: 0d, 0c, 0b, 0a in memory read as 0x0A0B0C0D on a
  // little-endian machine.
  EXPECT_EQ(KeyOfName("0d0c0b0a"), 0x0A0B0C0Du);
  EXPECT_FALSE(KeyOfName("0D0C0B0A"));
  EXPECT_FALSE(KeyOfName("0d0c0b0"));
  // Eight characters long like a real key, so a check of the length alone would let this path
  // through.
  EXPECT_FALSE(KeyOfName("../../x1"));
}

}  // namespace
}  // namespace Quarry::Server
