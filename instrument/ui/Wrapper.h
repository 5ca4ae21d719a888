#pragma once

#include "audio/network/Integral32.h"
#include "framework/core/Address.h"
#include "framework/core/Key.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/LearnTarget.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/ValueDisplay.h"

#include <cstdint>
#include <utility>

namespace Plexa::Detail {

/// Where others ask a widget for its parameter: OnGetProperty2 with a
/// pointer to a ParamRef pointer.
inline Vantor::Address ParamRefAddress() noexcept { return Vantor::Address::Of<Engine::ParamRef*>(Vantor::Key32()); }

/// Shows the parameter in the value display of the first main view above object.
void ShowInValueDisplay(Vantor::GLX::Object& object, const Engine::ParamRef& parameter);

/// A toolkit widget bound to its control's parameter: it polls the value
/// cell once a frame and asks for an update only when the word changed.
/// The control owns it as its child and outlives it.
template <class Widget>
class Wrapper : public Widget {
 public:
  template <class... Arguments>
  explicit Wrapper(Control& control, Arguments&&... arguments)
      : Widget(std::forward<Arguments>(arguments)...),
        mControl(control),
        mParameter(control.GetComponent(), control.GetIndex()) {}

  /// Answers ParamRefAddress with its parameter.
  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (value && address == ParamRefAddress()) {
      *static_cast<const Engine::ParamRef**>(value) = &mParameter;
      return;
    }
    Widget::OnGetProperty2(address, value);
  }
  /// One load of the cell: any writer's change shows at the next frame; so does a new learn target.
  void OnClock(float) override {
    if (const std::uint32_t learning = LearnTarget::GetChangeCount(); learning != mLearningSeen) {
      mLearningSeen = learning;
      mControl.ShowLearning(LearnTarget::Get() == mParameter.GetValuePointer());
    }
    const std::uint32_t word = mParameter.GetValue().GetBits();
    if (word == mLast) return;
    mLast = word;
    this->Update();
  }
  void OnMouseEnter() override {
    Widget::OnMouseEnter();
    ShowValue();
  }

 protected:
  Control& GetControl() const noexcept { return mControl; }
  const Engine::ParamRef& GetParameter() const noexcept { return mParameter; }
  /// The value last polled.
  DSP::Integral32 GetPolled() const noexcept { return DSP::Integral32::FromBits(mLast); }
  void ShowValue() { ShowInValueDisplay(*this, mParameter); }

 private:
  Control& mControl;
  Engine::ParamRef mParameter;
  /// All bits set until the first poll; the update the widget is built
  /// with shows what the poll found, whatever its bits.
  std::uint32_t mLast = 0xFFFFFFFFu;
  /// The learn target's change count last seen; none at first, so that the first poll looks.
  std::uint32_t mLearningSeen = LearnTarget::GetChangeCount() - 1;
};

/// The knob and the drag field also take a drag sensitivity.
template <class Widget>
class SensitiveWrapper : public Wrapper<Widget> {
 public:
  using Wrapper<Widget>::Wrapper;
  virtual void SetSensitivity(float sensitivity) = 0;
};

/// The widget of the control's parameter type, clocked and marked for update.
Vantor::Reference<Vantor::GLX::Object> CreatePotiWrapper(Control& control);
Vantor::Reference<Vantor::GLX::Object> CreateDragEditWrapper(Control& control);
Vantor::Reference<Vantor::GLX::Object> CreateEnumWrapper(Control& control);
Vantor::Reference<Vantor::GLX::Object> CreateButtonWrapper(Control& control);

}  // namespace Plexa::Detail
