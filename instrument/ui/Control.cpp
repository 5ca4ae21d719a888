/*
 * Binds a GUI control to one parameter and replaces the inner widget when that binding changes.
 * Connect, Disconnect and Enable end in Bind or Unbind, which store the binding, drop the old
 * widget and call Update; OnUpdate then builds the replacement through a factory picked by
 * parameter type. Edits take a separate path: BeginEdit stores a MultiTransaction in the control's
 * own object bag, PerformEdit applies values to it and EndEdit removes it.
 */
#include "instrument/ui/Control.h"

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Poti.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/ui/ShortNames.h"
#include "instrument/ui/Wrapper.h"

#include <utility>

namespace Plexa {

namespace {

using Vantor::GLX::Style;
using EditSetter = Vantor::Data::Detail::Setter<MultiTransaction>;
using TextSetter = Vantor::Data::Detail::Setter<Vantor::GLX::Text>;
using WidgetFactory = Vantor::Reference<Vantor::GLX::Object> (*)(Control& control);

/// The widget of each parameter type.
constexpr WidgetFactory kWidgetFactories[Detail::ControlStyle::kRows] = {
    &Detail::CreatePotiWrapper, &Detail::CreateDragEditWrapper, &Detail::CreateEnumWrapper,
    &Detail::CreateButtonWrapper};

// The shared null style gives the constructor something to derive mStyle from, so PlaceWidget has
// rows to read even before OnSetStyle ran.
Style& NullStyle() { return *Vantor::Detail::NullInstance<Style>::instance; }

bool FirstAxisBit(const Vantor::GLX::Object& object) noexcept {
  return (object.GetLayoutData().layout_flags & 1u) != 0;
}

/// Sets the axis bits (flow, 0, 0, 0) only when they differ: setting them
/// asks for a new layout.
void FollowAxis(Vantor::GLX::Object& widget, bool flow) {
  // The low four bits must match as a whole: with flow set, 0x1 is left alone, while 0x3 is
  // rewritten although its first bit is right.
  if ((widget.GetLayoutData().layout_flags & 0x0Fu) == (flow ? 1u : 0u)) return;
  widget.SetAxis(flow, false, false, false);
}

}  // namespace

// The label goes into the bag under the empty key, the key SetLabel writes to later. The closing
// Update asks for a first build, which finds no component and makes the placeholder.
Control::Control() : mStyle(&Detail::ControlStyle::Of(NullStyle())) {
  mLabel.SetClip(Vantor::GLX::Text::kClipRight);
  TextSetter::Set(*this, Vantor::Key32(), mLabel);
  SetAxis(true, false, false, false);
  Update();
}

Control::~Control() {
  // The label dies before the bag the base clears, and a drawn control's
  // renderer state in the bag holds the label too: the whole bag goes first.
  Vantor::Data::Dynamic::Clear();
}

// A cleared mComponent refers to the shared null component, not to nullptr, so being connected is
// a test of identity and the reference can be followed either way.
bool Control::IsConnected() const noexcept {
  return mComponent.Get() != Vantor::Detail::NullInstance<Nodal::Param::Component>::instance;
}

// Index wraps by the parameter count: 5 of 4 parameters binds 1. The flag passed on is 1, so
// connecting also undoes an earlier Enable(false).
void Control::Connect(Nodal::Param::Component& component, unsigned int index) {
  mSelection = Vantor::Reference<AbstractSelection>();
  const unsigned int count = component.GetAllocation().GetCount();
  // Without parameters there is nothing to bind, and no index to wrap.
  if (count == 0) {
    Unbind();
    return;
  }
  Bind(component, index % count, 1);
}

// The selection is set last because the plain Connect clears it. No rebuild is needed for it, as
// BeginEdit reads mSelection when an edit opens.
void Control::Connect(Nodal::Param::Component& component, unsigned int index, ModuleSelection& selection) {
  Connect(component, index);
  mSelection = &selection;
}

void Control::OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) {
  using Parameter = Vantor::ObjectOf<Engine::ParamRef>;
  // The order of the tests matters: the null test guards GetClass, and IsA guards the cast below.
  if (object.Get() && address.GetKey() == kData && address.GetTypeIndex() == object->GetClass().GetTypeIndex() &&
      object->IsA<Parameter>()) {
    const Engine::ParamRef& parameter = static_cast<const Parameter&>(*object).GetValue();
    Connect(parameter.GetAllocation().GetOwner(), parameter.GetIndex());
  }
  Vantor::GLX::Object::OnStoreObject(address, object);
}

void Control::Disconnect() {
  mSelection = Vantor::Reference<AbstractSelection>();
  Unbind();
}

void Control::Enable(bool enable) {
  // Read before the connection test, which works because an unconnected mComponent still refers to
  // the null component.
  const unsigned int count = mComponent->GetAllocation().GetCount();
  // A component that lost its parameters leaves nothing to bind either.
  if (!IsConnected() || count == 0) {
    Unbind();
    return;
  }
  // The count may have shrunk since Connect, so the stored index is wrapped again.
  Bind(*mComponent, mIndex % count, enable ? 1 : 0);
}

bool Control::Bind(Nodal::Param::Component& component, unsigned int index, std::uint8_t flag) {
  Nodal::Param::Allocation& allocation = component.GetAllocation();
  Nodal::Param::Properties& description = allocation.GetDescription(index);
  // Allocation and description are compared by address. mBinding holds references to both, so
  // neither address can be reused by a new object and pass for the old binding.
  if (mBinding.flag == flag && mBinding.index == index && mBinding.description == &description &&
      mBinding.allocation == &allocation)
    return false;
  mBinding = {Vantor::Reference<Nodal::Param::Allocation>(allocation),
              Vantor::Reference<Nodal::Param::Properties>(description), static_cast<std::uint16_t>(index), flag};
  mComponent = &component;
  mIndex = index;
  // Both the caller's flag and bit 0 of the parameter's own flags are needed; mBinding keeps only
  // the caller's.
  mEnabled = flag != 0 && (description.GetFlags() & 1u) != 0;
  DetachWidget();
  Update();
  return true;
}

void Control::Unbind() {
  // Noted before the fields are cleared. A disabled control bound to index 0 shows no change here,
  // which is why the connection is tested as well.
  const bool changed = mIndex != 0 || mEnabled != 0;
  mIndex = 0;
  mEnabled = 0;
  if (!changed && !IsConnected()) return;
  mComponent = Vantor::Reference<Nodal::Param::Component>();
  mBinding = Binding();
  DetachWidget();
  Update();
}

// Leaves the null object in mWidget, so later code can follow the reference and ask IsNull. The
// shared null object itself is never detached.
void Control::DetachWidget() {
  if (!IsNull(*mWidget)) mWidget->Detach();
  mWidget = Vantor::Reference<Vantor::GLX::Object>();
}

void Control::SetSensitivity(float sensitivity) {
  mSensitivity = sensitivity;
  // Kind 0 also marks the placeholder, so the connection test is what keeps the cast below off it.
  // The value is kept in any case; on a built knob, 0.5 gives 64 pixels per full range.
  if (!IsConnected() || mWidgetKind != Nodal::Param::Properties::kReal || IsNull(*mWidget)) return;
  static_cast<Detail::SensitiveWrapper<Vantor::GLX::Poti>&>(*mWidget).SetSensitivity(sensitivity * kKnobPixels);
}

// An edit left open belongs to the outgoing widget and is ended first. Bind and Unbind have
// already detached theirs, but SetCaption only calls Update, so an old widget can still be present
// here.
void Control::OnUpdate() {
  EndEdit();
  DetachWidget();
  // The new widget's first poll shows it again while its parameter is learned.
  ShowLearning(false);
  if (!IsConnected()) {
    mWidgetKind = 0;
    SetLabel(Vantor::WString());
    Activate(false);
    BuildPlaceholder();
    return;
  }
  Activate(mEnabled != 0);
  BuildWidget();
}

void Control::BuildPlaceholder() {
  mWidget = new (Vantor::Heap{}) Vantor::GLX::Object();
  PlaceWidget(*mWidget);
  mWidget->SetParent(*this);
  Vantor::GLX::Enable(*mWidget, false);
}

void Control::BuildWidget() {
  const Nodal::Param::Properties& description = mComponent->GetAllocation().GetDescription(mIndex);
  mWidgetKind = description.GetType();
  // The type is used as a table index unchecked, so a new parameter type needs its own factory and
  // style row.
  mWidget = kWidgetFactories[mWidgetKind](*this);
  Vantor::GLX::Object& widget = *mWidget;
  // Axis and style are set before the widget is updated and polled, since the width read below
  // depends on them.
  FollowAxis(widget, FirstAxisBit(*this));
  PlaceWidget(widget);
  widget.EnableOnClock(true);
  widget.Update();
  // Polled now rather than at the next frame, so that the size measured
  // below is the one the widget shows the value with.
  widget.OnClock(0.0f);
  Vantor::GLX::Core::Object::Internal::Refresh(widget);
  // Inclusive limit: a width of 48 takes the short name, 49 the full one. A caption overrides
  // both, whatever the width.
  const bool narrow = widget.GetLayoutData().measured_size.width <= kShortNameWidth;
  if (!mCaption.Empty())
    SetLabel(Vantor::WString(mCaption));
  else
    SetLabel(narrow ? GetShortName(description) : Vantor::WString(description.GetName()));
  widget.SetParent(*this);
  Vantor::GLX::Enable(widget, mEnabled != 0);
}

// While unconnected the caption is only stored; the next BuildWidget picks it up.
void Control::SetCaption(Vantor::WString caption) {
  mCaption = std::move(caption);
  if (IsConnected()) Update();
}

bool Control::IsShowingLearning() const noexcept { return !IsNull(*mLearning); }

void Control::ShowLearning(bool on) {
  if (on == IsShowingLearning()) return;
  if (!on) {
    mLearning->Detach();
    mLearning = Vantor::Reference<Vantor::GLX::Object>();
    return;
  }
  mLearning = new (Vantor::Heap{}) Vantor::GLX::Object();
  mLearning->SetStyle(Vantor::GLX::Detail::OptionalChild(GetBaseStyle(), kLearningStyle));
  mLearning->SetAlignment(Vantor::GLX::kPositioningFloat, Vantor::GLX::kOrientationFit, Vantor::GLX::kOrientationFit);
  // The overlay covers the widget, so it must take no mouse input of its own.
  mLearning->EnableMouse(false, false);
  mLearning->SetParent(*this);
}

void Control::SetLabel(Vantor::WString&& text) { Vantor::GLX::SetText(*this, std::move(text), Vantor::Key32()); }

// Reads mWidgetKind, so OnUpdate and BuildWidget set the kind before they call this.
void Control::PlaceWidget(Vantor::GLX::Object& widget) const {
  const Detail::ControlStyle::Row& row = mStyle->Take(mWidgetKind);
  widget.SetAlignment(Vantor::GLX::kPositioningFloat, row.horizontal, row.vertical);
  widget.SetStyle(*row.style);
}

void Control::OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) {
  // The base goes first, so that the axis bit read next is the new one.
  Vantor::GLX::Object::OnSetLayout(layoutData, accommodate, align);
  if (!IsNull(*mWidget)) FollowAxis(*mWidget, FirstAxisBit(*this));
}

void Control::OnSetStyle(const Style& style) {
  Vantor::GLX::Object::OnSetStyle(style);
  // The cache lives in the style's own bag, which compiling never counts as a change.
  mStyle = &Detail::ControlStyle::Of(const_cast<Style&>(style));
  if (!IsNull(*mWidget)) PlaceWidget(*mWidget);
}

// With a selection, the edit opens the parameter in each module that has the same key at the same
// index; the others are skipped. If none matches, the edit is stored empty.
void Control::BeginEdit() {
  EndEdit();
  if (!IsConnected()) return;
  const Vantor::Reference<MultiTransaction> edit(new (Vantor::Heap{}) MultiTransaction());
  const auto index = static_cast<std::uint16_t>(mIndex);
  AbstractSelection& selection = *mSelection;
  if (selection) {
    const Vantor::Key32 key = mComponent->GetAllocation().GetKey(mIndex);
    for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection()) {
      Vantor::Object* found = selection.OnGetComponent(*object, Nodal::Param::Component::kObjectType);
      if (!found || !found->IsA<Nodal::Param::Component>()) continue;
      auto& component = static_cast<Nodal::Param::Component&>(*found);
      const Nodal::Param::Allocation& allocation = component.GetAllocation();
      // The count is compared first, because GetKey needs an index in range: with 8 parameters,
      // index 8 stops here.
      if (allocation.GetCount() <= mIndex || allocation.GetKey(mIndex) != key) continue;
      edit->Open(component, index);
    }
  } else {
    edit->Open(*mComponent, index);
  }
  EditSetter::Set(*this, Vantor::Key32(), *edit);
}

// Callers do not check whether an edit is open, so this also runs with nothing stored under the
// key.
void Control::EndEdit() { OnRemoveObject(EditSetter::AddressOf(Vantor::Key32())); }

MultiTransaction& Control::RetrieveEdit() {
  if (MultiTransaction* open = EditSetter::Get(*this, Vantor::Key32())) return *open;
  // This edit has no parameter opened, so values performed on it reach none until BeginEdit
  // replaces it.
  auto& made = *new (Vantor::Heap{}) MultiTransaction();
  EditSetter::Set(*this, Vantor::Key32(), made);
  return made;
}

void PerformEdit(Control& control, DSP::Integral32 value) { control.RetrieveEdit().Perform(value); }

}  // namespace Plexa
