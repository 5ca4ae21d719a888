/*
 * Builds the folder list's bytes by hand with the Put helpers and compares them with what
 * PathsFile encodes, then feeds complete, truncated and older bytes to the decoder. TwoFolders is
 * the sample shared by the writing, round-trip and cutting tests, so a change to its paths also
 * moves the offset worked out in the last one.
 */
#include "services/quarry/PathsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The folder list's file: what the writer gives, and what the reader takes
// from files of both versions, cut or foreign.

namespace Quarry::Local {
namespace {

using Bytes = std::vector<unsigned char>;

void Put(Bytes& bytes, const void* value, std::size_t size) {
  const auto* begin = static_cast<const unsigned char*>(value);
  bytes.insert(bytes.end(), begin, begin + size);
}

// The argument's type sets how many bytes are written, so callers name it, as in std::uint32_t{2}.
template <class T>
void Put(Bytes& bytes, T value) {
  Put(bytes, &value, sizeof value);
}

// Writes a 16-bit count and then the units, without a terminator. A character is cut to 16 bits,
// so test paths must stay within U+FFFF.
void PutFolder(Bytes& bytes, const wchar_t* folder) {
  const std::size_t count = std::wcslen(folder);
  Put(bytes, static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) Put(bytes, static_cast<std::uint16_t>(folder[i]));
}

PathsFile Read(const Bytes& bytes) {
  return PathsFile::Decode(
      Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), static_cast<unsigned int>(bytes.size())));
}

PathsFile TwoFolders() {
  PathsFile file;
  file.revision = 7;
  file.entries.Append(PathEntry{Vantor::WString(L"/home/a/Samples/"), 0x1122334455667788ull});
  file.entries.Append(PathEntry{Vantor::WString(L"/m\u00fcsic/\u4e2d/"), 42});
  return file;
}

void ExpectEntries(const PathsFile& file, std::vector<std::pair<std::wstring, std::uint64_t>> expected) {
  ASSERT_EQ(file.entries.GetSize(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PathEntry& entry = file.entries[static_cast<unsigned int>(i)];
    EXPECT_EQ(std::wstring(entry.folder.GetData(), entry.folder.GetSize()), expected[i].first) << i;
    EXPECT_EQ(entry.checksum, expected[i].second) << i;
  }
}

TEST(PathsFile, WritesVersionTwoWithCountedUnitsAndChecksums) {
  const Vantor::Array<unsigned char> written = TwoFolders().Encode();
  Bytes expected;
  Put(expected, std::uint32_t{2});
  Put(expected, std::uint32_t{7});
  PutFolder(expected, L"/home/a/Samples/");
  Put(expected, std::uint64_t{0x1122334455667788ull});
  PutFolder(expected, L"/m\u00fcsic/\u4e2d/");
  Put(expected, std::uint64_t{42});
  EXPECT_EQ(Bytes(written.GetData(), written.GetData() + written.GetSize()), expected);
}

TEST(PathsFile, ReadsWhatItWrites) {
  const Vantor::Array<unsigned char> written = TwoFolders().Encode();
  const PathsFile file = PathsFile::Decode(written.GetView());
  EXPECT_EQ(file.revision, 7u);
  ExpectEntries(file, {{L"/home/a/Samples/", 0x1122334455667788ull}, {L"/m\u00fcsic/\u4e2d/", 42}});
}

// Four bytes follow a folder in version 1, not eight. /b/ is found in the right place only if
// exactly four are skipped, and their value must not show up as a checksum.
TEST(PathsFile, VersionOneSkipsFourBytesAndCountsChecksumsAsZero) {
  Bytes bytes;
  Put(bytes, std::uint32_t{1});
  Put(bytes, std::uint32_t{3});
  PutFolder(bytes, L"/a/");
  Put(bytes, std::uint32_t{0xDEADBEEF});
  PutFolder(bytes, L"/b/");
  Put(bytes, std::uint32_t{0xFFFFFFFF});
  const PathsFile file = Read(bytes);
  EXPECT_EQ(file.revision, 3u);
  ExpectEntries(file, {{L"/a/", 0}, {L"/b/", 0}});
}

TEST(PathsFile, OtherVersionsAndShortFilesHoldNoEntries) {
  Bytes foreign;
  Put(foreign, std::uint32_t{3});
  Put(foreign, std::uint32_t{9});
  PutFolder(foreign, L"/a/");
  Put(foreign, std::uint64_t{5});
  const PathsFile other = Read(foreign);
  EXPECT_EQ(other.revision, 9u);
  EXPECT_EQ(other.entries.GetSize(), 0u);
  // Below 8 bytes the two header numbers are not both there. The revision then stays 0, even
  // though sizes 4 to 7 already hold a complete version.
  for (std::size_t size = 0; size < 8; ++size) {
    const PathsFile cut = Read(Bytes(foreign.begin(), foreign.begin() + static_cast<std::ptrdiff_t>(size)));
    EXPECT_EQ(cut.revision, 0u) << size;
    EXPECT_EQ(cut.entries.GetSize(), 0u) << size;
  }
}

TEST(PathsFile, ACutFileKeepsItsWholeEntries) {
  const Vantor::Array<unsigned char> written = TwoFolders().Encode();
  const Bytes whole(written.GetData(), written.GetData() + written.GetSize());
  // Header 8, count 2, sixteen 2-byte units, checksum 8: the first entry ends at 50. A cut at 49
  // gives no entry, 50 gives one, and so do the sizes up to 77, one short of the whole 78.
  const std::size_t firstEnd = 8 + 2 + 2 * 16 + 8;
  for (std::size_t size = 8; size < whole.size(); ++size) {
    const PathsFile file = Read(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    EXPECT_EQ(file.revision, 7u) << size;
    EXPECT_EQ(file.entries.GetSize(), size < firstEnd ? 0u : 1u) << size;
  }
}

}  // namespace
}  // namespace Quarry::Local
