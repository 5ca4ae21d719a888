// The strip's drag: files made for the drag, then the platform's file drag.

#include "audio/network/DocumentNetwork.h"
#include "framework/core/Conversions.h"
#include "framework/core/file/Folder.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/tree/Window.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/MidiFile.h"
#include "product/editor/Editor.h"
#include "product/editor/ExportButtonPrivate.h"
#include "product/engine/Engine.h"
#include "shell/Notifications.h"

#include <chrono>

namespace Kerf::Editor {

namespace {

// The number is the text's length without its terminator, so it must change together with the
// wording.
constexpr Vantor::WStringView kMidiReady{L"MIDI file ready for drag-drop", 29};
constexpr Vantor::WStringView kFilesReady{L"Files ready for drag-drop", 25};
constexpr Vantor::WStringView kRendering{L"Rendering, hold mouse button...", 31};
constexpr Vantor::WStringView kFolderNotWritten{L"The drag-drop render folder could not be written", 48};

/// value with a leading "0" below 10.
void AppendTwoDigits(Vantor::WString& text, unsigned int value) {
  if (value < 10) text.Append(L'0');
  text.Append(Vantor::ToWString(value).GetView());
}

}  // namespace

Vantor::WString ExportButton::MakeDragFolder(Vantor::WStringView folder, std::int64_t seconds) {
  // The civil calendar, as the user's clock shows it in UTC.
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds{seconds}};
  // floor rounds toward the past even before 1970, so time - day stays within 0 to 24 hours. For
  // example, 90061 seconds is day 1 plus 1:01:01, which gives "1970-01-02-01-01/".
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<minutes> clock{floor<minutes>(time - day)};
  // The date is appended directly, so folder must already end with a slash.
  Vantor::WString path(folder);
  path.Append(Vantor::ToWString(static_cast<int>(date.year())).GetView());
  const unsigned int parts[] = {static_cast<unsigned int>(date.month()), static_cast<unsigned int>(date.day()),
                                static_cast<unsigned int>(clock.hours().count()),
                                static_cast<unsigned int>(clock.minutes().count())};
  for (unsigned int part : parts) {
    path.Append(L'-');
    AppendTwoDigits(path, part);
  }
  // The closing slash lets StartDrag and AddSlices append file names without a separator of their
  // own.
  path.Append(L'/');
  Vantor::File::CreatePath(path.GetView());
  return path;
}

// MIDI is written in full before its drag begins. Audio takes longer, so its files are created
// empty, the render is started and the drag begins while it runs.
void ExportButton::Private::StartDrag(ExportButton& control, Mode mode) {
  Engine& engine = control.mEngine;
  Vantor::GLX::Core::Window& window = control.GetWindow();
  const Vantor::WString base = GetBaseName(engine);
  Vantor::Array<Vantor::WString> paths;
  if (mode == kMidiSequence) {
    Vantor::WString path(control.mEditor.GetTempFolder());
    path.Append(base.GetView());
    path.Append(L'.');
    path.Append(Plexa::kMid);
    // A drag of a file that is not there would drop nothing, or an old file.
    if (!ExportMidi(engine, path.GetView())) return Notify(control, kMidiNotWritten);
    Announce(control, kMidiReady);
    paths.Append(std::move(path));
    window.DragFiles(paths);
    return;
  }
  const Vantor::WString folder =
      MakeDragFolder(Plexa::GetAudioExportFolder(control.mProduct).GetView(), control.mClock());
  // The render is only prepared here; its job list supplies the paths to drag, and an early return
  // below leaves it unstarted.
  ExportRender& render = CreateRender(control);
  if (mode == kEntireLoop) {
    Vantor::WString path(folder);
    path.Append(base.GetView());
    path.Append(L".wav");
    render.AddLoop(path.GetView());
  } else {
    render.AddSlices(control.mEditor.GetSelection(), folder.GetView());
  }
  // Every dragged file exists when the drag starts; the render fills them.
  for (const ExportRender::Job& job : render.GetJobs()) {
    // The first file that cannot be created ends the export before anything is rendered or
    // dragged. This is also where a drag folder that could not be made shows up.
    if (!Vantor::File::Save(job.Get<1>().GetView(), {})) return Notify(control, kFolderNotWritten);
    paths.Append(job.Get<1>());
  }
  // A selection without any sliced group yields no jobs, hence nothing to render or drag.
  if (paths.Empty()) return;
  Announce(control, kRendering);
  // The callback must not keep the strip alive. Once the strip is gone, Get returns null and no
  // stage is announced.
  const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> held(&control);
  // Start comes before DragFiles so that the render is already under way when the drag begins.
  render.Start(mode == kEntireLoop, [held] {
    if (Vantor::GLX::Core::Object* shown = held.Get(); shown && shown->IsA<ExportButton>())
      Announce(static_cast<ExportButton&>(*shown), kFilesReady);
  });
  window.DragFiles(paths);
}

bool ExportButton::Private::ExportMidi(Engine& engine, Vantor::WStringView path) {
  // The sequence is packed with the network's own ticks per quarter note, or 384 if it sets none.
  const auto ticks =
      static_cast<unsigned int>(engine.GetNetwork().GetVariable(Nodal::Core::kPPQ, ExportRender::kDefaultPPQ).GetInt());
  Plexa::TimedMessages sequence;
  // The property is addressed by its type alone, with an empty key, and the engine fills sequence
  // through the pointer.
  engine.OnGetProperty2(Vantor::Address::Of<Plexa::TimedMessages>(Vantor::Key32()), &sequence);
  const Vantor::Array<unsigned char> bytes = Plexa::PackMidiFile(ticks, sequence);
  return Vantor::File::Save(path, bytes.GetView());
}

// No key is passed here, whereas Announce uses kStageKey to let one stage replace another.
void ExportButton::Private::Notify(ExportButton& control, Vantor::WStringView text) {
  ORV::ShowNotification(ORV::GetNotificationHost(control), text);
}

void ExportButton::Private::Announce(ExportButton& control, Vantor::WStringView text) {
  // Over the page, where the editor's other news shows.
  ORV::ShowNotification(control.mEditor, text, kStageKey);
}

}  // namespace Kerf::Editor
