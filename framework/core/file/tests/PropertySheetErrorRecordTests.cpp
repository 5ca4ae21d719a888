/*
 * Pins the byte form of an error record in both directions: what Encode writes, how Decode reads
 * it, and what Decode refuses. A record is the line in four bytes and the message length in two,
 * both low byte first, then the message with no zero behind it. The local Decode wraps a byte
 * vector in a view, so the bad inputs can be written as plain lists.
 */
#include "framework/core/file/PropertySheetErrorRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::File::PropertySheet {
namespace {

using Bytes = std::vector<unsigned char>;

bool Decode(const Bytes& bytes, ErrorRecord& record) {
  return ErrorRecord::Decode({bytes.data(), static_cast<unsigned int>(bytes.size())}, record);
}

TEST(PropertySheetErrorRecord, DecodeReadsBackWhatEncodeWrites) {
  const Array<unsigned char> bytes = ErrorRecord::Encode(0x10203, "expected id");
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
            (Bytes{0x03, 0x02, 0x01, 0, 11, 0, 'e', 'x', 'p', 'e', 'c', 't', 'e', 'd', ' ', 'i', 'd'}));
  ErrorRecord record;
  ASSERT_TRUE(ErrorRecord::Decode(bytes.GetView(), record));
  EXPECT_EQ(record.line, 0x10203u);
  EXPECT_STREQ(record.message.GetData(), "expected id");
}

TEST(PropertySheetErrorRecord, BytesThatAreNotExactlyOneRecordAreRefusedAndLeaveTheRecord) {
  const Bytes cases[] = {
      {},                                 // nothing
      {1, 0, 0, 0, 2},                    // cut inside the length
      {1, 0, 0, 0, 3, 0, 'a', 'b'},       // message shorter than its length
      {1, 0, 0, 0, 1, 0, 'a', 'b'},       // bytes after the message
  };
  for (const Bytes& bytes : cases) {
    // Filled in beforehand, so a refusal that had already written part of the record would show.
    ErrorRecord record;
    record.line = 7;
    record.message = "kept";
    EXPECT_FALSE(Decode(bytes, record)) << bytes.size() << " bytes";
    EXPECT_EQ(record.line, 7u);
    EXPECT_STREQ(record.message.GetData(), "kept");
  }
  ErrorRecord empty;
  EXPECT_TRUE(Decode({0, 0, 0, 0, 0, 0}, empty));
  EXPECT_EQ(empty.message.GetSize(), 0u);
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
