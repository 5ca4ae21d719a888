/*
 * Checks how a style's stored values become the plain block of a compiled style, and how that
 * block selects a renderer. The first half fills a style, compiles it and compares the block with
 * defaults changed by hand, both for ordinary styles and for state styles, and pins the setters
 * and the order in which they run. The second half swaps the static table of renderer factories
 * for one that records the index it was called with. The tests there change two globals, the table
 * and kCreateRendererFlags, and put both back.
 */
#include "framework/core/Address.h"
#include "framework/core/TBinder.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Detail::CStyleImpl;
using Block = CStyle::Block;

/// Every field of the plain block, so that a difference names the field.
std::string Describe(const Block& b) {
  // Byte-sized fields go through int, or the stream would print them as characters. Floats use the
  // stream's default six significant digits, so smaller differences do not show.
  std::ostringstream text;
  const auto margin = [&text](const char* name, const Margin& m) {
    text << name << " " << m.left << "," << m.top << "," << m.right << "," << m.bottom << "; ";
  };
  margin("margin", b.margin);
  margin("padding", b.padding);
  text << "min " << b.minimum.width << "," << b.minimum.height << "; max " << b.maximum.width << "," << b.maximum.height
       << "; opacity " << b.opacity << "; scale " << b.scale << "; z " << int(b.zIndex) << "; render " << int(b.render)
       << "; ";
  margin("pad", b.renderPad);
  text << "transition " << b.transition << "; colour " << int(b.hasColour) << " " << b.colour.red << ","
       << b.colour.green << "," << b.colour.blue << "," << b.colour.alpha << "; present 0x" << std::hex << b.present
       << "; layout 0x" << int(b.layoutFlags) << "; renderer 0x" << int(b.rendererFlags) << std::dec << "; pending "
       << int(b.renderPending);
  return text.str();
}

using CompiledStyleTest = HeldLibraryTest;

// One row of the table. The expected block starts from the defaults, so a row lists only what its
// value changes, and an empty expect says that the block stays as it was.
struct CompileCase {
  const char* what;
  float scale;
  std::function<void(Style&)> fill;
  /// Changes the defaults into what the compiled block must hold.
  std::function<void(Block&)> expect;
};

const CompileCase kCompileCases[] = {
    {"an opacity above 1 is opaque", 1, [](Style& s) { PutNumbers(s, "opacity", {1.5f}); }, [](Block&) {}},
    {"a negative opacity is 0, translucent, so auto renders to a texture", 1,
     [](Style& s) { Put(s, "opacity", -1.0f); },
     [](Block& b) {
       // -1 is clamped to 0. An opacity that ends at 1, such as 1.5 above, sets neither bit.
       b.opacity = 0;
       b.present = CStyle::kPresentOpacity;
       b.rendererFlags = CStyle::kRendererTexture;
     }},
    {"a NaN opacity is opaque", 1, [](Style& s) { Put(s, "opacity", std::nanf("")); }, [](Block&) {}},
    {"a scale of 0 is the smallest scale", 1, [](Style& s) { Put(s, "scale", 0.0f); },
     [](Block& b) {
       // Zero is raised to 0.0001. A scale other than 1 also marks the layout bounds and, in auto
       // mode, asks for a texture.
       b.scale = 0.0001f;
       b.present = CStyle::kPresentScale;
       b.layoutFlags = CStyle::kLayoutBounds;
       b.rendererFlags = CStyle::kRendererTexture;
     }},
    {"a scale of 1 magnifies nothing", 1, [](Style& s) { PutNumbers(s, "scale", {1}); }, [](Block&) {}},
    {"x4 renders to a texture while opaque and unscaled", 1, [](Style& s) { Put(s, "render", Key32("x4")); },
     [](Block& b) {
       // An explicit factor asks for the texture by itself, where auto needs a translucent opacity
       // or a scale.
       b.render = CStyle::kRenderX4;
       b.present = CStyle::kPresentRender;
       b.rendererFlags = CStyle::kRendererTexture;
     }},
    {"auto renders opaque, unscaled styles directly", 1, [](Style& s) { Put(s, "render", Key32("auto")); },
     [](Block& b) { b.present = CStyle::kPresentRender; }},
    {"auto renders translucent styles to a texture", 1,
     [](Style& s) {
       Put(s, "render", Key32("auto"));
       PutNumbers(s, "opacity", {0.5f});
     },
     [](Block& b) {
       b.opacity = 0.5f;
       b.present = CStyle::kPresentRender | CStyle::kPresentOpacity;
       b.rendererFlags = CStyle::kRendererTexture;
     }},
    {"false never renders to a texture", 1,
     [](Style& s) {
       Put(s, "render", Key32("false"));
       Put(s, "scale", 2.0f);
     },
     [](Block& b) {
       // The scale still counts for layout; only the texture bit is held back.
       b.render = CStyle::kRenderFalse;
       b.scale = 2;
       b.present = CStyle::kPresentRender | CStyle::kPresentScale;
       b.layoutFlags = CStyle::kLayoutBounds;
     }},
    {"an unknown render word is auto", 1,
     [](Style& s) {
       Put(s, "render", Key32("x3"));
       Put(s, "scale", 2.0f);
     },
     [](Block& b) {
       // The render mode stays at its default, yet its presence bit is set because the key was
       // given. The texture bit comes from the scale of 2.
       b.scale = 2;
       b.present = CStyle::kPresentRender | CStyle::kPresentScale;
       b.layoutFlags = CStyle::kLayoutBounds;
       b.rendererFlags = CStyle::kRendererTexture;
     }},
    {"an empty background list is given", 1, [](Style& s) { PutLayers(s, "bg", {}); },
     [](Block& b) {
       // A list without layers is not the same as no list: it sets both background bits.
       b.present = CStyle::kPresentBackground;
       b.rendererFlags = CStyle::kRendererBackground;
     }},
    {"a margin of two numbers repeats them", 1,
     [](Style& s) {
       PutNumbers(s, "margin", {4, 0});
     },
     [](Block& b) {
       // The pair is read as horizontal and vertical: left 4, top 0, then right 4, bottom 0.
       b.margin = {4, 0, 4, 0};
       b.present = CStyle::kPresentMargin;
     }},
    {"a margin of three numbers is zero", 1,
     [](Style& s) {
       // Three numbers fit no margin form, so the sides stay 0, but the margin still counts as
       // given.
       PutNumbers(s, "margin", {1, 2, 3});
     },
     [](Block& b) { b.present = CStyle::kPresentMargin; }},
    {"a padding is a layout bit", 1,
     [](Style& s) {
       Put(s, "padding", Margin{1, 2, 3, 4});
     },
     [](Block& b) {
       // Unlike the margin, a padding also sets a layout flag.
       b.padding = {1, 2, 3, 4};
       b.present = CStyle::kPresentPadding;
       b.layoutFlags = CStyle::kLayoutPadding;
     }},
    {"a padding text is read at the style's scale", 2, [](Style& s) { PutText(s, "padding", "@2,@3"); },
     [](Block& b) {
       // Numbers marked with @ are multiplied by the style's scale of 2, giving 4 and 6, and the
       // pair is then repeated.
       b.padding = {4, 6, 4, 6};
       b.present = CStyle::kPresentPadding;
       b.layoutFlags = CStyle::kLayoutPadding;
     }},
    {"one size number gives a square", 1, [](Style& s) { PutNumbers(s, "size", {26}); },
     [](Block& b) {
       b.minimum = {26, 26};
       b.present = CStyle::kPresentMinimum;
     }},
    {"a size text is read at the style's scale", 1.5f, [](Style& s) { PutText(s, "size", "@32,@50"); },
     [](Block& b) {
       // 32 * 1.5 = 48 and 50 * 1.5 = 75.
       b.minimum = {48, 75};
       b.present = CStyle::kPresentMinimum;
     }},
    {"a maximum size is a layout bit", 1,
     [](Style& s) {
       PutNumbers(s, "max", {100, 20, 50});
     },
     [](Block& b) {
       // With three numbers the first is the width and the last the height; the 20 in the middle
       // is skipped.
       b.maximum = {100, 50};
       b.present = CStyle::kPresentMaximum;
       b.layoutFlags = CStyle::kLayoutBounds;
     }},
    {"a z-index number is truncated", 1, [](Style& s) { PutNumbers(s, "z-index", {2.7f}); },
     [](Block& b) {
       b.zIndex = 2;
       b.present = CStyle::kPresentZIndex;
     }},
    {"a z-index keeps its low 8 bits", 1, [](Style& s) { Put(s, "z-index", 300); },
     [](Block& b) {
       // 300 - 256 = 44.
       b.zIndex = 44;
       b.present = CStyle::kPresentZIndex;
     }},
    {"a grey and alpha background colour", 1,
     [](Style& s) {
       PutNumbers(s, "bg-colour", {51, 510});
     },
     [](Block& b) {
       // The grey 51 / 255 = 0.2 fills three channels. The alpha wraps to its low 8 bits, 510 -
       // 256 = 254, and is not clamped to 255.
       b.hasColour = 1;
       b.colour = {0.2f, 0.2f, 0.2f, 254.0f / 255.0f};
       b.present = CStyle::kPresentColour;
       b.rendererFlags = CStyle::kRendererColour;
     }},
    {"a render pad is a render setting without a presence bit", 1, [](Style& s) { PutNumbers(s, "render-pad", {3}); },
     [](Block& b) {
       // With no presence bit to show it, only the field itself tells that a pad was given.
       b.renderPad = {3, 3, 3, 3};
     }},
    {"the transition time", 1, [](Style& s) { Put(s, "transition", 0.25f); }, [](Block& b) { b.transition = 0.25f; }},
    {"values of other types and other keys are ignored", 1,
     [](Style& s) {
       // No setter exists for a word as opacity, a text as render pad or the key "colour", so all
       // three are passed over without an error.
       Put(s, "opacity", Key32("half"));
       PutText(s, "render-pad", "4");
       PutNumbers(s, "colour", {1});
     },
     [](Block&) {}},
};

TEST_F(CompiledStyleTest, EachValueCompilesToItsFieldsAndBits) {
  for (const CompileCase& test : kCompileCases) {
    // A state style is compiled by a different walk over its values, so each row is run on both
    // kinds and must give the same block.
    for (bool state : {false, true}) {
      Reference<Style> style = state ? Style::CreateState(test.scale, Key32("state")) : MakeStyle(test.scale);
      test.fill(*style);
      Block expected;
      test.expect(expected);
      EXPECT_EQ(Describe(Compile(*style)->GetBlock()), Describe(expected)) << test.what << (state ? " (state)" : "");
    }
  }
}

TEST_F(CompiledStyleTest, TheSetterTableHoldsOneSetterPerPropertyAndValueType) {
  // A setter is looked up by the type of the stored value and its key together, so one key may
  // appear several times with different types.
  const auto of = [](unsigned int (*type)() noexcept, const char* key) { return Address(type(), Key32(key)); };
  using Vantor::Detail::TypeIndexOf;
  const Address expected[] = {
      of(TypeIndexOf<ObjectOf<int>>, "z-index"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "z-index"),
      of(TypeIndexOf<ObjectOf<Margin>>, "margin"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "margin"),
      of(TypeIndexOf<ObjectOf<CString>>, "margin"),
      of(TypeIndexOf<ObjectOf<Margin>>, "padding"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "padding"),
      of(TypeIndexOf<ObjectOf<CString>>, "padding"),
      of(TypeIndexOf<ObjectOf<Size>>, "size"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "size"),
      of(TypeIndexOf<ObjectOf<CString>>, "size"),
      of(TypeIndexOf<ObjectOf<Size>>, "max"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "max"),
      of(TypeIndexOf<ObjectOf<CString>>, "max"),
      of(TypeIndexOf<ObjectOf<float>>, "scale"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "scale"),
      of(TypeIndexOf<ObjectOf<float>>, "opacity"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "opacity"),
      of(TypeIndexOf<ObjectOf<float>>, "transition"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "transition"),
      of(TypeIndexOf<ObjectOf<Colour>>, "bg-colour"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "bg-colour"),
      of(TypeIndexOf<ObjectOf<Key32>>, "render"),
      of(TypeIndexOf<ObjectOf<Margin>>, "render-pad"),
      of(TypeIndexOf<ObjectOf<Array<float>>>, "render-pad"),
      of(TypeIndexOf<ObjectOf<Array<CString>>>, "bg"),
      of(TypeIndexOf<ObjectOf<Array<CString>>>, "fg"),
  };
  const CStyleImpl::Setters& setters = mLibrary->GetSetters();
  // Equal sizes and a hit for each distinct address together prove that the table has no entry
  // beyond those listed.
  EXPECT_EQ(setters.GetSize(), std::size(expected));
  for (const Address& address : expected)
    EXPECT_NE(setters.Search(address), CStyleImpl::Setters::kNotFound) << std::hex << address.GetValue();
  EXPECT_EQ(Key32("scale").GetValue(), 0x1057F68Du);
}

// Two values of one property under different types: the one at the higher
// address runs last and wins, in either walk.
TEST_F(CompiledStyleTest, SettersRunInAscendingAddressOrderInBothWalks) {
  const Address asInt = Address::Of<ObjectOf<int>>(Key32("z-index"));
  const Address asNumbers = Address::Of<ObjectOf<Array<float>>>(Key32("z-index"));
  // The order of the two types is not assumed but read from their addresses: if the int comes
  // first, the numbers run last and 7 stands, otherwise 5. The order in which the values are
  // stored below does not matter.
  const unsigned char last = asInt < asNumbers ? 7 : 5;
  for (bool state : {false, true}) {
    Reference<Style> style = state ? Style::CreateState(1, Key32("state")) : MakeStyle();
    PutNumbers(*style, "z-index", {7});
    Put(*style, "z-index", 5);
    EXPECT_EQ(Compile(*style)->GetBlock().zIndex, last) << (state ? "state" : "plain");
  }
}

TEST_F(CompiledStyleTest, AStateStyleCompilesWhatItTakesFromItsParent) {
  Reference<Style> parent = MakeStyle();
  PutNumbers(*parent, "margin", {2});
  Reference<Style> state = Style::CreateState(1, Key32("hover"));
  Reference<Vantor::Object> child(*state);
  // Storing the state under its name links it to the parent, whose margin the compile then sees.
  // The state itself is given only a size, yet both presence bits are expected.
  parent->OnStoreObject(Address::Of<Style>(Key32("hover")), child);
  PutNumbers(*state, "size", {10});
  Reference<const CStyle> compiled = Compile(*state);
  const Block& block = compiled->GetBlock();
  EXPECT_EQ(block.margin.left, 2);
  EXPECT_EQ(block.minimum.width, 10);
  EXPECT_EQ(block.present, CStyle::kPresentMargin | CStyle::kPresentMinimum);
}

/// The index each call of the renderer table was asked for.
std::vector<unsigned int> gAsked;

// Generates one recording function per combination of the flags, so that calling an entry of the
// table reveals its index.
struct RecordingBinder {
  using Function = CStyleImpl::CreateRendererFn;
  template <bool... kFlags>
  static Core::Renderer& Record(const CStyleImpl&, GLX::Object&) {
    gAsked.push_back(Vantor::Detail::FlagIndex<kFlags...>());
    // The index is all these tests need; the null renderer stands in as a result that nobody has
    // to own.
    return *Vantor::Detail::NullInstance<Core::Renderer>::instance;
  }
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &Record<kFlags...>;
  }
};

/// The renderer table swapped for one that records, while it lives.
class RecordingRenderers {
 public:
  // The table is a static pointer shared by all compiled styles, so the swap affects each of them
  // until the destructor puts the saved pointer back. The record starts empty for each instance.
  RecordingRenderers() : mSaved(CStyleImpl::st_createrendererfns) {
    CStyleImpl::st_createrendererfns = Vantor::Detail::TBinder<RecordingBinder, 8>::kFunctions;
    gAsked.clear();
  }
  ~RecordingRenderers() { CStyleImpl::st_createrendererfns = mSaved; }

 private:
  const CStyleImpl::CreateRendererFn* mSaved;
};

// The expected index is a sum of bits: 0x01 visible, 0x02 and 0x04 the object's clip in x and y,
// 0x38 the colour and both layer lists together, 0x80 the texture. The last column is the same
// index with 0x80 masked off by 127.
struct IndexCase {
  const char* what;
  std::function<void(Style&)> fill;
  bool clipX, clipY;
  unsigned int with255, with127;
};

// For the invisible style the opacity of 0 removes 0x01 but, being translucent, asks for a
// texture: 0x80 + 0x04 = 0x84.
const IndexCase kIndexCases[] = {
    {"an empty style is visible", [](Style&) {}, false, false, 0x01, 0x01},
    {"the object's clip flags", [](Style&) {}, true, false, 0x03, 0x03},
    {"both clip flags", [](Style&) {}, true, true, 0x07, 0x07},
    {"an invisible style", [](Style& s) { Put(s, "opacity", 0.0f); }, false, true, 0x84, 0x04},
    {"colour and both lists",
     [](Style& s) {
       // The list bits say that a list was given, not that it draws: one list is empty and the
       // other names an unknown layer.
       PutNumbers(s, "bg-colour", {1});
       PutLayers(s, "bg", {});
       PutLayers(s, "fg", {"Unknown()"});
     },
     false, false, 0x39, 0x39},
    {"a texture asked for", [](Style& s) { Put(s, "render", Key32("x2")); }, true, true, 0x87, 0x07},
};

TEST_F(CompiledStyleTest, TheRendererIndexIsTheStylesBitsVisibilityAndClipANDedWithTheFlags) {
  const unsigned char saved = kCreateRendererFlags;
  for (const IndexCase& test : kIndexCases) {
    Reference<Style> style = MakeStyle();
    test.fill(*style);
    Reference<const CStyle> compiled = Compile(*style);
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->EnableClip(test.clipX, test.clipY);
    RecordingRenderers recording;
    for (unsigned char flags : {255, 127}) {
      // The style is compiled once and asked twice, which shows that the mask is applied when the
      // renderer is created and not when the style is compiled.
      kCreateRendererFlags = flags;
      compiled->CreateRenderer(*object);
    }
    EXPECT_EQ(gAsked, (std::vector<unsigned int>{test.with255, test.with127})) << test.what;
  }
  kCreateRendererFlags = saved;
}

TEST_F(CompiledStyleTest, ANaNOpacityIsInvisible) {
  Reference<Style> style = MakeStyle();
  Reference<const CStyle> base = Compile(*style);
  Reference<const CStyle> modified(CStyle::Create(*base, 1.0f, 0.5f, CStyle::kRenderFalse));
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  RecordingRenderers recording;
  modified->CreateRenderer(*object);
  // No rule stores a NaN; a block written by hand shows how the index reads one.
  const_cast<Block&>(modified->GetBlock()).opacity = std::nanf("");
  modified->CreateRenderer(*object);
  // The first call has only the visible bit. A NaN fails the test for being visible, so the second
  // index is 0, although a NaN stored in a style compiles to opaque.
  EXPECT_EQ(gAsked, (std::vector<unsigned int>{1, 0}));
}

TEST_F(CompiledStyleTest, TheNullCompiledStyleNeverRendersToATextureAndGivesTheNullRenderer) {
  const CStyle& null = *Vantor::Detail::NullInstance<CStyle>::instance;
  // The null style differs from a default block in three fields: the render mode is false, it
  // counts as given, and the render is pending.
  Block expected;
  expected.present = CStyle::kPresentRender;
  expected.render = CStyle::kRenderFalse;
  expected.renderPending = 1;
  EXPECT_EQ(Describe(null.GetBlock()), Describe(expected));
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  // The very same null instance is expected, so the addresses are compared.
  EXPECT_EQ(&null.CreateRenderer(*object), Vantor::Detail::NullInstance<Core::Renderer>::instance);
  EXPECT_TRUE(null.GetBackgroundLayers().Empty());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
