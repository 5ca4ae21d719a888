/*
 * Runs Save, Open and Copy against a real folder and compares the results with what plain native
 * reads and writes see. Each test lays out its files natively, makes the call, then checks both
 * the contents and, in many cases, the exact set of names left in the folder. That last check is
 * what catches a stray temporary file or a lost link. Failures are provoked by a file size limit,
 * a missing folder or source, an open reader, or a destination that is the source itself.
 */
#include "framework/core/file/WholeFile.h"

#include "framework/core/file/tests/DiskTest.h"
#include "framework/system/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace Vantor::File {
namespace {

using Testing::FileSizeLimit;

// The i / 251 term breaks the repeat of i * 7 every 256 bytes: byte 0 is 0, but byte 256 is (1792
// + 1) & 0xFF = 1. A block that is dropped, doubled or swapped therefore changes the content, not
// only the length.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::string Content(const Array<unsigned char>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

class WholeFileTest : public Testing::DiskTest {
 protected:
  /// Every name in the folder, hidden ones too: temporary files must not stay.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) names.insert(entry.path().filename());
    return names;
  }
};

TEST_F(WholeFileTest, SavedBytesOpenAgain) {
  // Each round saves over the file of the round before, and size 0 covers a file that exists but
  // holds nothing.
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(100000)}) {
    const std::string bytes = Pattern(size);
    EXPECT_TRUE(Save(Path("file"), Bytes(bytes))) << size;
    EXPECT_EQ(ReadNative(Native("file")), bytes) << size;
    EXPECT_EQ(Content(Open(Path("file"))), bytes) << size;
  }
  EXPECT_EQ(Names(), std::set<std::string>{"file"});
}

TEST_F(WholeFileTest, SaveReplacesLongerContentEntirely) {
  WriteNative(Native("file"), "a much longer old content");
  EXPECT_TRUE(Save(Path("file"), Bytes("new")));
  EXPECT_EQ(ReadNative(Native("file")), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"file"});
}

TEST_F(WholeFileTest, OpenOfAMissingFileIsEmpty) { EXPECT_EQ(Open(Path("missing")).GetSize(), 0u); }

// Writing in place used to truncate the old file first, so a failed write
// left it empty or cut short.
TEST_F(WholeFileTest, FailedSaveLeavesTheOldFileIntact) {
  WriteNative(Native("file"), "old content");
  {
    // The save needs 8192 bytes against a limit of 4096, so it has to fail. The block ends the
    // limit before the checks that follow.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(Save(Path("file"), Bytes(Pattern(8192))));
  }
  EXPECT_EQ(ReadNative(Native("file")), "old content");
  EXPECT_EQ(Names(), std::set<std::string>{"file"});
}

TEST_F(WholeFileTest, SaveIntoAMissingFolderFails) {
  EXPECT_FALSE(Save(Path("missing/file"), Bytes("x")));
  EXPECT_FALSE(std::filesystem::exists(Native("missing")));
}

TEST_F(WholeFileTest, SaveWaitsForNoReaderAndKeepsTheFileWhileOneHoldsIt) {
  WriteNative(Native("file"), "old");
  {
    Reference<System::File> reader = System::File::CreateRead(Path("file"), true);
    // Without a working reader the refusal below would prove nothing, so the test stops here.
    ASSERT_TRUE(reader->Status());
    EXPECT_FALSE(Save(Path("file"), Bytes("new")));
    EXPECT_EQ(ReadNative(Native("file")), "old");
  }
  // The reader's reference went with the block, so the same save now goes through.
  EXPECT_TRUE(Save(Path("file"), Bytes("new")));
  EXPECT_EQ(ReadNative(Native("file")), "new");
}

// Copies once to a name that does not exist and once over an existing file, as both must end with
// exactly the source's bytes.
TEST_F(WholeFileTest, CopyCopiesEveryByteOverManyBlocks) {
  const std::string bytes = Pattern(100000);
  WriteNative(Native("source"), bytes);
  WriteNative(Native("old"), "old destination, longer than nothing");
  EXPECT_TRUE(Copy(Path("source"), Path("new")));
  EXPECT_TRUE(Copy(Path("source"), Path("old")));
  EXPECT_EQ(ReadNative(Native("new")), bytes);
  EXPECT_EQ(ReadNative(Native("old")), bytes);
  EXPECT_EQ(ReadNative(Native("source")), bytes);
  EXPECT_EQ(Names(), (std::set<std::string>{"source", "new", "old"}));
}

// Emptying the destination before reading the source would lose the file
// when both are one; it is refused by whatever name reaches it.
TEST_F(WholeFileTest, CopyOntoItselfIsRefusedThroughAnyName) {
  WriteNative(Native("file"), "content");
  std::filesystem::create_symlink(Native("file"), Native("link"));
  std::filesystem::create_hard_link(Native("file"), Native("hard"));
  // The symbolic link is another path and the hard link another directory entry for the same file,
  // so comparing path text would catch only the first case.
  for (const char* destination : {"file", "link", "hard"}) {
    EXPECT_FALSE(Copy(Path("file"), Path(destination))) << destination;
    EXPECT_EQ(ReadNative(Native("file")), "content") << destination;
  }
  // Shows that the refused copy did not put a regular file in the link's place.
  EXPECT_TRUE(std::filesystem::is_symlink(Native("link")));
  EXPECT_EQ(Names(), (std::set<std::string>{"file", "link", "hard"}));
}

// A missing source used to leave the destination truncated to nothing.
TEST_F(WholeFileTest, CopyOfAMissingSourceLeavesTheDestinationUntouched) {
  WriteNative(Native("destination"), "keep");
  EXPECT_FALSE(Copy(Path("missing"), Path("destination")));
  EXPECT_EQ(ReadNative(Native("destination")), "keep");
  // With no source, a destination that did not exist must not appear either.
  EXPECT_FALSE(Copy(Path("missing"), Path("new")));
  EXPECT_FALSE(std::filesystem::exists(Native("new")));
}

TEST_F(WholeFileTest, FailedCopyLeavesTheOldDestinationIntact) {
  // Both files are written before the limit starts, because the source's 100000 bytes exceed the
  // 40000 allowed to the copy.
  WriteNative(Native("source"), Pattern(100000));
  WriteNative(Native("destination"), "old");
  {
    FileSizeLimit limit(40000);
    EXPECT_FALSE(Copy(Path("source"), Path("destination")));
  }
  EXPECT_EQ(ReadNative(Native("destination")), "old");
  EXPECT_EQ(Names(), (std::set<std::string>{"source", "destination"}));
}

}  // namespace
}  // namespace Vantor::File
