/*
 * Finds or creates a module's engine for a key and hands its extensions to voice blocks in
 * rotation. Standard adds a single extension in its constructor; that one forwards each start to
 * the block, reads positions back from it and reports no lanes rendered.
 */
#include "audio/sampler/EngineX.h"

#include "audio/sampler/VoiceBlockImpl.h"

namespace Sampler {

void EngineX::GetParameters(Descriptions) {}

void EngineX::Prepare(Group&) {}

EngineX& EngineX::Aquire(Vantor::Data::Dynamic& module, Vantor::Key32 key) {
  Vantor::Object* stored = nullptr;
  module.OnQueryObject(AddressOf(key), stored);
  if (stored && stored->IsA<EngineX>()) return static_cast<EngineX&>(*stored);
  // An empty slot and a stored object of another type both lead here; made's own hold on the
  // engine ends on return.
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{}) Standard());
  EngineX& engine = static_cast<EngineX&>(*made);
  // Where the lookup looks: stored under Standard's own type, every later
  // lookup missed it and made one more engine.
  module.OnStoreObject(AddressOf(key), made);
  return engine;
}

VoiceBlockX& EngineX::TakeExtension() noexcept {
  // The last item is dereferenced unchecked, so an engine must add an extension before a block
  // takes one.
  VoiceBlockX& extension = *mExtensions.GetLast();
  mExtensions.Add(extension);
  return extension;
}

void Standard::VoiceBlockX::Start(VoiceBlockImpl& block, std::uint32_t lane, double start, double end, float rate,
                                  bool reverse, const float*, const DSP::Integral32*) noexcept {
  block.StartPlayback(lane, start, end, rate, reverse);
}

void Standard::VoiceBlockX::Update(VoiceBlockImpl&, const V4&, const V4&, const V4&) noexcept {}

Standard::VoiceBlockX::V4 Standard::VoiceBlockX::ProcessSamples(unsigned int, V4*) noexcept {
  return Vantor::Vec::kFalseV4;
}

Standard::VoiceBlockX::V4 Standard::VoiceBlockX::ProcessSamples(unsigned int, DSP::Stereo<V4>*) noexcept {
  return Vantor::Vec::kFalseV4;
}

Standard::VoiceBlockX::V4 Standard::VoiceBlockX::GetPosition(const VoiceBlockImpl& block) const noexcept {
  // Floats hold every whole frame exactly only up to 16777216.
  return V4{static_cast<float>(block.position[0]), static_cast<float>(block.position[1]),
            static_cast<float>(block.position[2]), static_cast<float>(block.position[3])};
}

}  // namespace Sampler
