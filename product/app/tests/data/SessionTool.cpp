// Test tool: the product's instance on the standalone host's virtual devices,
// in the user folders of the environment (HOME).
//
//   kerf_session_tool slice <loop.wav> [<state>]
//                                        imports the loop, slices it by
//                                        transients and quits, which stores
//                                        the last session as the application
//                                        does, and stores the engine as the
//                                        plug-ins' default patch; writes the
//                                        plug-in state chunk to the file
//                                        <state> when given
//   kerf_session_tool print              restores the last session and quits
//   kerf_session_tool tempo <bpm>        restores the last session, sets its
//                                        transport's tempo (the tempo of the
//                                        clock events a script's processor
//                                        sees) and quits, which stores it
//
// All print the engine's sample as the file system found it, "sample <path>",
// then a line "resolution <frames>", "tempo <bpm>" and the engine's slices,
// one line each: "slice <start> <length> <key>".

#include "audio/dsp/Sample.h"
#include "framework/core/Encoder.h"
#include "framework/core/UTF8.h"
#include "framework/core/Dynamic.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Library.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Transport.h"
#include "product/app/Start.h"
#include "product/engine/Engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Vantor::System::AudioPlugin;

/// The engine's transport, which the engine makes with itself.
Plexa::Engine::Transport& TransportOf(Kerf::Engine& engine) {
  return *Vantor::Data::Detail::Setter<Plexa::Engine::Transport, true>::Get(engine, Vantor::Key32());
}

void Print(Kerf::Engine& engine) {
  Vantor::CString name;
  Vantor::EncodeUTF8(engine.GetSample().GetName().GetView(), name);
  std::printf("sample %.*s\n", static_cast<int>(name.GetSize()), name.GetData());
  std::printf("resolution %g\n", static_cast<double>(engine.GetResolution()));
  std::printf("tempo %g\n", static_cast<double>(TransportOf(engine).GetTempo()) * 60.0);
  for (const auto& entry : engine.GetSlices().slices)
    std::printf("slice %d %d %u\n", entry.value.start, entry.value.length, entry.value.key);
}

/// What a plug-in instance starts from: the engine's own encoding in the global settings.
void StoreDefaultPatch(Plexa::Instance& instance) {
  using ByteBlock = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  Vantor::Reference<ByteBlock> patch(*new (Vantor::Heap{}) ByteBlock());
  Vantor::Data::Encoder encoder(patch->GetValue());
  instance.GetEngine().Encode(encoder);
  Vantor::Data::Detail::Setter<ByteBlock>::Set(instance.GetLibrary().GetSettings(), Plexa::Instance::kDefaultPatchKey,
                                               *patch);
}

int Run(const char* mode, const char* argument, const char* state) {
  Vantor::Testing::StandaloneHost host(0, 2);
  AudioPlugin::Configuration configuration;
  AudioPlugin::OnConfigure(configuration);
  AudioPlugin::Client& client = *AudioPlugin::OnCreate(host.Get(), configuration);
  host.Attach(client);
  client.OnInit();
  host.Start();
  auto& instance = static_cast<Plexa::Instance&>(client);
  if (!instance.GetEngine().IsA<Kerf::Engine>()) return 2;
  auto& engine = static_cast<Kerf::Engine&>(static_cast<Sampler::Engine&>(instance.GetEngine()));
  if (std::strcmp(mode, "slice") == 0) {
    Vantor::WString path;
    Vantor::DecodeUTF8(Vantor::CStringView(argument), path);
    engine.SetSample(*DSP::Sample::Retrieve(path.GetView()), false);
    engine.Detect(0.75f);
    StoreDefaultPatch(instance);
  }
  if (std::strcmp(mode, "tempo") == 0) TransportOf(engine).SetTempo(std::atof(argument) / 60.0);
  Print(engine);
  if (state) {
    Vantor::Array<unsigned char> chunk;
    client.OnGetPluginChunk(chunk);
    std::FILE* file = std::fopen(state, "wb");
    if (!file || std::fwrite(chunk.GetData(), 1, chunk.GetSize(), file) != chunk.GetSize() || std::fclose(file) != 0)
      return 1;
  }
  host.Quit();
  return 0;
}

}  // namespace

/// Beats per minute the transport takes: what its view accepts.
bool IsTempo(const char* text) {
  char* end = nullptr;
  const double bpm = std::strtod(text, &end);
  return end != text && *end == 0 && bpm >= Plexa::Engine::Transport::kMinTempo * 60.0 &&
         bpm <= Plexa::Engine::Transport::kMaxTempo * 60.0;
}

int main(int argc, char** argv) {
  const bool slice = (argc == 3 || argc == 4) && std::strcmp(argv[1], "slice") == 0;
  const bool tempo = argc == 3 && std::strcmp(argv[1], "tempo") == 0 && IsTempo(argv[2]);
  if (!slice && !tempo && !(argc == 2 && std::strcmp(argv[1], "print") == 0)) {
    std::fprintf(stderr, "usage: %s slice <loop.wav> [<state>] | tempo <bpm, 1 to 999.9> | print\n", argv[0]);
    return 2;
  }
  Vantor::Object& platform = Vantor::System::AquireLibrary();
  platform.Retain();
  Kerf::Start();
  const int status = Run(argv[1], argc >= 3 ? argv[2] : "", argc == 4 ? argv[3] : nullptr);
  platform.Release();
  return status;
}
