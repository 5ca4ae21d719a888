/*
 * Checks how an InStream works out and uses up the number of bytes it may still read, over files
 * on disk. The count is fixed at construction, either from what lies behind the file's position or
 * from an explicit length, and each read lowers it. ReadToEnd is then tested on a file long enough
 * to need several chunks.
 */
#include "framework/core/file/InStream.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Vantor::File {
namespace {

class InStreamTest : public Testing::DiskTest {};

TEST_F(InStreamTest, OverAFileLeavesWhatLiesBehindThePosition) {
  WriteNative(Native("ten"), "0123456789");
  Reference<System::File> file = System::File::CreateRead(Path("ten"), true);
  EXPECT_EQ(InStream(file).remaining, 10u);
  // The position is moved before the stream is built, because that is when remaining is taken: 10
  // - 3 = 7.
  file->SetPosition(3);
  InStream stream(file);
  EXPECT_EQ(stream.remaining, 7u);

  char bytes[16] = {};
  EXPECT_EQ(stream.Read(bytes, 4), 4u);
  EXPECT_EQ(std::memcmp(bytes, "3456", 4), 0);
  EXPECT_EQ(stream.remaining, 3u);
  // Asks for 16 with 3 left; the read is cut to what remains and returns that number.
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
  // The file stands right behind the part, so another reader could carry on from there.
  EXPECT_EQ(stream.file->GetPosition(), 4u);
}

TEST_F(InStreamTest, OverAMissingFileIsTheEmptyNullFile) {
  InStream stream(System::File::CreateRead(Path("missing"), true));
  // Even after a failed open, file refers to an object that can be asked for its status.
  EXPECT_FALSE(stream.file->Status());
  EXPECT_EQ(stream.remaining, 0u);
  EXPECT_EQ(InStream().remaining, 0u);
}

TEST_F(InStreamTest, ReadToEndTakesEveryByteLeftAcrossChunksAndOnlyThePartHandedOver) {
  // Longer than two of ReadToEnd's chunks, and not a multiple of one.
  std::string bytes(150000, '\0');
  // The second term shifts the pattern by one every 251 bytes. Without it, bytes 65536 apart would
  // be equal, and a chunk skipped or read twice could go unnoticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  WriteNative(Native("long"), bytes);
  // Starts at the beginning, at 65536, on the last byte and at the very end, where the result is
  // empty.
  for (const std::size_t start : {std::size_t(0), std::size_t(65536), std::size_t(149999), bytes.size()}) {
    Reference<System::File> file = System::File::CreateRead(Path("long"), true);
    file->SetPosition(start);
    InStream stream(file);
    const Array<unsigned char> read = ReadToEnd(stream);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), read.GetSize()), bytes.substr(start)) << start;
    EXPECT_EQ(stream.remaining, 0u);
  }
  InStream part(System::File::CreateRead(Path("long"), true), 70000);
  EXPECT_EQ(ReadToEnd(part).GetSize(), 70000u);
  InStream nothing;
  EXPECT_TRUE(ReadToEnd(nothing).Empty());
}

}  // namespace
}  // namespace Vantor::File
