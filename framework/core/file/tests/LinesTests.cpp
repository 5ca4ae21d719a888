/*
 * Checks that ReadLine splits text at a line feed, a carriage return or the pair of them, and that
 * WriteLine ends its text with a single line feed. One table of inputs serves both the stream and
 * the decoder overload, so the two have to agree. The remaining tests write lines to memory and to
 * disk and read them back.
 */
#include "framework/core/file/Lines.h"

#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/MemoryWriter.h"
#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::File {
namespace {

/// Inputs with every kind of line end, and the lines a reader must find.
struct LineCase {
  std::string bytes;
  std::vector<std::string> lines;
};

// A line end closes a line and does not open another: "x\r" is one line and empty input is none.
// The pair counts once, so "\n\r\n\r" splits into \n, \r\n and \r and gives three empty lines.
const LineCase kLineCases[] = {
    {"a\r\nb\rc\n", {"a", "b", "c"}}, {"x\r", {"x"}},       {"one\ntwo", {"one", "two"}}, {"\n\r\n\r", {"", "", ""}},
    {"a\r\rb", {"a", "", "b"}},       {"\r\n\n", {"", ""}}, {"no end", {"no end"}},       {"", {}},
};

// Loops on the bytes left and not on the returned text, because an empty line is valid content and
// looks just like the result at the end.
std::vector<std::string> ReadAll(InStream& stream) {
  std::vector<std::string> lines;
  while (stream.remaining > 0) {
    const CString line = ReadLine(stream);
    lines.emplace_back(line.GetData(), line.GetSize());
  }
  return lines;
}

// Gives a view and no copy, so the string must outlive any stream or decoder built on it.
ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}

TEST(ReadLine, EndsLinesAtLineFeedReturnAndBoth) {
  for (const LineCase& c : kLineCases) {
    InStream stream = ReadMemory(Bytes(c.bytes));
    EXPECT_EQ(ReadAll(stream), c.lines) << c.bytes;
    // The stream is used up exactly: nothing left, nothing read twice.
    EXPECT_EQ(stream.file->GetPosition(), c.bytes.size());
  }
}

TEST(ReadLine, GivesAnEmptyLineAtTheEnd) {
  const std::string bytes = "x\r";
  InStream stream = ReadMemory(Bytes(bytes));
  // The return is the last byte, so looking for a line feed behind it must cope with the end of
  // the data.
  EXPECT_STREQ(ReadLine(stream).GetData(), "x");
  EXPECT_EQ(stream.remaining, 0u);
  EXPECT_EQ(ReadLine(stream).GetSize(), 0u);
}

TEST(ReadLine, ReadsInPlaceFromADecoder) {
  for (const LineCase& c : kLineCases) {
    Data::Decoder decoder(Bytes(c.bytes));
    std::vector<std::string> lines;
    while (!decoder.AtEnd()) {
      const CStringView line = ReadLine(decoder);
      // The line is a view into the decoder's bytes.
      if (!line.Empty()) {
        EXPECT_TRUE(line.GetData() >= c.bytes.data() && line.end() <= c.bytes.data() + c.bytes.size());
      }
      lines.emplace_back(line.GetData(), line.GetSize());
    }
    EXPECT_EQ(lines, c.lines) << c.bytes;
    // Running out of bytes in a line without an end, as in "no end", is not a decoding failure.
    EXPECT_FALSE(decoder.IsFailed());
  }
}

TEST(WriteLine, AppendsTheTextAndOneLineFeed) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  WriteLine(encoder, "abc");
  WriteLine(encoder, "");
  const unsigned char expected[] = {'a', 'b', 'c', '\n', '\n'};
  EXPECT_EQ(bytes, (ArrayViewOfType<const unsigned char>(expected, sizeof expected)));
}

TEST(WriteLine, CountsTextAndLineFeedAsWritten) {
  Reference<ObjectOf<Array<unsigned char>>> bytes(new (Vantor::Heap{}) ObjectOf<Array<unsigned char>>());
  OutStream out = WriteMemory(*bytes);
  WriteLine(out, "abc");
  // Three letters and the line feed; the next line adds 2 + 1, which makes 7.
  EXPECT_EQ(out.written, 4u);
  WriteLine(out, "de");
  EXPECT_EQ(out.written, 7u);

  InStream in = ReadMemory(*bytes);
  EXPECT_EQ(ReadAll(in), (std::vector<std::string>{"abc", "de"}));
}

class LinesOnDisk : public Testing::DiskTest {};

TEST_F(LinesOnDisk, WrittenLinesReadBackFromAFile) {
  {
    // The inner scope ends the stream, and with it its hold on the file, before the content is
    // read back.
    OutStream out(System::File::CreateWrite(Path("lines.txt"), true));
    ASSERT_TRUE(out.file->Status());
    for (const char* line : {"first", "", "third"}) WriteLine(out, line);
    // 6 for "first", 1 for the empty line and 6 for "third", line feeds included.
    EXPECT_EQ(out.written, 13u);
  }
  EXPECT_EQ(ReadNative(Native("lines.txt")), "first\n\nthird\n");

  // This input has all three kinds of line end, so the file route is tested with more than the
  // line feeds WriteLine produces.
  WriteNative(Native("mixed.txt"), kLineCases[0].bytes);
  InStream in(System::File::CreateRead(Path("mixed.txt"), true));
  EXPECT_EQ(ReadAll(in), kLineCases[0].lines);
}

}  // namespace
}  // namespace Vantor::File
