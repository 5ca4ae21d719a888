#include "audio/dsp/Sample.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Network.h"
#include "audio/network/ParamTransaction.h"
#include "audio/sampler/Group.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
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
//
// A region record (GetRegions writes one per slice, SetRegions reads the
// first), each value a byte array:
//
//   key         name                 bytes
//   ----------  -------------------  ----------------------------------------------
//   0xF1024FB4  SamplePath           the file name, one 16-bit unit per character
//   0x7C8D1241  Trim                 start, length, available length (signed 32)
//   0x15723891  key span             key (low byte, 0xFF for none) twice, then 1
//   0x01EB2C79  Parameters           a nested record of the five values and flag:
//   0x0DE236DD    Pitch              Main page parameter 0
//   0x7C85A904    Gain               Main page parameter 2
//   0x0B881424    Pan                Main page parameter 3
//   0xA7F2B5DD    Attack             amplitude-envelope page parameter 0
//   0x9F5B7F46    Release            amplitude-envelope page parameter 2
//   0x8AB96EB1    flag               1 byte, 0
//   0x6F2D3E9A  group settings       written: the group's Copy (output byte first)
//   0x6F2D3E9B  group settings, too  read: the same without the output byte

namespace Kerf {

namespace {

using SliceEvents = Vantor::Sequence<unsigned int, Vantor::Array<unsigned int>>;

constexpr unsigned int kDefaultPPQ = 384;
constexpr std::uint16_t kHighestKey = 127;

constexpr unsigned int NoteOn(std::uint16_t key) { return 0x037F0090u | unsigned{key} << 8; }
constexpr unsigned int NoteOff(std::uint16_t key) { return 0x03000080u | unsigned{key} << 8; }

constexpr Vantor::Key32 kSamplePath{0xF1024FB4u};
constexpr Vantor::Key32 kTrim{0x7C8D1241u};
constexpr Vantor::Key32 kKeySpan{0x15723891u};
constexpr Vantor::Key32 kParameters{0x01EB2C79u};
constexpr Vantor::Key32 kPitch{0x0DE236DDu};
constexpr Vantor::Key32 kGain{0x7C85A904u};
constexpr Vantor::Key32 kPan{0x0B881424u};
constexpr Vantor::Key32 kAttack{0xA7F2B5DDu};
constexpr Vantor::Key32 kRelease{0x9F5B7F46u};
constexpr Vantor::Key32 kRegionFlag{0x8AB96EB1u};
constexpr Vantor::Key32 kGroupSettings{0x6F2D3E9Au};
constexpr Vantor::Key32 kGroupStates{0x6F2D3E9Bu};

/// The Main page's pitch, gain and pan.
constexpr std::uint16_t kPitchParam = 0;
constexpr std::uint16_t kGainParam = 2;
constexpr std::uint16_t kPanParam = 3;

using Regions = Vantor::Array<Vantor::Data::Dynamic>;

/// The nested record under key, made and stored when absent.
Vantor::Data::Dynamic& NestedRecord(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  const Vantor::Address address = Vantor::Address::Of<Vantor::Data::Dynamic>(key);
  Vantor::Object* found = nullptr;
  record.OnQueryObject(address, found);
  if (found) return *static_cast<Vantor::Data::Dynamic*>(found);
  auto* made = new (Vantor::Heap{}) Vantor::Data::Dynamic();
  Vantor::Reference<Vantor::Object> held(made);
  record.OnStoreObject(address, held);
  return *made;
}

/// The region record of one slice.
void FillRegion(Vantor::Data::Dynamic& record, const Engine::Slice& slice, const DSP::Sample& sample) {
  Vantor::Array<unsigned char> path;
  Vantor::Data::Encoder units(path);
  Vantor::Data::Detail::EncodeUnits(units, sample.GetName().GetView());
  ORV::StoreSetting(record, kSamplePath, std::move(path));
  const std::int32_t trim[3] = {slice.start, slice.length, slice.available};
  StoreBytes(record, kTrim, {reinterpret_cast<const unsigned char*>(trim), sizeof trim});
  const auto key = static_cast<unsigned char>(slice.key == Engine::Slice::kNoKey ? 0xFF : slice.key & 0xFF);
  const unsigned char span[3] = {key, key, 1};
  StoreBytes(record, kKeySpan, {span, 3});
  Vantor::Data::Dynamic& parameters = NestedRecord(record, kParameters);
  const Sampler::Group& group = *slice.group;
  const Sampler::Group::Page main = group.GetMainPage();
  const Sampler::Group::Page ampEnv = group.GetAmpEnvPage();
  StoreValue(parameters, kPitch, main[kPitchParam].GetBits());
  StoreValue(parameters, kGain, main[kGainParam].GetBits());
  StoreValue(parameters, kPan, main[kPanParam].GetBits());
  StoreValue(parameters, kAttack, ampEnv[0].GetBits());
  StoreValue(parameters, kRelease, ampEnv[2].GetBits());
  StoreValue<std::uint8_t>(parameters, kRegionFlag, 0);
  ORV::StoreSetting(record, kGroupSettings, group.Copy());
}

/// A main-page parameter from its stored bits; 0 when absent.
void SetMainParameter(Sampler::Group& group, std::uint16_t index, Vantor::Data::Dynamic& parameters, Vantor::Key32 key) {
  Nodal::SetReal(group.GetParameters(), index, DSP::Integral32::FromBits(ReadValue<std::uint32_t>(parameters, key, 0)).GetFloat());
}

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
    mZone = CreateSilentZone();
  mTailDefault = IsREX(GetSample()) ? 0 : 1;
}

void EngineImpl::GetRegions(Regions& regions) const {
  for (const auto& entry : GetSlices().slices) {
    Vantor::Data::Dynamic record;
    FillRegion(record, entry.value, GetSample());
    regions.Append(std::move(record));
  }
}

void EngineImpl::SetRegions(const Regions& regions) {
  // An empty array used to have its first record read all the same.
  if (regions.Empty()) return;
  Vantor::Data::Dynamic record(regions[0]);
  Vantor::WString name;
  if (const Bytes* path = FindBytes(record, kSamplePath))
    Vantor::Data::Detail::DecodeUnits(path->GetValue().GetData(), path->GetValue().GetSize() / 2, name);
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(name.GetView());
  SetSample(*sample, true);

  std::int32_t trim[2] = {0, static_cast<std::int32_t>(sample->GetFrames())};
  if (const Bytes* stored = FindBytes(record, kTrim); stored && stored->GetValue().GetSize() >= sizeof trim)
    std::memcpy(trim, stored->GetValue().GetData(), sizeof trim);
  TrimTransaction::Create(*this)->SetValue(trim[0], trim[1]);

  if (const Bytes* states = FindBytes(record, kGroupStates); states && !states->GetValue().Empty()) {
    Vantor::Array<unsigned char> block;
    block.Append(static_cast<unsigned char>(0));
    for (const unsigned char byte : states->GetValue()) block.Append(byte);
    for (Sampler::Group& group : GetComponent().GetGroups()) group.Paste(block.GetView());
    return;
  }
  Vantor::Data::Dynamic& parameters = NestedRecord(record, kParameters);
  for (Sampler::Group& group : GetComponent().GetGroups()) {
    SetMainParameter(group, kGainParam, parameters, kGain);
    SetMainParameter(group, kPanParam, parameters, kPan);
    SetMainParameter(group, kPitchParam, parameters, kPitch);
  }
}

}  // namespace Kerf
