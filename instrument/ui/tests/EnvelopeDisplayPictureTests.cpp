#include "instrument/ui/EnvelopeDisplay.h"

#include "audio/network/Access.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Library.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

// An attack-hold-decay-sustain-release envelope drawn by the OpenGL renderer
// under Xvfb, read back and compared with the levels the stage times and the
// sustain give, away from the curve's edge by a pixel and a half.

namespace Plexa {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 240, kHeight = 80;
/// How far from the drawn edge, in pixels, a pixel may go either way.
constexpr float kEdgePixels = 1.5f;

float Ms(float v) { return v * v * v * v * 10000.0f; }

/// The stage values and the level they make at t milliseconds.
struct Envelope {
  float attack, hold, decay, sustain, release;

  float Level(float t) const {
    const float a = Ms(attack), x1 = a + Ms(hold), x2 = x1 + Ms(decay), end = x2 + Ms(release);
    if (t < 0 || t > end) return 0;
    if (t < a) return t / a;
    if (t <= x1) return 1;
    if (t <= x2) return sustain + (1 - sustain) * std::pow(1 - (t - x1) / Ms(decay), 4.0f);
    return sustain * std::pow(1 - (t - x2) / Ms(release), 4.0f);
  }
};

class EnvelopeDisplayPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void TearDown() override {
    mEnvelope = nullptr;
    mDisplay = nullptr;
    if (mComponent.Get()) mComponent->Nodal::Component::Detach(mAccess);
    mComponent = nullptr;
    PictureLibraryTest::TearDown();
  }

  /// The envelope of values shown over range milliseconds, drawn white on black.
  Picture Draw(const Envelope& values, float range) {
    mComponent = new (Vantor::Heap{}) Nodal::Param::Component(mAccess, Vantor::Key32("Params"));
    Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(5));
    const float cells[5] = {values.attack, values.hold, values.decay, values.sustain, values.release};
    for (unsigned int i = 0; i < 5; ++i)
      allocation->AddParam(mAccess, 1, Vantor::Key32(std::to_string(i).c_str()),
                           *new (Vantor::Heap{}) Nodal::Param::Properties(L"Stage", 0.0f, 1.0f, 0.01f, cells[i],
                                                                          *Nodal::kAsReal, 1));
    mComponent->Populate(mAccess, *allocation);

    mDisplay = new (Vantor::Heap{}) Display();
    mEnvelope = new (Vantor::Heap{}) EnvelopeDisplay();
    mDisplay->SetContent(*mEnvelope);
    mDisplay->SetSize({kWidth, kHeight});
    mEnvelope->Connect(*mComponent, true, true, 0);
    GLX::Core::Object::Internal::Refresh(*mDisplay);
    mDisplay->GetBody().SetSize(mDisplay->GetSize());
    GLX::Core::Object::Internal::Refresh(*mDisplay);
    mDisplay->GetView().SetView({0, 0}, {range, 1});
    mEnvelope->Realign();
    GLX::Core::Object::Internal::Refresh(*mDisplay);
    EXPECT_EQ(mDisplay->GetView().GetViewSize(), (GLX::Size{kWidth, kHeight}));
    EXPECT_EQ(mDisplay->GetView().GetViewRange().width, range);

    Vantor::System::Graphic* graphic =
        Vantor::Data::Detail::Setter<Vantor::System::Graphic>::Get(*mEnvelope, Vantor::Key32(), nullptr);
    EXPECT_NE(graphic, nullptr);
    const Vantor::System::Transform transform{0, kHeight, kWidth / range, -kHeight, 0, 1};
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      mDrawing->Get().EnableBlend(true);
      if (graphic) graphic->Render(transform, {1, 1, 1, 1});
    });
  }

  Reference<Nodal::Library> mNodal{&Nodal::AquireLibrary(*mPool)};
  Nodal::Core::Access mAccess{*Vantor::Detail::NullInstance<Nodal::Module>::instance};
  Reference<Nodal::Param::Component, false> mComponent;
  Reference<Display, false> mDisplay;
  Reference<EnvelopeDisplay, false> mEnvelope;
};

TEST_P(EnvelopeDisplayPictureTest, TheFilledEnvelopeLightsEveryPixelBelowItsLevel) {
  const Envelope values{0.5f, 0.4f, 0.6f, 0.4f, 0.55f};
  // The whole envelope and its one-millisecond margin.
  const float range = Ms(0.5f) + 1 + (Ms(0.4f) + Ms(0.6f) + Ms(0.55f));
  const Picture picture = Draw(values, range);
  ASSERT_EQ(picture.width, kWidth);
  const float msPerPixel = range / kWidth;
  unsigned int lit = 0, checked = 0;
  for (int x = 0; x < kWidth; ++x) {
    const float t = (static_cast<float>(x) + 0.5f) * msPerPixel;
    const float d = kEdgePixels * msPerPixel;
    const float low = std::min({values.Level(t - d), values.Level(t), values.Level(t + d)}) * kHeight;
    const float high = std::max({values.Level(t - d), values.Level(t), values.Level(t + d)}) * kHeight;
    for (int y = 0; y < kHeight; ++y) {
      const float up = kHeight - (static_cast<float>(y) + 0.5f);  // pixels above the bottom
      const bool on = picture.At(x, y)[0] > 128;
      lit += on;
      if (up < low - kEdgePixels) {
        EXPECT_TRUE(on) << "(" << x << ", " << y << ") under the curve";
        ++checked;
      } else if (up > high + kEdgePixels) {
        EXPECT_FALSE(on) << "(" << x << ", " << y << ") above the curve";
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, static_cast<unsigned int>(kWidth * kHeight * 9 / 10));
  EXPECT_GT(lit, static_cast<unsigned int>(kWidth * kHeight / 5));
}

INSTANTIATE_TEST_SUITE_P(Paths, EnvelopeDisplayPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Plexa
