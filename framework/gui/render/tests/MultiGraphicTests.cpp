/*
 * Checks a graphic that draws a list of others, both in what it passes on and in how long it keeps
 * them alive. Each NotingGraphic appends its Render arguments to the fixture's drawn list and adds
 * to ended when it is destroyed. The tests read draw order from the one, and ownership from the
 * other together with the retain counts.
 */
#include "framework/gui/render/MultiGraphic.h"

#include "framework/core/Reference.h"
#include "framework/gui/render/tests/GeometryTesting.h"

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

struct Drawn {
  int id;
  float offsetX;
  float opacity;
  float red;
};

/// Notes each Render in a shared list, and its own end.
class NotingGraphic final : public System::Graphic {
 public:
  // Keeps references to the list and the counter, so both must outlive the graphic.
  NotingGraphic(int id, std::vector<Drawn>& drawn, int& ended) : mId(id), mDrawn(drawn), mEnded(ended) {}
  ~NotingGraphic() override { ++mEnded; }

  void Render(const System::Transform& transform, const System::Colour& colour) const override {
    mDrawn.push_back({mId, transform.offsetX, transform.opacity, colour.red});
  }

 private:
  int mId;
  std::vector<Drawn>& mDrawn;
  int& mEnded;
};

/// Two heap graphics, 1 and 2, held by the test.
class MultiGraphicTest : public ::testing::Test {
 protected:
  // Declared before a and b because members are destroyed in reverse order: a graphic that ends
  // with the fixture still adds to a living counter.
  std::vector<Drawn> drawn;
  int ended = 0;
  Reference<System::Graphic> a{new (Heap{}) NotingGraphic(1, drawn, ended)};
  Reference<System::Graphic> b{new (Heap{}) NotingGraphic(2, drawn, ended)};
};

TEST_F(MultiGraphicTest, RendersEveryGraphicInListOrderWithTheSameTransformAndColour) {
  // Out of creation order and with b twice, so sorting or dropping duplicates would show.
  System::Graphic* list[] = {b.Get(), a.Get(), b.Get()};
  Reference<System::Graphic> multi(&Detail::CreateMultiGraphic({list, 3}));
  EXPECT_TRUE(multi->IsA<System::Graphic>());
  multi->Render(System::Transform{3, 4, 2, 2, 0, 0.5f}, System::Colour{0.25f, 0, 0, 1});
  // Stops the test here if the count is off, since the loop indexes three entries.
  ASSERT_EQ(drawn.size(), 3u);
  const int order[] = {2, 1, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn[i].id, order[i]);
    EXPECT_EQ(drawn[i].offsetX, 3);
    EXPECT_EQ(drawn[i].opacity, 0.5f);
    EXPECT_EQ(drawn[i].red, 0.25f);
  }
}

TEST_F(MultiGraphicTest, HoldsOneRetainPerEntryAndReleasesThemWhenItGoes) {
  // b is listed twice and must be retained twice: its own reference and two entries make 3, while
  // a has 2.
  System::Graphic* list[] = {a.Get(), b.Get(), b.Get()};
  Reference<System::Graphic> multi(&Detail::CreateMultiGraphic({list, 3}));
  EXPECT_EQ(multi->GetRetainCount(), 1u) << "new, and held by its caller only";
  EXPECT_EQ(a->GetRetainCount(), 2u);
  EXPECT_EQ(b->GetRetainCount(), 3u);
  // With the list the last holder, its end ends the graphics.
  a = Reference<System::Graphic>();
  b = Reference<System::Graphic>();
  EXPECT_EQ(ended, 0);
  multi = Reference<System::Graphic>();
  EXPECT_EQ(ended, 2);
}

TEST_F(MultiGraphicTest, AnEmptyListRendersNothing) {
  // The array has an entry but the count passed is 0, so the count must decide what is held.
  System::Graphic* list[] = {a.Get()};
  Reference<System::Graphic> multi(&Detail::CreateMultiGraphic({list, 0}));
  multi->Render(System::Transform{}, System::Colour{1, 1, 1, 1});
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(a->GetRetainCount(), 1u) << "nothing past the count is held";
}

// The list a curve rebuilds each frame: a graphic in the old list and the
// new one must survive, the one left out must go.
TEST_F(MultiGraphicTest, AssignDrawsTheNewListAndLetsOnlyTheGraphicsLeftOutGo) {
  Detail::MultiGraphic* made = nullptr;
  {
    // The array ends with this block, so the later calls can't rely on the caller's storage.
    System::Graphic* list[] = {a.Get(), b.Get()};
    made = static_cast<Detail::MultiGraphic*>(&Detail::CreateMultiGraphic({list, 2}));
  }
  // multi owns the object; made is a plain pointer for calling Assign and is valid only while
  // multi holds it.
  Reference<System::Graphic> multi(made);
  a = Reference<System::Graphic>();
  System::Graphic* kept[] = {b.Get(), b.Get()};
  // a was held by the old list alone, so it ends here. b loses one entry and gains two, which with
  // the fixture's own reference makes 3.
  made->Assign({kept, 2});
  EXPECT_EQ(ended, 1) << "a, left out, went";
  EXPECT_EQ(b->GetRetainCount(), 3u);
  multi->Render(System::Transform{}, System::Colour{1, 1, 1, 1});
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].id, 2);
  EXPECT_EQ(drawn[1].id, 2);
  // An empty assignment releases both entries and leaves b with the fixture's reference.
  made->Assign({kept, 0});
  EXPECT_EQ(b->GetRetainCount(), 1u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
