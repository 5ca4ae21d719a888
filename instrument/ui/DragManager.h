#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/Object.h"

#include <cstdint>

namespace Plexa {

/// The look of every in-window drag of the instrument's views, and the way
/// some drags leave the window as file drags of the operating system.
/// While a holder keeps it (the file browser does), each drag shows a
/// translucent copy of the dragged object under the mouse, every new drop
/// target it passes plays its drag-over animation, and a drag whose type has
/// an external handler turns into a file drag once the mouse stays out of
/// the window for a moment. Main thread.
///
///   Vantor::Reference<DragManager> drags(DragManager::Aquire());
class DragManager : public Vantor::Singleton<DragManager> {
  VANTOR_OBJECT_CLASS(DragManager, Vantor::Object, "Plexa::DragManager")
 public:
  /// Makes the animation an object plays while something is dragged over it.
  using Visualisation = Vantor::FnOfType<Vantor::GLX::Animation&()>;
  /// Makes the object that follows the mouse for a drag of its source.
  using CursorFactory = Vantor::FnOfType<Vantor::GLX::Object&()>;
  /// Appends the files that stand for the dragged data to the list.
  using ExternalDrag = Vantor::FnOfType<void(const Vantor::Object& data, Vantor::Array<Vantor::WString>& paths)>;

  /// Names the drag-over flag, visualisation and animation on a target.
  static constexpr Vantor::Key32 kDragOver{0x6E5879FFu};
  static constexpr Vantor::Key32 kDragOverKey = kDragOver;
  /// Names a source's cursor factory and the cursor's fade and opacity.
  static constexpr Vantor::Key32 kDragCursor{0x4A5629A1u};

  /// The cursor's opacity away from any drop target, and over one.
  static constexpr float kIdleOpacity = 0.65f;
  static constexpr float kTargetOpacity = 1.0f;
  /// Seconds of every fade of the cursor.
  static constexpr float kFadeSeconds = 0.25f;
  /// Seconds the mouse must stay out of the window before a file drag.
  static constexpr float kLeaveSeconds = 0.25f;
  /// How far outside the window (pixels, bound included) still counts as inside.
  static constexpr float kWindowMargin = 16;
  /// Seconds of the default drag-over highlight.
  static constexpr float kHighlightSeconds = 1.0f;
  /// Ticks per quarter note of the MIDI files a drag writes.
  static constexpr unsigned int kMidiDivision = 384;

  ~DragManager() override;

  /// Registers handler for drags of type, replacing the one there.
  void EnableExternalDrag(Vantor::Key32 type, ExternalDrag handler);
  /// Removes the handler of type; nothing when there is none.
  void DisableExternalDrag(Vantor::Key32 type);

  /// Keeps visualisation on object, replacing the one kept before.
  static void SetDragOverVisualisation(Vantor::GLX::Object& object, const Visualisation& visualisation);
  /// What object keeps; the empty function when nothing.
  static Visualisation GetDragOverVisualisation(Vantor::GLX::Object& object);
  /// Object still counts as a target (the cursor turns opaque) but plays nothing.
  static void DisableDragOverVisualisation(Vantor::GLX::Object& object);
  /// False keeps object from being a visible target at all (overlays).
  static void EnableDragOver(Vantor::GLX::Object& object, bool enable);
  /// A drag of source shows what factory makes instead of a copy of source.
  static void SetDragCursor(Vantor::GLX::Object& source, const CursorFactory& factory);

  /// The object following the mouse; the null object between drags.
  Vantor::GLX::Object& GetCursor() const noexcept { return *mCursor; }

  /// The path of a new MIDI file in folder for a drag at seconds since 1970:
  /// the seconds, then " 1", " 2"... while a file of that name exists, then ".mid".
  static Vantor::WString MakeMidiPath(Vantor::WStringView folder, std::int64_t seconds);

 private:
  friend class Vantor::Singleton<DragManager>;

  DragManager();

  void OnDragStart(Vantor::GLX::Core::Object& source);
  void OnDragEnd(Vantor::GLX::Core::Object& unused);
  void OnDragOver(Vantor::GLX::Core::Object& target);
  void OnClockEvent(float unused);
  void OnDragOutside();
  /// Whether the mouse is inside the cursor's window widened by the margin.
  bool MouseInWindow() const;

  static Vantor::GLX::Object& CreateCursor(Vantor::GLX::Object& source);
  static void ExternalDragFiles(const Vantor::Object& data, Vantor::Array<Vantor::WString>& paths);
  static void ExternalDragSamples(const Vantor::Object& data, Vantor::Array<Vantor::WString>& paths);
  static void ExternalDragMidi(const Vantor::Object& data, Vantor::Array<Vantor::WString>& paths);

  /// Where the listeners rest while they are not connected to the desktop.
  Vantor::Signal<Vantor::GLX::Core::Object&> mIdle;
  Vantor::Signal<float> mIdleClock;
  Vantor::SignalListener<Vantor::GLX::Core::Object&> mDragStart;
  Vantor::SignalListener<Vantor::GLX::Core::Object&> mDragEnd;
  Vantor::SignalListener<Vantor::GLX::Core::Object&> mDragOver;
  Vantor::SignalListener<float> mClock;
  /// Compared only, never followed.
  const Vantor::GLX::Core::Object* mLastTarget = nullptr;
  Vantor::Reference<Vantor::GLX::Object> mCursor;
  Vantor::Sequence<Vantor::Key32, ExternalDrag> mHandlers;
};

}  // namespace Plexa
