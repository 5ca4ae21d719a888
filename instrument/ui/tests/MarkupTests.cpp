/*
 * Feeds markup strings to ParseMarkup and compares the objects it makes with a compact text form.
 * The fixture builds a small tree of styles and sets it on a root object; each parse fills that
 * root, and Describe then walks its children recursively, naming each by the style it was given.
 * Root and styles live for a whole test, so a later case in the same test relies on the parse
 * clearing what an earlier one left.
 */
#include "instrument/ui/Markup.h"

#include "framework/core/Key.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/Label.h"
#include "instrument/ui/tests/ViewManagerTesting.h"

#include <gtest/gtest.h>

#include <string>

// Product markup as objects: each case's markup and the tree it makes,
// written as name[children] for plain objects and name"text" for labels
// (name~"text" when the label wraps); "?" names the null style.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

const char* const kNames[] = {"h1", "h2", "p", "br", "Summary", "List", "i"};

class MarkupTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    style = new (Vantor::Heap{}) GLX::Style(1.0f, Key32("Description"));
    for (const char* name : {"h1", "h2", "p", "br", "Summary", "List"}) Add(*style, name);
    // These nested styles show where a name is looked up: p exists at the top and in Summary but
    // not in List, so a p inside a List comes out as "?".
    Add(*style->FindChild(Key32("Summary")), "p");
    Add(*style->FindChild(Key32("List")), "i");
    root = new (Vantor::Heap{}) GLX::Object();
    root->SetStyle(*style);
  }
  // Without this the references would last until the fixture's destructor, which runs after the
  // base's TearDown.
  void TearDown() override {
    root = nullptr;
    style = nullptr;
    HeldLibraryTest::TearDown();
  }
  static void Add(GLX::Style& parent, const char* name) {
    Vantor::Reference<Vantor::Object> child(new (Vantor::Heap{}) GLX::Style(1.0f, Key32(name)));
    parent.OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32(name)), child);
  }
  static std::string NameOf(GLX::Object& object) {
    GLX::Style& applied = object.GetBaseStyle();
    // The null style is told by its address before any ID is compared, so it reads as "?" and not
    // as "!", the mark for a style outside kNames.
    if (&applied == Vantor::Detail::NullInstance<GLX::Style>::instance) return "?";
    for (const char* name : kNames)
      if (applied.GetID() == Key32(name)) return name;
    return "!";
  }
  static std::string Describe(GLX::Object& parent) {
    std::string text;
    for (GLX::Object* child : Testing::ChildrenOf(parent)) {
      if (!text.empty()) text += " ";
      text += NameOf(*child);
      if (child->IsA<GLX::Label>()) {
        const bool wraps = static_cast<GLX::Label&>(*child).GetText().GetClip() == GLX::Text::kClipWrap;
        text += (wraps ? "~\"" : "\"") + Testing::TextOf(*child) + "\"";
      } else {
        text += "[" + Describe(*child) + "]";
      }
    }
    return text;
  }
  std::string Parse(const std::string& markup) {
    ParseMarkup({reinterpret_cast<const unsigned char*>(markup.data()), static_cast<unsigned int>(markup.size())},
                *root);
    return Describe(*root);
  }

  Vantor::Reference<GLX::Style, false> style;
  Vantor::Reference<GLX::Object, false> root;
};

TEST_F(MarkupTest, EachItemMakesItsObjectStyledByItsName) {
  // A # item needs both text and its line feed to make anything, and blanks around the text are
  // dropped. An element closed by "/>" becomes a label with the value of its first attribute,
  // whatever that attribute's name: text, v and t all work. With no attribute, as in "<br/>", it
  // makes nothing, while an opening and closing pair makes a plain object.
  const std::pair<const char*, const char*> cases[] = {
      {"Plain text with no items at all.", ""},
      {"#p\n", ""},
      {"#p Hello\r\n", "p~\"Hello\""},
      {"#h1   Title \t\n", "h1\"Title\""},
      {"#p no line feed at the end", ""},
      {"<br/>", ""},
      {"<br></br>", "br[]"},
      {"<br>#/\n", "br[]"},
      {"<h2 text='Sub' other=\"x\"/>", "h2\"Sub\""},
      {"<Other v=bare/>", "?\"bare\""},
      {"<h2 text='Sub'", ""},
      {"<?xml version='1.0'?>#h2 After\n", "h2\"After\""},
      {"<Summary>#p Big\n</Summary>#p Small\n", "Summary[p~\"Big\"] p~\"Small\""},
      {"<List>#i one\n#i two\n</List><br></br>", "List[i\"one\" i\"two\"] br[]"},
      {"<List><p v='deep'/></List>", "List[?~\"deep\"]"},
      {"between <h1 t='A'/> words #h2 B\n trailing", "h1\"A\" h2\"B\""},
      // One closing item too many closes the root: nothing more is made.
      {"#h1 Kept\n</List>#h2 Lost\n<br></br>", "h1\"Kept\""},
      {"#h1 Kept\n#/\n#/\n#h2 Lost\n", "h1\"Kept\""},
      // A name that would be empty ends the reading.
      {"#h1 Kept\n< p>#h2 Lost\n", "h1\"Kept\""},
      {"#h1 Kept\n#  Lost\n#h2 Lost\n", "h1\"Kept\""},
  };
  for (const auto& [markup, tree] : cases) EXPECT_EQ(Parse(markup), tree) << markup;
}

TEST_F(MarkupTest, EachParseReplacesTheRootsChildrenAndNothingTakesTheMouse) {
  Parse("#h1 Old\n#p Old\n");
  EXPECT_EQ(Parse("<List>#i New\n</List>"), "List[i\"New\"]");
  EXPECT_EQ(root->MouseEnabled(), 0);
  for (GLX::Object* list : Testing::ChildrenOf(*root)) {
    EXPECT_EQ(list->MouseEnabled(), 0);
    for (GLX::Object* item : Testing::ChildrenOf(*list)) EXPECT_EQ(item->MouseEnabled(), 0);
  }
  // Empty markup still clears the root, so the List of the parse before is gone.
  EXPECT_EQ(Parse(""), "");
}

}  // namespace
}  // namespace Plexa::Nimbus
