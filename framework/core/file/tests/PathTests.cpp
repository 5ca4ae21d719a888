/*
 * Pins the path helpers with tables of wide-string inputs and expected results, using / as the
 * separator. Each test loops over its table, passes results through Text for comparison and prints
 * the input when a row fails. The resolving helpers answer a path they refuse with an empty text,
 * so an expected L"" there means refusal. The splitting helpers use an empty text for a part that
 * is absent.
 */
#include "framework/core/file/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::File {
namespace {

// Copies by length, so a view needs no terminator behind it.
std::wstring Text(WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

struct Case {
  const wchar_t* path;
  const wchar_t* expected;
};

// In the resolving and CorrectExtension tests the first two fields are the arguments. In the
// splitting tests first is the only input, and second and expected are its two parts.
struct PairCase {
  const wchar_t* first;
  const wchar_t* second;
  const wchar_t* expected;
};

TEST(Path, CorrectDirectoryEndsNonEmptyPathsWithOneStroke) {
  // An empty path must stay empty: adding a stroke would turn it into the root.
  const Case cases[] = {{L"", L""}, {L"/a", L"/a/"}, {L"/a/", L"/a/"}, {L"a", L"a/"}};
  for (const Case& c : cases) EXPECT_EQ(Text(CorrectDirectory(c.path)), c.expected) << c.path;
}

TEST(Path, RemoveStrokeDropsEveryTrailingStroke) {
  // The root and the empty path both come out empty, so the result no longer tells them apart.
  const Case cases[] = {{L"/a//", L"/a"}, {L"/", L""}, {L"a", L"a"}, {L"", L""}, {L"/a/b/", L"/a/b"}};
  for (const Case& c : cases) EXPECT_EQ(Text(RemoveStroke(c.path)), c.expected) << c.path;
}

TEST(Path, CorrectStrokeTurnsBackslashesIntoStrokes) { EXPECT_EQ(Text(CorrectStroke(L"C:\\x\\y/z")), L"C:/x/y/z"); }

TEST(Path, ResolveRelativePathAppliesParentsAndNormalises) {
  // Each .. removes one component of what has been joined so far: /a/b/ with ../../x/ loses b and
  // a and leaves /x/. A second path that starts with a stroke replaces the base and loses that
  // stroke, so /c gives c. A relative base that is used up gives ./ and not an empty text, which
  // would read as a refusal.
  const PairCase cases[] = {
      {L"/a/b/", L"../c", L"/a/c"},
      {L"/a/b/", L"../../x/", L"/x/"},
      {L"/a/b/", L"c/d", L"/a/b/c/d"},
      {L"/a/b/", L"/c", L"c"},
      {L"/a/b/", L"", L"/a/b/"},
      {L"/a/b/", L"./c", L"/a/b/c"},
      {L"/a/b/", L"c/./d//e", L"/a/b/c/d/e"},
      {L"/a/b/", L"c/../d", L"/a/b/d"},
      {L"/a/b/", L"..", L"/a/"},
      {L"/a/b/", L"../..", L"/"},
      // A file path's name counts as a component of the base.
      {L"/a/b/f.txt", L"../c", L"/a/b/c"},
      {L"", L"../c", L"../c"},
      {L"rel/dir/", L"../x", L"rel/x"},
      {L"rel/", L"..", L"./"},
      {L"/a//b/", L"c", L"/a/b/c"},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(Text(ResolveRelativePath(c.first, c.second)), c.expected) << c.first << L" + " << c.second;
}

// These used to keep the ".." parts that the base could not absorb ('/../x'),
// naming a path above the root.
TEST(Path, ResolveRelativePathRefusesClimbingAboveTheFirstComponent) {
  // With c added, /a/b/ has three components to give up, so the fourth .. in the second row is
  // refused. In the last row the leading stroke discards the base, leaving nothing for .. to
  // remove.
  const PairCase cases[] = {
      {L"/a/b/", L"../../../x", L""},
      {L"/a/b/", L"c/../../../../x", L""},
      {L"rel/", L"../../x", L""},
      {L"/a/", L"/../x", L""},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(Text(ResolveRelativePath(c.first, c.second)), c.expected) << c.first << L" + " << c.second;
}

TEST(Path, ResolveInsideRefusesEveryPathOutsideTheFolder) {
  // The folder itself counts as inside, so x/.. is accepted. Leaving it on the way is refused even
  // when the path comes back: c/../../b/d would end at /a/b/d, yet the second .. already climbs
  // out.
  const PairCase cases[] = {
      {L"/a/b/", L"c/d", L"/a/b/c/d"}, {L"/a/b/", L"c/../d", L"/a/b/d"}, {L"/a/b/", L"x/..", L"/a/b/"},
      {L"/a/b/", L"", L"/a/b/"},       {L"/a/b", L"c", L"/a/b/c"},       {L"/a/b/", L"../c", L""},
      {L"/a/b/", L"..", L""},          {L"/a/b/", L"c/../../d", L""},    {L"/a/b/", L"/etc/passwd", L""},
      {L"/a/b/", L"c/../../b/d", L""},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(Text(ResolveInside(c.first, c.second)), c.expected) << c.first << L" + " << c.second;
}

TEST(Path, ResolveAbsoluteTakesRelativePathsFromTheFolderAndAppliesParents) {
  // The folder works with or without its final stroke. Unlike in ResolveRelativePath, an absolute
  // second path keeps its leading stroke. With an empty folder there is nothing to apply the
  // parents to, and ../z.wav comes back unchanged.
  const PairCase cases[] = {
      {L"/home/me/kit/", L"../loops/a.wav", L"/home/me/loops/a.wav"},
      {L"/home/me/kit", L"../loops/a.wav", L"/home/me/loops/a.wav"},
      {L"/home/me/", L"a/./b/../c.wav", L"/home/me/a/c.wav"},
      {L"/anywhere/", L"/x/y/../z.wav", L"/x/z.wav"},
      {L"/anywhere/", L"/x/../../z.wav", L""},
      {L"/", L"../z.wav", L""},
      {L"", L"../z.wav", L"../z.wav"},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(Text(ResolveAbsolute(c.first, c.second)), c.expected) << c.first << L" + " << c.second;
}

TEST(Path, HasParentReferenceFindsOnlyWholeComponents) {
  const struct {
    const wchar_t* path;
    bool parent;
  } cases[] = {
      {L"..", true},      {L"../a", true},   {L"a/..", true},      {L"/a/../b", true}, {L"a/../", true},
      {L"...", false},    {L"a..b", false},  {L"..a/b", false},    {L"a/b..", false},  {L"", false},
      {L"./a/.", false},  {L"/a/b/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasParentReference(c.path), c.parent) << c.path;
}

TEST(Path, SplitExtensionSplitsAtTheLastDotOfTheFileName) {
  // The dot belongs to neither part, so trail. and a name without a dot both report an empty
  // extension.
  const PairCase cases[] = {
      {L"loop.wav", L"loop", L"wav"},
      {L"/a/loop.tar.gz", L"/a/loop.tar", L"gz"},
      {L"noext", L"noext", L""},
      // A dot in a folder name used to split there: '/f' and 'd/name'.
      {L"/f.d/name", L"/f.d/name", L""},
      {L"/f.d/name.aif", L"/f.d/name", L"aif"},
      {L".hidden", L"", L"hidden"},
      {L"trail.", L"trail", L""},
      {L"", L"", L""},
  };
  for (const PairCase& c : cases) {
    const Tuple<WStringView, WStringView> parts = SplitExtension(c.first);
    EXPECT_EQ(Text(parts.Get<0>()), c.second) << c.first;
    EXPECT_EQ(Text(parts.Get<1>()), c.expected) << c.first;
    // The single-part helpers must agree with SplitExtension on every row.
    EXPECT_EQ(Text(RemoveExtension(c.first)), c.second) << c.first;
    EXPECT_EQ(Text(GetExtension(c.first)), c.expected) << c.first;
  }
}

TEST(Path, CheckExtensionIgnoresCaseAndNeedsTheDot) {
  struct Check {
    const wchar_t* path;
    const wchar_t* extension;
    bool matches;
  };
  // An empty extension matches a. but not a, a difference GetExtension cannot show. Case folding
  // covers the Latin letter U+00C4 and its small form U+00E4, but not the Greek pair U+03A9 and
  // U+03C9.
  const Check cases[] = {
      {L"Loop.WAV", L"wav", true},
      {L"wav", L"wav", false},
      {L"Loopwav", L"wav", false},
      {L"a.", L"", true},
      {L"a", L"", false},
      {L"", L"", false},
      {L"x.\u00C4IF", L"\u00E4if", true},
      {L"x.\u03A9av", L"\u03C9av", false},
      {L"/a.wav/b", L"wav", false},
  };
  for (const Check& c : cases) EXPECT_EQ(CheckExtension(c.path, c.extension), c.matches) << c.path;
}

TEST(Path, CorrectExtensionReplacesOrAppendsTheFileNamesExtension) {
  // The extension is passed without its dot. The dot is written even before an empty extension,
  // hence plain. in the last row.
  const PairCase cases[] = {
      {L"/a.b/loop", L"wav", L"/a.b/loop.wav"},
      {L"/a/loop.aif", L"wav", L"/a/loop.wav"},
      {L"loop.", L"wav", L"loop.wav"},
      {L"x.tar.gz", L"wav", L"x.tar.wav"},
      {L"plain", L"", L"plain."},
  };
  for (const PairCase& c : cases) EXPECT_EQ(Text(CorrectExtension(c.first, c.second)), c.expected) << c.first;
}

TEST(Path, SplitFilenameSplitsBehindTheLastStroke) {
  // The stroke stays with the folder part, so joining both parts gives the input back.
  const PairCase cases[] = {
      {L"/a/b.wav", L"/a/", L"b.wav"},
      {L"b.wav", L"", L"b.wav"},
      {L"/a/", L"/a/", L""},
      {L"", L"", L""},
  };
  for (const PairCase& c : cases) {
    const Tuple<WStringView, WStringView> parts = SplitFilename(c.first);
    EXPECT_EQ(Text(parts.Get<0>()), c.second) << c.first;
    EXPECT_EQ(Text(parts.Get<1>()), c.expected) << c.first;
  }
}

TEST(Path, IncrementFileNumberCountsUpTheNumberAtTheEndOfTheStem) {
  // The folder is dropped from the result, except for /x/.wav, whose empty stem leaves the path
  // unchanged. A stem without a final number gets a space and 01. Otherwise leading zeros keep the
  // width, as in 009 to 010, and a carry may widen it, as in 99 to 100. A name without an
  // extension gains a trailing dot.
  const Case cases[] = {
      {L"/x/Loop.wav", L"Loop 01.wav"},
      {L"Loop 01.wav", L"Loop 02.wav"},
      {L"Take009.aif", L"Take010.aif"},
      {L"Take99.aif", L"Take100.aif"},
      {L"123.wav", L"124.wav"},
      {L"Bass", L"Bass 01."},
      {L"/x/.wav", L"/x/.wav"},
      {L"/x/Loop 09", L"Loop 10."},
      {L"v1.2.wav", L"v1.3.wav"},
      {L"0099.wav", L"0100.wav"},
      // Read as a 32-bit number this run used to overflow.
      {L"Take99999999999999999999.aif", L"Take100000000000000000000.aif"},
      {L"Take4294967295.aif", L"Take4294967296.aif"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(IncrementFileNumber(c.path)), c.expected) << c.path;
}

}  // namespace
}  // namespace Vantor::File
