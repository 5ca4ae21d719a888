#pragma once

#include "audio/dsp/Delay.h"
#include "audio/dsp/Stereo.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <atomic>
#include <cstdint>

namespace Nodal::Core {
class Stream;
}

namespace Plexa::Engine {

/// Processing-delay compensation of one connection of an engine module: when
/// its stereo inputs arrive with different delays, each early one is run
/// through a delay unit so that all line up with the latest, and the
/// module's components read the units in their inputs' places. Built on the
/// main thread when the module connects; the audio thread runs Process once
/// per block. Units carry over to the next connection when their delay and
/// capacity still fit, so their audio survives a re-connection.
class PDC final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(PDC, Vantor::Object, "Plexa::Engine::PDC")
 public:
  class Unit;
  using Units = Vantor::Array<Vantor::Reference<Unit>>;

  /// The smallest ring below which nothing is made.
  static constexpr unsigned int kMinimumRing = 1024;

  /// No compensation: the module's own inputs pass.
  PDC() = default;

  /// The compensation of inputs (the module's streams in pin order) at a
  /// block capacity of capacity frames. Units of previous are taken over in
  /// their order while the next one has the delay needed and at least the
  /// capacity; other units are new.
  static Vantor::Reference<PDC> Create(Nodal::Core::Stream* const* inputs, std::uint64_t count,
                                       unsigned int capacity, const PDC& previous);
  /// Frames of the ring of a unit: the smallest power of two that holds a
  /// block and the delay (a ring of the delay or less would wrap and
  /// misalign), and at least kMinimumRing.
  static unsigned int GetRingSize(unsigned int capacity, std::uint32_t delay) noexcept;

  /// Whether some stereo input's delay is below the largest.
  bool IsEnabled() const noexcept { return !mUnits.Empty(); }
  /// The largest delay of the stereo inputs, in frames.
  std::uint32_t GetMaxDelay() const noexcept { return mMaxDelay; }
  const Units& GetUnits() const noexcept { return mUnits; }
  /// The module's inputs with each early stereo input replaced by its unit.
  Nodal::Core::Stream* const* GetInputs() const noexcept { return mInputs.GetData(); }

  /// Runs every unit for one block. Audio thread: no lock, no allocation.
  void Process(unsigned int frames) const noexcept;

 private:
  std::uint32_t mMaxDelay = 0;
  Units mUnits;
  Vantor::Array<Nodal::Core::Stream*> mInputs;
};

/// One compensated input: a stereo stream holding its source's audio
/// delayed by a fixed number of frames, through a ring of stereo frames.
class PDC::Unit final : public Nodal::StereoStream {
 public:
  /// Zeroed buffers of capacity frames; a zeroed ring of ringSize frames (a
  /// power of two above delay).
  Unit(unsigned int capacity, unsigned int ringSize, std::uint32_t delay);

  unsigned int GetCapacity() const noexcept { return mCapacity; }
  /// Frames by which the unit delays its source.
  std::uint32_t GetCompensation() const noexcept { return mCompensation; }
  unsigned int GetRingSize() const noexcept { return static_cast<unsigned int>(mMaster.GetSize()); }
  /// The stream the unit delays. Main thread, while connecting.
  void SetSource(const Nodal::StereoStream& source) noexcept { mSource.store(&source, std::memory_order_relaxed); }

  /// Writes the block of the source into the ring and reads the frames of
  /// the delay before into the unit's buffers. Audio thread.
  void Process(unsigned int frames) noexcept;

 private:
  unsigned int mCapacity;
  std::uint32_t mCompensation;
  DSP::Delay::Master mMaster;
  DSP::Delay::Processor<DSP::Stereo<float>>* mLine;
  unsigned int mWrite = 0;
  /// An earlier connection's block function may still run the unit while
  /// the main thread points it at its new source.
  std::atomic<const Nodal::StereoStream*> mSource{nullptr};
};

}  // namespace Plexa::Engine
