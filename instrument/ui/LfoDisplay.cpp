/*
 * Draws one cycle of an LFO curve from two polled floats and edits the first of them by drag or
 * menu. Watch points the display at the values; Poll copies a change into mCache and realigns, and
 * OnRefresh builds the outline from that cache. Edits go the other way: OnBeginEdit, OnApplyEdit
 * and OnEndEdit open, feed and drop a transaction on the bound component, and the curve follows
 * through polling.
 */
#include "instrument/ui/LfoDisplay.h"

#include "instrument/ui/LfoDisplayImpl.h"

#include "audio/dsp/Exp2Table.h"
#include "audio/network/ParamTransaction.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Shape.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/MouseOver.h"
#include "framework/gui/library/MessageKeys.h"
#include "instrument/ui/OpenContextMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Plexa {

namespace GLX = Vantor::GLX;

namespace Detail {

namespace {

/// Octaves of B - 1 between shape 0.5 and shape 1: 2^6.643935 + 1 is about 101.
constexpr float kBendOctaves = 6.643935f;
/// Up to this l = 2 × shape the curve is near the triangle and a point every
/// 4 pixels is enough.
constexpr float kCoarseLimit = 0.9f;
constexpr float kCoarsePixels = 4.0f;
/// Finer sampling shows nothing more of one cycle, and a view zoomed far
/// enough would otherwise make the curve endless.
constexpr float kFinestStep = 1.0f / 65536;

}  // namespace

float LfoBend(float shape) noexcept {
  // The maximum holds the exponent at 0 for shapes up to 0.5. Shape 0.75 gives about 3.32, and so
  // a factor of about 11.
  const float e = kBendOctaves * std::max(0.0f, 2.0f * shape - 1.0f);
  return 1.0f + DSP::TableExp2(e);
}

void AddLfoCurve(Vantor::Array<GLX::Point>& points, float shape, float phase, float pixelWidth) {
  const float l = 2.0f * shape;
  const float dx = std::max(l <= kCoarseLimit ? pixelWidth * kCoarsePixels : pixelWidth, kFinestStep);
  const float b = LfoBend(shape);
  // The weight of the bent curve, with j that of the plain triangle: shape 0.25 mixes them half
  // and half, and from 0.5 on the triangle is gone.
  const float c = std::min(l, 1.0f);
  const float j = 1.0f - c;
  const float m = c * b;
  const float n = b * 0.25f;
  // The height at which the bent curve peaks: there (1 - 2/b × b/4) × b × 2/b = 0.5 × 2 = 1.
  // Clamping to it keeps the top flat at 1, and a large b reaches it early, which makes the
  // square.
  const float limit = 2.0f / b;
  // Also false for a dx that is not a number, which must not reach the integer conversion below.
  if (!(1.0f + dx >= 0.0f)) return;
  points.Reserve(static_cast<unsigned int>((1.0f + dx) / dx) + 2);
  for (float x = 0.0f; x <= 1.0f + dx; x += dx) {
    // The 0.75 makes phase 0 start at mid height and rise: x = 0 gives tri 0 and y 0.5, x = 0.25
    // gives tri 1 and y 1. Taking the floor away below wraps negative phases too.
    const float u = x + phase + 0.75f;
    const float g = u - std::floor(u);
    const float tri = std::fabs(g - 0.5f) * 4.0f - 1.0f;
    const float k = std::clamp(tri, -limit, limit);
    const float y = ((1.0f - std::fabs(k) * n) * (m * k) + tri * j) * 0.5f + 0.5f;
    points.Append(GLX::Point{x, y});
  }
}

}  // namespace Detail

namespace {

using Transaction = Nodal::Param::Component::Transaction;
using TransactionBox = Vantor::ObjectOf<Transaction>;
using TransactionSetter = Vantor::Data::Detail::Setter<Transaction>;
using Floats = Vantor::Data::Detail::Setter<Vantor::Array<float>>;

constexpr Vantor::Key32 kLineWidthKey{0x05CDB83Au};
constexpr unsigned char kRightButton = 1;

struct ShapeItem {
  const wchar_t* text;
  float shape;
};
// At 0.5 the triangle's weight has just reached zero while the bend factor is still 2, which gives
// the rounded curve.
constexpr ShapeItem kShapeItems[] = {{L"Triangle", 0.0f}, {L"Sine", 0.5f}, {L"Square", 1.0f}};

Vantor::Object& NullHolder() { return Vantor::Detail::gNullObject; }
Nodal::Param::Component& NullComponent() { return *Vantor::Detail::NullInstance<Nodal::Param::Component>::instance; }

}  // namespace

namespace Detail {

// While this is null, Create falls back to the parameter-set form.
LfoDisplayMaker gScriptLfoDisplay = nullptr;

LfoDisplayImpl::LfoDisplayImpl() : mHolder(NullHolder()) { SetGridStep(kGridStep); }

LfoDisplayImpl::~LfoDisplayImpl() = default;

void LfoDisplayImpl::OnClock(float) { Poll(); }

GLX::Core::Return LfoDisplayImpl::OnMouseClick(unsigned char buttons) {
  if (mCount == 0) return GLX::Core::kMouseCaptureClick;
  OnBeginEdit();
  // The drag is measured from the value at the press, so this must be stored before any movement.
  mDragStart = mCache[0];
  if (!(buttons & kRightButton)) return GLX::Core::kMouseCaptureIncremental;
  OpenShapeMenu();
  // Each menu item opens an edit of its own when picked, so the one opened by this press ends
  // here.
  OnEndEdit();
  return GLX::Core::kMouseCaptureClick;
}

// An offset.y of -64 raises the shape by 0.5 above its value at the press.
void LfoDisplayImpl::OnMouseDrag(const GLX::Point& offset) { OnApplyEdit(mDragStart - offset.y / kDragPixels); }

void LfoDisplayImpl::OnMouseRelease() { OnEndEdit(); }

void LfoDisplayImpl::OnSetStyle(const GLX::Style& style) {
  LfoDisplay::OnSetStyle(style);
  // The style holds a list of widths, of which the first counts; a missing or empty list gives the
  // default.
  const auto* widths = Floats::Find(const_cast<GLX::Style&>(style), Floats::AddressOf(kLineWidthKey));
  mLineWidth = widths && !widths->GetValue().Empty() ? widths->GetValue().GetFirst() : kDefaultLineWidth;
}

Vantor::Reference<Vantor::System::Graphic> LfoDisplayImpl::OnRefresh(const GLX::ViewPort::View& view) {
  if (mCount == 0) return Vantor::Reference<Vantor::System::Graphic>();
  Vantor::Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
  AddLfoCurve(points, mCache[0], mCache[1], view.GetPixelSize().width);
  const GLX::Detail::PathRecord path{points.GetData(), points.GetSize(), false};
  // Passes in the graphic of the last refresh for refilling and keeps the result for the next one.
  mCurve = Vantor::Reference<Vantor::System::Graphic>(&GLX::Detail::RefillOutline(
      *mCurve, GLX::Detail::kShapePath, GLX::Rect{0, 0, 1, 1}, mLineWidth, &path, view.GetPixelSize(), false));
  return mCurve;
}

void LfoDisplayImpl::Disconnect() {
  // Goes first, so that the form can end an open edit while it is still bound.
  OnDisconnect();
  Unwatch();
  Realign();
  EnableMouse(false, false);
}

void LfoDisplayImpl::Watch(Vantor::Object& holder, const void* values, unsigned int count) {
  // Keeps a reference to the owner of the memory that values points into, since Poll reads it at
  // every clock.
  mHolder = holder;
  mValues = values;
  mCount = count < kMaxValues ? count : kMaxValues;
  EnableOnClock(true);
  Poll();
  EnableMouse(true, false);
}

void LfoDisplayImpl::CopyWatch(const LfoDisplayImpl& source) {
  std::memcpy(mCache, source.mCache, sizeof(mCache));
  mHolder = source.mHolder;
  // Unbound, the source watches its own cache; the copy must not.
  mValues = source.mCount ? source.mValues : mCache;
  mCount = source.mCount;
  EnableOnClock(mCount != 0);
}

void LfoDisplayImpl::Poll() {
  const std::size_t bytes = mCount * sizeof(float);
  // Compares bytes, not numbers, so a value that is not a number equals itself and does not cause
  // a realign each frame. Unbound, the length is 0 and this returns at once.
  if (std::memcmp(mValues, mCache, bytes) == 0) return;
  std::memcpy(mCache, mValues, bytes);
  Realign();
}

void LfoDisplayImpl::Unwatch() {
  // The pointer moves to the display's own cache before the holder is released, so it does not
  // outlive the memory it read.
  mValues = mCache;
  mCount = 0;
  mHolder = NullHolder();
  EnableOnClock(false);
}

void LfoDisplayImpl::OpenShapeMenu() {
  GLX::ContextMenu& menu = OpenContextMenu();
  // Captured by the handlers, this reference keeps the display alive for as long as the menu can
  // still call it.
  const Vantor::Reference<LfoDisplay> held(*this);
  for (const ShapeItem& item : kShapeItems) {
    const float shape = item.shape;
    GLX::SetEventHandlerVoid(menu.AddItem(item.text, GLX::Text::kClipNone), GLX::MsgID::kMouseDown, [held, shape] {
      held->OnBeginEdit();
      held->OnApplyEdit(shape);
      held->OnEndEdit();
    });
  }
}

}  // namespace Detail

namespace {

using Detail::LfoDisplayImpl;

/// Bound to a parameter component: the shape at the first index, the phase
/// after it; every edit is one undoable parameter transaction.
class LfoDisplayForParameterSet final : public LfoDisplayImpl {
 public:
  LfoDisplayForParameterSet() = default;

  void Connect(Nodal::Param::Component& component, unsigned int first) override {
    Nodal::Param::Allocation& allocation = component.GetAllocation();
    // A binding whose phase lies past the component's values would read beyond them.
    if (first >= allocation.GetCount() || allocation.GetCount() - first < 2) {
      Disconnect();
      return;
    }
    mComponent = component;
    mFirst = first;
    Watch(allocation, allocation.GetValues() + first, 2);
  }

  void OnDisconnect() override {
    OnEndEdit();
    mComponent = NullComponent();
  }

  // The stored transaction is itself the sign of an open edit; all three edit methods find it
  // under the same key.
  void OnBeginEdit() override {
    Vantor::Reference<Vantor::Object> edit(
        *new (Vantor::Heap{}) TransactionBox(*mComponent, static_cast<std::uint16_t>(mFirst), true));
    OnStoreObject(TransactionSetter::AddressOf(Vantor::Key32()), edit);
  }

  void OnApplyEdit(float shape) override {
    // Without an open edit there is nothing to find, and the shape stays as it is.
    if (TransactionBox* edit = TransactionSetter::Find(*this, TransactionSetter::AddressOf(Vantor::Key32())))
      edit->SetReal(shape, true);
  }

  void OnEndEdit() override { OnRemoveObject(TransactionSetter::AddressOf(Vantor::Key32())); }

  // The clone watches and edits the same component, but an edit open on the source is not carried
  // over.
  Vantor::Reference<Display::Content> OnClone() const override {
    auto& clone = *new (Vantor::Heap{}) LfoDisplayForParameterSet();
    clone.CopyWatch(*this);
    clone.mComponent = mComponent;
    clone.mFirst = mFirst;
    return Vantor::Reference<Display::Content>(clone);
  }

 private:
  Vantor::Reference<Nodal::Param::Component> mComponent{NullComponent()};
  unsigned int mFirst = 0;
};

}  // namespace

void LfoDisplay::Connect(Nodal::Param::Component&, unsigned int) {}

Vantor::Reference<LfoDisplay> LfoDisplay::Create(ConnectionType type) {
  if (type == kScriptVM && Detail::gScriptLfoDisplay) return Detail::gScriptLfoDisplay();
  return Vantor::Reference<LfoDisplay>(*new (Vantor::Heap{}) LfoDisplayForParameterSet());
}

}  // namespace Plexa
