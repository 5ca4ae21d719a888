/*
 * Makes layers of the Image kind from strings and checks the image, index bits and fit they end up
 * with. One fixture stores image sets straight into a style under a name; the other lets a sheet's
 * bitmap rule load a PNG and looks the set up from a nested style. A fixed frame is already in the
 * layer's record, while a bound one is found per object: CreateState gives the starting state,
 * OnAlign works on it, and the image is read from there. Images are compared by address, which
 * tells the null image from a real one.
 */
#include "framework/gui/layers/ImageLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/layers/tests/AttachedLocator.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/render/tests/BitmapRenderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Detail::ImageLayer;

/// A style holding the set "logo" of five images, keyed 0 to 4.
class ImageLayerTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    Reference<Detail::ImageSet> set(new (Heap{}) Detail::ImageSet());
    for (unsigned int i = 0; i < 5; ++i) {
      frames[i] = new (Heap{}) Detail::Image();
      // Keyed by number, so that idx: 2 finds frames[2].
      set->GetValue().Insert(Key32(i), Reference<const Detail::Image>(frames[i]));
    }
    Store("logo", set);
    Reference<Detail::ImageSet> named(new (Heap{}) Detail::ImageSet());
    // Keyed by name, which is what the frame property looks for.
    named->GetValue().Insert(Key32("star"), Reference<const Detail::Image>(star));
    Store("named", named);
  }
  // The layers hold the null image, which goes with the library.
  void TearDown() override {
    mLayer = nullptr;
    HeldLibraryTest::TearDown();
  }

  // The address joins the type index of ImageSet with the name's key, so a lookup has to give
  // both.
  void Store(const char* name, Reference<Detail::ImageSet> set) {
    Reference<Vantor::Object> stored(std::move(set));
    mStyle->OnStoreObject(Address(RunTimeTypeIndex<Detail::ImageSet>::value, Key32(name)), stored);
  }

  // The result refers to the layer held by mLayer, so use it only until the next Make, which
  // replaces that layer. EXPECT is used because the early return of ASSERT needs a void function.
  const ImageLayer& Make(const std::string& text) {
    mLayer = MakeLayer(text, *mStyle).Get();
    EXPECT_TRUE(mLayer->IsA<ImageLayer>()) << text;
    return static_cast<const ImageLayer&>(*mLayer);
  }

  /// The image the layer binds for an object, after one align pass.
  const Detail::Image* Bound(const ImageLayer& layer, GLX::Object& object) {
    // OnAlign takes the state by reference and may put another object in it, so the image is read
    // after the call. The layer has to be one that keeps state, or the cast to ObjectData does not
    // hold.
    Reference<Vantor::Object> state(layer.CreateState(object));
    float unused = 0;
    layer.OnAlign(object, state, unused);
    return static_cast<const ImageLayer::ObjectData&>(*state).image.Get();
  }

  static const Detail::Image* Null() { return Vantor::Detail::NullInstance<Detail::Image>::instance; }

  Reference<Style> mStyle = MakeStyle();
  Reference<const Detail::Layer, false> mLayer;
  // Plain pointers for comparing; the sets stored in SetUp hold the references that keep the
  // images alive.
  Detail::Image* frames[5] = {};
  Detail::Image* star = new (Heap{}) Detail::Image();
};

TEST_F(ImageLayerTest, LayerStringsPickSetImageFitAndVariant) {
  struct Case {
    const char* text;
    unsigned int index;
    int frame;  // -1 the null image, 5 the star
    unsigned int fit;
  };
  // With an id alone, frame 0 is taken. A frame is looked up by name, so frame: 3 finds nothing
  // although the set has a key 3, while idx goes by number and 5 runs past the keys 0 to 4. A
  // bound idx or image leaves the null image in the record. Autofit wants the word true, and a fit
  // property wins over size: auto, as the row with both ends at 0 instead of 1.
  const Case cases[] = {
      {"Image(indent: 28,0; align: right; id: logo; size: 24; fill: stretch; colour: 255,192)", 0x07, 0, 0},
      {"Image(bitmap: named; frame: star)", 0, 5, 0},
      {"Image(bitmap: logo; frame: 3)", 0, -1, 0},
      {"Image(bitmap: logo; frame: none)", 0, -1, 0},
      {"Image(bitmap: logo; idx: 2)", 0, 2, 0},
      {"Image(bitmap: logo; idx: 5)", 0, -1, 0},
      {"Image(bitmap: logo; idx: &level)", 0x08, -1, 0},
      {"Image(bitmap: missing; frame: 1)", 0, -1, 0},
      {"Image(image: &picture)", 0x08, -1, 0},
      {"Image(id: logo; autofit: true; align: bottom)", 0x30, 0, 0},
      {"Image(id: logo; autofit: yes; align: top-left)", 0, 0, 0},
      {"Image(id: logo; size: auto)", 0x40, 0, 1},
      {"Image(id: logo; fit: cover)", 0x40, 0, 3},
      {"Image(id: logo; size: auto; fit: tile)", 0, 0, 0},
      {"Image(id: logo; colour: &tint)", 0x08, 0, 0},
  };
  for (const Case& c : cases) {
    const ImageLayer& layer = Make(c.text);
    EXPECT_EQ(layer.GetIndex(), c.index) << c.text;
    const Detail::Image* expected = c.frame < 0 ? Null() : c.frame == 5 ? star : frames[c.frame];
    EXPECT_EQ(layer.GetRecord().image.Get(), expected) << c.text;
    EXPECT_EQ(layer.GetRecord().fit, c.fit) << c.text;
    // Only the fast strategy (no Width, Height, Bound, Aligned or Fitted) goes without state, unless it autofits.
    const bool fast = (c.index & 0x6E) == 0;
    // The first row has 0x07 & 0x6E = 0x06 and so needs state; a row with index 0 needs none. The
    // cast picks the base class's NeedsState, which takes no argument.
    EXPECT_EQ(static_cast<const Detail::Layer&>(layer).NeedsState(), !fast || (c.index & ImageLayer::kAutofit) != 0)
        << c.text;
  }
}

// A layer naming a set or frame that does not exist draws nothing, and used to say so nowhere.
TEST_F(ImageLayerTest, ASetOrFrameThatDoesNotExistIsNotedAsAStyleValueMiss) {
  Detail::StyleMisses& misses = library->GetStyleMisses();
  // Starts from an empty list, so that the counts below cover just the strings made here.
  misses.Clear();
  for (const char* text : {"Image(bitmap: named; frame: star)", "Image(bitmap: logo; idx: 5)", "Image(image: &picture)"})
    Make(text);
  EXPECT_EQ(misses.Get().GetSize(), 0u) << "what exists, an index and a bound image";
  Make("Image(bitmap: missing; frame: 1)");
  Make("Image(bitmap: named; frame: moon)");
  // The missing set counts once: its frame 1 is not noted as a second miss.
  ASSERT_EQ(misses.Get().GetSize(), 2u);
  const struct {
    const char* kind;
    const char* name;
  } expected[] = {{"Image set", "missing"}, {"Image frame", "moon"}};
  for (unsigned int i = 0; i < 2; ++i) {
    const Detail::StyleMisses::Miss& miss = misses.Get()[i];
    EXPECT_EQ(std::string(miss.kind.GetData(), miss.kind.GetSize()), expected[i].kind);
    // The path ends in the key of the name that was not found.
    EXPECT_EQ(miss.path[miss.path.GetSize() - 1], Key32(expected[i].name));
  }
}

TEST_F(ImageLayerTest, IndexBindingPicksTheFrameOfTheNormalisedValue) {
  struct Case {
    float normalised;
    int frame;
  };
  // The value is clamped to 0 to 1, scaled by the last index and cut to a whole number: 0.99 * 4 =
  // 3.96 gives frame 3, and just a full 1 reaches frame 4. NaN lands on frame 0.
  const Case cases[] = {{1, 4}, {0.99f, 3}, {0, 0}, {0.5f, 2}, {1.5f, 4}, {-2, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
  const ImageLayer& layer = Make("Image(bitmap: logo; idx: &level)");
  for (const Case& c : cases) {
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    Value& value = *new (Heap{}) Value();
    value.normalisedValue = c.normalised;
    Data::Detail::Setter<Value>::Set(*object, "level", value);
    EXPECT_EQ(Bound(layer, *object), frames[c.frame]) << c.normalised;
  }
  // An object without a "level" gets the first frame, not the null image.
  Reference<GLX::Object> bare(new (Heap{}) GLX::Object());
  EXPECT_EQ(Bound(layer, *bare), frames[0]);
}

TEST_F(ImageLayerTest, ImageBindingShowsTheObjectsImageOrNothing) {
  const ImageLayer& layer = Make("Image(image: &picture)");
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  EXPECT_EQ(Bound(layer, *object), Null());
  Data::Detail::Setter<Detail::Image>::Set(*object, "picture", *frames[1]);
  EXPECT_EQ(Bound(layer, *object), frames[1]);
  // The align property matters here: without it the string has index 0, as in the first test, and
  // the layer would keep no state for Bound to read. This Make also ends the use of the layer
  // above.
  const ImageLayer& fixed = Make("Image(bitmap: logo; idx: 2; align: center)");
  EXPECT_EQ(Bound(fixed, *object), frames[2]);
}

/// A sheet whose "@Bitmap logo" rule reads a PNG the pool serves by name, read over the recording
/// renderer, whose bitmaps keep what they are given.
class ImageSheetTest : public HeldLibraryTest {
 protected:
  static constexpr char kSheet[] = R"sheet(
@Bitmap logo: { path: "logo.png"; };
Panel: { Label: { size: 1; }; };
)sheet";

  void SetUp() override {
    HeldLibraryTest::SetUp();
    // The pixel data is 10 * 6 pixels of 4 bytes. The name has to match the path in the sheet's
    // rule.
    mNamed->files = {
        {L"logo.png", AsString(Detail::EncodePNG({10, 6, 2, 1}, Bytes(std::string(10 * 6 * 4, '\x7f')), false))}};
  }

  Reference<NamedBytes, false> mNamed{new (Heap{}) NamedBytes()};
  // Declared after mNamed because it is built from it; members are destroyed in reverse order, so
  // it also goes first.
  AttachedLocator mAttached{*mPool, *mNamed};
};

TEST_F(ImageSheetTest, IdFindsTheSetOfTheSheetsBitmapRuleFromAStyleBelowIt) {
  const Reference<StyleSheet> sheet =
      HeadlessLibrary::Read({reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1}, L"sheet.txt");
  Style& label = *sheet->FindChild(Key32("Panel"))->FindChild(Key32("Label"));
  const Detail::ImageSet& logo = label.FindResource<Detail::ImageSet>(Key32("logo"));
  ASSERT_EQ(logo.GetValue().GetSize(), 1u) << "the rule's set";
  const Reference<const Detail::Layer> layer =
      MakeLayer("Image(indent: 28,0; align: right; id: logo; size: 24; fill: stretch; colour: 255,192)", label);
  ASSERT_TRUE(layer->IsA<ImageLayer>());
  const ImageLayer& image = static_cast<const ImageLayer&>(*layer);
  // Compared by address: the layer refers to the sheet's own set, found from two levels further
  // down.
  EXPECT_EQ(image.GetRecord().set.Get(), &logo);
  EXPECT_EQ(image.GetRecord().image.Get(), logo.GetValue()[0].value.Get());
  // "fill" is no property of the kind: the fit stays none.
  EXPECT_EQ(image.GetRecord().fit, 0u);
  EXPECT_EQ(image.GetIndex(), 0x07u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
