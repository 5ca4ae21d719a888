#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"

// User notifications: short texts that grow into a list at the bottom left
// of a view, stay a while and fade out. Any GUI object raises one with
// EmitNotification; the view that hosts the list answers the message with
// ShowNotification. Main thread only.

namespace ORV {

/// The message a notification travels up the tree in.
inline constexpr Vantor::Key32 kNotification{"Notification"};
/// Where the message keeps the caller's key; the text is under the empty key.
inline constexpr Vantor::Key32 kNotificationKey{0xF938F37Du};

/// The list of notifications over a host view, with one row per text. Each
/// row grows to its height and fades in over kEnter seconds, stays kStay
/// seconds, fades out over kLeave seconds and goes; the list goes once it
/// is empty, so a later notification makes a new one.
class Notifications final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Notifications, Vantor::GLX::Object, "Notifications")
 public:
  static constexpr float kEnter = 0.5f;
  static constexpr float kStay = 2.75f;
  static constexpr float kLeave = 0.25f;

  /// Styled with style, its rows with style's child "Item".
  explicit Notifications(Vantor::GLX::Style& style);
  ~Notifications() override;

  /// A row showing text, from its first frame on its own timing; a row of a
  /// key, not empty, takes the place of the row of that key still shown.
  void AddItem(Vantor::WStringView text, Vantor::Key32 key = Vantor::Key32());
  /// The rows, first shown at index 0.
  Vantor::GLX::Object& GetList() const noexcept { return *mList; }

  /// Detaches this list from its host once it has no rows.
  void OnClock(float seconds) override;

 private:
  Vantor::Reference<Vantor::GLX::Style> mItemStyle;
  Vantor::GLX::Object* mList;
};

/// Emits the notification message for text under key from source (it
/// bubbles up the parents); whether someone took it.
bool EmitNotification(Vantor::GLX::Object& source, Vantor::WStringView text, Vantor::Key32 key);

/// Adds text to host's list of notifications, made from sheet's block
/// "Notifications" when host has none; under a key, not empty, it replaces
/// the notification of that key still shown (the stages of one job).
void ShowNotification(Vantor::GLX::Object& host, Vantor::WStringView text, Vantor::GLX::Style& sheet,
                      Vantor::Key32 key = Vantor::Key32());
/// The same in the shell's look, or in the null style while none is alive.
void ShowNotification(Vantor::GLX::Object& host, Vantor::WStringView text, Vantor::Key32 key = Vantor::Key32());
/// Where notifications about source show: its window's content, or source
/// itself outside a window.
Vantor::GLX::Object& GetNotificationHost(Vantor::GLX::Object& source);

}  // namespace ORV
