/*
 * Checks reading from memory, both through the InStream that ReadMemory returns and on a
 * MemoryReader directly. The stream keeps its own remaining count beside the position of its file,
 * and the tests follow both. Reads work on a plain view of bytes or on a boxed array, which the
 * stream keeps alive. The fixture compares allocation counts around each test to catch a reader or
 * array that outlives its handles.
 */
#include "framework/core/file/MemoryReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Vantor::File {
namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

// The byte at position n is the digit n, so a wrong offset shows in the value read. There is no
// closing zero: sizeof gives 10.
const unsigned char kDigits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

/// Every test ends with the standard allocator holding what it held before:
/// a stream and what it holds die with their last handle.
class MemoryReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { mBlocks = Vantor::Detail::GetGlobalAllocator().GetAllocationCount(); }
  // Runs after the test body's locals are destroyed, so streams held there have already let go of
  // their blocks.
  void TearDown() override { EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), mBlocks); }

 private:
  unsigned int mBlocks = 0;
};

TEST_F(MemoryReaderTest, ReadsTheBytesInPlaceAndCountsDownRemaining) {
  InStream stream = ReadMemory(ArrayViewOfType<const unsigned char>(kDigits, sizeof kDigits));
  EXPECT_TRUE(stream.file->Status());
  EXPECT_FALSE(stream.file->IsWritable());
  EXPECT_EQ(stream.file->GetSize(), 10u);
  EXPECT_EQ(stream.remaining, 10u);

  unsigned char head[4] = {};
  EXPECT_EQ(stream.Read(head, sizeof head), 4u);
  EXPECT_EQ(std::memcmp(head, "0123", 4), 0);
  EXPECT_EQ(stream.remaining, 6u);
  EXPECT_EQ(stream.file->GetPosition(), 4u);

  // A handle never reads past its remaining count, even when asked to.
  unsigned char rest[16] = {};
  EXPECT_EQ(stream.Read(rest, sizeof rest), 6u);
  EXPECT_EQ(std::memcmp(rest, "456789", 6), 0);
  EXPECT_EQ(stream.remaining, 0u);
  EXPECT_EQ(stream.Read(rest, sizeof rest), 0u);
}

TEST_F(MemoryReaderTest, OverNothingHasNothingToRead) {
  InStream stream = ReadMemory(ArrayViewOfType<const unsigned char>());
  EXPECT_EQ(stream.remaining, 0u);
  EXPECT_EQ(stream.file->GetSize(), 0u);
  EXPECT_TRUE(stream.file->Status());
}

TEST_F(MemoryReaderTest, PositionsAndReadsStopAtTheEnd) {
  MemoryReader reader(ArrayViewOfType<const unsigned char>(kDigits, sizeof kDigits));
  reader.SetPosition(7);
  EXPECT_EQ(reader.GetPosition(), 7u);
  // Filled with 'x' so that zeros after the read must come from the reader. From position 7 of 10
  // only 3 of the 5 bytes asked for exist.
  unsigned char tail[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(reader.Read(tail, sizeof tail), 3u);
  // What lies past the end arrives as zeros, not as stale bytes.
  const unsigned char expected[5] = {'7', '8', '9', 0, 0};
  EXPECT_EQ(std::memcmp(tail, expected, 5), 0);

  reader.SetPosition(1000);
  // A position past the end is cut to the size, 10, so the next read returns 0.
  EXPECT_EQ(reader.GetPosition(), 10u);
  EXPECT_EQ(reader.Read(tail, 1), 0u);
}

TEST_F(MemoryReaderTest, WritesAndTruncationChangeNothing) {
  MemoryReader reader(ArrayViewOfType<const unsigned char>(kDigits, sizeof kDigits));
  // Had this been carried out, the position would be 2 and the first digit 'a'; both are checked
  // below.
  reader.Write("ab", 2);
  reader.Truncate();
  reader.Sync();
  EXPECT_EQ(reader.GetSize(), 10u);
  EXPECT_EQ(reader.GetPosition(), 0u);
  EXPECT_EQ(kDigits[0], '0');
}

TEST_F(MemoryReaderTest, BoxedReaderHoldsTheArrayUntilTheStreamEnds) {
  Reference<Bytes> bytes(new (Vantor::Heap{}) Bytes());
  bytes->GetValue().Append(ArrayViewOfType<const unsigned char>(kDigits, 3));
  // A raw pointer adds no count, so the two counts below are the handle and the stream. It stays
  // valid after the handle is cleared only because the stream still holds the array.
  Bytes* box = bytes.Get();
  InStream stream = ReadMemory(*box);
  EXPECT_EQ(stream.remaining, 3u);
  EXPECT_EQ(box->GetRetainCount(), 2u);

  bytes = nullptr;
  EXPECT_EQ(box->GetRetainCount(), 1u);
  unsigned char read[3] = {};
  EXPECT_EQ(stream.Read(read, 3), 3u);
  EXPECT_EQ(std::memcmp(read, "012", 3), 0);
}

}  // namespace
}  // namespace Vantor::File
