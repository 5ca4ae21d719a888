// libFuzzer target: one input as a sample file. The loading constructor,
// which lists the chunks and decodes the audio straight from the file, must
// make the sample the readers make of the file unpacked whole, or leave the
// failed-load sample where they refuse it; anything but a chunk file of a
// form type they read fails to load.

#include "audio/dsp/Sample.h"

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using Vantor::Fuzz::Check;

/// What the readers need of the framework, for the whole run.
struct World {
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
};

bool IsFailedLoad(const DSP::Sample& sample) {
  return sample.GetRate() == 1.0f && sample.GetChannels() == 1 && sample.GetFrames() == 1 &&
         sample.GetPlane(0)[0] == 0.0f;
}

bool SameAudio(const DSP::Sample& a, const DSP::Sample& b) {
  if (a.GetRate() != b.GetRate() || a.GetChannels() != b.GetChannels() || a.GetFrames() != b.GetFrames()) return false;
  for (unsigned int c = 0; c < a.GetChannels(); ++c)
    if (std::memcmp(a.GetPlane(c), b.GetPlane(c), sizeof(float) * a.GetFrames()) != 0) return false;
  return true;
}

template <class Entry>
bool SameEntry(DSP::Sample& a, DSP::Sample& b, Vantor::Key32 key) {
  const Entry* x = Entry::Find(a, key);
  const Entry* y = Entry::Find(b, key);
  return (!x && !y) || (x && y && x->GetValue() == y->GetValue() && x->tag == y->tag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const Vantor::ArrayViewOfType<const unsigned char> bytes(data, static_cast<unsigned int>(size));
  Vantor::File::ResourcePool::Token token;
  token.name = L"fuzz.wav";
  token.path = L"fuzz.wav";
  Vantor::File::InStream stream = Vantor::File::ReadMemory(bytes);
  const Vantor::Reference<DSP::Sample> loaded = DSP::Sample::Create(token, stream);

  const std::string_view type = size >= 12 ? std::string_view(reinterpret_cast<const char*>(data) + 8, 4) : "";
  const std::string_view container = size >= 4 ? std::string_view(reinterpret_cast<const char*>(data), 4) : "";
  const bool chunkFile = container == "RIFF" || container == "FORM";
  if (!chunkFile || (type != "WAVE" && type != "AIFF" && type != "AIFC")) {
    Check(IsFailedLoad(*loaded), "only WAV and AIFF files load without a loader registered");
    return 0;
  }
  Vantor::Data::Dynamic chunks;
  Vantor::File::kRIFF.OnUnpack(bytes, chunks, Vantor::File::ErrorHandler());
  DSP::Sample parsed(Vantor::WString(), 1.0f, 1, 1);
  try {
    if (type == "WAVE")
      parsed.LoadWAVE(chunks);
    else
      parsed.LoadAIFF(chunks, type == "AIFC");
  } catch (const DSP::Sample::Failure&) {
    Check(IsFailedLoad(*loaded), "a file the readers refuse gives the failed-load sample");
    return 0;
  }
  Check(SameAudio(*loaded, parsed), "the loaded audio is the parsed file's");
  Check(SameEntry<DSP::Sample::Loop>(*loaded, parsed, DSP::Sample::kLoop), "the loop is the parsed file's");
  Check(SameEntry<DSP::Sample::Beats>(*loaded, parsed, DSP::Sample::kBeats), "the beats are the parsed file's");
  return 0;
}
