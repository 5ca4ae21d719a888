#include "framework/core/file/InStream.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Vantor::File {
namespace {

class InStreamTest : public Testing::DiskTest {};

TEST_F(InStreamTest, OverAFileLeavesWhatLiesBehindThePosition) {
  WriteNative(Native("ten"), "0123456789");
  Reference<System::File> file = System::File::CreateRead(Path("ten"), true);
  EXPECT_EQ(InStream(file).remaining, 10u);
  file->SetPosition(3);
  InStream stream(file);
  EXPECT_EQ(stream.remaining, 7u);

  char bytes[16] = {};
  EXPECT_EQ(stream.Read(bytes, 4), 4u);
  EXPECT_EQ(std::memcmp(bytes, "3456", 4), 0);
  EXPECT_EQ(stream.remaining, 3u);
  EXPECT_EQ(stream.Read(bytes, sizeof bytes), 3u);
  EXPECT_EQ(std::memcmp(bytes, "789", 3), 0);
  EXPECT_EQ(stream.remaining, 0u);
}

TEST_F(InStreamTest, PositionPastTheEndLeavesNothingToRead) {
  WriteNative(Native("ten"), "0123456789");
  Reference<System::File> file = System::File::CreateRead(Path("ten"), true);
  // On 32 bits the subtraction used to wrap to four billion bytes left.
  file->SetPosition(12);
  EXPECT_EQ(InStream(file).remaining, 0u);
}

TEST_F(InStreamTest, HandedPartOfAStreamReadsOnlyThatPart) {
  WriteNative(Native("ten"), "0123456789");
  InStream stream(System::File::CreateRead(Path("ten"), true), 4);
  char bytes[10] = {};
  EXPECT_EQ(stream.Read(bytes, sizeof bytes), 4u);
  EXPECT_EQ(std::memcmp(bytes, "0123", 4), 0);
  EXPECT_EQ(stream.file->GetPosition(), 4u);
}

TEST_F(InStreamTest, OverAMissingFileIsTheEmptyNullFile) {
  InStream stream(System::File::CreateRead(Path("missing"), true));
  EXPECT_FALSE(stream.file->Status());
  EXPECT_EQ(stream.remaining, 0u);
  EXPECT_EQ(InStream().remaining, 0u);
}

}  // namespace
}  // namespace Vantor::File
