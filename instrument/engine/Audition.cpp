#include "instrument/engine/Audition.h"

#include "audio/network/Network.h"
#include "framework/core/Array.h"
#include "framework/core/Encoder.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace Plexa::Engine {

static_assert(Audition::kClassKey.GetValue() == 0x97B97082u);

struct Audition::Private {
  class ProcessData;
  using Info = TProcessInfo<false>;

  /// The module's current process data.
  static ProcessData& GetData(const Audition& module) noexcept;

  /// One block: the instrument's stream (mix) or silence (solo), then the
  /// current player and, while it sounds, the one before it. Audio thread:
  /// no lock, no allocation.
  template <bool kSolo>
  static void OnProcess(unsigned int frames, const Info& info) noexcept;
  /// Restores the idle wiring once neither player sounds (main thread).
  static void OnClock(void* audition);
};

/// What the audio thread runs: the two players (the current one at index
/// current, the one before it at the other) and the block function, mix or
/// solo, none while idle. Start makes a new one from the old, so the
/// players are shared by both and a stop flag reaches the running block at
/// once; the processor holds the old one until it is gone.
class Audition::Private::ProcessData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ProcessData, Vantor::Object, "Plexa::Engine::Audition::Private::ProcessData")
 public:
  /// Idle: two idle players, no block function.
  explicit ProcessData(Audition& module)
      : audition(&module), players{new (Vantor::Heap{}) Player(), new (Vantor::Heap{}) Player()} {}
  /// The same players and index, no block function.
  ProcessData(const ProcessData& other) : Object(), audition(other.audition), current(other.current) {
    players[0] = other.players[0];
    players[1] = other.players[1];
  }

  Player& Current() const noexcept { return *players[current]; }
  Player& Previous() const noexcept { return *players[current ^ 1]; }

  Audition* audition;
  Vantor::Reference<Player, false> players[2];
  std::uint32_t current = 0;
  BlockFunction blockFunction = nullptr;
};

Audition::Private::ProcessData& Audition::Private::GetData(const Audition& module) noexcept {
  return static_cast<ProcessData&>(module.GetProcessData());
}

template <bool kSolo>
void Audition::Private::OnProcess(unsigned int frames, const Info& info) noexcept {
  const ProcessData& data = info.GetProcessData<ProcessData>();
  const auto& in = info.GetInput<Nodal::StereoStream>(0);
  const auto& out = info.GetOutput<Nodal::StereoStream>(0);
  const unsigned int n = std::min({frames, in.GetFrames(), out.GetFrames()});
  const float amplitude = Amplitude(data.audition->GetVolume());
  Player& current = data.Current();
  Player& previous = data.Previous();
  const bool currentStopped = current.IsStopped();
  const bool previousStopped = previous.IsStopped();
  const bool previousRendered = previous.IsActive() && (!previousStopped || previous.GetGain() > Player::kSilence);

  float* left = out.GetChannel(0);
  float* right = out.GetChannel(1);
  if constexpr (kSolo) {
    std::fill_n(left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
  } else {
    std::copy_n(in.GetChannel(0), n, left);
    std::copy_n(in.GetChannel(1), n, right);
  }
  current.Render(left, right, n, amplitude, currentStopped);
  if (previousRendered) previous.Render(left, right, n, amplitude, previousStopped);
}

void Audition::Private::OnClock(void* context) {
  Audition& module = *static_cast<Audition*>(context);
  const ProcessData& data = GetData(module);
  if (data.Current().Sounds() || data.Previous().Sounds()) return;
  module.mInput.AddDestination(module.GetAccess(), module.mOutput);
  module.mClock.Stop();
  module.SetProcessData(*new (Vantor::Heap{}) ProcessData(module));
}

namespace {

/// The stored volume, or the default.
float StoredVolume() {
  if (!ORV::Library::Exists()) return Audition::kDefaultVolume;
  const ORV::Bytes* stored = ORV::FindSetting(ORV::global->GetSettings(), Audition::kVolumeKey);
  if (!stored || stored->GetValue().GetSize() < sizeof(float)) return Audition::kDefaultVolume;
  float volume;
  std::memcpy(&volume, stored->GetValue().GetData(), sizeof volume);
  return volume;
}

/// A rate a preview can step by: forward and finite, and not the null sample's 1.
bool Playable(float rate) noexcept { return rate > 0.0f && std::isfinite(rate) && rate != 1.0f; }

}  // namespace

Audition::Audition(Nodal::Network& network)
    : Nodal::Module(network, kClassKey), mInput(GetAccess(), true), mOutput(GetAccess(), false) {
  static_assert(std::bit_cast<std::uint32_t>(kDefaultVolume) == 0x3F3542C4u);
  mVolume.store(StoredVolume(), std::memory_order_relaxed);
  SetProcessData(*new (Vantor::Heap{}) Private::ProcessData(*this));
  mInput.AddDestination(GetAccess(), mOutput);
}

Audition::~Audition() {
  if (!ORV::Library::Exists()) return;
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, GetVolume());
  ORV::StoreSetting(ORV::global->GetSettings(), kVolumeKey, std::move(bytes));
}

bool Audition::Start(DSP::Sample& sample, bool solo, Range range) {
  if (!Playable(sample.GetRate())) return false;
  auto& data = *new (Vantor::Heap{}) Private::ProcessData(Private::GetData(*this));
  SetProcessData(data);
  data.Current().Stop();
  data.current ^= 1;
  const unsigned int frames = sample.GetFrames();
  const unsigned int length = std::min(std::max(range.Get<1>(), 1u), frames);
  const unsigned int first = std::min(range.Get<0>(), frames - length);
  data.players[data.current] = new (Vantor::Heap{}) Player(mSampleRate, sample, first, length);
  data.blockFunction = solo ? &Private::OnProcess<true> : &Private::OnProcess<false>;
  mOutput.RemoveSource(GetAccess());
  mClock.Start_(this, &Private::OnClock);
  return true;
}

void Audition::Stop() {
  const Private::ProcessData& data = Private::GetData(*this);
  data.Current().Stop();
  data.Previous().Stop();
}

bool Audition::Playing() const noexcept { return Private::GetData(*this).Current().Sounds(); }

float Audition::GetProgress() const noexcept { return Private::GetData(*this).Current().GetProgress(); }

void Audition::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  if (key == Nodal::Core::kSampleRate) mSampleRate = value.GetFloat();
}

void Audition::OnConnect(ConnectFlags, TProcessInfo<true>& info) {
  Private::ProcessData& data = Private::GetData(*this);
  info.SetProcessData(data);
  info.SetBlockFunction(data.blockFunction);
}

float Audition::Amplitude(float volume) noexcept {
  constexpr float kScale = 0.19349106f;
  // Kept to the exponents of a float, so that no volume makes the integer
  // part overflow.
  const float x = std::clamp(3.5f * volume, -126.0f, 127.0f);
  const long n = std::lrint(x);
  const float f = x - static_cast<float>(n);
  const float power = std::ldexp(1.0f + f * (0.693f + f * (0.242f + f * 0.056f)), static_cast<int>(n));
  return kScale * power - kScale;
}

}  // namespace Plexa::Engine
