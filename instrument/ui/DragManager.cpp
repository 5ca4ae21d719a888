/*
 * Follows a drag from start to end: shows a cursor object under the mouse, highlights the target
 * below it, and turns the drag into a file drag when the mouse stays outside the window. The
 * desktop's drag start connects the clock and drag-over slots, and drag end parks them again. Each
 * clock tick moves the cursor and may start a leave timer; when that fires, a handler chosen by
 * the data's type produces the file paths. MIDI data is first written to a temporary folder shared
 * by the process.
 */
#include "instrument/ui/DragManager.h"

#include "audio/dsp/SampleRef.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/CloneView.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/Log.h"
#include "framework/system/primitives/Clock.h"
#include "instrument/engine/MidiFile.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"
#include "shell/Highlight.h"
#include "shell/Library.h"
#include "shell/Notifications.h"

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::Array;
using Vantor::Key32;
using Vantor::WString;

namespace {

/// The folder of the process's MIDI drags, deleted with everything in it
/// when the shell library lets it go.
class TempPath final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TempPath, Vantor::Object, "Plexa::TempPath")
 public:
  explicit TempPath(WString path) : mPath(std::move(path)) {}
  ~TempPath() override {
    if (!mPath.Empty()) Vantor::File::DeletePath(mPath);
  }
  const WString& GetPath() const noexcept { return mPath; }

 private:
  WString mPath;
};

using VisualisationSetter = Vantor::Data::Detail::Setter<DragManager::Visualisation>;
using FlagSetter = Vantor::Data::Detail::Setter<bool>;
using CursorSetter = Vantor::Data::Detail::Setter<DragManager::CursorFactory>;
using Paths = Array<WString>;
using PathsBox = Vantor::ObjectOf<Paths>;
using MidiBox = Vantor::ObjectOf<TimedMessages>;

/// The shell library's entry of the MIDI drags' folder.
constexpr Key32 kTempPathKey{"Plexa::DragManager::TempPath"};

// Stands for "no target": OnDragOver compares addresses with it.
GLX::Core::Object& NullCoreObject() noexcept { return *Vantor::Detail::NullInstance<GLX::Core::Object>::instance; }

// An animation of no length, for targets that should show nothing.
GLX::Animation& NullDragOver() { return GLX::CreateWait(0); }

void Fade(GLX::Object& cursor, float from, float to) {
  GLX::Play(cursor, DragManager::kDragCursor,
            GLX::CreateFade(cursor, DragManager::kDragCursor, from, to, DragManager::kFadeSeconds, GLX::kLinear));
}

// Null when the source carries no drag data.
const GLX::Detail::DragData* FindDragData(GLX::Object& source) {
  return Vantor::Data::Detail::Setter<GLX::Detail::DragData>::Get(source, Key32());
}

/// The folder every MIDI drag of the process writes into, made on first
/// use; empty while none can be made.
WString MidiFolder() {
  using TempPathSetter = Vantor::Data::Detail::Setter<TempPath>;
  ORV::Library& library = *ORV::global;
  if (const TempPath* folder = TempPathSetter::Get(library, kTempPathKey)) return folder->GetPath();
  WString path = Vantor::File::CreateTempFolder(Vantor::System::kFolderCaches);
  // A failure is not stored, so the next MIDI drag tries again to make the folder.
  if (path.Empty()) return path;
  TempPathSetter::Set(library, kTempPathKey, *new (Vantor::Heap{}) TempPath(path));
  return path;
}

}  // namespace

// All four slots start out in idle signals. Only drag start and drag end are connected for the
// manager's whole life; the other two join the desktop while a drag runs. The built-in handlers
// are keyed by the run-time type of the boxed data, which is what lets them cast it back.
DragManager::DragManager()
    : mDragStart(mIdle, [this](GLX::Core::Object& source) { OnDragStart(source); }),
      mDragEnd(mIdle, [this](GLX::Core::Object& source) { OnDragEnd(source); }),
      mDragOver(mIdle, [this](GLX::Core::Object& target) { OnDragOver(target); }),
      mClock(mIdleClock, [this](float seconds) { OnClockEvent(seconds); }) {
  GLX::Core::desktop->ConnectOnDragStart(mDragStart);
  GLX::Core::desktop->ConnectOnDragEnd(mDragEnd);
  EnableExternalDrag(Key32(Vantor::RunTimeTypeIndex<PathsBox>::value), &ExternalDragFiles);
  EnableExternalDrag(Key32(Vantor::RunTimeTypeIndex<DSP::SampleRefs>::value), &ExternalDragSamples);
  EnableExternalDrag(Key32(Vantor::RunTimeTypeIndex<MidiBox>::value), &ExternalDragMidi);
}

DragManager::~DragManager() {
  mCursor->Detach();
}

// A handler already set for type is replaced, the built-in ones included.
void DragManager::EnableExternalDrag(Key32 type, ExternalDrag handler) {
  mHandlers.Retrieve(type) = std::move(handler);
}

void DragManager::DisableExternalDrag(Key32 type) { Vantor::RemoveKey(mHandlers, type); }

void DragManager::SetDragOverVisualisation(GLX::Object& object, const Visualisation& visualisation) {
  VisualisationSetter::Set(object, kDragOver, visualisation);
}

// An empty function means that none was set, and OnDragOver then uses the standard highlight.
DragManager::Visualisation DragManager::GetDragOverVisualisation(GLX::Object& object) {
  return VisualisationSetter::Get(object, kDragOver, Visualisation());
}

// Stores a factory that does nothing instead of an empty one, because an empty one would bring the
// standard highlight back. The cursor still takes its target opacity over such an object.
void DragManager::DisableDragOverVisualisation(GLX::Object& object) {
  SetDragOverVisualisation(object, &NullDragOver);
}

// An object without this flag counts as enabled. Switching it off drops both the highlight and the
// cursor's change of opacity.
void DragManager::EnableDragOver(GLX::Object& object, bool enable) { FlagSetter::Set(object, kDragOver, enable); }

void DragManager::SetDragCursor(GLX::Object& source, const CursorFactory& factory) {
  CursorSetter::Set(source, kDragCursor, factory);
}

// folder must already end in a separator, since the number is appended to it directly. For folder
// "tmp/" and 1000 seconds the names tried are "tmp/1000.mid", "tmp/1000 1.mid", "tmp/1000 2.mid"
// and so on until one is free.
WString DragManager::MakeMidiPath(Vantor::WStringView folder, std::int64_t seconds) {
  WString stem(folder);
  stem.Append(Vantor::ToWString(static_cast<long long>(seconds)));
  const Vantor::WStringView kExtension(L".mid", 4);
  WString path(stem);
  path.Append(kExtension);
  // Two drags within one second would otherwise write one file over the other.
  for (unsigned int taken = 1; Vantor::System::Exists(path); ++taken) {
    path = stem;
    path.Append(Vantor::WStringView(L" ", 1));
    path.Append(Vantor::ToWString(taken));
    path.Append(kExtension);
  }
  return path;
}

void DragManager::OnDragStart(GLX::Core::Object& source) {
  GLX::Object& cursor = CreateCursor(static_cast<GLX::Object&>(source));
  // Set before anything below runs, as OnClockEvent and OnDragOver both work on mCursor.
  mCursor = &cursor;
  cursor.EnableMouse(false, true);
  Fade(cursor, 0, kIdleOpacity);
  cursor.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFit, GLX::kOrientationFit);
  GLX::Core::Window& window = GLX::Core::Window::GetCurrent();
  if (window.IsA<GLX::Window>()) cursor.SetParent(static_cast<GLX::Window&>(window).GetForeground());
  // Called by hand to place the cursor under the mouse at once, without waiting for the first
  // tick.
  OnClockEvent(0);
  GLX::Core::desktop->ConnectOnDragOver(mDragOver);
  GLX::Core::desktop->ConnectOnClock(mClock);
  // Forgets the target of the previous drag. Otherwise a new drag that begins over the same object
  // would be taken for a repeat and show no highlight.
  mLastTarget = nullptr;
  OnDragOver(GLX::Core::desktop->GetDragOver());
}

void DragManager::OnDragEnd(GLX::Core::Object&) {
  // Moving the slots back to the idle signals comes first, so that no tick or target change
  // arrives once the cursor is gone.
  mIdle.Add(mDragOver);
  mIdleClock.Add(mClock);
  // Letting the cursor go also lets go a pending leave timer it holds.
  const Vantor::Reference<GLX::Object> cursor(std::move(mCursor));
  // The member is cleared before the detach, while the local reference keeps the object alive
  // until this method returns.
  mCursor = nullptr;
  cursor->Detach();
}

void DragManager::OnDragOver(GLX::Core::Object& target) {
  // A repeated report of one target would restart its highlight and the cursor's fade.
  if (&target == mLastTarget) return;
  // Kept only to compare addresses; it is not used to reach the object.
  mLastTarget = &target;
  float goal = kIdleOpacity;
  if (&target != &NullCoreObject() && target.IsA<GLX::Object>()) {
    GLX::Object& object = static_cast<GLX::Object&>(target);
    if (FlagSetter::Get(object, kDragOver, true)) {
      // The object's own visualisation, if set, takes the place of the standard highlight. Both
      // play under the same key.
      const Visualisation own = GetDragOverVisualisation(object);
      GLX::Animation& animation =
          own ? own() : ORV::CreateHighlight(object, StyleOrNull(StyleID::kDragOver), kHighlightSeconds);
      GLX::Play(object, kDragOver, animation);
      goal = kTargetOpacity;
    }
  }
  GLX::Object& cursor = *mCursor;
  // Starts from the opacity the cursor has now, so a change of target in the middle of a fade
  // causes no jump.
  Fade(cursor, GLX::GetOpacity(cursor, kDragCursor), goal);
}

// The mouse position is relative to the window, hence the comparison with width and height alone.
// The margin widens the window on all four sides, and the limits themselves count as inside: with
// a margin of 10 and a width of 800, x may run from -10 to 810.
bool DragManager::MouseInWindow() const {
  const GLX::Core::Window& window = mCursor->GetWindow();
  const GLX::Point& mouse = window.GetMousePosition();
  const GLX::Rect& rect = window.GetRect();
  return mouse.x >= -kWindowMargin && mouse.x <= rect.width + kWindowMargin && mouse.y >= -kWindowMargin &&
         mouse.y <= rect.height + kWindowMargin;
}

void DragManager::OnClockEvent(float) {
  GLX::Object& cursor = *mCursor;
  cursor.SetPosition(cursor.GetWindow().GetMousePosition());
  if (MouseInWindow()) return;
  const Key32 type = GLX::GetDragType(static_cast<GLX::Object&>(GLX::Core::desktop->GetDragSource()));
  // Data of a type without a handler has no form as files, so such a drag stays an in-window drag
  // however far the mouse goes.
  if (!mHandlers.SearchValue(type, static_cast<const ExternalDrag*>(nullptr))) return;
  Vantor::Object* timer = nullptr;
  cursor.OnQueryObject(Vantor::Address::Of<GLX::Detail::Timer>(Key32()), timer);
  // A wait already running is left alone. Restarting it at each tick would keep pushing its end
  // away, and it would never fire while the mouse is outside.
  if (timer && timer->IsA<GLX::Detail::Timer>()) return;
  // Coming back inside does not stop the timer; OnDragOutside checks the position again when it
  // fires.
  GLX::Detail::StartTimer(cursor, kLeaveSeconds, [this] { OnDragOutside(); }, Key32());
}

void DragManager::OnDragOutside() {
  // The file drag ends the in-window drag, which lets the cursor go.
  const Vantor::Reference<GLX::Object> held(mCursor);
  GLX::Object& cursor = *held;
  // Stopped before the early returns below. If the drag remains in the window, OnClockEvent must
  // find no pending timer, or it could not start another wait.
  GLX::Detail::StopTimer(cursor, Key32());
  if (MouseInWindow()) return;
  const GLX::Detail::DragData* data =
      FindDragData(static_cast<GLX::Object&>(GLX::Core::desktop->GetDragSource()));
  if (!data) return;
  // Looked up again, as the handler may have been disabled or replaced during the wait.
  const ExternalDrag* handler = mHandlers.SearchValue(data->GetValue().Get<0>(), static_cast<const ExternalDrag*>(nullptr));
  if (!handler) return;
  Paths paths;
  (*handler)(*data->GetValue().Get<1>(), paths);
  // A MIDI file that could not be written leaves the drag in the window.
  if (paths.Empty() && data->GetValue().Get<0>() == Key32(Vantor::RunTimeTypeIndex<MidiBox>::value)) return;
  // Only the MIDI type stops at an empty list; other types come here with whatever their handler
  // gave.
  cursor.GetWindow().DragFiles(paths);
}

GLX::Object& DragManager::CreateCursor(GLX::Object& source) {
  // A factory set on the source decides the cursor entirely, and none of the cloning below takes
  // place.
  const CursorFactory factory = CursorSetter::Get(source, kDragCursor, CursorFactory());
  if (factory) return factory();
  // Brings the source's layout up to date, since its measured size is read next and the clone
  // shows its content.
  GLX::Core::Object::Internal::Refresh(source);
  // A source in no window has no size of its own yet: it takes what the
  // measure gave it, in its own units, as a window's auto-fit would.
  if (!source.HasWindow()) {
    const GLX::Size& natural = source.GetLayoutData().measured_size;
    const float magnification = GLX::GetMagnification(source, Key32());
    // A measured size of 200 by 50 at magnification 2 becomes 100 by 25 in the source's own units.
    source.SetSize({natural.width / magnification, natural.height / magnification});
  }
  GLX::Object& cursor = *new (Vantor::Heap{}) GLX::Object();
  cursor.SetStyle(StyleOrNull(StyleID::kDragCursor));
  GLX::Object& clone = GLX::Detail::CreateCloneView(source);
  clone.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  // The clone hangs below the cursor, so it is given the source's magnification explicitly to
  // appear at the same scale.
  GLX::SetMagnification(clone, Key32(), GLX::GetMagnification(source, Key32()), GLX::Detail::CStyle::kRenderFalse);
  clone.SetParent(cursor);
  // Lays out the cursor with its clone inside before OnDragStart fades it in and positions it.
  GLX::Core::Object::Internal::Refresh(cursor);
  return cursor;
}

// The cast holds because the constructor registers this handler under the type key of PathsBox.
// The other two handlers depend on their keys in the same way.
void DragManager::ExternalDragFiles(const Vantor::Object& data, Paths& paths) {
  paths = static_cast<const PathsBox&>(data).GetValue();
}

void DragManager::ExternalDragSamples(const Vantor::Object& data, Paths& paths) {
  // A sample's name serves as its path. Two references to one sample add that path twice.
  for (const DSP::SampleRef& ref : static_cast<const DSP::SampleRefs&>(data).GetValue()) paths.Append(ref.sample->GetName());
}

// Reports failure by leaving paths empty, which OnDragOutside takes as the sign to keep the drag
// in the window.
void DragManager::ExternalDragMidi(const Vantor::Object& data, Paths& paths) {
  const TimedMessages sequence(static_cast<const MidiBox&>(data).GetValue());
  const WString folder = MidiFolder();
  const WString path = MakeMidiPath(folder, Vantor::System::GetTime());
  const Array<unsigned char> bytes = PackMidiFile(kMidiDivision, sequence);
  // Handing over a file that is not there would drop nothing, or an old file.
  if (folder.Empty() || bytes.Empty() || !Vantor::File::Save(path, bytes)) {
    Vantor::Debug::Detail::Print(Vantor::System::log, Vantor::Debug::kLogFailure, "MIDI drag: could not write",
                                 path.GetView());
    // The log is not shown to the user, who would see the drag do nothing.
    ORV::ShowNotification(ORV::GetNotificationHost(static_cast<GLX::Object&>(GLX::Core::desktop->GetDragSource())),
                          L"The MIDI file could not be written");
    return;
  }
  // Added only once the file has been saved, so the receiver of the drag is not given a path to a
  // missing file.
  paths.Append(path);
}

}  // namespace Plexa
