/*
 * Runs the import as a batch job that uses one engine for all loops in turn. RunLoopSuiteImport
 * reads the description and hands each loop to ParseLoop, which loads the audio, sets the trim,
 * reads the timing, places the slices and saves. That order matters: the shifts depend on the trim
 * length, which the engine can only report once sample and trim are set. Nothing here catches a
 * raised message, so the first bad loop ends the run.
 */
#include "audio/dsp/Sample.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "instrument/engine/StandardComponent.h"
#include "instrument/engine/Transport.h"
#include "product/engine/BatchImport.h"
#include "product/engine/EngineImpl.h"
#include "product/engine/LoopSuite.h"

// The loop-suite import: one preset per loop of the library's "data.xml",
// named after the loop's folder, with one slice per step of the loop's
// sequence, each shifted onto its step.

namespace Kerf {

namespace {

/// relative (UTF-8 text of the description) inside folder; raises
/// "Parse Error ('folder')" when it would leave the folder.
Vantor::WString Inside(Vantor::WStringView folder, Vantor::WStringView relative) {
  Vantor::WString resolved = Vantor::File::ResolveInside(folder, relative);
  if (resolved.Empty()) RaiseImportMessage("Parse Error ('folder')");
  return resolved;
}

/// The slice at exactly frame, made when there is none.
Sampler::Group& SliceAt(Engine& engine, std::uint32_t frame) {
  const auto position = static_cast<std::int32_t>(frame);
  // A slice is reused only when its start matches exactly and it has a group; otherwise AddSlice
  // supplies the group.
  for (const auto& entry : engine.GetSlices().slices)
    if (entry.value.start == position && entry.value.group.Get()) return *entry.value.group;
  return engine.AddSlice(position, false);
}

void ParseLoop(BatchImporter& importer, Vantor::Data::Dynamic& loop) {
  Engine& engine = importer.GetEngine();
  const Vantor::CStringView folderText = LoopSuite::GetAttribute(loop, LoopSuite::kName);
  const std::int32_t trimStart = LoopSuite::GetNumber(loop, LoopSuite::kStart);
  const std::int32_t trimEnd = LoopSuite::GetNumber(loop, LoopSuite::kStop);
  Vantor::WString folder;
  Vantor::DecodeUTF8(folderText, folder);
  // Both paths come from the library's own file: neither may leave its root.
  Vantor::WString audio(folder);
  // A loop named "Beat 01" reads its audio from "Beat 01/Audio" under the source and saves to
  // "Beat 01" under the output root.
  audio.Append(Vantor::WStringView(L"/Audio"));
  const Vantor::WString audioPath = Inside(importer.GetSource().GetView(), audio.GetView());
  const Vantor::WString presetPath = Inside(importer.GetOutputRoot().GetView(), folder.GetView());

  Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(audioPath.GetView());
  // The load is checked before the engine is given the sample, so a loop without audio stops here
  // with the engine's sample unchanged.
  if (sample->IsFailedLoad()) RaiseImportMessage("Parse Error ('!sampleref->missing')");
  engine.SetSample(*sample, true);
  engine.GetStandardComponent().SetLabel({});
  Vantor::Reference<Engine::TrimTransaction> trim = Engine::TrimTransaction::Create(engine);
  // STOP is inclusive while the trim takes a length: START 100 and STOP 299 give 200 frames.
  trim->SetValue(trimStart, trimEnd - trimStart + 1);

  const LoopSuite::Timing timing = LoopSuite::ReadTiming(loop);
  // Without a decodable tempo this step leaves the transport's tempo property alone.
  if (timing.hasTempo) StoreValue(engine.GetPropertySet(), Plexa::Engine::Transport::kTransportTempoKey, timing.tempo);
  engine.SetNumBeats(timing.beats);
  // The length is read back from the engine, so the shifts are measured against the trim in force,
  // not against START and STOP as written.
  const std::int32_t frames = engine.GetSampleRef().GetTrim().Get<1>();
  for (const LoopSuite::Position& position : timing.positions) {
    Sampler::Group& group = SliceAt(engine, position.frame);
    engine.EnableTail(group, false);
    const std::int32_t shift = LoopSuite::GetShift(position, timing.totalTicks, frames);
    // A slice already on its step needs no edit; its group exists and its tail is off by now.
    if (shift == 0) continue;
    auto edit = Engine::SliceTransaction::Create(group, Engine::SliceTransaction::kShift);
    edit->SetValue(DSP::Integral32(shift), DSP::Integral32(0));
  }

  // A loop name may contain subfolders, so the preset's parent folder is created before the save.
  Vantor::File::CreatePath(Vantor::File::SplitFilename(presetPath.GetView()).Get<0>());
  if (importer.Save(presetPath.GetView())) return;
  Vantor::CString message(Vantor::CStringView("Could not save "));
  message.Append(folderText);
  RaiseImportMessage(message.GetView());
}

}  // namespace

bool RunLoopSuiteImport(Vantor::Reference<BatchImporter> importer, const BatchImporter::RunFlag& running,
                        float& progress) {
  // The file name is appended without a separator, so the source path has to end in one already.
  Vantor::WString description(importer->GetSource());
  description.Append(Vantor::WStringView(L"data.xml"));
  const LoopSuite suite(description.GetView());
  Vantor::File::CreatePath(importer->GetOutputRoot().GetView());
  const unsigned int count = suite.GetLoops().GetSize();
  const float step = 1.0f / static_cast<float>(count);
  for (unsigned int i = 0; i < count; ++i) {
    // This is checked once per loop, before any of its work starts, so the check does not
    // interrupt a loop halfway to its save.
    BatchImporter::CheckRunning(running);
    ParseLoop(*importer, *suite.GetLoops()[i]);
    // Progress moves only after the loop's preset is saved: with 4 loops it goes 0.25, 0.5, 0.75,
    // 1.
    progress = static_cast<float>(i + 1) * step;
    importer->Refresh();
  }
  return true;
}

}  // namespace Kerf
