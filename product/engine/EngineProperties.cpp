#include "audio/dsp/Sample.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Network.h"
#include "framework/core/Sequence.h"
#include "product/engine/EngineImpl.h"

// The engine's answers to the framework's generic protocol besides the
// engine interface:
//
//   value type                        key         operation        meaning
//   --------------------------------  ----------  ---------------  ---------------------------
//   Sequence<tick, Array<unsigned>>   empty       OnGetProperty2   the slices as MIDI notes
//   Reference<DSP::Sample>            0xDB03F856  OnGetProperty2   the REX rendering, or the
//                                                                  null sample
//   DSP::Sample                       "content"   OnStoreObject,   the loop sample: storing
//                                                 OnQueryObject    loads it, querying gives it
//
// A MIDI event word, least significant byte first: status, key, velocity,
// message length 3.

namespace Kerf {

namespace {

using SliceEvents = Vantor::Sequence<unsigned int, Vantor::Array<unsigned int>>;

constexpr unsigned int kDefaultPPQ = 384;
constexpr std::uint16_t kHighestKey = 127;

constexpr unsigned int NoteOn(std::uint16_t key) { return 0x037F0090u | unsigned{key} << 8; }
constexpr unsigned int NoteOff(std::uint16_t key) { return 0x03000080u | unsigned{key} << 8; }

void AddEvent(SliceEvents& events, double tick, unsigned int event) {
  events.Retrieve(static_cast<unsigned int>(tick)).Append(event);
}

}  // namespace

void EngineImpl::GetSliceEvents(SliceEvents& events) {
  const DSP::Integral32 ppq = GetNetwork().GetVariable(Nodal::Core::kPPQ, DSP::Integral32(static_cast<std::int32_t>(kDefaultPPQ)));
  const double ticks = static_cast<double>(static_cast<float>(ppq.GetInt())) * GetNumBeats();
  const SliceMap& map = GetSlices();
  const double start = map.trimStart;
  const double length = map.trimLength;
  const double perFrame = 1.0 / length;
  const unsigned int count = map.slices.GetSize();
  for (unsigned int i = 0; i + 1 < count; ++i) {
    const Slice& slice = map.slices[i].value;
    if (slice.key > kHighestKey) continue;
    AddEvent(events, (slice.start - start) * ticks * perFrame, NoteOn(slice.key));
    AddEvent(events, (slice.start + slice.length - 1 - start) * ticks * perFrame, NoteOff(slice.key));
  }
  // The last note ends exactly at the end of the trim range.
  if (count > 0) {
    const Slice& last = map.slices[count - 1].value;
    if (last.key <= kHighestKey) {
      AddEvent(events, (last.start - start) * ticks / length, NoteOn(last.key));
      AddEvent(events, ticks, NoteOff(last.key));
    }
  }
  // The exported notes play the slices by key, not the loop.
  SetMode(static_cast<std::uint8_t>(GetMode() & ~1u));
}

void EngineImpl::OnGetProperty2(Vantor::Address address, void* value) {
  if (address == Vantor::Address::Of<SliceEvents>(Vantor::Key32())) {
    GetSliceEvents(*static_cast<SliceEvents*>(value));
    return;
  }
  if (address == Vantor::Address::Of<Vantor::Reference<DSP::Sample>>(kREXRenderingKey)) {
    auto* rendering = static_cast<TemporarySample*>(mPlayback.renderings.Find(RenderCache::REXKey(GetSample())));
    DSP::Sample* found = rendering && rendering->rendered ? rendering : Vantor::Detail::NullInstance<DSP::Sample>::instance;
    *static_cast<Vantor::Reference<DSP::Sample>*>(value) = found;
    return;
  }
  Engine::OnGetProperty2(address, value);
}

void EngineImpl::OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) {
  if (address != Vantor::Address::Of<DSP::Sample>(kContentKey)) {
    Engine::OnStoreObject(address, object);
    return;
  }
  auto* sample = static_cast<DSP::Sample*>(object.Get());
  if (!sample || sample == Vantor::Detail::NullInstance<DSP::Sample>::instance) return;
  SetSample(*sample, true);
}

void EngineImpl::OnQueryObject(Vantor::Address address, Vantor::Object*& object) {
  if (address == Vantor::Address::Of<DSP::Sample>(kContentKey)) {
    object = &GetSample();
    return;
  }
  Engine::OnQueryObject(address, object);
}

bool EngineImpl::OnImport(Vantor::WStringView fileName, Vantor::WString&) {
  Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(fileName);
  if (sample->IsFailedLoad() || sample.Get() == Vantor::Detail::NullInstance<DSP::Sample>::instance) return false;
  SetSample(*sample, true);
  return true;
}

void EngineImpl::OnRelocateResources(const RelocationMap& relocations) {
  Engine::OnRelocateResources(relocations);
  if (Sampler::Zone* first = Sampler::GetZone(*this, 0))
    mZone = first;
  else
    mZone = new (Vantor::Heap{}) Sampler::Zone(GetComponent(), *Vantor::Detail::NullInstance<DSP::Sample>::instance);
  mTailDefault = IsREX(GetSample()) ? 0 : 1;
}

void EngineImpl::GetRegions(Vantor::Array<Vantor::Data::Dynamic>&) const {}

void EngineImpl::SetRegions(const Vantor::Array<Vantor::Data::Dynamic>&) {}

}  // namespace Kerf
