#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "audio/network/Transaction.h"
#include "framework/core/Conversions.h"
#include "framework/core/Encoder.h"
#include "framework/core/Decoder.h"
#include "framework/core/file/Directory.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/Path.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"
#include "instrument/engine/SampleLoaders.h"
#include "instrument/engine/WavMetaData.h"
#include "product/engine/BatchImport.h"
#include "product/engine/EngineImpl.h"
#include "product/engine/LoopSuite.h"

#include <algorithm>

// The REX import: every REX and RX2 file of a folder tree becomes a preset
// with the same relative path, its audio rendered at the engine's REX
// resolution into a 24-bit WAV file beside it (or embedded in it).
//
// Slice record, the scratch form of one slice between the REX-backed
// engine and the WAV-backed one (native little-endian, no padding):
//
//   size  field
//   ----  ------------------------------------------------------------
//   4     position, signed, in REX frames
//   4     n, then n bytes: the slice group's settings as Copy gives them

namespace Kerf {

namespace {

constexpr unsigned int kWavBlock = 1024;
constexpr auto kREXScale = static_cast<std::int32_t>(EngineImpl::kREXResolution);

bool IsREXFile(Vantor::WStringView name) {
  return Vantor::File::CheckExtension(name, Plexa::kREX) || Vantor::File::CheckExtension(name, Plexa::kRX2);
}

Vantor::WString Join(Vantor::WStringView a, Vantor::WStringView b) {
  Vantor::WString joined(a);
  joined.Append(b);
  return joined;
}

/// Calls visit(relative folder, file name) for every REX file below the
/// source, sub-folders first (depth first, in listing order), then the
/// folder's own files.
template <class Visit>
void Walk(const BatchImporter& importer, Vantor::WStringView relative, const Visit& visit) {
  const Vantor::File::Directory listing(Join(importer.GetSource().GetView(), relative).GetView(), false);
  for (const auto& folder : listing.folders) Walk(importer, Join(relative, folder.key.GetView()).GetView(), visit);
  for (const auto& file : listing.files)
    if (IsREXFile(file.key.GetView())) visit(relative, file.key.GetView());
}

/// The REX rendering of the engine's sample, or the null sample.
Vantor::Reference<DSP::Sample> GetPlayback(Engine& engine) {
  Vantor::Reference<DSP::Sample> played(Vantor::Detail::NullInstance<DSP::Sample>::instance);
  engine.OnGetProperty2(Vantor::Address::Of<Vantor::Reference<DSP::Sample>>(EngineImpl::kREXRenderingKey), &played);
  return played;
}

/// Every slice's position and settings, in slice order.
void EncodeSlices(Engine& engine, Vantor::Array<unsigned char>& records) {
  records.Clear();
  Vantor::Data::Encoder encoder(records);
  for (const auto& entry : engine.GetSlices().slices) {
    Vantor::Data::Encode(encoder, entry.value.start);
    const Vantor::Array<unsigned char> settings = entry.value.group->Copy();
    Vantor::Data::Encode(encoder, settings.GetView());
  }
}

/// played as a 24-bit WAV file at path, with the beats of the REX file.
bool WriteWav(Vantor::WStringView path, DSP::Sample& played, DSP::Sample& source) {
  auto writer = DSP::CreateWavWriter(path, played.GetChannels(), played.GetRate(), 24);
  Vantor::Data::Dynamic metadata;
  if (auto* beats = DSP::Sample::Beats::Find(source, DSP::Sample::kBeats))
    DSP::Sample::Beats::Store(metadata, DSP::Sample::kBeats, beats->GetValue());
  Plexa::WriteWavMetaData(*writer, source.GetRate(), source.GetFrames(), metadata);
  {
    auto data = DSP::CreateWavDataWriter(*writer);
    const DSP::WriteSamplesFn write = DSP::GetWavWriteSamplesFn(24, true);
    const unsigned int channels = std::min(played.GetChannels(), 2u);
    Vantor::Array<float> block;
    block.SetSize(kWavBlock * channels);
    for (unsigned int frame = 0; frame < played.GetFrames(); frame += kWavBlock) {
      const unsigned int frames = std::min(kWavBlock, played.GetFrames() - frame);
      for (unsigned int i = 0; i < frames; ++i)
        for (unsigned int c = 0; c < channels; ++c) block[i * channels + c] = played.GetPlane(c)[frame + i];
      write(*data, 1.0f, Vantor::ArrayViewOfType<float>(block.GetData(), frames * channels));
    }
  }
  return writer->Finish();
}

/// Puts the REX file's slices, at twice their positions and without tails,
/// on the engine that now plays the WAV rendering.
void DecodeSlices(Engine& engine, Vantor::ArrayViewOfType<const unsigned char> records) {
  const Nodal::Transaction step(engine, {});
  const Engine::Transaction edit(engine, {});
  Vantor::Data::Decoder decoder(records);
  while (!decoder.AtEnd() && !decoder.IsFailed()) {
    std::int32_t position = 0;
    Vantor::ArrayViewOfType<const unsigned char> settings;
    Vantor::Data::Decode(decoder, position);
    Vantor::Data::Decode(decoder, settings);
    if (decoder.IsFailed()) break;
    Sampler::Group& group = engine.AddSlice(kREXScale * position, false);
    group.Paste(settings);
    engine.EnableTail(group, false);
    // The pasted settings hold the REX position; a drag would clamp it
    // against neighbours that are still at theirs.
    EngineImpl::Of(engine).SetSliceProperty(group, kPosition, kREXScale * position, {});
  }
}

/// One REX file to one preset; false when anything of it failed.
bool Convert(BatchImporter& importer, Vantor::WStringView relative, Vantor::WStringView name,
             Vantor::Array<unsigned char>& records) {
  Engine& engine = importer.GetEngine();
  const Vantor::WString path = Join(Join(importer.GetSource().GetView(), relative).GetView(), name);
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogTrace, name);
  const bool opened = engine.Open(path.GetView());
  importer.Refresh();
  importer.FlushPool();
  Vantor::Reference<DSP::Sample> source(&engine.GetSample());
  Vantor::Reference<DSP::Sample> played = GetPlayback(engine);
  if (!opened || played.Get() == Vantor::Detail::NullInstance<DSP::Sample>::instance) return false;

  const Vantor::WString folder = Join(importer.GetOutputRoot().GetView(), relative);
  Vantor::File::CreatePath(folder.GetView());
  const Vantor::WString preset = importer.TakePresetPath(
      Vantor::File::CorrectExtension(Join(folder.GetView(), name).GetView(), engine.OnGetFileExtension()).GetView());
  const Vantor::WString wav = Vantor::File::CorrectExtension(preset.GetView(), L"wav");
  EncodeSlices(engine, records);
  if (!WriteWav(wav.GetView(), *played, *source)) return false;
  played = nullptr;
  engine.SetSample(*DSP::Sample::Retrieve(wav.GetView()), false);
  DecodeSlices(engine, records.GetView());
  // A preset that did not save keeps its WAV, so the audio is not lost.
  if (!importer.Save(preset.GetView())) return false;
  if (importer.IsEmbedding()) Vantor::System::Delete(wav.GetView());
  return true;
}

}  // namespace

bool RunRexImport(Vantor::Reference<BatchImporter> importer, const BatchImporter::RunFlag& running, float& progress) {
  Walk(*importer, {}, [&](Vantor::WStringView, Vantor::WStringView) { ++importer->total; });
  Vantor::Array<unsigned char> records;
  Walk(*importer, {}, [&](Vantor::WStringView relative, Vantor::WStringView name) {
    BatchImporter::CheckRunning(running);
    if (!Convert(*importer, relative, name, records)) ++importer->failed;
    importer->done += 1;
    progress = static_cast<float>(importer->done + 1) / static_cast<float>(importer->total + 1);
  });
  if (importer->failed == 0) return true;
  Vantor::CString message = Vantor::ToCString(importer->failed);
  message.Append(Vantor::CStringView(" of "));
  message.Append(Vantor::ToCString(importer->total).GetView());
  message.Append(Vantor::CStringView(" files failed"));
  RaiseImportMessage(message.GetView());
}

}  // namespace Kerf
