#include "framework/gui/library/ObjectHelpers.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"

#include <cmath>

namespace Vantor::GLX {

namespace {

using FlagSetter = Data::Detail::Setter<bool>;
using TextSetter = Data::Detail::Setter<Text>;

bool IsNullObject(const Core::Object& object) noexcept {
  return &object == Vantor::Detail::NullInstance<Core::Object>::instance;
}

Text& RetrieveText(Object& object, Key32 key) {
  if (Text* found = TextSetter::Get(object, key)) return *found;
  const Reference<Text> made(new (Vantor::Heap{}) Text());
  TextSetter::Set(object, key, *made);
  return *made;
}

/// Whether the object shows text under key already, with the state "used"
/// that text gives it: setting it again would change nothing.
bool Shows(Object& object, const WString& text, Key32 key) {
  const Text* shown = TextSetter::Get(object, key);
  return shown && shown->GetValue() == text && object.CheckState(kUsed.key) == (text.GetSize() != 0);
}

/// Sets "used" by whether the text shows anything.
void MarkUsed(Object& object, bool used) {
  if (used)
    object.SetState(kUsed);
  else
    object.ClearState(kUsed.key);
  object.Accommodate();
}

/// The GUI objects among the children, oldest first.
template <class F>
void ForEachChild(Core::Object& object, F&& f) {
  for (Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<Object>()) f(static_cast<Object&>(*child));
}

AbsolutePosition Walk(const Core::Object* stop, const Object& object) {
  AbsolutePosition result{object.GetPosition(), object.GetScale()};
  for (const Core::Object* at = &object.GetParent(); at != stop && !IsNullObject(*at); at = &at->GetParent()) {
    const Scale& scale = at->GetScale();
    result.position = {result.position.x * scale.x + at->GetPosition().x,
                       result.position.y * scale.y + at->GetPosition().y};
    result.scale = {result.scale.x * scale.x, result.scale.y * scale.y};
  }
  return result;
}

Rect RectOf(const AbsolutePosition& abs, const Size& size) {
  return {abs.position.x, abs.position.y, size.width * abs.scale.x, size.height * abs.scale.y};
}

/// Two listeners of the desktop's drag signals, disconnected with it.
class DragListener final : public Vantor::Object {
 public:
  DragListener(FnOfType<void(Core::Object&)> onStart, FnOfType<void(Core::Object&)> onEnd)
      : mStart(mUnconnected, std::move(onStart)), mEnd(mUnconnected, std::move(onEnd)) {
    Core::desktop->ConnectOnDragStart(mStart);
    Core::desktop->ConnectOnDragEnd(mEnd);
  }

 private:
  /// Where the listeners are made; they leave it at once.
  Signal<Core::Object&> mUnconnected;
  SignalListener<Core::Object&> mStart;
  SignalListener<Core::Object&> mEnd;
};

}  // namespace

// Updates set every text again: one that did not change measures and draws nothing.
void SetText(Object& object, WString&& text, Key32 key) {
  if (Shows(object, text, key)) return;
  MarkUsed(object, text.GetSize() != 0);
  RetrieveText(object, key).SetValue(std::move(text));
}

void SetText(Object& object, const WString& text, Key32 key) {
  if (Shows(object, text, key)) return;
  MarkUsed(object, text.GetSize() != 0);
  RetrieveText(object, key).SetValue(text);
}

void ClearText(Object& object, Key32 key) {
  if (Text* text = TextSetter::Get(object, key)) {
    // The text keeps its storage: its characters are swapped out, emptied
    // and swapped back.
    WString kept;
    text->SetValue(std::move(kept));
    kept.Clear();
    text->SetValue(std::move(kept));
  }
  MarkUsed(object, false);
}

const WString& GetText(const Object& object, Key32 key) {
  const Text* text = TextSetter::Get(const_cast<Object&>(object), key, Vantor::Detail::NullInstance<Text>::instance);
  return text->GetValue();
}

void SetTextClip(Object& object, Text::Clip clip, Key32 key) {
  RetrieveText(object, key).SetClip(clip);
  object.Accommodate();
}

void SetFlag(Object& object, Key32 key, bool value) {
  FlagSetter::Set(object, key, value);
  object.Realign();
}

bool GetFlag(const Object& object, Key32 key, bool absent) {
  // Reading goes through the bag's query hook, which is not const.
  return FlagSetter::Get(const_cast<Object&>(object), key, absent);
}

AbsolutePosition GetAbs(const Object& object) { return Walk(nullptr, object); }

AbsolutePosition GetAbs(const Object& ancestor, const Object& object) { return Walk(&ancestor, object); }

Rect GetAbsRect(const Object& object) { return RectOf(GetAbs(object), object.GetSize()); }

Rect GetAbsRect(const Object& ancestor, const Object& object) {
  return RectOf(GetAbs(ancestor, object), object.GetSize());
}

Point GetMousePosition(const Object& object) {
  const AbsolutePosition abs = GetAbs(object);
  const Point& mouse = object.GetWindow().GetMousePosition();
  return {(mouse.x - abs.position.x) / abs.scale.x, (mouse.y - abs.position.y) / abs.scale.y};
}

Point GetMouseDrag(const Object& object, const Point& offset) {
  const Scale scale = GetAbs(object).scale;
  return {offset.x / scale.x, offset.y / scale.y};
}

bool IsInitiatingDrag(const Point& offset, float threshold) {
  return threshold < std::fabs(offset.x) + std::fabs(offset.y);
}

Object& Enable(Object& object, bool on) {
  object.EnableMouse(on, false);
  object.Activate(on);
  return object;
}

Object& EnableBranch(Object& object, bool on) {
  Enable(object, on);
  ForEachChild(object, [on](Object& child) { EnableBranch(child, on); });
  return object;
}

void Select(Object& object, bool on) { object.Select(on); }

void SelectAll(Object& object, bool on) {
  ForEachChild(object, [on](Object& child) { child.Select(on); });
}

void SelectBranch(Object& object, bool on) {
  object.Select(on);
  ForEachChild(object, [on](Object& child) { SelectBranch(child, on); });
}

Key32 GetDragType(const Object& object) {
  using Setter = Data::Detail::Setter<Detail::DragData>;
  const Detail::DragData* found = Setter::Get(const_cast<Object&>(object), Key32());
  return found ? found->GetValue().Get<0>() : kZeroKey;
}

Reference<Vantor::Object> CreateDragListener(FnOfType<void(Core::Object&)> onStart,
                                             FnOfType<void(Core::Object&)> onEnd) {
  return Reference<Vantor::Object>(new (Vantor::Heap{}) DragListener(std::move(onStart), std::move(onEnd)));
}

namespace Detail {

Colour GetBackgroundColour(const Object& object) {
  for (const Core::Object* at = &object; !IsNullObject(*at); at = &at->GetParent()) {
    const Core::BackgroundColour found = at->GetRenderer().GetBackgroundColour();
    if (found.set) return found.colour;
  }
  return object.GetWindow().GetBackgroundColour();
}

bool HasMouseOver(const Object& object) {
  for (const Core::Object* at = &Core::desktop->GetMouseOver(); !IsNullObject(*at); at = &at->GetParent())
    if (at == &object) return true;
  return false;
}

Object* GetChildAtPoint(Object& object, const Point& point, Object* fallback) {
  const Size& size = object.GetSize();
  if (!(point.x >= 0 && point.x < size.width && point.y >= 0 && point.y < size.height)) return fallback;
  Object* hit = fallback;
  bool found = false;
  ForEachChild(object, [&](Object& child) {
    if (found) return;
    const Point& at = child.GetPosition();
    const Size& extent = child.GetSize();
    if (point.x >= at.x && point.x < at.x + extent.width && point.y >= at.y && point.y < at.y + extent.height) {
      hit = &child;
      found = true;
    }
  });
  return hit;
}

bool IsHidden(const Object& object) {
  return Data::Detail::Setter<Style>::Get(const_cast<Object&>(object), kHide) != nullptr;
}

bool InsideTriangle(const Point& a, const Point& b, const Point& c, const Point& p) {
  const auto cross = [](const Point& from, const Point& to, const Point& q) {
    return (to.x - from.x) * (q.y - from.y) - (to.y - from.y) * (q.x - from.x);
  };
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

bool InsideCircle(const Rect& rect, const Point& point) {
  const float radius = rect.width * 0.5f;
  const float dx = point.x - radius, dy = point.y - radius;
  return dx * dx + dy * dy <= radius * radius;
}

float GetPixelSize(unsigned int density) { return kHalfPixelDensityToSize[(density >> 1) & 7u]; }

unsigned char FlowAxis(const Object& object) {
  const Core::Object& parent = object.GetParent();
  if (!parent.IsA<Object>()) return 0;
  return static_cast<const Object&>(parent).GetLayoutData().layout_flags & 1u;
}

}  // namespace Detail

}  // namespace Vantor::GLX
