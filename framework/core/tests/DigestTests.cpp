/*
 * Compares SHA-1 and SHA-256 results with fixed digests and with the system's checksum tools.
 * ToHex turns a digest into the tools' notation, so both kinds of reference are plain string
 * comparisons. MakeNoise supplies repeatable input, and RunTool passes the same bytes through a
 * temporary file to an outside program.
 */
#include "framework/core/Digest.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Vantor::Data {
namespace {

using Bytes = Array<unsigned char>;

std::string ToHex(const Bytes& digest) {
  std::string text;
  // Two hex digits and the terminator that snprintf adds.
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

Bytes FromText(const std::string& text) {
  return Bytes({reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())});
}

Bytes MakeNoise(unsigned int size) {
  Bytes bytes(size);
  // The seed depends only on the size, so a failing length gives the same bytes on the next run.
  unsigned int state = 0x13579BDFu ^ size;
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>((state = state * 1664525u + 1013904223u) >> 24);
  return bytes;
}

// The first word printed by a checksum tool run on a temporary file of bytes.
std::string RunTool(const char* tool, const Bytes& bytes) {
  // mkstemp replaces the X characters with the name it chose, so the array must be writable. The
  // failure text below is not a hex digest, so it makes the comparison fail visibly.
  char path[] = "/tmp/kerf-digest-XXXXXX";
  int descriptor = mkstemp(path);
  if (descriptor < 0) return "mkstemp failed";
  FILE* file = fdopen(descriptor, "wb");
  if (bytes.GetSize()) std::fwrite(bytes.GetData(), 1, bytes.GetSize(), file);
  // Closing flushes the buffered bytes; the tool must not start reading before that.
  std::fclose(file);
  std::string command = std::string(tool) + " " + path;
  FILE* pipe = popen(command.c_str(), "r");
  char line[256] = {};
  std::string digest;
  // The tools print the digest, then spaces and the path, so the text is cut at the first space.
  if (pipe && std::fgets(line, sizeof line, pipe)) digest = std::string(line).substr(0, std::string(line).find(' '));
  if (pipe) pclose(pipe);
  unlink(path);
  return digest;
}

// Digests of the standard's example messages, as printed by sha1sum and sha256sum.
TEST(Digest, MatchesTheStandardsTestVectors) {
  struct Case {
    std::string message, sha1, sha256;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrs"
       "tu",
       "a49b2446a02c645bf419f995b67091253a04a259", "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    Bytes message = FromText(c.message);
    EXPECT_EQ(ToHex(SHA1(message)), c.sha1) << c.message.size() << " bytes";
    EXPECT_EQ(ToHex(SHA256(message)), c.sha256) << c.message.size() << " bytes";
  }
}

TEST(Digest, HasTheStandardsLength) {
  EXPECT_EQ(SHA256({}).GetSize(), kSHA256Size);
  EXPECT_EQ(SHA1({}).GetSize(), kSHA1Size);
}

// Lengths around one and two blocks, where the padding needs one or two extra
// blocks, and a long message; the reference is the system's own tools.
TEST(Digest, AgreesWithSystemToolsAroundBlockBoundaries) {
  if (std::system("command -v sha256sum sha1sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "coreutils missing";
  // Padding takes one marker byte and an eight-byte length. With 55 bytes that makes exactly 64,
  // one block, while 56 bytes spill into a second; 119 and 120 repeat this one block later.
  for (unsigned int size : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 100003u}) {
    Bytes message = MakeNoise(size);
    EXPECT_EQ(ToHex(SHA256(message)), RunTool("sha256sum", message)) << size << " bytes";
    EXPECT_EQ(ToHex(SHA1(message)), RunTool("sha1sum", message)) << size << " bytes";
  }
}

}  // namespace
}  // namespace Vantor::Data
