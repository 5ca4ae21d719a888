// libFuzzer target: one input read as a pasted group block (the clipboard
// holds whatever another instance copied), as a zone settings block (stored
// states carry them) and, two bytes a character, as text typed into the
// sampler's time and speed fields. Each must stay inside the input; a
// restored zone keeps its ranges inside its sample, and a parsed value
// stays inside 0..1.

#include "audio/sampler/Global.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/fuzz/SamplerFuzzing.h"
#include "framework/core/Allocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Vantor::Reference;

/// The shared rig with one zone on a sample of 1000 frames.
struct World : Sampler::Fuzzing::Rig {
  World() {
    const Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(), 44100.0f, 2, 1000));
    zone = new (Vantor::Heap{}) Sampler::Zone(target->GetComponent(), *sample);
  }

  Sampler::Zone* zone = nullptr;
};

void CheckParsed(DSP::Integral32 (*parse)(Vantor::WStringView), Vantor::WStringView text) {
  const float value = parse(text).GetFloat();
  if (!(value >= 0.0f && value <= 1.0f)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data, data + size);
  const Vantor::ArrayViewOfType<const unsigned char> view(bytes.data(), static_cast<unsigned int>(bytes.size()));

  Sampler::Group& group = *world.target->GetComponent().GetGroups().begin();
  group.Paste(view);

  Vantor::Data::Decoder block(view);
  world.zone->Restore(block);
  const std::int32_t trimStart = world.zone->GetTrim().Get<0>(), trimLength = world.zone->GetTrim().Get<1>();
  const std::int32_t loopStart = world.zone->GetLoop().Get<0>(), loopLength = world.zone->GetLoop().Get<1>();
  if (trimStart < 0 || trimLength < 1 || trimStart + trimLength > 1000) __builtin_trap();
  if (loopStart < trimStart || loopLength < 1 || loopStart + loopLength > trimStart + trimLength) __builtin_trap();

  std::vector<wchar_t> text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  // Text fields hand over views of their own storage, never a null pointer.
  const Vantor::WStringView typed(text.empty() ? L"" : text.data(), static_cast<unsigned int>(text.size()));
  CheckParsed(&Sampler::Global::StringToEnvelopeTime, typed);
  CheckParsed(&Sampler::Global::SetLfoSpeed<false>, typed);
  CheckParsed(&Sampler::Global::SetLfoSpeed<true>, typed);
  return 0;
}
