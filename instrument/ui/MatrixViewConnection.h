#pragma once

#include "audio/network/MatrixComponent.h"
#include "framework/core/Reference.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/Poti.h"
#include "instrument/ui/MatrixView.h"

#include <cstdint>

namespace Sampler {

/// One row of the matrix view: connection index of the focus's matrix, as
/// its source popup, amount knob (-1..1, the normalised amount) and
/// destination popup, between an enable and a remove button when it has
/// buttons. Without them its right-click menu and source menu offer both
/// commands. Each command applies to every selected group whose connection
/// index has the same source and destination. Built by its view at every
/// rebuild and never kept across one. Main thread.
class MatrixView::Connection final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Connection, Vantor::GLX::Object, "Sampler::MatrixView::Connection")
 public:
  Connection(MatrixView& view, Nodal::Matrix::Component& component, unsigned int index,
             const Nodal::Matrix::Connection& connection, bool buttons);

  /// Turns the connection on or off, as one step.
  void ToggleEnable();
  /// Removes the connection, as one step.
  void Remove();
  /// Opens the typed entry of the amount over the knob.
  void BeginSetValue();
  /// What the typed entry starts with: the amount with 2 decimals, or as a
  /// percentage with 1 when the destination's range is 1.
  Vantor::WString GetTypedText() const;
  /// The entered text as the amount of every target, as one step.
  void ApplyTyped(Vantor::WStringView text);

  unsigned int GetIndex() const noexcept { return mIndex; }
  bool HasButtons() const noexcept { return mButtons != 0; }
  Vantor::GLX::Button& GetEnableButton() const noexcept { return *mEnable; }
  Vantor::GLX::Popup& GetSourcePopup() const noexcept { return *mSource; }
  Vantor::GLX::Popup& GetDestPopup() const noexcept { return *mDest; }
  Vantor::GLX::Poti& GetKnob() const noexcept { return *mKnob; }
  Vantor::GLX::Button& GetRemoveButton() const noexcept { return *mRemove; }

  /// The knob shows the connection's normalised amount.
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  bool OnMouseDown(Vantor::GLX::Object& source, unsigned char click);
  bool OnMenuOpen(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);
  bool OnKnob(Vantor::GLX::Transaction stage);
  void OpenContextMenu();
  /// The destination's range; 1 past the end of the list.
  float GetRange() const;
  /// The amount in the value display, titled with the destination.
  void ShowAmount(float amount, bool percent);

  MatrixView& mView;
  Vantor::Reference<Selection> mSelection;
  Vantor::Reference<Nodal::Matrix::Component> mComponent;
  std::uint16_t mIndex;
  std::uint8_t mButtons;
  Vantor::Reference<Vantor::GLX::Button> mEnable;
  Vantor::Reference<Vantor::GLX::Popup> mSource;
  Vantor::Reference<Vantor::GLX::Popup> mDest;
  Vantor::Reference<Vantor::GLX::Poti> mKnob;
  Vantor::Reference<Vantor::GLX::Button> mRemove;
};

}  // namespace Sampler
