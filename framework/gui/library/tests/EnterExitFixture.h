#pragma once

#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <functional>

namespace Vantor::GLX::Testing {

/// A view of natural size 100 × 40 in a parent that flows horizontally, its
/// entries and exits clocked by the library's player in steps of 5 ms.
class EnterExitTest : public HeldLibraryTest {
 protected:
  static constexpr float kStep = 0.005f;

  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    view = new (Vantor::Heap{}) NaturalObject({100, 40});
    view->SetParent(*parent);
    Core::Object::Internal::Refresh(*view);
  }
  void TearDown() override {
    view = nullptr;
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }
  /// Ticks until done says so (at most 2 s); the seconds it took.
  float RunUntil(const std::function<bool()>& done) {
    float elapsed = 0;
    for (int tick = 0; tick < 400 && !done(); ++tick) {
      mLibrary->GetPlayer().Tick(kStep);
      elapsed += kStep;
    }
    return elapsed;
  }
  bool HasEnteringModifier() const {
    return &view->SearchMod(kEntering) != Vantor::Detail::NullInstance<Detail::CStyle>::instance;
  }
  bool Settled() const { return !view->CheckState(kEntering); }
  float Opacity() const { return GetOpacity(*view, kEntering); }

  Reference<Object, false> parent;
  Reference<NaturalObject, false> view;
};

}  // namespace Vantor::GLX::Testing
