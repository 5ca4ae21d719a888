#include "instrument/ui/TableEditorImpl.h"

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>
#include <cmath>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Detail::Setter;
using Bytes = Vantor::Array<unsigned char>;

/// How near (pixels) a step's end and its breakpoint's level a press must
/// be to take the breakpoint or the step's length.
constexpr float kHitPixels = 16.0f;
/// Movement (pixels) after which a press without a gesture selects.
constexpr float kSelectThreshold = 2.0f;

constexpr unsigned char kRightClick = 2;
constexpr unsigned char kDoubleClick = 4;

/// x truncated towards zero; NaN as 0 and far positions at the ends of int.
int Truncate(float x) noexcept {
  if (!(x > -2e9f)) return 0;
  return static_cast<int>(std::min(x, 2e9f));
}

/// Whether y lies in the level band of a breakpoint at level: 16 pixels
/// either side, the lower edge included.
bool InBand(float y, float level, float py) noexcept {
  const float low = level - kHitPixels * py;
  return y >= low && y < low + 2 * kHitPixels * py;
}

/// mode, written to the toolkit's log as what and the breakpoint's index.
TableEditorImpl::Mode Logged(TableEditorImpl::Mode mode, const char* what, unsigned int index) {
  Vantor::Debug::Detail::Print(GLX::log, Vantor::Debug::kLogTrace, what, index);
  return mode;
}

}  // namespace

bool TableEditorImpl::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (&source != this) return TableEditor::OnMessage(source, msg);
  const Vantor::Key32 id = msg.GetID();
  if (id == GLX::MsgID::kMouseDown) {
    Press(msg);
  } else if (id == GLX::MsgID::kMouseDrag) {
    if (const GLX::Point* moved = GLX::IsDrag(msg)) Drag(*moved);
  } else if (id == GLX::MsgID::kMouseUp) {
    Release();
  } else {
    return TableEditor::OnMessage(source, msg);
  }
  return true;
}

void TableEditorImpl::Press(GLX::Msg& msg) {
  const unsigned char click = GLX::IsClick(msg);
  const bool right = (click & kRightClick) != 0;
  Setter<bool>::Set(*this, kRightButton, right);
  Bytes snapshot;
  Vantor::Data::Encoder encoder(snapshot);
  mTable->Encode(encoder);
  Setter<Bytes>::Set(*this, kSnapshot, snapshot);
  const GLX::Point mouse = GLX::GetMousePosition(*this);
  Setter<int>::Set(*this, kOrigin, Truncate(mouse.x));
  if (right) {
    // Captured as any press is, so that the release comes: it opens the menu.
    st_mode = kNone;
    Setter<int>::Set(*this, kAnchor, Snap(mouse.x));
    return;
  }
  if ((click & kDoubleClick) != 0 && IsStructureEditing()) {
    Insert(mouse);
    st_mode = kDot;
  } else {
    st_mode = HitTest(mouse);
    // A selection dragged from a ramp's body starts at the step pressed.
    if (st_mode == kNone) Setter<int>::Set(*this, kAnchor, Snap(mouse.x));
  }
  GLX::EnableCapture(msg, true, false);
}

TableEditorImpl::Mode TableEditorImpl::HitTest(const GLX::Point& mouse) const {
  const DSP::Table::Points& points = mTable->GetPoints();
  const int xs = Snap(mouse.x);
  const unsigned int i = points.InsertionPoint(mTable->GetBounds(xs).first);
  // At or past the length there is no step to lengthen or point to move:
  // the press draws the level, as without structure editing.
  if (!IsStructureEditing() || xs >= mTable->GetLength() || i + 1 >= points.GetSize()) {
    EnterValueMode(i, mouse);
    return kValue;
  }
  const GLX::Size& pixel = GLX::GetContainingView(*this).GetPixelSize();
  const float hx = kHitPixels * pixel.width;
  const DSP::Table::Points::Item& cur = points[i];
  const DSP::Table::Points::Item& next = points[i + 1];
  if (mouse.x < static_cast<float>(cur.key) + hx) {
    if (InBand(mouse.y, cur.value.level, pixel.height)) return Logged(kDot, "dot", i);
    if (i > 0) return Logged(kLength, "length", i);
  } else if (mouse.x > static_cast<float>(next.key) - hx) {
    if (InBand(mouse.y, next.value.level, pixel.height)) return Logged(kDot, "dot", i + 1);
    if (i + 2 < points.GetSize()) return Logged(kLength, "length", i + 1);
  }
  if (cur.value.ramp != 0) return kNone;
  EnterValueMode(i, mouse);
  return kValue;
}

void TableEditorImpl::EnterValueMode(unsigned int index, const GLX::Point& mouse) const {
  const DSP::Table::Value& cur = mTable->GetPoints()[index].value;
  st_draw_y = cur.ramp != 0 ? cur.level : mouse.y;
  st_drag_z = {0, 0};
  Vantor::Debug::Detail::Print(GLX::log, Vantor::Debug::kLogTrace, "value", index, static_cast<unsigned int>(cur.ramp));
}

void TableEditorImpl::Drag(const GLX::Point& moved) {
  switch (st_mode) {
    case kValue:
      PaintValue(moved);
      break;
    case kNone:
      if (!GLX::IsInitiatingDrag(moved, kSelectThreshold)) return;
      st_mode = kSelect;
      SelectSteps();
      break;
    case kDot:
    case kLength:
      Recut();
      break;
    case kSelect:
      SelectSteps();
      break;
  }
  Realign();
}

void TableEditorImpl::PaintValue(const GLX::Point& moved) {
  MakeOwnCopy();
  st_draw_y += GLX::GetMouseDrag(*this, {moved.x - st_drag_z.x, moved.y - st_drag_z.y}).y;
  st_drag_z = moved;
  const int position = mTable->GetBounds(Snap(GLX::GetMousePosition(*this).x)).first;
  const DSP::Table::Value node = *mTable->Find(position);
  const float level = std::clamp(st_draw_y, 0.0f, 1.0f);
  if (level == node.level) return;
  mTable->SetValue(position, {node.ramp, level});
  GLX::Detail::PerformTransaction(*this, 0);
}

void TableEditorImpl::Recut() {
  MakeOwnCopy();
  const GLX::Point mouse = GLX::GetMousePosition(*this);
  DSP::Table cut;
  if (const Setter<Bytes>::Box* snapshot = Setter<Bytes>::Find(*this, Setter<Bytes>::AddressOf(kSnapshot))) {
    Vantor::Data::Decoder decoder(snapshot->GetValue().GetView());
    cut.Decode(decoder);
  }
  const int e = Setter<int>::Get(*this, kOrigin, 0);
  const DSP::Table::Value ve = *cut.Find(cut.GetBounds(e).first);
  const int x = Snap(mouse.x);
  const unsigned short fx = cut.Find(cut.GetBounds(x).first)->ramp;
  const bool ramp = ve.ramp != 0;
  const int u = ramp ? x : std::max(e, x);
  const int lo = std::min(e, u);
  const int hi = std::max(e, u);
  cut.ClearRange(lo, hi - lo + (ramp ? 1 : 0));
  if (ramp) cut.SetValue(x, {fx, mouse.y});
  *mTable = cut;
  GLX::Detail::PerformTransaction(*this, 0);
}

void TableEditorImpl::SelectSteps() {
  const DSP::Table::Range a = mTable->GetBounds(Setter<int>::Get(*this, kAnchor, 0));
  const DSP::Table::Range b = mTable->GetBounds(Snap(GLX::GetMousePosition(*this).x));
  if (a == b)
    ClearSelection();
  else if (b.first < a.first)
    SetSelection({b.first, a.first + a.second - b.first});
  else
    SetSelection({a.first, b.first + b.second - a.first});
}

void TableEditorImpl::Release() {
  if (st_mode == kNone && Setter<bool>::Get(*this, kRightButton, false)) {
    OpenMenu(GLX::GetMousePosition(*this));
    return;
  }
  GLX::Detail::EndTransaction(*this, false);
}

}  // namespace Plexa
