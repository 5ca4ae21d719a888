// The strip's click: a dialog asks where, then the export goes there.

#include "framework/core/file/Path.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Library.h"
#include "instrument/engine/MidiFile.h"
#include "product/editor/Editor.h"
#include "product/editor/ExportButtonPrivate.h"
#include "product/engine/Engine.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;

namespace {

// The dialog takes a list of extensions, so even a single one is kept as an array, passed with its
// count of 1.
const Vantor::WString kWav[] = {Vantor::WString(L"wav")};
const Vantor::WString kMid[] = {Vantor::WString(Plexa::kMid)};

}  // namespace

// Each branch asks for the place first and creates a render only once it is known, so a cancelled
// dialog leaves the strip's latest render as it was.
void ExportButton::Private::ExportToPath(ExportButton& control, Mode mode) {
  Engine& engine = control.mEngine;
  const Vantor::WStringView name = Vantor::File::SplitFilename(engine.GetFileName().GetView()).Get<1>();
  if (mode == kEntireLoop) {
    const Vantor::WString path =
        GLX::ShowFileDialog(control.mSettings, kAudioFolderKey, true, L"Export Loop", {kWav, 1}, name);
    if (path.Empty()) return;
    ExportRender& render = CreateRender(control);
    render.AddLoop(path.GetView());
    // No done callback is given, so unlike a drag, a click announces no stages.
    render.Start(true, {});
  } else if (mode == kSelectedSlices) {
    const Vantor::WString folder =
        GLX::ShowFolderDialog(control.mSettings, kAudioFolderKey, L"Select Export Folder",
                              Vantor::System::GetPath(Vantor::System::kFolderDesktop).GetView());
    if (folder.Empty()) return;
    ExportRender& render = CreateRender(control);
    // The user picks only the folder; AddSlices builds each file's name itself.
    render.AddSlices(control.mEditor.GetSelection(), folder.GetView());
    render.Start(false, {});
  } else {
    const Vantor::WString path =
        GLX::ShowFileDialog(control.mSettings, kMidiFolderKey, true, L"Export MIDI", {kMid, 1}, name);
    if (path.Empty()) return;
    // MIDI needs no render: the file is written before this call returns, so a failure can be
    // reported at once.
    if (!ExportMidi(engine, path.GetView())) Notify(control, kMidiNotWritten);
  }
}

}  // namespace Kerf::Editor
