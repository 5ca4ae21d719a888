#pragma once

#include "audio/dsp/Sample.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "instrument/engine/AuditionPlayer.h"
#include "shell/Clock.h"

#include <atomic>
#include <cstdint>

namespace Plexa::Engine {

/// Previews a sample over the instrument's sound: a stereo module between
/// the instrument and the host output. Idle, its output pin is wired to its
/// input pin, so the instrument's stream passes as it is and the module
/// costs nothing. Start takes the output over and mixes the preview in (or,
/// solo, plays it alone); once nothing sounds, a main-thread clock wires
/// the pins together again. Two players take turns: a new preview starts at
/// full level while the one before fades out over 75 ms.
///
/// The preview bar calls it on the main thread:
///
///   audition.Start(*sample, false, {0, 0xFFFFFFFF});   // the whole file, mixed
///   ... audition.Playing(), audition.GetProgress() on its own clock ...
///   audition.Stop();
///
/// The volume (0..1 on the knob) carries over to the next audition module
/// of the process and across runs through the global settings. Built
/// through the engine's wrapper type (Detail::ModuleOfType): it has no
/// documents of its own.
class Audition : public Nodal::Module {
  VANTOR_OBJECT_CLASS(Audition, Nodal::Module, "Audition")
 public:
  struct Private;
  using Player = AuditionPlayer;
  using StereoPin = Nodal::PinOf<Nodal::StereoStream>;
  /// First frame and number of frames.
  using Range = Vantor::Tuple<std::uint32_t, std::uint32_t>;

  static constexpr Vantor::Key32 kClassKey{"Audition"};
  /// Where the global settings keep the volume: its float's four bytes.
  static constexpr Vantor::Key32 kVolumeKey{0x20D1C91Au};
  static constexpr float kDefaultVolume = 0.70805f;

  /// Idle, at the stored volume (else the default).
  explicit Audition(Nodal::Network& network);
  /// Stores the volume for the next module.
  ~Audition() override;

  /// Starts sample's range (moved inside the sample when it reaches past
  /// it), mixed into the instrument's sound or, solo, alone; the preview
  /// playing until now fades out, and the one before it stops. False,
  /// changing nothing, for the null sample (rate 1) and a rate that is no
  /// forward rate (not a number, 0 or below, infinite).
  bool Start(DSP::Sample& sample, bool solo, Range range);
  /// Fades both players out.
  void Stop();
  /// Whether the current preview still sounds.
  bool Playing() const noexcept;
  /// How far the current preview got, 0 to about 1; 1 while idle.
  float GetProgress() const noexcept;
  /// The level on the knob's 0..1 scale; the running preview takes it at its next block.
  void SetVolume(float volume) noexcept { mVolume.store(volume, std::memory_order_relaxed); }
  float GetVolume() const noexcept { return mVolume.load(std::memory_order_relaxed); }
  /// Recording the preview is not offered: these do nothing.
  void StartRecorder(Vantor::WStringView) {}
  void StopRecorder() {}

  StereoPin& GetInput() noexcept { return mInput; }
  StereoPin& GetOutput() noexcept { return mOutput; }
  /// Whether the output is wired to the input (idle).
  bool IsIdle() const noexcept { return mOutput.GetSource() == &mInput; }

  /// Keeps SampleRate; other variables mean nothing here.
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  /// The current process data and its block function (none while idle).
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override;

  /// The amplitude of a volume: 0.19349106 × 2^(3.5 × volume) − 0.19349106,
  /// the volume text's curve, 2^x by a cubic: 0 at 0, about 0.885 at the
  /// default, about 1.996 at 1. No lock, no allocation.
  static float Amplitude(float volume) noexcept;

 private:
  StereoPin mInput;
  StereoPin mOutput;
  float mSampleRate = 1.0f;
  std::atomic<float> mVolume{kDefaultVolume};
  ORV::Clock mClock;
};

}  // namespace Plexa::Engine
