#pragma once

#include "audio/network/Access.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Library.h"
#include "audio/network/ParamComponent.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/Display.h"

#include <gtest/gtest.h>

namespace Plexa::Testing {

/// A curve display drawn by the OpenGL renderer under Xvfb on both paths:
/// the test makes the parameter component, puts its curve into mDisplay and
/// binds it, then DrawCurve lays the display out and draws the curve.
class CurvePictureTest : public Vantor::GLX::Testing::PictureLibraryTest {
 protected:
  void TearDown() override {
    mDisplay = nullptr;
    if (mComponent.Get()) mComponent->Nodal::Component::Detach(mAccess);
    mComponent = nullptr;
    PictureLibraryTest::TearDown();
  }

  /// The curve in mDisplay over width x height pixels showing range units
  /// of it, drawn white on black.
  Vantor::System::Common::Testing::Picture DrawCurve(Display::Content& curve, int width, int height, float range) {
    namespace GLX = Vantor::GLX;
    mDisplay->SetSize({static_cast<float>(width), static_cast<float>(height)});
    GLX::Core::Object::Internal::Refresh(*mDisplay);
    mDisplay->GetBody().SetSize(mDisplay->GetSize());
    GLX::Core::Object::Internal::Refresh(*mDisplay);
    mDisplay->GetView().SetView({0, 0}, {range, 1});
    curve.Realign();
    GLX::Core::Object::Internal::Refresh(*mDisplay);
    EXPECT_EQ(mDisplay->GetView().GetViewSize(), (GLX::Size{static_cast<float>(width), static_cast<float>(height)}));
    EXPECT_EQ(mDisplay->GetView().GetViewRange().width, range);

    Vantor::System::Graphic* graphic =
        Vantor::Data::Detail::Setter<Vantor::System::Graphic>::Get(curve, Vantor::Key32(), nullptr);
    EXPECT_NE(graphic, nullptr);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Vantor::System::Transform transform{0, h, w / range, -h, 0, 1};
    return mDrawing->Draw(width, height, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      mDrawing->Get().EnableBlend(true);
      if (graphic) graphic->Render(transform, {1, 1, 1, 1});
    });
  }

  Vantor::Reference<Nodal::Library> mNodal{&Nodal::AquireLibrary(*mPool)};
  Nodal::Core::Access mAccess{*Vantor::Detail::NullInstance<Nodal::Module>::instance};
  Vantor::Reference<Nodal::Param::Component, false> mComponent;
  Vantor::Reference<Display, false> mDisplay;
};

}  // namespace Plexa::Testing
