#pragma once

#include "audio/dsp/FFT.h"
#include "audio/timestretch/NullAnalysis.h"
#include "audio/timestretch/NullPlayer.h"
#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/system/Vec.h"

#include <cstdint>

// The process-wide time-stretch library: the cache folder of the analyses,
// the FFT plan every analysis and player shares, the per-bin ramp and bin
// tables of the render code and the null analysis and player.
//
//   Vantor::Reference<Vantor::Object> chrona(Chrona::AquireLibrary());
//   Vantor::Reference<Chrona::Analysis> analysis(Chrona::Analysis::Create(sample, properties));
//
// Acquire and release it on the main thread, and hold it while any analysis
// or player lives: they use its members without retaining it.

namespace Chrona {

/// The library, built by the first call (and the first after its last
/// release); the caller gets no retain. Main thread.
Vantor::Object* AquireLibrary();

/// The folder analyses cache their results in, ending in "/": the user's
/// caches folder, then "Chrona/". Empty while no library exists.
const Vantor::WString& GetCachePath() noexcept;

/// The FFT record shared by every analysis and player; read-only once built.
struct Plan {
  explicit Plan(std::uint32_t points);

  /// N, the number of points.
  std::uint32_t size;
  DSP::FFT::Plan transform;
  /// The periodic Hann window with its synthesis pairs.
  DSP::FFT::Window window;
};

/// What the library shares. One instance, in static storage.
class Library : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Library, Vantor::Object, "Chrona::Library")
 public:
  static constexpr std::uint32_t kFftSize = 2048;
  static constexpr unsigned int kBinRampCount = 512;

  Library();
  ~Library() override;

  Vantor::WString cachePath;
  /// Vector j is (j, j+1, j+2, j+3): the render loads the bin numbers of
  /// four bins from any start as one aligned vector.
  alignas(16) Vantor::Vec::TypeV4 binRamp[kBinRampCount];
  unsigned int binRampCount = kBinRampCount;
  /// Entry k is k: the bin numbers the render's phase step expects bins to advance by.
  alignas(16) float binTable[kFftSize];
  Plan sharedPlan;
  NullAnalysis nullAnalysis;
  NullPlayer nullPlayer;
};

namespace Detail {

/// The live library. An analysis or player created while none exists
/// acquires one that then stays for the rest of the process, so its members
/// are never used unbuilt.
Library& UseLibrary();

}  // namespace Detail

}  // namespace Chrona
