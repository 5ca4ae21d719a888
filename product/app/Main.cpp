// The Kerf application: the standalone host and the product's client.

#include "framework/system/DebugLibrary.h"
#include "framework/system/File.h"
#include "framework/system/PrintGate.h"
#include "framework/system/Library.h"
#include "framework/system/standalone/ApplicationEntry.h"
#include "framework/system/standalone/MidiFile.h"
#include "instrument/app/CheckFeature.h"
#include "product/app/MidiFileReader.h"
#include "product/app/Start.h"
#include "product/app/TerminalReport.h"
#include "product/editor/Script.h"

namespace {

/// The file of KERF_MIDI_FILE, read as the product reads it; what is wrong
/// with it is said at once, for a user who would otherwise hear silence.
Vantor::Array<Vantor::System::MidiFileMessage> ReadMidiFile(Vantor::CStringView path) {
  Vantor::CString failure;
  Vantor::Array<Vantor::System::MidiFileMessage> messages = Kerf::ReadMidiFile(path, failure);
  if (!failure.Empty()) Kerf::TerminalReport::Say(failure.GetView());
  return messages;
}

void UpdateReport(void* report) { static_cast<Kerf::TerminalReport*>(report)->Update(); }

}  // namespace

int main(int argc, char** argv) {
  Kerf::Start();
  // The application's window is the user's own to record and to resize.
  constexpr Vantor::Key32 kApplicationFeatures[] = {Plexa::kPlayerFeature, Plexa::kScreenCaptureFeature};
  Plexa::SetDefaultFeatures({kApplicationFeatures, 2});
  Vantor::System::RegisterMidiFileReader(&ReadMidiFile);
  // The log keeps the run's messages in its ring from the start.
  Vantor::Object& platform = Vantor::System::AquireLibrary();
  platform.Retain();
  Vantor::Debug::Library& log = Vantor::Debug::Enable(platform, Vantor::Reference<Vantor::System::File>());
  log.Retain();
  int status = 0;
  {
    // Script lines pass as the terminal and the console can show them.
    Vantor::Debug::GetScriptPrintGate().SetLimited(true);
    Vantor::Debug::GetScriptPrintGate().SetEcho(&Kerf::TerminalReport::SayPrinted);
    Kerf::TerminalReport report;
    // A user whose script does not run would otherwise hear Kerf's own sound and not know why.
    if (const Vantor::CString problem = Kerf::Editor::GetScriptProblem(); !problem.Empty())
      Kerf::TerminalReport::Say(problem.GetView());
    const Vantor::Reference<Vantor::Object> ticks(
        Vantor::System::CreateListener(Vantor::System::kNotifyTick, &report, &UpdateReport));
    status = Vantor::System::ApplicationMain(argc, argv);
    // What the shut-down logged, and the lines still held.
    Vantor::Debug::GetScriptPrintGate().Flush();
    report.Update();
  }
  log.Release();
  platform.Release();
  return status;
}
