/*
 * Checks Cloud::CalculateFileHash against a Python script that chains hashlib digests over the
 * same bytes. The bytes are generated, served from memory through Hash, and turned into text with
 * Hex, so both digests compare as lowercase hexadecimal. The byte count a stream claims is set
 * apart from the bytes it holds, which lets a small buffer pose as a 4 GiB file.
 */
#include "services/quarry/Cloud.h"

#include "framework/core/Hex.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/MemoryReader.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace Quarry::Testing {
namespace {

/// A byte pattern without a period of a block's size.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The seed must not be zero: a xorshift state of zero stays zero, and all bytes would be equal.
  // Being fixed, it gives equal bytes for equal sizes.
  std::uint32_t state = 2463534242u;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
  return bytes;
}

/// Python's hashlib chaining over bytes, in hexadecimal.
std::string PythonHash(const std::string& bytes) {
  char pattern[] = "/tmp/kerf-quarry-hash-XXXXXX";
  const int file = mkstemp(pattern);
  // Neither this text nor the empty string of a failed script is 40 hexadecimal digits, so a
  // broken helper fails the comparison.
  if (file < 0) return "(no file)";
  close(file);
  // The temporary stream closes at the end of this statement, so the bytes are written before
  // python3 opens the file.
  std::ofstream(pattern, std::ios::binary) << bytes;
  std::string printed;
  FILE* pipe = popen(("python3 " QUARRY_TEST_DATA "/chained_sha1.py " + std::string(pattern)).c_str(), "r");
  char line[128] = {};
  if (pipe && std::fgets(line, sizeof line, pipe)) printed = line;
  if (pipe) pclose(pipe);
  std::filesystem::remove(pattern);
  while (!printed.empty() && printed.back() == '\n') printed.pop_back();
  return printed;
}

std::string Hex(const Vantor::Array<unsigned char>& bytes) {
  std::string text;
  char pair[3];
  for (const unsigned char byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

Vantor::Array<unsigned char> Hash(const std::string& bytes, std::uint64_t remaining) {
  Vantor::File::InStream stream = Vantor::File::ReadMemory(
      {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size())});
  stream.remaining = remaining;
  return Cloud::CalculateFileHash(stream);
}

class FileHashTest : public ::testing::Test {
 protected:
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
};

TEST_F(FileHashTest, EqualsHashlibChainingOverFourMebibyteBlocks) {
  const std::size_t sizes[] = {0, 1, Cloud::kHashBlock, Cloud::kHashBlock + 1};
  for (const std::size_t size : sizes) {
    const std::string bytes = Pattern(size);
    const Vantor::Array<unsigned char> digest = Hash(bytes, bytes.size());
    ASSERT_EQ(digest.GetSize(), 20u);
    EXPECT_EQ(Hex(digest), PythonHash(bytes)) << size << " bytes";
  }
  EXPECT_EQ(Hex(Hash(std::string(), 0)), std::string(40, '0')) << "no bytes: 20 zero bytes";
}

// Taken as 32 bits, a remaining count of 4 GiB read as 0 and such a file
// hashed as empty. A stream that claims 4 GiB and ends after 4 MiB + 1
// bytes hashes those bytes.
TEST_F(FileHashTest, AStreamOfFourGibibytesIsNotTakenAsEmpty) {
  const std::string bytes = Pattern(Cloud::kHashBlock + 1);
  // The low 32 bits of 1 << 32 are 0. Both calls run out at the same last byte, so their digests
  // must agree.
  EXPECT_EQ(Hex(Hash(bytes, std::uint64_t{1} << 32)), Hex(Hash(bytes, bytes.size())));
  EXPECT_NE(Hex(Hash(bytes, std::uint64_t{1} << 32)), std::string(40, '0'));
}

}  // namespace
}  // namespace Quarry::Testing
