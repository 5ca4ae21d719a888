#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/Integral32.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Text.h"
#include "instrument/ui/ControlStyle.h"
#include "instrument/ui/MultiTransaction.h"
#include "instrument/ui/Selection.h"

#include <cstdint>

namespace Plexa {

/// The parameter control of every instrument view: a GUI object bound to
/// one parameter of a parameter component, hosting the widget of the
/// parameter's type (0 real: knob, 1 integer: drag field, 2 enum: popup,
/// 3 bool: switch) with the parameter's name, or its short form when the
/// widget is narrow, as its text. The widget polls the engine's value once
/// a frame and turns each gesture into one undoable edit, of this control's
/// component or, given a selection, of the same parameter of every
/// selected module.
///
/// Connect, Disconnect and Enable only note the binding and mark the
/// control; the next update pass builds the widget once, and calls that
/// change nothing rebuild nothing. Unconnected, it shows a disabled
/// placeholder and no text. Main thread.
class Control : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Control, Vantor::GLX::Object, "Plexa::Control")
 public:
  using ModuleSelection = Selection<Nodal::Module, Vantor::Object>;
  class DragSource;

  /// Drag per full range of a knob at sensitivity 1, in pixels.
  static constexpr float kKnobPixels = 128.0f;
  /// Drag per unit of a drag field, in pixels.
  static constexpr float kDragEditPixels = 4.0f;
  /// A widget at most this wide shows the short name.
  static constexpr float kShortNameWidth = 48.0f;
  /// The key under which a stored parameter connects the control: that of "data".
  static constexpr Vantor::Key32 kData{0x7C95915Fu};
  /// The child of the control's style drawn over it while its parameter waits for a MIDI controller.
  static constexpr Vantor::Key32 kLearningStyle{"Learning"};

  Control();
  ~Control() override;

  /// Binds parameter index (modulo the count) of component; drops the selection.
  void Connect(Nodal::Param::Component& component, unsigned int index);
  /// The same, then edits the parameter in every module of selection.
  void Connect(Nodal::Param::Component& component, unsigned int index, ModuleSelection& selection);
  void Disconnect();
  /// Whether the widget takes input (also only while the parameter is enabled).
  void Enable(bool enable);
  void SetDragDropID(Vantor::Key32 id) noexcept { mDragDropID = id; }
  /// The knob's drag per full range, in units of kKnobPixels.
  void SetSensitivity(float sensitivity);
  /// A label of the owner's, shown in place of the parameter's name while
  /// connected ("Rev" over a switch named "Reverse"); empty: the name.
  void SetCaption(Vantor::WString caption);
  /// Draws the control's "Learning" style over it, or takes it away (LearnTarget.h).
  void ShowLearning(bool on);
  bool IsShowingLearning() const noexcept;

  /// Opens one edit of the bound parameter (ending one left open).
  void BeginEdit();
  void EndEdit();
  /// The open edit; an empty one, kept, when none is open.
  MultiTransaction& RetrieveEdit();

  Nodal::Param::Component& GetComponent() const noexcept { return *mComponent; }
  unsigned int GetIndex() const noexcept { return mIndex; }
  bool IsConnected() const noexcept;
  bool IsEnabled() const noexcept { return mEnabled != 0; }
  float GetSensitivity() const noexcept { return mSensitivity; }
  Vantor::Key32 GetDragDropID() const noexcept { return mDragDropID; }
  AbstractSelection& GetSelection() const noexcept { return *mSelection; }
  /// The inner widget; the null object until the update pass built it.
  Vantor::GLX::Object& GetWidget() const noexcept { return *mWidget; }
  std::uint8_t GetWidgetKind() const noexcept { return mWidgetKind; }
  const Vantor::GLX::Text& GetLabel() const noexcept { return mLabel; }

  /// A parameter stored under kData at its own class's type index, of any
  /// class boxing an Engine::ParamRef (the scripts' parameters among them),
  /// connects the control to that parameter's component and index; every
  /// store is then kept as usual.
  void OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) override;
  /// Builds the widget for the binding.
  void OnUpdate() override;
  /// The widget follows the control's flow axis.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// The widget takes the row of its kind.
  void OnSetStyle(const Vantor::GLX::Style& style) override;
  /// The context menu on a right press, and the drags and drops of
  /// modulation sources (ControlMenu.cpp).
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  /// The binding the control last built for.
  struct Binding {
    Vantor::Reference<Nodal::Param::Allocation> allocation;
    Vantor::Reference<Nodal::Param::Properties> description;
    std::uint16_t index = 0;
    std::uint8_t flag = 0;
  };

  /// Notes the binding; false when it is the one already noted.
  bool Bind(Nodal::Param::Component& component, unsigned int index, std::uint8_t flag);
  /// Index and enabled cleared, null component; rebuilt when anything changed.
  void Unbind();
  void DetachWidget();
  void BuildPlaceholder();
  void BuildWidget();
  void SetLabel(Vantor::WString&& text);
  void PlaceWidget(Vantor::GLX::Object& widget) const;

  float mSensitivity = 1.0f;
  Vantor::Key32 mDragDropID;
  Vantor::Reference<AbstractSelection> mSelection;
  Vantor::Reference<Nodal::Param::Component> mComponent;
  Binding mBinding;
  unsigned int mIndex = 0;
  std::uint8_t mEnabled = 0;
  Vantor::GLX::Text mLabel;
  Vantor::WString mCaption;
  Vantor::Reference<Vantor::GLX::Object> mWidget;
  /// Over the widget while the parameter is learned; the null object otherwise.
  Vantor::Reference<Vantor::GLX::Object> mLearning;
  Vantor::Reference<Detail::ControlStyle> mStyle;
  std::uint8_t mWidgetKind = 0;
};

/// What a modulation drag carries (StartDrag's payload): the dragged
/// source's parameter component and its drag-drop id. A control takes it
/// when the component is its own and it has a drag-drop id itself.
class Control::DragSource final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(DragSource, Vantor::GLX::Object, "Plexa::Control::DragSource")
 public:
  DragSource(Nodal::Param::Component& component, Vantor::Key32 id) : mComponent(&component), mDragDropID(id) {}

  Nodal::Param::Component& GetComponent() const noexcept { return *mComponent; }
  Vantor::Key32 GetDragDropID() const noexcept { return mDragDropID; }

 private:
  Vantor::Reference<Nodal::Param::Component> mComponent;
  Vantor::Key32 mDragDropID;
};

/// value applied to every parameter of control's open edit.
void PerformEdit(Control& control, DSP::Integral32 value);

}  // namespace Plexa
