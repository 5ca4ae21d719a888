/*
 * Checks the renderer that a compiled style creates, from its sharing to what it hands to the
 * children it draws. The first tests follow the slot in which a compiled style remembers its
 * newest renderer: when a request gets that one back, when it gets a fresh one, and when the slot
 * empties. The drawing tests build a parent with children, call OnDraw by hand and read the result
 * from a global log: gDrawn for the matrix given to each child, gEvents for the order of children
 * by z-index. Both logs outlive a test, so they are cleared before use.
 */
#include "framework/gui/style/StandardRenderer.h"

#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/style/ZOrder.h"
#include "framework/gui/style/tests/RendererRecorder.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StandInWindow.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Detail::StandardRenderer;

/// What the children's renderer was asked to draw, in order.
std::vector<std::string> gDrawn;

/// A child's renderer that writes down the matrix it draws with.
class WidthRecordingRenderer final : public Core::Renderer {
 public:
  // The default value counts as no colour set, so the recorder stands for a child without a
  // background.
  Core::BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool changed) override {
    // A line reads like "1 changed at 11,21 scale 2,2 opacity 0.4". The stream's default six
    // digits round the float product, so the text can be compared exactly.
    std::ostringstream line;
    line << node.GetSize().width << (changed ? " changed" : " unchanged") << " at " << matrix.offset.x << ","
         << matrix.offset.y << " scale " << matrix.scale.x << "," << matrix.scale.y << " opacity " << matrix.opacity;
    gDrawn.push_back(line.str());
  }
};

class StandardRendererTest : public HeldLibraryTest {
 protected:
  // gDrawn is shared by the whole test program; without the clear, lines drawn by an earlier test
  // would show up in this one.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    gDrawn.clear();
  }
};

TEST_F(StandardRendererTest, OneRendererServesEveryObjectOfAStyleAndVariant) {
  Reference<Style> style = MakeStyle();
  Reference<const CStyle> compiled = Compile(*style);
  Reference<GLX::Object> first(new (Heap{}) GLX::Object());
  Reference<GLX::Object> second(new (Heap{}) GLX::Object());
  Reference<GLX::Object> clipped(new (Heap{}) GLX::Object());
  // Clipping is part of the variant, so this object cannot be served by the renderer made for the
  // two plain ones.
  clipped->EnableClip(true, false);

  // Held until the test ends. As the renderers stay alive, no later one can reuse an address,
  // which is what makes the pointer comparisons below meaningful.
  Reference<Core::Renderer> shared(compiled->CreateRenderer(*first));
  ASSERT_TRUE(shared->IsA<StandardRenderer>());
  const auto& standard = static_cast<const StandardRenderer&>(*shared);
  EXPECT_EQ(standard.GetKind(), Key32(0x45C4DEEDu));
  EXPECT_EQ(standard.GetVariant(), CStyle::kRendererVisible);
  EXPECT_EQ(&standard.GetStyle(), compiled.Get());
  EXPECT_EQ(&compiled->CreateRenderer(*second), shared.Get());
  EXPECT_EQ(&compiled->GetSharedRenderer(), shared.Get());

  // Asking for another variant replaces the slot's entry while the first renderer lives on through
  // its own reference.
  Reference<Core::Renderer> other(compiled->CreateRenderer(*clipped));
  EXPECT_NE(other.Get(), shared.Get());
  EXPECT_EQ(static_cast<const StandardRenderer&>(*other).GetVariant(), 0x03u);
  EXPECT_EQ(&compiled->GetSharedRenderer(), other.Get()) << "the newest variant takes the slot";
  // A plain object again, the same variant as the first. The slot holds the clipped variant by now
  // and there is no search beyond it, so a second plain renderer is made.
  Reference<GLX::Object> later(new (Heap{}) GLX::Object());
  Reference<Core::Renderer> third(compiled->CreateRenderer(*later));
  EXPECT_NE(third.Get(), shared.Get()) << "the slot no longer holds the first variant";
  EXPECT_NE(third.Get(), other.Get());
  EXPECT_EQ(static_cast<const StandardRenderer&>(*third).GetVariant(), CStyle::kRendererVisible);

  // Compiling the same style again gives a separate compiled style with its own slot, so even the
  // same object gets a different renderer.
  Reference<const CStyle> another = Compile(*style);
  Reference<Core::Renderer> its(another->CreateRenderer(*first));
  EXPECT_NE(its.Get(), shared.Get()) << "each compiled style shares its own";
}

TEST_F(StandardRendererTest, TheRendererHoldsItsStyleAndEmptiesTheSlotAsItEnds) {
  Reference<Style> style = MakeStyle();
  Reference<const CStyle> compiled = Compile(*style);
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  // Taken before any renderer exists, so that the difference below is what the renderer itself
  // holds.
  const unsigned int holders = compiled->GetRetainCount();
  {
    Reference<Core::Renderer> renderer(compiled->CreateRenderer(*object));
    EXPECT_EQ(compiled->GetRetainCount(), holders + 1);
  }
  EXPECT_EQ(compiled->GetRetainCount(), holders);
  // An empty slot refers to the null instance, not to a null pointer, hence the comparison of
  // addresses.
  EXPECT_EQ(&compiled->GetSharedRenderer(), Vantor::Detail::NullInstance<Core::Renderer>::instance);
}

TEST_F(StandardRendererTest, AnEndingRendererEmptiesTheSlotEvenWhenAnotherHoldsIt) {
  Reference<Style> style = MakeStyle();
  Reference<const CStyle> compiled = Compile(*style);
  Reference<GLX::Object> plain(new (Heap{}) GLX::Object());
  Reference<GLX::Object> clipped(new (Heap{}) GLX::Object());
  clipped->EnableClip(true);
  Reference<Core::Renderer> first(compiled->CreateRenderer(*plain));
  Reference<Core::Renderer> second(compiled->CreateRenderer(*clipped));
  ASSERT_EQ(&compiled->GetSharedRenderer(), second.Get());
  // Drops the last reference to the plain renderer. Its end resets the slot without checking whose
  // entry is there, so the clipped renderer loses its place although it is still alive.
  first = Reference<Core::Renderer>();
  EXPECT_EQ(&compiled->GetSharedRenderer(), Vantor::Detail::NullInstance<Core::Renderer>::instance);
  Reference<Core::Renderer> third(compiled->CreateRenderer(*clipped));
  EXPECT_NE(third.Get(), second.Get()) << "the next request makes a fresh shared renderer";
}

TEST_F(StandardRendererTest, TheBackgroundColourIsTheStyles) {
  Reference<Style> style = MakeStyle();
  // Style colours are given from 0 to 255 and read back from 0 to 1: 255 becomes 1, and 0 stays 0.
  PutNumbers(*style, "bg-colour", {255, 0, 0});
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  // The compiled style is a temporary that goes at the end of this statement; the renderer's own
  // reference keeps it alive for the call below.
  Reference<Core::Renderer> renderer(Compile(*style)->CreateRenderer(*object));
  const Core::BackgroundColour colour = renderer->GetBackgroundColour();
  EXPECT_TRUE(colour.set);
  EXPECT_EQ(colour.colour.red, 1);
  EXPECT_EQ(colour.colour.green, 0);
  Reference<Core::Renderer> plain(Compile(*MakeStyle())->CreateRenderer(*object));
  EXPECT_FALSE(plain->GetBackgroundColour().set);
}

/// A parent at (10, 20), scaled by 2, in a style of opacity 0.5, with three
/// children of widths 1, 2 and 3 in list order, the middle one unchanged.
struct Family {
  // The style may be a temporary of the caller: the renderer created at the end retains it for as
  // long as the family lives.
  explicit Family(const CStyle& style) {
    parent->SetPosition({10, 20});
    parent->SetScale({2, 2});
    // The width also serves as the child's name, since it is the first thing the recorder writes.
    for (float width : {1.0f, 2.0f, 3.0f}) {
      GLX::Object& child = *new (Heap{}) FixedRendererObject();
      child.SetParent(*parent);
      child.SetSize({width, 1});
      child.SetRenderer(*childRenderer, 0);
      children.push_back(&child);
    }
    renderer = &style.CreateRenderer(*parent);
  }

  Reference<GLX::Object> parent{new (Heap{}) GLX::Object()};
  Reference<Core::Renderer> childRenderer{new (Heap{}) WidthRecordingRenderer()};
  Reference<Core::Renderer> renderer;
  // Plain pointers that hold no reference; they are for reaching the children while the parent
  // lives.
  std::vector<GLX::Object*> children;
};

void MarkChanged(Core::Object& node, bool changed) {
  // The refresh pass's mark: a realign and a visit set it.
  node.ClearChanged();
  // An unchanged node is done here, with any earlier mark removed.
  if (!changed) return;
  node.Realign();
  Core::Object::Internal::Visit(node);
}

TEST_F(StandardRendererTest, TheVisibleVariantDrawsTheChildrenInListOrderAndClearsTheirMarks) {
  Reference<Style> style = MakeStyle();
  PutNumbers(*style, "opacity", {0.5f});
  Put(*style, "render", Key32("false"));
  Family family(*Compile(*style));
  for (unsigned int i = 0; i < 3; ++i) MarkChanged(*family.children[i], i != 1);
  Core::Matrix matrix;
  // The children's matrix combines this one with the parent's place: offset 1 + 10 and 1 + 20 give
  // 11,21, scale 1 times 2 gives 2, and opacity 0.8 times the style's 0.5 gives 0.4.
  matrix.offset = {1, 1};
  matrix.opacity = 0.8f;
  // The true passed here concerns the parent. Each child is told of its own mark instead, so the
  // middle one is still drawn as unchanged.
  family.renderer->OnDraw(matrix, *family.parent, true);
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"1 changed at 11,21 scale 2,2 opacity 0.4",
                                              "2 unchanged at 11,21 scale 2,2 opacity 0.4",
                                              "3 changed at 11,21 scale 2,2 opacity 0.4"}));
  for (GLX::Object* child : family.children) EXPECT_FALSE(child->GetDisplayFlags() & Core::Object::kDisplayChanged);
  // The matrix is passed by reference and belongs to the caller, so the parent's changes to it
  // must be undone when the draw returns.
  EXPECT_EQ(matrix.offset.x, 1);
  EXPECT_EQ(matrix.scale.x, 1);
  EXPECT_EQ(matrix.opacity, 0.8f);
}

TEST_F(StandardRendererTest, AnInvisibleStyleDrawsNoChild) {
  Reference<Style> style = MakeStyle();
  // At opacity 0 the children are skipped altogether; drawing them invisibly would still leave
  // lines in gDrawn.
  PutNumbers(*style, "opacity", {0});
  Put(*style, "render", Key32("false"));
  Family family(*Compile(*style));
  Core::Matrix matrix;
  family.renderer->OnDraw(matrix, *family.parent, true);
  EXPECT_TRUE(gDrawn.empty());
}

using StandardZOrderTest = RendererTest;

/// A parent named O with children A, B, C, D at z-indices 0, 2, 1, 0, drawn
/// by the standard renderer of a plain visible style.
struct ZFamily {
  explicit ZFamily(RendererTest& test, Reference<Detail::CStyleImpl> plain)
      : style(std::move(plain)), parent(test.MakeObject("O")) {
    // Lower indices draw first and equal ones keep their list order: A and D at 0, then C at 1,
    // then B at 2.
    const signed char zIndices[] = {0, 2, 1, 0};
    for (unsigned int i = 0; i < 4; ++i)
      children.push_back(&test.AddChild(*parent, std::string(1, static_cast<char>('A' + i)), zIndices[i]));
    renderer = &style->CreateRenderer(*parent);
  }
  // Draws once and returns the children's names in drawing order. The log is cleared first, so
  // that the result covers this draw alone.
  std::vector<std::string> Draw(RendererTest& test, bool changed) {
    Core::Matrix matrix = test.MakeMatrix();
    gEvents.clear();
    renderer->OnDraw(matrix, *parent, changed);
    std::vector<std::string> drawn;
    // Keeps the events that start with "child " and takes the one character after those six, so
    // the children need names of a single letter.
    for (const std::string& event : gEvents)
      if (event.rfind("child ", 0) == 0) drawn.push_back(event.substr(6, 1));
    return drawn;
  }

  Reference<Detail::CStyleImpl> style;
  Reference<GLX::Object> parent;
  std::vector<GLX::Object*> children;
  Reference<Core::Renderer> renderer;
};

// A list made by a draw without the changed mark used to stay empty, so the
// children were missing until some later frame redrew the object.
TEST_F(StandardZOrderTest, TheFirstDrawFillsTheNewListEvenUnchanged) {
  ZFamily family(*this, MakeStyle({}, {}));
  EXPECT_EQ(family.Draw(*this, false), (std::vector<std::string>{"A", "D", "C", "B"}));
  // The list is kept with the parent, not in the renderer, and is looked up there by key.
  const Detail::ZOrderList* list = Detail::FindZOrder(*family.parent, Key32());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSize(), 4u);
}

TEST_F(StandardZOrderTest, UnchangedDrawsKeepTheListAsLastFilled) {
  ZFamily family(*this, MakeStyle({}, {}));
  family.Draw(*this, true);
  // Added after the list was filled, so the unchanged draw below does not know of it.
  AddChild(*family.parent, "E", -1);
  // Detaching ends B, so children[1] must not be used from here on. The kept list has to drop B by
  // itself, without a refill.
  family.children[1]->Detach();
  EXPECT_EQ(family.Draw(*this, false), (std::vector<std::string>{"A", "D", "C"})) << "B died, E waits";
  // The changed mark refills the list and brings E in. With its index of -1, E is expected last,
  // behind C at 1, and not in front of the zeros.
  EXPECT_EQ(family.Draw(*this, true), (std::vector<std::string>{"A", "D", "C", "E"}));
  // A second refill must replace the entries; adding to them would give eight.
  EXPECT_EQ(family.Draw(*this, true).size(), 4u) << "no child listed twice";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
