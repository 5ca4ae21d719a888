#pragma once

#include "audio/dsp/Markers.h"
#include "audio/dsp/tests/SampleDisplayFixture.h"

#include "framework/core/Object.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Window.h"

#include <utility>
#include <vector>

namespace DSP::Testing {

/// Markers on a display of a mono sample of kFrames frames whose channel 0
/// changes sign at frames 1100, 1130, 2500 and 2520 only, in a window whose
/// pointer the test moves, zoomed to kPixel frames per pixel (a power of
/// two, so frames and pixels convert exactly). The parent writes down the
/// stage and index of every "Transaction".
class MarkersTest : public SampleDisplayTest {
 protected:
  static constexpr unsigned int kFrames = 4000;
  static constexpr float kPixel = 8.0f;
  using FrameRange = SampleDisplay::Markers::FrameRange;
  using Step = std::pair<Vantor::GLX::Transaction, unsigned int>;

  void SetUp() override {
    SampleDisplayTest::SetUp();
    parent->SetDelegate(Vantor::Key32(), [this](Vantor::GLX::Object&, Vantor::GLX::Msg& msg) {
      if (msg.IsA<Vantor::GLX::TransactionMsg>()) {
        const auto& step = static_cast<Vantor::GLX::TransactionMsg&>(msg);
        steps.emplace_back(step.GetStage(), step.GetIndex());
      }
      heard.push_back(msg.GetID().GetValue());
      last = msg.Clone().Get();
      return take;
    });
    window = new (Vantor::Heap{}) Vantor::GLX::Window(platform, Vantor::Detail::gNullObject);
    window->SetContent(*parent);
    sample = MakeCrossings().Get();
    display->SetSample(*sample, {0, SampleDisplay::kWhole});
    markers = new (Vantor::Heap{}) SampleDisplay::Markers(*display);
    Layout();
    const Vantor::GLX::ViewPortView& view = display->GetView();
    display->GetView().SetView({0, 0}, {view.GetViewSize().width * kPixel, view.GetViewRange().height});
    Refresh();
  }
  void TearDown() override {
    Vantor::GLX::CloseContextMenu();
    markers = nullptr;
    display = nullptr;
    parent = nullptr;
    window = nullptr;
    sample = nullptr;
    SampleDisplayTest::TearDown();
  }

  static Vantor::Reference<Sample> MakeCrossings() {
    Vantor::Reference<Sample> made(new (Vantor::Heap{}) Sample(Vantor::WString(L"crossings.wav"), 44100.0f, 1, kFrames));
    for (unsigned int i = 0; i < kFrames; ++i) {
      const bool negative = (i >= 1100 && i < 1130) || (i >= 2500 && i < 2520);
      made->GetPlane(0)[i] = negative ? -0.5f : 0.5f;
    }
    return made;
  }

  void Refresh() { Vantor::GLX::Core::Object::Internal::Refresh(*display); }
  /// The pointer over frame x of the content.
  void PointAt(float x) {
    const Vantor::GLX::AbsolutePosition abs = Vantor::GLX::GetAbs(*markers);
    window->SetMousePosition({abs.position.x + x * abs.scale.x, abs.position.y + abs.scale.y});
  }
  Vantor::GLX::Core::Return Hover(float x) {
    PointAt(x);
    return markers->OnMouseOver(Vantor::GLX::Core::kMouseOverMove, 0);
  }
  /// A press at from, the pointer moved to each of to, then the release.
  void Drag(float from, const std::vector<float>& to) {
    Hover(from);
    markers->OnMouseClick(0);
    for (float x : to) {
      PointAt(x);
      markers->OnMouseDrag({});
    }
    markers->OnMouseRelease();
  }

  Vantor::System::NullWindow platform;
  Vantor::Reference<Vantor::GLX::Window, false> window;
  Vantor::Reference<Sample, false> sample;
  Vantor::Reference<SampleDisplay::Markers, false> markers;
  std::vector<Step> steps;
};

}  // namespace DSP::Testing
