/*
 * Opens an existing file through CreateWrite with true, which empties it, and checks that written
 * adds up the lengths passed to Write: 3 + 0 + 2 gives 5.
 */
#include "framework/core/file/OutStream.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

namespace Vantor::File {
namespace {

class OutStreamTest : public Testing::DiskTest {};

TEST_F(OutStreamTest, EmptiesTheFileAndCountsWhatIsWritten) {
  WriteNative(Native("ten"), "0123456789");
  {
    OutStream stream(System::File::CreateWrite(Path("ten"), true));
    ASSERT_TRUE(stream.file->Status());
    EXPECT_EQ(stream.written, 0u);
    EXPECT_EQ(stream.file->GetSize(), 0u);
    stream.Write("abc", 3);
    stream.Write("", 0);
    stream.Write("de", 2);
    EXPECT_EQ(stream.written, 5u);
  }
  // Read only after the inner scope has destroyed the stream.
  EXPECT_EQ(ReadNative(Native("ten")), "abcde");
}

}  // namespace
}  // namespace Vantor::File
