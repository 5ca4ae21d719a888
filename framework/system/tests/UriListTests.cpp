/*
 * Checks that lists of file URIs are parsed to local paths and that lists made from paths are
 * escaped so that parsing gives the paths back.
 */
#include "framework/system/linux/UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::System::Linux {
namespace {

// Copies each path by pointer and size into a standard string, which the test framework can
// compare and print.
std::vector<std::wstring> Parse(const char* text) {
  std::vector<std::wstring> paths;
  for (const WString& path : ParseUriList(CStringView(text))) paths.emplace_back(path.GetData(), path.GetSize());
  return paths;
}

TEST(UriListTest, ParsingKeepsLocalFilesInOrderAndSkipsTheRest) {
  struct Case {
    const char* text;
    std::vector<std::wstring> paths;
  };
  // Lines may end in CRLF or LF, and the last may lack an ending. An empty host, localhost and no
  // host at all are local; any other host is skipped, and the scheme ignores case. Escapes decode
  // as UTF-8, so %C3%A9 is one character, while a malformed escape stays as written.
  const Case kCases[] = {
      {"file:///tmp/a.wav\r\nfile:///tmp/b.wav\r\n", {L"/tmp/a.wav", L"/tmp/b.wav"}},
      {"file:///tmp/a.wav\nfile:///tmp/b.wav", {L"/tmp/a.wav", L"/tmp/b.wav"}},
      {"# comment\r\nhttp://example.com/x\r\nfile:///tmp/c\r\n", {L"/tmp/c"}},
      {"file://localhost/tmp/d\r\nFILE:///tmp/e\r\nfile:/tmp/f\r\n", {L"/tmp/d", L"/tmp/e", L"/tmp/f"}},
      {"file://elsewhere.invalid/tmp/g\r\n", {}},
      {"file:///tmp/%C3%A9%20x%2Fy\r\n", {L"/tmp/\u00e9 x/y"}},
      {"file:///tmp/100%\r\nfile:///tmp/%zz\r\n", {L"/tmp/100%", L"/tmp/%zz"}},
      {"", {}},
  };
  for (const Case& test : kCases) EXPECT_EQ(Parse(test.text), test.paths) << test.text;
}

TEST(UriListTest, MadeListsEscapeWhatIsNotPlainAndReadBack) {
  Array<WString> paths;
  paths.Append(WString(L"/tmp/plain-name_1.~x"));
  paths.Append(WString(L"/tmp/space and \u00fc#%"));
  const CString list = MakeUriList(paths);
  // Escaping works on UTF-8 bytes, so the one character U+00FC becomes %C3%BC. The percent sign
  // must be escaped too, or reading back would take it for the start of an escape.
  EXPECT_EQ(std::string(list.GetData(), list.GetSize()),
            "file:///tmp/plain-name_1.~x\r\nfile:///tmp/space%20and%20%C3%BC%23%25\r\n");
  const Array<WString> back = ParseUriList(list);
  // Stops here on a wrong count, because the next line reads the element at index 1.
  ASSERT_EQ(back.GetSize(), 2u);
  EXPECT_TRUE(back[1] == paths[1]);
}

}  // namespace
}  // namespace Vantor::System::Linux
