#include "instrument/ui/XyPadImpl.h"

#include "audio/network/Module.h"
#include "audio/network/Transaction.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/script/String.h"
#include "framework/system/Services.h"
#include "framework/system/Window.h"
#include "instrument/ui/MultiTransaction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// A pad's mouse messages:
//
//   message                        effect
//   -----------------------------  -------------------------------------------------------
//   MouseDrag, a drag state kept   each axis moved by the pointer; the position performed
//   MouseUp                        the gesture ends; the drag state goes
//   MouseDown, rmb                 the context menu opens; kCellMenu carries it and the cell
//   MouseDown, single, morph       drag state from the position; captured, relative pointer
//   MouseDown, otherwise           the cell (with Shift the pointer) begins and performs; the
//                                  press keeps the plain capture, so that its release arrives
//
// Bound, a gesture is one network transaction "Set XY" holding a parameter
// transaction per bound value (bag keys 0 and 1), so the gesture is one undo
// step however many values it sets.

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using DragSetter = Vantor::Data::Detail::Setter<XyPadImpl::DragState>;
using EditSetter = Vantor::Data::Detail::Setter<MultiTransaction>;
using LayerDataSetter = Vantor::Data::Detail::Setter<XyPadImpl::LayerData>;

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

bool IsFine() { return (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0; }

/// The cell of cells holding the fraction; a fraction outside 0..1 (or NaN)
/// counts as the nearest end.
unsigned int CellAt(float fraction, int cells) noexcept {
  const auto last = static_cast<unsigned int>(cells - 1);
  if (!(fraction > 0)) return 0;
  return std::min(last, static_cast<unsigned int>(std::floor(static_cast<float>(cells) * std::min(fraction, 1.0f))));
}

/// The position of a click on one axis of cells (at fraction of the size).
/// A single cell has no first and last centre to spread between: it gives
/// the middle, not 0 / 0.
float AxisPosition(float fraction, int cells, bool fine) noexcept {
  if (cells <= 1) return 0.5f;
  const auto n = static_cast<float>(cells);
  if (fine) return (fraction - 0.5f / n) * n / (n - 1);
  return static_cast<float>(CellAt(fraction, cells)) / (n - 1);
}

template <class T>
T Argument(Vantor::Data::Dynamic& arguments, const char* name, const T& fallback) {
  return Vantor::Data::Detail::Setter<T>::Get(arguments, Key32(name), fallback);
}

}  // namespace

float Detail::Incrementer::Move(float moved, bool fine) noexcept {
  const float v = (moved - last) * (maximum - minimum) / (fine ? pixels * XyPadImpl::kFineFactor : pixels) + value;
  value = std::clamp(v, minimum, maximum);
  last = moved;
  return value;
}

Vantor::Reference<XyPad> XyPad::Create() {
  Vantor::Reference<XyPad> pad(new (Vantor::Heap{}) XyPadImpl());
  pad->SetPosition({0.5f, 0.5f});
  return pad;
}

XyPadImpl::LayerData::LayerData(GLX::Core::Object& pad)
    // Weak, so a font change after the pad went reaches the null object.
    : realign(mUnsubscribed, [target = Vantor::Detail::WeakReference<GLX::Core::Object>(pad)] { target->Realign(); }) {
  cells.SetSize(4);
  for (Cell& cell : cells) cell.used = true;
}

GLX::Point XyPadImpl::LayerData::GetClampedPosition() const noexcept {
  const auto clamp = [](float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; };
  return {clamp(position.x), clamp(position.y)};
}

XyPadImpl::XyPadImpl() : mValueHolder(Vantor::Detail::gNullObject), mLayerData(new (Vantor::Heap{}) LayerData(*this)) {
  LayerDataSetter::Set(*this, Key32(), *mLayerData);
}

XyPadImpl::~XyPadImpl() {
  // The open edits close while the component they hold is still bound.
  RemoveAll(Vantor::RunTimeTypeIndex<MultiTransaction>::value);
}

bool XyPadImpl::IsBound() const noexcept {
  return mComponent.Get() != Vantor::Detail::NullInstance<Nodal::Param::Component>::instance;
}

void XyPadImpl::SetGrid(const Vantor::System::Size<int>& grid) {
  LayerData& data = *mLayerData;
  data.grid = {std::clamp(grid.width, 1, kMaxCells), std::clamp(grid.height, 1, kMaxCells)};
  data.cells.SetSize(static_cast<unsigned int>(data.grid.width * data.grid.height));
  Realign();
}

Vantor::System::Size<int> XyPadImpl::GetGrid() const { return mLayerData->grid; }

void XyPadImpl::SetCellInfo(unsigned int index, bool used, const GLX::Colour& colour, Vantor::WStringView label) {
  if (index >= mLayerData->cells.GetSize()) return;
  LayerData::Cell& cell = mLayerData->cells[index];
  cell.used = used;
  cell.label = Vantor::WString(label);
  cell.own = colour;
  cell.shown = colour;
  Realign();
}

void XyPadImpl::EnableMorph(bool morph) {
  mLayerData->morph = morph ? 1 : 0;
  SetMouseCursor(morph ? Vantor::System::kMouseCursorArrow : Vantor::System::kMouseCursorPointer);
  Realign();
}

void XyPadImpl::Connect(Nodal::Param::Component& component, unsigned int first, unsigned int count) {
  Nodal::Param::Allocation& allocation = component.GetAllocation();
  const unsigned int values = allocation.GetCount();
  first = std::min(first, values - 1);
  mComponent = &component;
  mFirst = first;
  // The cache and the position hold two values; more would write past them.
  const unsigned int bound = std::min(static_cast<unsigned int>(static_cast<std::uint16_t>(count)), 2u);
  if (first < values && values - first >= bound) {
    mValueHolder = Vantor::Reference<Vantor::Object>(allocation);
    mValues = Nodal::Param::Values(allocation.GetValues(), values).Slice(first, bound);
    mCount = bound;
    // Differs from the value, so the next poll shows it.
    if (bound != 0) mCache[0] = std::bit_cast<float>(~mValues[0].GetBits());
  } else {
    // Too few values: the previous component's values would go on showing
    // while gestures edited this one's parameters past its last.
    UnbindValues();
  }
  mLayerData->connected = 1;
  EnableOnClock(true);
}

void XyPadImpl::Disconnect() {
  mComponent = Vantor::Reference<Nodal::Param::Component>();
  UnbindValues();
  mLayerData->position = {0.5f, 0.5f};
  mLayerData->connected = 0;
  EnableOnClock(false);
  Realign();
}

void XyPadImpl::UnbindValues() {
  mValues = Nodal::Param::Values();
  mCount = 0;
  mValueHolder = Vantor::Reference<Vantor::Object>(Vantor::Detail::gNullObject);
}

void XyPadImpl::SetPosition(const GLX::Point& position) {
  mLayerData->position = position;
  Realign();
}

GLX::Point XyPadImpl::GetPosition() const { return mLayerData->position; }

XyPad::Cell XyPadImpl::GetIntegerPosition() const {
  const GLX::Point p = mLayerData->GetClampedPosition();
  return {CellAt(p.x, mLayerData->grid.width), CellAt(p.y, mLayerData->grid.height)};
}

Vantor::Object& XyPadImpl::operator()(Key32 key, Vantor::Object& argument) {
  if (key != kSetCellInfoCall && key != kConnectCall && key != kSetGridCall)
    return GLX::Object::operator()(key, argument);
  if (!argument.IsA<Vantor::Data::Dynamic>()) return Vantor::Detail::gNullObject;
  auto& arguments = static_cast<Vantor::Data::Dynamic&>(argument);
  if (key == kSetCellInfoCall) {
    const Vantor::VM::String empty;
    const Vantor::VM::String* label =
        Vantor::Data::Detail::Setter<Vantor::VM::String>::Get(arguments, Key32("label"), nullptr);
    SetCellInfo(static_cast<unsigned int>(Argument<int>(arguments, "idx", 0)),
                Argument<unsigned char>(arguments, "used", 1) != 0, GLX::kWhite,
                (label ? *label : empty).GetText().GetView());
  } else if (key == kConnectCall) {
    Nodal::Param::Component* component = Vantor::Data::Detail::Setter<Nodal::Param::Component>::Get(
        arguments, Key32("component"), Vantor::Detail::NullInstance<Nodal::Param::Component>::instance);
    Connect(*component, static_cast<unsigned int>(Argument<int>(arguments, "offset", 0)), 2);
  } else {
    SetGrid({Argument<int>(arguments, "x", 1), Argument<int>(arguments, "y", 1)});
  }
  return Vantor::Detail::gNullObject;
}

void XyPadImpl::OnClock(float) {
  if (mLayerData->connected == 0 || mCount == 0) return;
  float polled[2];
  for (unsigned int i = 0; i < mCount; ++i) polled[i] = mValues[i].GetFloat();
  if (std::memcmp(polled, mCache, mCount * sizeof(float)) == 0) return;
  std::memcpy(mCache, polled, mCount * sizeof(float));
  mLayerData->position.x = mCache[0];
  if (mCount > 1) mLayerData->position.y = mCache[1];
  Realign();
}

void XyPadImpl::Begin() {
  if (!IsBound()) {
    GLX::Detail::PerformTransaction(*this, 0);
    return;
  }
  Nodal::Param::Component& component = *mComponent;
  const Nodal::Transaction step(component.GetModule(), L"Set XY");
  for (unsigned int i = 0; i < mCount; ++i) {
    const Vantor::Reference<MultiTransaction> edit(new (Vantor::Heap{}) MultiTransaction());
    edit->Open(component, static_cast<std::uint16_t>(mFirst + i));
    EditSetter::Set(*this, Key32(i), *edit);
  }
}

void XyPadImpl::Perform(const GLX::Point& p) {
  if (!IsBound()) {
    SetPosition(p);
    GLX::Detail::PerformTransaction(*this, 0);
    return;
  }
  const float values[2] = {p.x, p.y};
  for (unsigned int i = 0; i < 2; ++i)
    if (MultiTransaction* edit = EditSetter::Get(*this, Key32(i))) edit->SetReal(values[i], false);
}

void XyPadImpl::End() {
  if (!IsBound())
    GLX::Detail::EndTransaction(*this, false);
  else
    RemoveAll(Vantor::RunTimeTypeIndex<MultiTransaction>::value);
  OnRemoveObject(DragSetter::AddressOf(Key32()));
}

bool XyPadImpl::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (&source != this) return GLX::Object::OnMessage(source, msg);
  const Key32 id = msg.GetID();
  if (id == GLX::MsgID::kMouseDrag) return OnDrag(msg);
  if (id == GLX::MsgID::kMouseUp) {
    End();
    return true;
  }
  if (id == GLX::MsgID::kMouseDown) return OnMouseDown(msg);
  return GLX::Object::OnMessage(source, msg);
}

bool XyPadImpl::OnDrag(GLX::Msg& msg) {
  DragSetter::Box* box = DragSetter::Find(*this, DragSetter::AddressOf(Key32()));
  const GLX::Point* delta = GLX::IsDrag(msg);
  if (!box || !delta) return false;
  DragState* drag = &box->GetValue();
  const bool fine = IsFine();
  const float x = drag->first.Move(delta->x, fine);
  const float y = drag->second.Move(delta->y, fine);
  Perform({x, y});
  return true;
}

bool XyPadImpl::OnMouseDown(GLX::Msg& msg) {
  const unsigned char click = GLX::IsClick(msg);
  if ((click & 2u) != 0) {
    GLX::EnableCapture(msg, false);
    OpenCellMenu();
    return true;
  }
  const GLX::Size& size = GetSize();
  if (click == 1 && mLayerData->morph != 0) {
    const GLX::Point& p = mLayerData->position;
    DragSetter::Set(*this, Key32(), DragState({size.width, 0, 1, p.x, 0}, {size.height, 0, 1, p.y, 0}));
    Begin();
    GLX::EnableCapture(msg, true, true);
    return true;
  }
  // Not refused: a press whose capture is refused never hears its release,
  // which ends the gesture. No drag state, so its drags go untaken.
  const GLX::Point p = ClickPosition(GLX::GetMousePosition(*this), IsFine());
  // Begin may hand the gesture to code that lets the pad go.
  const Vantor::Reference<XyPadImpl> held(this);
  Begin();
  Perform(p);
  return true;
}

GLX::Point XyPadImpl::ClickPosition(const GLX::Point& mouse, bool fine) const {
  const GLX::Size& size = GetSize();
  const Vantor::System::Size<int>& grid = mLayerData->grid;
  return {AxisPosition(mouse.x / size.width, grid.width, fine), AxisPosition(mouse.y / size.height, grid.height, fine)};
}

void XyPadImpl::OpenCellMenu() {
  const GLX::Size& size = GetSize();
  const GLX::Point mouse = GLX::GetMousePosition(*this);
  const Vantor::System::Size<int>& grid = mLayerData->grid;
  const unsigned int x = CellAt(mouse.x / size.width, grid.width);
  const unsigned int y = CellAt(mouse.y / size.height, grid.height);
  GLX::ContextMenu& menu = GLX::OpenContextMenu(GetBaseStyle().QueryChildByID(GLX::Property::kMenu, NullStyle()));
  Vantor::Data::Dynamic properties;
  Vantor::Data::Detail::Setter<GLX::Object>::Set(properties, GLX::Property::kMenu, menu);
  Vantor::Data::Detail::Setter<unsigned int>::Set(properties, Key32("x"), x);
  Vantor::Data::Detail::Setter<unsigned int>::Set(properties, Key32("y"), y);
  GLX::Event::Emit(*this, kCellMenu, std::move(properties));
}

}  // namespace Plexa
