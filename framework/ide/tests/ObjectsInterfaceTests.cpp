/*
 * Drives the property-editor back end that works on live GUI objects, checking the texts it shows
 * and the changes it accepts. Most tests set up an object through its own setters and compare what
 * GetAttributes returns; Read joins all attributes into one string, so that order and content are
 * checked together, and Value picks one out by name. The clip test goes the other way, through
 * SetAttribute, and looks at the object. StylePathTest repeats the reading with styles from sheets
 * written to disk.
 */
#include "framework/ide/ObjectsInterface.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

// The GUI back end reads live objects: the twelve texts of one object,
// margins and sizes as the inspector shows them, the alignment names, the
// style path, and the one attribute it takes back, "Clip".

namespace Vantor::IDE {
namespace {

using Interface = Detail::PropertyEditor::Interface;

std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }
// A view, not a copy: the string must live until the call that takes the view has returned. A
// temporary made within that call's own arguments does.
ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}

class ObjectsInterfaceTest : public GLX::Testing::HeldLibraryTest {
 protected:
  /// The attributes of object by name, in the order given, as "name=value;".
  std::string Read(GLX::Object& object, std::map<std::string, std::string>* byName = nullptr) {
    std::string all;
    for (const Interface::Attribute& attribute : backEnd.GetAttributes(object)) {
      EXPECT_EQ(attribute.Get<0>(), Interface::kCString);
      const std::string name = Text(attribute.Get<1>().GetView());
      const std::string value(reinterpret_cast<const char*>(attribute.Get<2>().GetData()), attribute.Get<2>().GetSize());
      all += name + "=" + value + ";";
      // If a name came twice, the map would keep the later value while the joined string shows
      // both.
      if (byName) (*byName)[name] = value;
    }
    return all;
  }
  // A name that was not given reads as an empty string, since operator[] adds an empty entry for
  // it.
  std::string Value(GLX::Object& object, const std::string& name) {
    std::map<std::string, std::string> byName;
    Read(object, &byName);
    return byName[name];
  }

  ObjectsInterface backEnd;
};

TEST_F(ObjectsInterfaceTest, AnObjectShowsItsTwelveReadOutsInOrder) {
  // This style belongs to no sheet, which is why "Style=" is empty in the expected text.
  Reference<GLX::Style> style = GLX::Testing::MakeStyle();
  GLX::Testing::PutNumbers(*style, "margin", {4});
  GLX::Testing::PutNumbers(*style, "opacity", {1});
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetStyle(*style);
  // The text set under the empty key shows up as the id, turned from wide characters into UTF-8:
  // the u umlaut becomes the bytes c3 bc and the sharp s c3 9f.
  GLX::SetText(*object, WString(L"Gr\u00fc\u00df"), Key32());
  object->SetAlignment(GLX::kPositioningInline, GLX::Orientation(3), GLX::Orientation(1));
  object->SetAxis(true, false, false, false);
  object->SetSize(GLX::Size{100, 20.5f});
  // -0.001 rounds to zero at two decimals and is shown as 0.00, without its sign.
  object->SetPosition(GLX::Point{-0.001f, 3});
  object->EnableClip(true, false);
  EXPECT_EQ(Read(*object),
            "type=Vantor::GLX::Object;id=Gr\xc3\xbc\xc3\x9f;Style=;Positioning=Inline Flex / Centre;Axis=true;Margin=4;"
            "Padding=0;Opacity=1.000;Position=0.00, 3.00;Size=100.00, 20.50;Scale=1.00, 1.00;Clip=true,false;");
  EXPECT_EQ(backEnd.GetFlags(), 3u);
  EXPECT_EQ(&backEnd.GetNull(), Vantor::Detail::NullInstance<GLX::Object>::instance);
}

// One number shows when all four sides agree, two when the first equals the third and the second
// the fourth, otherwise all four. So 8, 2, 8, 2 shows as "8, 2", while 1, 2, 3, 4 stays whole.
TEST_F(ObjectsInterfaceTest, MarginsShowOneTwoOrFourWholeNumbers) {
  struct Case {
    GLX::Margin margin;
    const char* shown;
  };
  const Case cases[] = {
      {{4, 4, 4, 4}, "4"},
      {{8, 2, 8, 2}, "8, 2"},
      {{1, 2, 3, 4}, "1, 2, 3, 4"},
      {{2.5f, 2.5f, 2.5f, 2.5f}, "2"},  // halves to even
      {{-0.4f, -0.4f, -0.4f, -0.4f}, "0"},
      // Compared bit for bit: -0 and 0 are two numbers, so all four show.
      {{-0.0f, 0, 0, 0}, "0, 0, 0, 0"},
      // A left that is no number is not unequal to the top: one number.
      {{NAN, 1, NAN, 1}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string shown = Text(ObjectsInterface::ToString(c.margin).GetView());
    // A null expected text marks the NaN case: how the number is spelt is left open, and only the
    // absence of a comma, meaning a single number, is checked.
    if (c.shown)
      EXPECT_EQ(shown, c.shown) << c.margin.left << " " << c.margin.top;
    else
      EXPECT_EQ(shown.find(','), std::string::npos) << shown;
  }
  EXPECT_EQ(Text(ObjectsInterface::ToString(GLX::Size{100, 20.5f}).GetView()), "100.00, 20.50");
  EXPECT_EQ(Text(ObjectsInterface::ToString(GLX::Size{-0.001f, 1}).GetView()), "0.00, 1.00") << "no minus sign";
}

// Floating objects name both axes: 0 is Left or Top, 1 the centre, 2 Right or Bottom, and 3 fits.
// So x 3 with y 2 gives "XFit / Bottom" and 3 with 3 "Stretch", while fitting y alone has no name.
// Inline objects name y after the slash, and x shows only as "Flex" when it is 3. Absolute ignores
// both numbers.
TEST_F(ObjectsInterfaceTest, AlignmentNamesFollowPositioningAndOrientations) {
  struct Case {
    GLX::Positioning positioning;
    unsigned char x, y;
    const char* name;
  };
  const Case cases[] = {
      {GLX::kPositioningFloat, 3, 3, "Stretch"},
      {GLX::kPositioningFloat, 0, 3, ""},
      {GLX::kPositioningFloat, 2, 3, ""},
      {GLX::kPositioningFloat, 0, 0, "TopLeft"},
      {GLX::kPositioningFloat, 1, 1, "Centre"},
      {GLX::kPositioningFloat, 3, 2, "XFit / Bottom"},
      {GLX::kPositioningFloat, 2, 2, "BottomRight"},
      {GLX::kPositioningInline, 3, 1, "Inline Flex / Centre"},
      {GLX::kPositioningInline, 2, 0, "Inline / Near"},
      {GLX::kPositioningInline, 0, 3, "Inline / Fit"},
      {GLX::kPositioningAbsolute, 3, 1, "Absolute"},
      {GLX::kPositioningAbsolute, 0, 0, "Absolute"},
      {GLX::kPositioningAnchored, 1, 2, ""},
  };
  for (const Case& c : cases) {
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetAlignment(c.positioning, GLX::Orientation(c.x), GLX::Orientation(c.y));
    // Cast to int for the message, as an unsigned char would be printed as a character.
    EXPECT_EQ(Value(*object, "Positioning"), c.name) << int(c.positioning) << " " << int(c.x) << " " << int(c.y);
  }
}

// The value is split at its commas and applied only if exactly two pieces remain. "true,true,"
// leaves two once the empty last piece is dropped; "true,true,true" leaves three and changes
// nothing. A piece that is not exactly "true" counts as false.
TEST_F(ObjectsInterfaceTest, ClipTakesExactlyTwoPiecesEachTrueOnlyAsTrue) {
  struct Case {
    const char* name;
    const char* value;
    bool x, y;
  };
  // Each case starts from clipping on y only.
  const Case cases[] = {
      {"Clip", "true,false", true, false},
      {"Clip", "true,true,", true, true},   // the empty last piece is dropped
      {"Clip", "true, true", true, false},  // " true" is not "true"
      {"Clip", "false,false", false, false},
      {"Clip", "true", false, true},        // one piece: nothing
      {"Clip", "true,true,true", false, true},
      {"Clip", "", false, true},
      {"Opacity", "true,true", false, true},
      {"", "true,true", false, true},
  };
  for (const Case& c : cases) {
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    // No accepted value in the table produces false for x with true for y, so finding this pair
    // afterwards means that the call left the object alone.
    object->EnableClip(false, true);
    const std::string name = c.name;
    // The type does not decide: Clip is taken as kUInt8 here and as kCString further down.
    backEnd.SetAttribute(*object, Interface::kUInt8, CStringView(name.data(), static_cast<unsigned int>(name.size())),
                         Bytes(c.value));
    EXPECT_EQ(object->ClipEnabled(), std::make_pair(c.x, c.y)) << c.name << " " << c.value;
  }
  // What is shown is taken back unchanged.
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->EnableClip(true, false);
  const std::string shown = Value(*object, "Clip");
  // Turned to the opposite on both axes, so that writing the shown text back has to change both.
  object->EnableClip(false, true);
  backEnd.SetAttribute(*object, Interface::kCString, CStringView("Clip", 4), Bytes(shown));
  EXPECT_EQ(object->ClipEnabled(), std::make_pair(true, false));
}

TEST_F(ObjectsInterfaceTest, ChildrenComeOldestFirstAndObjectsSharingAStyleShareOneCompiledStyle) {
  Reference<GLX::Style> style = GLX::Testing::MakeStyle();
  GLX::Testing::PutNumbers(*style, "opacity", {0.25f});
  Reference<GLX::Object> parent(new (Heap{}) GLX::Object());
  Reference<GLX::Object> first(new (Heap{}) GLX::Object()), second(new (Heap{}) GLX::Object());
  // The order of the SetParent calls sets the age of the children, and so the order expected
  // below.
  first->SetParent(*parent);
  second->SetParent(*parent);
  first->SetStyle(*style);
  second->SetStyle(*style);

  const Interface::Children children = backEnd.GetChildren(*parent);
  ASSERT_EQ(children.GetSize(), 2u);
  EXPECT_EQ(children[0].Get(), first.Get());
  EXPECT_EQ(children[1].Get(), second.Get());
  EXPECT_TRUE(backEnd.GetChildren(*first).Empty());

  const Address compiled = Address::Of<GLX::Detail::CStyle>(Key32("CStyle"));
  Vantor::Object* before = nullptr;
  // The query leaves the pointer null while the style holds no compiled style. It has to come
  // before the first Value call, because reading the opacity is what compiles it.
  style->OnQueryObject(compiled, before);
  EXPECT_EQ(before, nullptr) << "nothing compiled yet";
  EXPECT_EQ(Value(*first, "Opacity"), "0.250");
  Vantor::Object* made = nullptr;
  style->OnQueryObject(compiled, made);
  ASSERT_NE(made, nullptr) << "compiled into the style";
  EXPECT_EQ(Value(*second, "Opacity"), "0.250");
  Vantor::Object* after = nullptr;
  // The same address as before shows that the second object reused the compiled style; a new one
  // would have replaced it or stood beside it.
  style->OnQueryObject(compiled, after);
  EXPECT_EQ(after, made) << "the second object found the first one's";

  // The inspector changes nothing else.
  Interface::Children none;
  backEnd.SetChildren(*parent, none);
  EXPECT_EQ(backEnd.GetChildren(*parent).GetSize(), 2u);
  EXPECT_EQ(backEnd.CreateNode(), nullptr);
}

// The inspector used to show no style at all: a picked object now shows the
// sheet and the blocks the Builder's Track opens, their names read from the
// sheet's text, which is read again when it changed.
class StylePathTest : public GLX::Testing::StyleSheetTest {
 protected:
  // Puts the style on a fresh object and returns its "Style" text, since the back end shows styles
  // only through an object that wears them.
  std::string StyleOf(GLX::Style& style) {
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetStyle(style);
    for (const Interface::Attribute& attribute : backEnd.GetAttributes(*object))
      if (attribute.Get<1>() == CStringView("Style", 5))
        return std::string(reinterpret_cast<const char*>(attribute.Get<2>().GetData()), attribute.Get<2>().GetSize());
    // Records the failure but does not leave the function, so a string still has to be returned.
    ADD_FAILURE() << "no Style";
    return std::string();
  }
  // Gives the null style when parent has no child of that id.
  GLX::Style& Child(GLX::Style& parent, const char* id) {
    return parent.QueryChildByID(Key32(id), *Vantor::Detail::NullInstance<GLX::Style>::instance);
  }

  ObjectsInterface backEnd;
};

TEST_F(StylePathTest, AStyleShowsItsSheetAndItsBlocksFromTheSheetDown) {
  // Of the path only the last part is shown, "panel-styles.txt" without "sheets/". The sheet's own
  // id, Panel, does not appear, and a quoted name is shown without its quotes.
  const WString path = Write("sheets/panel-styles.txt",
                             "id: Panel;\nSection:\n{\n\theader: { size: 4; @State hover: { size: 5; }; };\n};\n"
                             "'Quoted Name': { size: 2; };\n");
  const Reference<GLX::StyleSheet> sheet = Read(path);
  GLX::Style& section = Child(*sheet, "Section");
  GLX::Style& header = Child(section, "header");
  ASSERT_NE(&header, Vantor::Detail::NullInstance<GLX::Style>::instance);
  struct Case {
    GLX::Style* style;
    const char* shown;
  };
  const Reference<GLX::Style> unsheeted = GLX::Testing::MakeStyle();
  const Case cases[] = {
      {&header, "panel-styles.txt: Section > header"},
      {&section, "panel-styles.txt: Section"},
      {&Child(*sheet, "Quoted Name"), "panel-styles.txt: Quoted Name"},
      {sheet.Get(), "panel-styles.txt"},
      {unsheeted.Get(), ""},
  };
  for (const Case& test : cases) EXPECT_EQ(StyleOf(*test.style), test.shown);

  // The file changed under the sheet: the names come from the new text, as
  // far as its blocks still carry the ids.
  Write("sheets/panel-styles.txt", "Section: { };\n");
  // The header style still belongs to the sheet as first read, but its names are looked up in the
  // new text. Section is found there and header is not, so the path ends at Section.
  EXPECT_EQ(StyleOf(header), "panel-styles.txt: Section");
}

}  // namespace
}  // namespace Vantor::IDE
