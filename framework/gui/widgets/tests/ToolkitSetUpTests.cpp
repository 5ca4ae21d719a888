#include "framework/gui/widgets/ToolkitSetUp.h"

#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/core/file/StreamableFormat.h"
#include "framework/gui/layers/VectorCompiler.h"
#include "framework/gui/layers/VectorSet.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Multi.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/library/Transition.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/ListedLayerKinds.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/AlignText.h"
#include "framework/gui/render/Builder.h"
#include "framework/gui/render/Image.h"
#include "framework/gui/render/LayerProperties.h"
#include "framework/gui/style/LogarithmicTransition.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/system/Canvas.h"
#include "framework/system/Graphic.h"
#include "framework/system/Task.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::Layer;

/// Stands for the instrument's XY pad: a kind another part of the program
/// appends at its own start-up, before the toolkit's.
class StandInLayer final : public Layer {
 public:
  // Draws nothing, since the tests compare the layer's address and never its picture.
  void OnDraw(Core::Matrix&, const Size&, Vantor::Object&, bool) const override {}
};
// A single static instance answers each creation, so a test can tell by address that a layer came
// from this kind.
StandInLayer gStandIn;
const Layer& CreateStandIn(const Style&, const Detail::PropertyTable&) { return gStandIn; }
Layer::Class gXYPadStandIn("XYPad", &CreateStandIn);
// The comma runs Append for its effect and yields true for the flag. Objects in one file are
// initialised from top to bottom, so the class object above is complete before it is appended;
// moving this line above it would append an object not yet constructed.
const bool kStandInAppended = (gXYPadStandIn.Append(), true);

// The order counts as much as the names: the test compares the chain element by element. Ten names
// stand in each row.
constexpr const char* kToolkitKinds[] = {
    "Line",        "Fill",      "Gradient", "Border",  "Circle", "CircleFill", "TriFill", "Image", "Shadow", "Glow",
    "InnerShadow", "InnerGlow", "BarGraph", "BoxGrid", "Text",   "TextEdit",   "Graphic", "Grid",  "Slider", "Poti"};

TEST(ToolkitSetUp, AppendsTheTwentyKindsInOrderAfterThoseAppendedBeforeAndOnlyOnce) {
  ASSERT_TRUE(kStandInAppended);
  SetUpToolkit();
  // The second call is the actual check of "only once": kinds appended again would make the list
  // longer than the 21 expected names.
  SetUpToolkit();
  std::vector<std::string> expected{"XYPad"};
  expected.insert(expected.end(), std::begin(kToolkitKinds), std::end(kToolkitKinds));
  EXPECT_EQ(ListedLayerKinds(), expected);
}

class ToolkitFactoryTest : public HeldLibraryTest {};

TEST_F(ToolkitFactoryTest, TheLibraryHoldsEveryListedKindAndTheNullLayerForAnyOtherName) {
  // Called here too, so the test does not rely on the one above having run first, for instance
  // under a filter.
  SetUpToolkit();
  const Detail::LayerFactory& factory = library->GetLayerFactory();
  EXPECT_EQ(factory.GetSize(), 21u);
  // Walks the chain itself instead of a list of names, so a kind that was appended but is absent
  // from the factory, or filed with another kind's create function, shows up.
  for (const Layer::Class* kind = Layer::Class::GetFirst(); kind; kind = kind->GetNext()) {
    // The fallback handed to the search. Its address keeps the dereference valid for a name that
    // is not found, and the comparison then fails with the kind's name in the message.
    const Layer::CreateFn none = nullptr;
    EXPECT_EQ(*factory.SearchValue(Key32(kind->GetName()), &none), kind->GetCreate())
        << std::string(kind->GetName().GetData(), kind->GetName().GetSize());
  }
  const Reference<Style> style = MakeStyle();
  const Detail::PropertyTable none;
  EXPECT_EQ(&Layer::Create(Key32("XYPad"), *style, none), &gStandIn);
  // Names match by the key of their exact bytes.
  for (const char* name : {"line", "LINE", "Line ", "Circlefill", ""})
    EXPECT_EQ(&Layer::Create(Key32(name), *style, none), &Detail::g_nulllayer) << '"' << name << '"';
}

TEST(ToolkitConstants, HoldTheirBitPatterns) {
  // Floats are pinned by their bits, so a change in the last place counts as a difference. For
  // example 0x3C000000 has the exponent field 120, which gives 2^(120 - 127) = 1/128.
  const struct {
    const char* name;
    float value;
    std::uint32_t bits;
  } floats[] = {
      {"st_log2_rcp", Detail::st_log2_rcp, 0x3FB8AA3Bu},         {"kLogFloor", kLogFloor, 0xC10617D9u},
      {"kOnePercentLogFloor", kOnePercentLogFloor, 0xC0D49A78u}, {"kTransistionFloor", kTransistionFloor, 0x3B000000u},
      {"kReciprocal_128", Detail::kReciprocal_128, 0x3C000000u},
  };
  for (const auto& c : floats) EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value), c.bits) << c.name;

  // Copied into bytes first, so the comparison covers the order in memory and not just a numeric
  // value.
  unsigned char header[8];
  std::memcpy(header, &Detail::kVectorFileHeader, sizeof header);
  const unsigned char expected[8] = {0x47, 0x4C, 0x58, 0x00, 0x04, 0xF7, 0x57, 0x25};
  EXPECT_EQ(std::memcmp(header, expected, sizeof header), 0) << "\"GLX\", a zero byte, the key of \"VectorSet\"";
}

TEST(ToolkitConstants, AlignmentTablesGiveSharesSignsAndKeys) {
  // The index runs row by row from the top left: the column is i % 3, the row i / 3, and each step
  // is worth 0.5. Index 5 is column 2, row 1, so (1, 0.5), the word "right".
  const Point origins[9] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
  // A sign is -1 on an axis aligned to its far edge and 1 otherwise, centred axes included:
  // "bottom-left" gives (1, -1).
  const Point inverts[9] = {{1, 1}, {1, 1}, {-1, 1}, {1, 1}, {1, 1}, {-1, 1}, {1, -1}, {1, -1}, {-1, -1}};
  const char* words[9] = {"top-left", "top",         "top-right", "left",        "center",
                          "right",    "bottom-left", "bottom",    "bottom-right"};
  for (unsigned int i = 0; i < 9; ++i) {
    SCOPED_TRACE(words[i]);
    EXPECT_EQ(Detail::kAlignOrigin[i], origins[i]);
    EXPECT_EQ(Detail::kAlignInvert[i], inverts[i]);
    EXPECT_EQ(Detail::kAlignmentKeys[i], Key32(words[i]));
    // The legacy table matches the current one except in the middle, where it holds the key of
    // another spelling.
    EXPECT_EQ(Detail::VectorCompiler::kLegacyAlignmentKeys[i], i == 4 ? Key32(0xF62FB426u) : Key32(words[i]));
  }
  // Ties the number used in the loop to the word it is the key of.
  EXPECT_EQ(Key32("centre"), Key32(0xF62FB426u));
}

struct RecordCase {
  const ObjectClass& record;
  const char* name;
  // Null means that the parent is not compared, not that the class has none.
  const ObjectClass* parent;
};

TEST(ToolkitClassRecords, NameTheirClassesKeyTheNamesAndNameTheirParents) {
  // The names are taken exactly as registered, with or without a qualifier: "Format" stands bare
  // while "File::PropertySet" does not. Since the key is computed from that exact text, adding a
  // prefix would change the key as well.
  const RecordCase cases[] = {
      {System::Task::kObjectType, "System::Task", &Vantor::Object::kObjectType},
      {System::Canvas::kObjectType, "System::Canvas", &Vantor::Object::kObjectType},
      {System::Graphic::kObjectType, "System::Graphic", &Vantor::Object::kObjectType},
      {Data::Dynamic::kObjectType, "Data::Dynamic", &Vantor::Object::kObjectType},
      {File::ResourcePool::kObjectType, "File::ResourcePool", &Vantor::Object::kObjectType},
      {File::Format::kObjectType, "Format", &Vantor::Object::kObjectType},
      {File::StreamableFormat::kObjectType, "StreamableFormat", &File::Format::kObjectType},
      {File::PropertySet::kObjectType, "File::PropertySet", &Data::Dynamic::kObjectType},
      {Style::kObjectType, "GLX::Style", &Data::Dynamic::kObjectType},
      {Detail::Image::kObjectType, "GLX::Detail::Image", &Vantor::Object::kObjectType},
      {StyleSheet::kObjectType, "StyleSheet", &Style::kObjectType},
      {Animation::kObjectType, "GLX::Animation", &Vantor::Object::kObjectType},
      {PlayList::kObjectType, "PlayList", &Animation::kObjectType},
      {Multi::kObjectType, "Multi", &Animation::kObjectType},
      {GLX::Object::kObjectType, "GLX::Object", nullptr},
      {Value::kObjectType, "GLX::Value", &Vantor::Object::kObjectType},
      {Text::kObjectType, "Text", &Vantor::Object::kObjectType},
      {MultiLineText::kObjectType, "MultiLineText", &Text::kObjectType},
      {Grid::kObjectType, "GLX::Grid", &Vantor::Object::kObjectType},
      {TextEdit::kObjectType, "TextEdit", nullptr},
      {Detail::Transition::kObjectType, "Transition", &Animation::kObjectType},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.record.GetName(), c.name);
    EXPECT_EQ(c.record.GetKey(), Key32(c.name));
    if (c.parent) {
      EXPECT_EQ(c.record.GetParent(), c.parent);
    }
  }
  // The table leaves this class's parent open, so its ancestry is checked here instead.
  EXPECT_TRUE(GLX::Object::kObjectType.Is(Data::Dynamic::kObjectType));
}

TEST(ToolkitClassRecords, BoxedValuesStandUnderObjectWithTheEmptyKey) {
  const ObjectClass* boxes[] = {&ObjectOf<Colour>::kObjectType, &ObjectOf<float>::kObjectType,
                                &ObjectOf<bool>::kObjectType,   &ObjectOf<unsigned int>::kObjectType,
                                &ObjectOf<Point>::kObjectType,  &ObjectOf<Detail::LayerProperties>::kObjectType};
  for (const ObjectClass* box : boxes) {
    SCOPED_TRACE(box->GetName());
    EXPECT_EQ(box->GetParent(), &Vantor::Object::kObjectType);
    // With one key shared by the six boxes, a key cannot tell them apart; their type indices can,
    // as the next test shows for two of them.
    EXPECT_EQ(box->GetKey(), Key32());
  }
}

TEST(ToolkitTypeIndices, AreDistinctAndCountFromOne) {
  // No particular number is expected of a type, just that none repeats and that 0 is not given
  // out.
  const unsigned int indices[] = {
      RunTimeTypeIndex<Vantor::Object>::value,  RunTimeTypeIndex<GLX::Object>::value,
      RunTimeTypeIndex<Value>::value,           RunTimeTypeIndex<ObjectOf<Colour>>::value,
      RunTimeTypeIndex<ObjectOf<float>>::value, RunTimeTypeIndex<Style>::value,
      RunTimeTypeIndex<Detail::Image>::value,   RunTimeTypeIndex<Grid>::value,
      RunTimeTypeIndex<System::Graphic>::value, RunTimeTypeIndex<Data::Dynamic>::value,
  };
  std::set<unsigned int> seen;
  for (unsigned int index : indices) {
    EXPECT_GE(index, 1u);
    // insert reports false in second when the index is already in the set, which is how a
    // duplicate is found.
    EXPECT_TRUE(seen.insert(index).second) << index << " given twice";
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
