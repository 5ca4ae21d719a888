/*
 * Checks that MemoryWriter, used directly or through the OutStream from WriteMemory, only ever
 * appends to a boxed byte array. Positioning and truncation have no effect, and growth uses the
 * array's own allocator. The last test passes the written bytes on to a memory reader.
 */
#include "framework/core/file/MemoryWriter.h"

#include "framework/core/file/MemoryReader.h"

#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Vantor::File {
namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

// Copies up to the closing zero, which is not stored, so "" gives an empty array.
Reference<Bytes> NewBytes(const char* content) {
  Reference<Bytes> bytes(new (Vantor::Heap{}) Bytes());
  bytes->GetValue().Append(
      ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(content), std::strlen(content)));
  return bytes;
}

bool Holds(const Bytes& bytes, const char* content) {
  const Array<unsigned char>& array = bytes.GetValue();
  // Sizes are compared first, so memcmp never runs past the shorter content.
  return array.GetSize() == std::strlen(content) && std::memcmp(array.GetData(), content, array.GetSize()) == 0;
}

TEST(MemoryWriter, AppendsBehindBytesAlreadyThereAndCountsOnlyItsOwn) {
  Reference<Bytes> bytes = NewBytes("abc");
  OutStream stream = WriteMemory(*bytes);
  EXPECT_EQ(stream.written, 0u);
  stream.Write("de", 2);

  EXPECT_TRUE(Holds(*bytes, "abcde"));
  EXPECT_EQ(stream.written, 2u);
  EXPECT_EQ(stream.file->GetPosition(), 5u);
  EXPECT_EQ(stream.file->GetSize(), 5u);
  EXPECT_TRUE(stream.file->Status());
  EXPECT_TRUE(stream.file->IsWritable());
}

TEST(MemoryWriter, PositioningTruncationAndReadingChangeNothing) {
  Reference<Bytes> bytes = NewBytes("abc");
  MemoryWriter writer(*bytes);
  // If these two calls took effect, the write would leave "ad" instead of "abcd".
  writer.SetPosition(1);
  writer.Truncate();
  writer.Write("d", 1);
  char read[2] = {'k', 'k'};
  EXPECT_EQ(writer.Read(read, 2), 0u);
  EXPECT_TRUE(Holds(*bytes, "abcd"));
}

TEST(MemoryWriter, GrowsOnTheTargetsOwnAllocatorToTwiceTheNeedWithBitTwoSet) {
  // Declared outside the block so that it outlives the array and can be checked for live blocks
  // afterwards.
  Testing::CountingAllocator allocator;
  {
    Reference<Bytes> bytes(new (Vantor::Heap{}) Bytes(allocator));
    // Taken after the array is constructed, so only what the write allocates counts.
    const unsigned int before = allocator.allocations;
    MemoryWriter writer(*bytes);
    writer.Write("hello", 5);
    // 5 * 2 is 10, binary 1010; setting bit two gives 1110, so the capacity is 14 and the sixth
    // byte fits.
    EXPECT_EQ(bytes->GetValue().GetCapacity(), (5u * 2) | 4);
    EXPECT_GT(allocator.allocations, before);
    // Room left: no new buffer.
    const unsigned int grown = allocator.allocations;
    writer.Write("!", 1);
    EXPECT_EQ(allocator.allocations, grown);
    EXPECT_TRUE(Holds(*bytes, "hello!"));
  }
  EXPECT_EQ(allocator.live, 0u);
}

TEST(MemoryWriter, WrittenBytesReadBackThroughAMemoryReader) {
  Reference<Bytes> bytes = NewBytes("");
  OutStream out = WriteMemory(*bytes);
  for (int i = 0; i < 1000; ++i) out.Write(&i, sizeof i);
  EXPECT_EQ(out.written, 4000u);

  InStream in = ReadMemory(*bytes);
  EXPECT_EQ(in.remaining, 4000u);
  for (int i = 0; i < 1000; ++i) {
    // -1 is never written, so a read that left the value alone could not pass.
    int value = -1;
    ASSERT_EQ(in.Read(&value, sizeof value), sizeof value);
    ASSERT_EQ(value, i);
  }
  EXPECT_EQ(in.remaining, 0u);
}

}  // namespace
}  // namespace Vantor::File
