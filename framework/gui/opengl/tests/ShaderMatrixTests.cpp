/*
 * Checks the two embedded shader sources, the editing of their markers and the making and checking
 * of GL objects from them. The sources are pinned by size and line ends, and their edited forms
 * are compared with texts built here by plain replacement, so the expectation does not rest on the
 * code under test. A table of short cases covers the edges of the marker syntax, and an external
 * validator must accept all four edited sources. The fixture tests then run on a recorded GL table
 * with the log captured, comparing exact calls and lines.
 */
#include "framework/gui/opengl/ShaderMatrix.h"

#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Vantor::System::Common {
namespace {

using ShaderMatrix = OpenGL::ShaderMatrix;
using Testing::Call;
using Testing::kPointer;

std::string AsText(const Resources::Item& item) {
  return std::string(reinterpret_cast<const char*>(item.GetData().GetData()), item.GetData().GetSize());
}

// Runs Preprocess on plain strings. Lengths are passed explicitly, so {""} is one define with an
// empty name while {} is no define at all, a difference the cases below rely on.
std::string Edit(const std::string& source, const std::vector<std::string>& names) {
  std::vector<CStringView> defines;
  for (const std::string& name : names) defines.emplace_back(name.data(), static_cast<unsigned int>(name.size()));
  const Array<unsigned char> text = ShaderMatrix::Preprocess(
      {reinterpret_cast<const unsigned char*>(source.data()), static_cast<unsigned int>(source.size())},
      {defines.data(), static_cast<unsigned int>(defines.size())});
  return std::string(reinterpret_cast<const char*>(text.GetData()), text.GetSize());
}

// The start of every occurrence in ascending order; the search resumes one byte after each hit, so
// overlapping ones count too.
std::vector<std::size_t> Find(const std::string& text, const std::string& marker) {
  std::vector<std::size_t> at;
  for (std::size_t i = text.find(marker); i != std::string::npos; i = text.find(marker, i + 1)) at.push_back(i);
  return at;
}

TEST(ShaderSources, AreTheEmbeddedTextsWithTheirLineEnds) {
  const std::string vertex = AsText(vertex_shader);
  const std::string fragment = AsText(fragment_shader);
  EXPECT_EQ(vertex.size(), 702u);
  EXPECT_EQ(Find(vertex, "\r\n").size(), 37u);
  EXPECT_EQ(vertex.substr(vertex.size() - 3), "}\r\n");
  EXPECT_EQ(Find(vertex, "\n").size(), 37u) << "every line feed after a carriage return";
  // 11 line feeds and a closing brace as the last byte mean twelve lines, the last without a line
  // end.
  EXPECT_EQ(fragment.size(), 261u);
  EXPECT_EQ(Find(fragment, "\n").size(), 11u);
  EXPECT_EQ(Find(fragment, "\r").size(), 0u);
  EXPECT_EQ(fragment.back(), '}');
  EXPECT_EQ(fragment.substr(0, 14), "#version 120 \n");
  for (const Resources::Item* item : {&vertex_shader, &fragment_shader}) {
    EXPECT_TRUE(item->GetKey().IsEmpty()) << "reached through the record, never looked up";
    EXPECT_FALSE(item->IsPacked());
    EXPECT_FALSE(item->IsScrambled());
  }
}

// Every "#IF(TX)" of a source is seven spaces for the textured program and a comment ("// " for "#IF") for the
// untextured one; every "#IFN(TX)" the other way round; no other byte changes.
TEST(Preprocess, EachProgramKeepsItsOwnLinesOfBothSources) {
  for (const Resources::Item* item : {&vertex_shader, &fragment_shader}) {
    const std::string source = AsText(*item);
    const std::vector<std::size_t> only = Find(source, "#IF(TX)");
    const std::vector<std::size_t> except = Find(source, "#IFN(TX)");
    // Without these a source that lost its markers would pass, since there would be nothing to
    // replace.
    ASSERT_FALSE(only.empty());
    ASSERT_FALSE(except.empty());
    for (const bool textured : {false, true}) {
      std::string expected = source;
      // Each replacement is as long as its marker, 7 bytes here and 8 below, so the positions
      // found in the source stay valid throughout. "#IF(TX)" cannot match inside "#IFN(TX)",
      // because the N comes before the parenthesis.
      for (std::size_t at : only) expected.replace(at, 7, textured ? "       " : "// (TX)");
      for (std::size_t at : except) expected.replace(at, 8, textured ? "// N(TX)" : "        ");
      const std::string edited = Edit(source, textured ? std::vector<std::string>{"TX"} : std::vector<std::string>{});
      EXPECT_EQ(edited, expected) << (textured ? "textured" : "untextured");
      EXPECT_EQ(Find(edited, "\n").size(), Find(source, "\n").size());
    }
  }
}

// Each row gives a source, the defined names and the exact result, which is always as long as the
// source. With TX defined, "#IF(TX) a" becomes seven spaces for the marker, the space already
// there and the a. Without it only "#IF" is overwritten, by "// ", and the rest of the line stays
// behind the comment.
TEST(Preprocess, SettlesMarkersByExactNames) {
  const struct {
    const char* source;
    std::vector<std::string> defines;
    const char* edited;
  } cases[] = {
      {"#IF(TX) a", {"TX"}, "        a"},
      {"#IF(TX) a", {}, "// (TX) a"},
      {"#IF(TX) a", {"T"}, "// (TX) a"},   // names compare by length
      {"#IF(TX) a", {"tx"}, "// (TX) a"},  // and by bytes, letter case too
      {"#IF(TX) a", {"A", "TX"}, "        a"},
      {"#IFN(TX) a", {"TX"}, "// N(TX) a"},
      {"#IFN(TX) a", {}, "         a"},
      {"#IFN(TX) a", {"T"}, "         a"},
      {"#IF() a", {}, "// () a"},  // empty parentheses: only an empty name selects them
      {"#IF() a", {"TX"}, "// () a"},
      {"#IF() a", {""}, "      a"},
      {"#IFN() a", {""}, "// N() a"},
      {"#IFN() a", {}, "       a"},
      {"x = 1; #IF(TX)y", {"TX"}, "x = 1;        y"},  // anywhere in a line
      {"#IF(A)#IF(B)c", {"B"}, "// (A)      c"},
      {"#IFN(TX) #IF(TX)", {"TX"}, "// N(TX)        "},  // every #IF( first
      {"#IF(TX\n)b", {"TX\n"}, "        b"},             // the name runs to the first ")"
      {"a #IF(TX\nb", {"TX"}, "a       \nb"},            // without one, to the line end
      {"a #IF(TX\r\nb", {}, "a // (TX\r\nb"},
      {"#IF", {}, "#IF"},  // below 4 bytes nothing changes
      {"#I(", {""}, "#I("},
      {"#IF(", {}, "// ("},  // 4 bytes: the #IF( pass only
      {"#IF(", {""}, "    "},
      {"#IFN", {}, "#IFN"},
      {"", {}, ""},
  };
  // The source goes into the failure message because the rows have no names.
  for (const auto& c : cases) EXPECT_EQ(Edit(c.source, c.defines), c.edited) << '"' << c.source << '"';
}

// The process id in the folder name keeps test runs at the same time from overwriting each other's
// files.
TEST(Preprocess, GlslangAcceptsAllFourEditedSources) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kerf-shaders-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (const bool textured : {false, true}) {
    const std::vector<std::string> defines = textured ? std::vector<std::string>{"TX"} : std::vector<std::string>{};
    for (const auto& [item, extension] : {std::pair{&vertex_shader, ".vert"}, std::pair{&fragment_shader, ".frag"}}) {
      // The validator tells the shader stage from the extension, so .vert and .frag must match the
      // source.
      const std::filesystem::path file = folder / ((textured ? "textured" : "untextured") + std::string(extension));
      // The stream is a temporary, closed at the end of this statement, so the file is complete
      // before the validator opens it.
      std::ofstream(file, std::ios::binary) << Edit(AsText(*item), defines);
      const std::string command = std::string(KERF_GLSLANG_VALIDATOR) + " " + file.string() + " > /dev/null";
      // An expectation, not an assertion: after a failure the loop goes on and the folder is still
      // removed below.
      EXPECT_EQ(std::system(command.c_str()), 0) << file;
    }
  }
  std::filesystem::remove_all(folder);
}

// GoogleTest builds a new fixture for each test, so names, statuses, recorded calls and log lines
// start afresh every time.
class ShaderMatrixTest : public ::testing::Test {
 protected:
  Testing::RecordingGL mGL;
  Testing::LogCapture mLog;
};

// The answer is 0 before any GL call, so no shader object is left over for an empty text.
TEST_F(ShaderMatrixTest, AnEmptySourceMakesNoShader) {
  EXPECT_EQ(ShaderMatrix::CreateShader(0x8B31, {}, {}), 0u);
  EXPECT_TRUE(mGL.calls.empty());
}

TEST_F(ShaderMatrixTest, CreateShaderCompilesTheEditedTextWithItsLength) {
  // A start other than the default 1 shows that the result is the name GL gave and is passed on to
  // both later calls.
  mGL.nextName = 9;
  const std::string source = "#IF(TX) x";
  const CStringView tx[] = {CStringView("TX")};
  const unsigned int shader = ShaderMatrix::CreateShader(
      0x8B30, {reinterpret_cast<const unsigned char*>(source.data()), static_cast<unsigned int>(source.size())},
      {tx, 1});
  EXPECT_EQ(shader, 9u);
  EXPECT_EQ(mGL.calls,
            (std::vector<std::string>{Call("glCreateShader", 0x8B30u),
                                      Call("glShaderSource", 9u, 1, kPointer, kPointer), Call("glCompileShader", 9u)}));
  // The recording cuts the text at the length it was given, so a wrong length would show here.
  // Seven spaces replace the marker and the eighth was in the source.
  EXPECT_EQ(mGL.sources, (std::vector<std::string>{"        x"}));
}

// The second argument chooses the kind of object: an empty view asks the program functions, a name
// the shader functions. Neither object has a status entry, so both answer 1 and the log is never
// fetched.
TEST_F(ShaderMatrixTest, AnObjectThatWorkedLogsNothing) {
  EXPECT_TRUE(ShaderMatrix::CheckShader(3, WStringView()));
  EXPECT_TRUE(ShaderMatrix::CheckShader(4, WStringView(L"vertex")));
  EXPECT_TRUE(mLog.lines.empty());
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetProgramiv", 3u, 0x8B82u, kPointer),
                                                 Call("glGetShaderiv", 4u, 0x8B81u, kPointer)}));
}

TEST_F(ShaderMatrixTest, AFailedObjectLogsItsInfoLogOneTrimmedLineAtATime) {
  mGL.statuses = {{3, 0}, {4, 0}};
  // Blank are the bytes at most 32 as signed bytes: controls, the space and everything from 0x80 up.
  mGL.infoLog = "0:3(1): error: syntax\n\n \t second \r\n\x85tail\xA0\n";
  // Only the ends of a line are trimmed, so the spaces inside the first line stay. The two line
  // feeds in a row give the empty second entry, and the bytes 0x85 and 0xA0 around "tail" go as
  // blanks.
  const std::vector<std::string> lines = {"0:3(1): error: syntax", "", "second", "tail"};
  EXPECT_FALSE(ShaderMatrix::CheckShader(3, WStringView()));
  EXPECT_EQ(mLog.Of(Debug::kLogDeprecated), lines) << "no line after the last line feed";
  // The total equals the count at this level, so nothing was logged at another one.
  EXPECT_EQ(mLog.lines.size(), lines.size());
  // The length GL answers already counts the terminating zero, and it is passed on unchanged as
  // the room.
  const int room = static_cast<int>(mGL.infoLog.size()) + 1;
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetProgramiv", 3u, 0x8B82u, kPointer),
                                                 Call("glGetProgramiv", 3u, 0x8B84u, kPointer),
                                                 Call("glGetProgramInfoLog", 3u, room, kPointer, kPointer)}));
  // Both lists only grow, so they are emptied to compare the shader's calls and lines alone.
  mGL.calls.clear();
  mLog.lines.clear();
  EXPECT_FALSE(ShaderMatrix::CheckShader(4, WStringView(L"fragment")));
  EXPECT_EQ(mLog.Of(Debug::kLogDeprecated), lines);
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetShaderiv", 4u, 0x8B81u, kPointer),
                                                 Call("glGetShaderiv", 4u, 0x8B84u, kPointer),
                                                 Call("glGetShaderInfoLog", 4u, room, kPointer, kPointer)}));
}

TEST_F(ShaderMatrixTest, AWrittenLengthBeyondTheRoomGivenIsNotBelieved) {
  mGL.statuses = {{3, 0}};
  mGL.infoLog = "short";
  // Overrides one entry for this test; the fixture's recording restores the table afterwards.
  // "short" makes the length query answer 6, so this fills all 6 bytes without a terminating zero
  // and claims 1006. The logged text must stop at the room, not at the claimed length or at a
  // zero.
  gl.glGetProgramInfoLog = [](unsigned int, int room, int* written, char* log) {
    for (int i = 0; i < room; ++i) log[i] = 'x';
    *written = room + 1000;
  };
  EXPECT_FALSE(ShaderMatrix::CheckShader(3, WStringView()));
  EXPECT_EQ(mLog.Of(Debug::kLogDeprecated), (std::vector<std::string>{"xxxxxx"})) << "the room of 6 bytes only";
}

}  // namespace
}  // namespace Vantor::System::Common
