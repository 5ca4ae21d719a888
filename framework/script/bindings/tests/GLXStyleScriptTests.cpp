/*
 * Runs short scripts against the style bindings and checks both the text they print and the style
 * objects they leave behind. Scripts pass styles out through the bound function KeepStyle, which
 * appends to the vector gStyles points at; the fixture owns that vector and sets the pointer
 * before a script runs. A table of cases drives the parameterised test, while cached entries and
 * shared sheets have tests of their own. The sheet tests serve the sheet from memory and run
 * scripts in separate contexts, because the order in which those contexts end is part of what is
 * checked.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/script/bindings/GLXVMStyle.h"
#include "framework/script/testing/MemoryLocator.h"

#include <functional>

// Script styles and style sheets as scripts use them: each case one script,
// the lines it prints and the styles it hands over ("KeepStyle").

namespace Vantor::GLXVM::Testing {
namespace {

// Global because KeepStyle is bound as a plain function and has no way to reach the fixture. It is
// set only between SetUp and TearDown; a KeepStyle call outside that span would dereference null.
std::vector<Reference<GLX::Style>>* gStyles = nullptr;
// Takes a reference, so a style stays readable after the script and its context are gone. The null
// style is kept like the others, as its shared instance.
void KeepStyle(GLX::Style& style) { gStyles->emplace_back(&style); }

// Cache stores under this address and the Refresh test looks it up again, so both must build it
// from the same type index and key.
Address CompiledAddress() {
  return Address(RunTimeTypeIndex<GLX::Detail::CStyle>::value, GLX::Style::kCompiledStyleKey);
}
/// Files a stand-in compiled style and one other entry in style.
void Cache(GLX::Style& style) {
  // The object is an int box filed under CStyle's type index. It can be found or missed, but must
  // not be read as a CStyle.
  Reference<Vantor::Object> cached(new (Heap{}) ObjectOf<int>(1));
  // The qualified name calls the Data::Dynamic version directly and skips virtual dispatch, so an
  // override in a style class does not see this store.
  style.Data::Dynamic::OnStoreObject(CompiledAddress(), cached);
  Data::Detail::Setter<int>::Set(style, Key32("kept"), 2);
}

// There is one shared instance, so the cases recognise the null style by comparing addresses, not
// contents.
GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

// Type and key together form the address, so the same key with another T is another lookup:
// "opacity" is found as an array of floats but gives null as a single float. The pointer is
// borrowed from the style and lasts only as long as the entry does.
template <class T>
const T* Entry(GLX::Style& style, const char* key) {
  Vantor::Object* found = nullptr;
  style.OnQueryObject(Address::Of<T>(Key32(key)), found);
  // Covers both a missing entry, where found is still null, and an entry of another type, which
  // the cast must not touch.
  return found && found->IsA<T>() ? static_cast<const T*>(found) : nullptr;
}

using Styles = std::vector<Reference<GLX::Style>>;

// One script with its expected output. An empty printed list means that the script must print
// nothing.
struct Case {
  const char* what;
  const char* script;
  Lines printed;
  // Receives the kept styles in the order of the KeepStyle calls. It may be null when the printed
  // lines say enough.
  std::function<void(const Styles&)> check;
};

const Case kCases[] = {
    {"opCreate converts float arrays, single floats and string arrays; other values stay",
     "Dynamic d; Array@Float32 a; a.Push(1.5f); a.Push(-2f); d['size'] = a; d['opacity'] = 0.5f;\n"
     "Array@String t; t.Push(\"Fill\"); t.Push(\"x\"); d['bg'] = t; d['render'] = 'x8';\n"
     "GLX::Style s = new GLX::Style(d); KeepStyle(s);",
     {},
     [](const Styles& kept) {
       // Using at() makes a script that kept nothing throw, which GoogleTest reports as a failure,
       // where operator[] would be undefined.
       GLX::Style& style = *kept.at(0);
       EXPECT_TRUE(style.IsA<GLXVM::Style>());
       const auto* size = Entry<ObjectOf<Array<float>>>(style, "size");
       ASSERT_NE(size, nullptr);
       ASSERT_EQ(size->GetValue().GetSize(), 2u);
       EXPECT_EQ(size->GetValue()[0], 1.5f);
       EXPECT_EQ(size->GetValue()[1], -2.0f);
       const auto* opacity = Entry<ObjectOf<Array<float>>>(style, "opacity");
       ASSERT_NE(opacity, nullptr) << "a single float becomes a one-element array";
       ASSERT_EQ(opacity->GetValue().GetSize(), 1u);
       EXPECT_EQ(opacity->GetValue()[0], 0.5f);
       // Only the array form is filed; no second entry of the plain float type is left beside it.
       EXPECT_EQ(Entry<ObjectOf<float>>(style, "opacity"), nullptr);
       const auto* bg = Entry<ObjectOf<Array<CString>>>(style, "bg");
       ASSERT_NE(bg, nullptr);
       ASSERT_EQ(bg->GetValue().GetSize(), 2u);
       // Built from pointer and size, so the comparison does not depend on a terminating zero.
       EXPECT_EQ(std::string(bg->GetValue()[0].GetData(), bg->GetValue()[0].GetSize()), "Fill");
       const auto* render = Entry<ObjectOf<Key32>>(style, "render");
       ASSERT_NE(render, nullptr) << "a key is stored unchanged";
       EXPECT_EQ(render->GetValue(), Key32("x8"));
     }},
    {"a style made without arguments is a tracked script style of scale 1 and the empty id",
     "GLX::Style s = new GLX::Style; KeepStyle(s); Print(s.GetID() == '');",
     {"1"},
     [](const Styles& kept) {
       EXPECT_TRUE(kept.at(0)->IsA<GLXVM::Style>());
       EXPECT_EQ(kept.at(0)->GetScale(), 1.0f);
       EXPECT_EQ(kept.at(0)->GetID(), Key32());
     }},
    {"GetChild reads its index unsigned: 0 the first, the count and -1 the null style",
     "GLX::Style p = new GLX::Style; GLX::Style a = new GLX::Style; a.SetID('a'); a.SetParent(p);\n"
     "GLX::Style b = new GLX::Style; b.SetID('b'); b.SetParent(p);\n"
     "KeepStyle(p.GetChild(0)); KeepStyle(p.GetChild(2)); KeepStyle(p.GetChild(-1)); KeepStyle(p.GetFirstChild());\n"
     "KeepStyle(p.GetLastChild()); KeepStyle(a.GetNext()); KeepStyle(b.GetPrev()); KeepStyle(b.GetNext());\n"
     "Print(p.GetNumChild()); Print(p['b'].GetID() == 'b'); Print(p['c'].GetNumChild());",
     {"2", "1", "0"},
     [](const Styles& kept) {
       // The parent has the children a and b. Index 2 equals the count, and -1 read as unsigned is
       // far above it, so entries 1 and 2 are both the null style. Entries 3 to 7 are first, last,
       // a's next, b's previous and b's next.
       EXPECT_EQ(kept.at(0)->GetID(), Key32("a"));
       EXPECT_EQ(kept.at(1).Get(), &NullStyle());
       EXPECT_EQ(kept.at(2).Get(), &NullStyle());
       EXPECT_EQ(kept.at(3)->GetID(), Key32("a"));
       EXPECT_EQ(kept.at(4)->GetID(), Key32("b"));
       EXPECT_EQ(kept.at(5)->GetID(), Key32("b"));
       EXPECT_EQ(kept.at(6)->GetID(), Key32("a"));
       EXPECT_EQ(kept.at(7).Get(), &NullStyle());
     }},
    {"SetParent moves a style: the old parent's count goes down",
     "GLX::Style p = new GLX::Style; GLX::Style q = new GLX::Style; GLX::Style c = new GLX::Style; c.SetParent(p);\n"
     "c.SetParent(q); Print(p.GetNumChild()); Print(q.GetNumChild()); c.Detach(); Print(q.GetNumChild());",
     {"0", "1", "0"},
     nullptr},
    {"BranchContains: itself 1, a child of its parent 0, a parent of its grandchild 1; no cycle is made",
     "GLX::Style p = new GLX::Style; GLX::Style c = new GLX::Style; c.SetParent(p); GLX::Style g = new GLX::Style;\n"
     "g.SetParent(c); Print(GLX::BranchContains(p, p)); Print(GLX::BranchContains(c, p));\n"
     "Print(GLX::BranchContains(p, g)); p.SetParent(g); Print(g.GetNumChild());",
     {"1", "0", "1", "0"},
     nullptr},
    {"a foreach visits the children first to last, none of a style without children",
     "GLX::Style p = new GLX::Style;\n"
     "foreach (i : 3) { GLX::Style c = new GLX::Style; c.SetID(ToString(i)); c.SetParent(p); }\n"
     "foreach (c : p) KeepStyle(c); GLX::Style e = new GLX::Style; foreach (c : e) Print(1);\n"
     "p.Clear(); Print(p.GetNumChild());",
     {"0"},
     [](const Styles& kept) {
       // The ids come from the loop counter, so 0, 1, 2 in this order proves the direction of the
       // foreach. They are read after p.Clear(), which the references held here outlast.
       ASSERT_EQ(kept.size(), 3u);
       EXPECT_EQ(kept[0]->GetID(), Key32("0"));
       EXPECT_EQ(kept[1]->GetID(), Key32("1"));
       EXPECT_EQ(kept[2]->GetID(), Key32("2"));
     }},
    {"the null style takes no id and no children",
     "GLX::Style n = null; GLX::Style c = new GLX::Style; n.SetID('x'); c.SetParent(n);\n"
     "Print(n.GetNumChild()); Print(n.GetID() == '');",
     {"0", "1"},
     nullptr},
};

// GoogleTest finds this by argument-dependent lookup and shows the description in place of the raw
// bytes of the struct.
void PrintTo(const Case& test, std::ostream* out) { *out << test.what; }

class StyleScriptTest : public GLXScriptTest {
 protected:
  // The base SetUp goes first because the bindings are added to the base fixture's harness. They
  // must be in place before a script that names them is built.
  void SetUp() override {
    GLXScriptTest::SetUp();
    gStyles = &styles;
    VM::Detail::Bindings& registry = harness->GetEnvironment();
    VM::Bind<&KeepStyle>(registry, VM::kGlobal, "KeepStyle");
    VM::Bind<&Cache>(registry, VM::kGlobal, "Cache");
  }
  // The styles are released while the base fixture is still up. The pointer is reset last, so it
  // stays valid throughout the base teardown.
  void TearDown() override {
    styles.clear();
    GLXScriptTest::TearDown();
    gStyles = nullptr;
  }

  Styles styles;
};

// Kept apart from StyleScriptTest so that the TEST_F cases can use the fixture without a
// parameter.
class StyleScriptCases : public StyleScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(StyleScriptCases, PrintsAndLeavesTheStylesAsExpected) {
  const Case& test = GetParam();
  EXPECT_EQ(Run(test.script), test.printed) << test.what;
  // Calling an empty std::function would throw, so cases with a null check stop at the printed
  // lines.
  if (test.check) test.check(styles);
}

INSTANTIATE_TEST_SUITE_P(Scripts, StyleScriptCases, ::testing::ValuesIn(kCases), CaseName());

TEST_F(StyleScriptTest, RefreshRemovesTheCachedCompiledStyleOnly) {
  Run("GLX::Style s = new GLX::Style; Cache(s); s.Refresh(); KeepStyle(s);");
  GLX::Style& style = *styles.at(0);
  Vantor::Object* found = nullptr;
  style.OnQueryObject(CompiledAddress(), found);
  EXPECT_EQ(found, nullptr);
  // The fallback 0 differs from the stored 2, so a Refresh that cleared everything would show
  // here.
  EXPECT_EQ(Data::Detail::Setter<int>::Get(style, Key32("kept"), 0), 2) << "the other entries stay";
}

/// A desktop pool that finds the files a test writes in memory, beside the
/// scripts, which are read from the folder "styles/".
class StyleSheetScriptTest : public StyleScriptTest {
 protected:
  void SetUp() override {
    StyleScriptTest::SetUp();
    files = new (Heap{}) VM::Testing::MemoryLocator();
    // The top level is blue and the nested block red. The block becomes a child style with the id
    // "Box".
    files->Set(L"styles/sheet.txt", "bg-colour: 0,0,255;\nBox:\n{\n\tbg-colour: 255,0,0;\n};\n");
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    files->Attach(lock, true);
  }
  // The contexts end first, while the kept styles and the harness still exist.
  void TearDown() override {
    others.clear();
    StyleScriptTest::TearDown();
  }

  /// Builds and runs text as another script of the folder, in a context of its own.
  Reference<VM::Context>& RunOther(const wchar_t* path, const char* text) {
    harness->Source(path, text);
    others.push_back(harness->BuildAndRun(path));
    EXPECT_TRUE(others.back()->IsValid()) << text;
    // Refers into the vector, so the next RunOther may invalidate it when the vector grows.
    return others.back();
  }

  static const GLX::StyleSheet& Sheet(const GLX::Style& style) {
    EXPECT_TRUE(style.IsA<GLX::StyleSheet>());
    return static_cast<const GLX::StyleSheet&>(style);
  }

  Reference<VM::Testing::MemoryLocator> files;
  std::vector<Reference<VM::Context>> others;
};

// The name is resolved against the script's own folder, so a script in "styles/" gets
// "styles/sheet.txt".
constexpr const char* kRetrieve = "GLX::Style s = GLX::RetrieveStyleSheet(\"sheet.txt\"); KeepStyle(s);";

TEST_F(StyleSheetScriptTest, TheSheetBesideTheScriptComesFromThePoolOnceWithOneTrackerPerContext) {
  harness->Source(
      L"styles/main.txt",
      "GLX::Style a = GLX::RetrieveStyleSheet(\"sheet.txt\"); GLX::Style b = "
      "GLX::RetrieveStyleSheet(\"sheet.txt\");\nKeepStyle(a); KeepStyle(b); Print(a['Box'].GetNumChild());");
  context.emplace(harness->BuildAndRun(L"styles/main.txt"));
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0].Get(), styles[1].Get()) << "the cached sheet";
  const WString& name = Sheet(*styles[0]).GetFileName();
  EXPECT_EQ(std::wstring(name.GetData(), name.GetSize()), L"styles/sheet.txt");
  // The null style is passed as the fallback, so any other address means that the block was found.
  EXPECT_NE(&styles[0]->QueryChildByID(Key32("Box"), NullStyle()), &NullStyle());
  EXPECT_EQ(CountTrackers(*styles[0]), 1u) << "the second retrieval replaces its context's tracker";
  RunOther(L"styles/other.txt", kRetrieve);
  EXPECT_EQ(CountTrackers(*styles[0]), 2u);
}

TEST_F(StyleSheetScriptTest, OneContextsEndLeavesTheSheetToTheOthersAndTheLastReleasesIt) {
  RunOther(L"styles/a.txt", kRetrieve);
  RunOther(L"styles/b.txt", kRetrieve);
  ASSERT_EQ(styles.size(), 2u);
  // The references in styles keep the sheet object alive after both contexts have ended, which is
  // what allows its emptied data to be examined below.
  GLX::Style& sheet = *styles[0];
  ASSERT_EQ(&sheet, styles[1].Get());
  using Numbers = ObjectOf<Array<float>>;
  ASSERT_NE(Entry<Numbers>(sheet, "bg-colour"), nullptr);
  others.erase(others.begin());
  EXPECT_NE(Entry<Numbers>(sheet, "bg-colour"), nullptr) << "the first context's end used to empty the shared sheet";
  EXPECT_EQ(CountTrackers(sheet), 1u);
  others.clear();
  EXPECT_EQ(Entry<Numbers>(sheet, "bg-colour"), nullptr) << "the last context's end releases the sheet's data";
  EXPECT_EQ(CountTrackers(sheet), 0u);
}

TEST_F(StyleSheetScriptTest, AMissingSheetIsAnEmptySheetAndTheScriptGoesOn) {
  // The locator holds no "none.txt". The Print after the retrieval shows that the script was not
  // stopped, and its 0 that the sheet has no children.
  harness->Source(L"styles/main.txt",
                  "GLX::Style s = GLX::RetrieveStyleSheet(\"none.txt\"); KeepStyle(s); Print(s.GetNumChild());");
  context.emplace(harness->BuildAndRun(L"styles/main.txt"));
  EXPECT_EQ(Printed(), Lines{"0"});
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_TRUE(styles[0]->IsA<GLX::StyleSheet>());
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
