#include "shell/Notifications.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Multi.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/library/WeakObject.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Window.h"
#include "shell/Graphics.h"

#include <algorithm>

namespace ORV {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Detail::CStyle;

namespace {

constexpr Key32 kNotificationsStyle{"Notifications"};
constexpr Key32 kItemStyle{"Item"};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// An object that stacks its children downwards and lets the mouse through.
GLX::Object& MakeColumn() {
  GLX::Object& column = *new (Vantor::Heap{}) GLX::Object();
  column.EnableMouse(false, false);
  column.SetAxis(true, false, false, false);
  return column;
}

Notifications* FindNotifications(GLX::Object& host) {
  for (GLX::Core::Object* child = host.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<Notifications>()) return static_cast<Notifications*>(child);
  return nullptr;
}

/// Leaves the list, from a scene or a timer that the row holds.
FnOfType<void()> MakeLeave(GLX::Object& row) {
  const GLX::Detail::WeakObject weak(row);
  return [weak] {
    if (GLX::Object* living = weak.Get()) living->Detach();
  };
}

/// Grow and fade in, stay, fade out, then leave the list.
GLX::Animation& MakeLifetime(GLX::Object& row, float height) {
  auto& entry = *new (Vantor::Heap{}) GLX::Multi();
  entry.AddScene(GLX::CreateResize(row, Key32(), 0, height, Notifications::kEnter));
  entry.AddScene(GLX::CreateFade(row, Key32(), 0, 1, Notifications::kEnter, GLX::kLinear));
  auto& lifetime = *new (Vantor::Heap{}) GLX::PlayList();
  lifetime.AddScene(entry);
  lifetime.AddScene(GLX::CreateWait(Notifications::kStay));
  lifetime.AddScene(GLX::CreateFade(row, Key32(), 1, 0, Notifications::kLeave, GLX::kLinear));
  lifetime.AddScene(GLX::CreateCallback(MakeLeave(row)));
  return lifetime;
}

/// The row's height once its text is known: a wrapping text finds its lines,
/// and so its height, only when it is laid out at its width, after the row
/// has measured it as one line.
float MeasureRow(GLX::Object& row) {
  GLX::Core::Object::Internal::Refresh(row);
  GLX::Object& shown = static_cast<GLX::Object&>(*row.GetLast());
  const GLX::Size line = shown.GetLayoutData().measured_size;
  shown.SetRect({0, 0, line.width, line.height});
  GLX::Core::Object::Internal::Refresh(shown);
  const GLX::Margin& margin = GLX::Detail::CompiledStyleOf(shown.GetBaseStyle()).GetBlock().margin;
  const float text = shown.GetLayoutData().measured_size.height + margin.top + margin.bottom;
  return std::max(row.GetLayoutData().measured_size.height, text);
}

/// Plays the row's lifetime from nothing: invisible, and grown from no
/// height to the height its text needs.
void PlayLifetime(GLX::Object& row) {
  GLX::SetOpacity(row, Key32(), 0, CStyle::kRenderFalse);
  const float height = MeasureRow(row);
  GLX::SetBounds(row, Key32(), GLX::kSmall, GLX::kLarge);
  GLX::Play(row, Key32(), MakeLifetime(row, height));
}

/// The width a row may take inside host: the host's less the list's margins;
/// unbounded while the host has no width yet.
float RoomIn(const GLX::Object& host, GLX::Style& listStyle) {
  const GLX::Margin& margin = GLX::Detail::CompiledStyleOf(listStyle).GetBlock().margin;
  const float room = host.GetSize().width - margin.left - margin.right;
  return room > 0 ? room : GLX::kLarge.width;
}

}  // namespace

Notifications::Notifications(GLX::Style& style)
    : mItemStyle(style.QueryChildByID(kItemStyle, NullStyle())), mList(&MakeColumn()) {
  EnableMouse(false, false);
  EnableAutoFit(false, false, true);
  SetStyle(style);
  mList->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationNear, GLX::kOrientationFar);
  mList->SetParent(*this);
  EnableOnClock(true);
}

Notifications::~Notifications() = default;

void Notifications::AddItem(WStringView text, Key32 key) {
  if (!key.IsEmpty())
    for (GLX::Core::Object* shown = mList->GetFirst(); shown; shown = shown->GetNext())
      if (static_cast<GLX::Object*>(shown)->GetID() == key) {
        shown->Detach();
        break;
      }
  GLX::Object& row = MakeColumn();
  row.SetID(key);
  row.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationNear);
  GLX::Object& shown = *new (Vantor::Heap{}) GLX::Object();
  shown.SetStyle(*mItemStyle);
  GLX::SetText(shown, WString(text), Key32());
  GLX::SetTextClip(shown, GLX::Text::kClipNone, Key32());
  shown.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  shown.EnableMouse(false, false);
  // A text longer than the host wraps inside it rather than run past its edge.
  GLX::SetBounds(shown, Key32(), GLX::kSmall,
                 {RoomIn(static_cast<GLX::Object&>(GetParent()), GetBaseStyle()), GLX::kLarge.height});
  shown.SetParent(row);
  row.SetParent(*mList);
  if (GLX::AnimationScope::st_enabled) {
    PlayLifetime(row);
    return;
  }
  // A play list would skip to its end at once and the text would never be
  // seen: it shows as it stands after its entry, for the same time, at the
  // height its text needs.
  GLX::SetBounds(row, Key32(), {0, MeasureRow(row)}, GLX::kLarge);
  GLX::Detail::StartTimer(row, kEnter + kStay + kLeave, MakeLeave(row), Key32());
}

void Notifications::OnClock(float) {
  if (!mList->GetLast()) Detach();
}

bool EmitNotification(GLX::Object& source, WStringView text, Key32 key) {
  Data::Dynamic data;
  Setter<Key32>::Set(data, kNotificationKey, key);
  Setter<WString>::Set(data, Key32(), WString(text));
  return GLX::Event::Emit(source, kNotification, std::move(data));
}

void ShowNotification(GLX::Object& host, WStringView text, GLX::Style& sheet, Key32 key) {
  Notifications* list = FindNotifications(host);
  if (!list) {
    list = new (Vantor::Heap{}) Notifications(sheet.QueryChildByID(kNotificationsStyle, NullStyle()));
    list->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
    list->SetParent(host);
  }
  list->AddItem(text, key);
}

void ShowNotification(GLX::Object& host, WStringView text, Key32 key) {
  ShowNotification(host, text, Graphics::Exists() ? *graphics->sheet : NullStyle(), key);
}

GLX::Object& GetNotificationHost(GLX::Object& source) {
  GLX::Core::Window& window = source.GetWindow();
  if (!window.IsA<GLX::Window>()) return source;
  GLX::Object& content = static_cast<GLX::Window&>(window).GetContent();
  return content.HasWindow() ? content : source;
}

}  // namespace ORV
