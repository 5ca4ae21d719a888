#pragma once

#include "audio/dsp/FFT.h"
#include "audio/timestretch/Library.h"
#include "audio/timestretch/Player.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Chrona {

/// The library's working player: phase-vocoder resynthesis of an analysed
/// sample. Every buffer it uses is allocated at creation, so binding,
/// parameters, positioning and rendering allocate nothing.
class FftPlayer final : public Player {
  VANTOR_OBJECT_CLASS(FftPlayer, Player, "FftPlayer")
 public:
  /// The feature bits of flags; they index the entry-point table.
  enum Flag : std::uint8_t { kHasAnalysis = 1, kLoop = 2, kTwoChannel = 4, kCubic = 8, kStride4 = 16 };

  /// Rows of the hop-size choice (choice + 1).
  static constexpr unsigned int kHopSizeChoices = 3;
  static constexpr std::uint32_t kHopSizes[kHopSizeChoices] = {512, 256, 128};
  static constexpr std::uint32_t kPreRolls[kHopSizeChoices] = {4, 6, 10};
  /// The gains of -0.75, -1.5 and -3 dB that even out the overlap of each row.
  static const float kGainCorrection[kHopSizeChoices];

  /// The parameters SetParameter takes; three are known by key alone.
  static constexpr Vantor::Key32 kSampleRateKey{"SampleRate"};  // float: output rate in Hz
  static constexpr Vantor::Key32 kPitchKey{0x70439AB7u};        // float: pitch ratio
  static constexpr Vantor::Key32 kSpeedKey{"Speed"};            // float or double: speed ratio
  static constexpr Vantor::Key32 kNormalisedSpeedKey{0xD14C8AA4u};  // float: 0 .. 1 for 1/16 .. 16
  static constexpr Vantor::Key32 kAmpKey{"Amp"};                // float: output amplitude
  static constexpr Vantor::Key32 kPanKey{"Pan"};                // float: -1 left .. +1 right
  static constexpr Vantor::Key32 kHopSizeKey{0x76F0B7EEu};      // int32: -1, 0, +1 for hops 512, 256, 128
  /// The property address of outputHop, read as a float.
  static constexpr Vantor::Key32 kOutputHopKey{0xE72357EEu};

  /// A grain position beyond any lane's limit: the lane is silent.
  static constexpr float kParked = 8192.0f;
  /// An empty frame-cache slot.
  static constexpr std::int32_t kNoFrame = 0x7FFFFFFF;
  static constexpr std::uint16_t kNoReset = 0xFFFF;

  /// Four grains, one per SIMD lane.
  struct GrainRecord {
    /// 4N + 2 values: lane k's grain is the N from laneOffsets[k]; the two
    /// extra zeros let an interpolating read past the last lane take silence.
    /// The grains are transformed in place, so the values sit where the
    /// transforms load fastest.
    DSP::FFT::Buffer samples;
    alignas(16) std::int32_t laneOffsets[4] = {};
    alignas(16) std::int32_t laneMasks[4] = {};
    alignas(16) float laneLimits[4] = {};
    alignas(16) float lanePositions[4] = {};
    alignas(16) float laneSteps[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };

  /// The records of one channel that the frame steps use.
  struct GrainBank {
    GrainRecord* records = nullptr;
    unsigned int count = 0;
  };

  /// The last Slots frames generated, each with its spectra.
  template <unsigned int Slots>
  struct FrameCache {
    struct Slot {
      std::int32_t frame = kNoFrame;
      /// 2N (magnitude, phase) pairs; channel 1 from pair N. Each channel's
      /// spectrum is transformed in place.
      DSP::FFT::Buffer bins;
    };
    /// The two N-float working blocks of frame generation, one after the other.
    Vantor::Array<float> work;
    Slot slots[Slots];
    std::uint8_t next = 0;
  };

  /// A player on the library's plan and bin table.
  FftPlayer(const Library& library, bool stride4);
  /// The members go in reverse order of declaration: grains, frame cache,
  /// reset rows, phases, then the analysis.
  ~FftPlayer() override;

  void ClearSample() override;
  void SetSample(const Analysis& analysis, double start, double length) override;
  const Analysis& GetSample() const override { return *analysis; }
  void SetParameter(Vantor::Key32 key, DataType type, const void* value) override;
  void Bind(Bindings& bindings) override;
  /// Answers the output hop as a float under the key 0xE72357EE.
  void OnGetProperty2(Vantor::Address address, void* out) override;

  /// The entry points of a player with an analysis, one instance per flag set.
  /// Places the player, in source frames from the region start. Audio thread.
  template <bool Loop, bool TwoChannel>
  static void SetPosition(Player& player, double position) noexcept;
  /// The next frame to synthesise, in source frames from the region start.
  static double GetPosition(const Player& player) noexcept;
  /// Render count frames; true while the player is still playing. Audio thread.
  template <bool Loop, bool TwoChannel, bool Cubic, bool Stride4>
  static bool RenderMono(Player& player, unsigned int count, float* out) noexcept;
  template <bool Loop, bool TwoChannel, bool Cubic, bool Stride4>
  static bool RenderStereo(Player& player, unsigned int count, float* left, float* right) noexcept;

  /// Writes the entry points of one flag set; the table over all 32 is indexed by flags.
  template <bool HasAnalysis, bool Loop, bool TwoChannel, bool Cubic, bool Stride4>
  static void DoBind(Bindings& bindings) noexcept;
  struct DoBindBinder {
    using Function = void (*)(Bindings&) noexcept;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &DoBind<kFlags...>;
    }
  };

  /// Zeros to count samples of out, every fourth float with Stride4; false. Audio thread.
  template <bool Stride4>
  static bool NullRenderMono(Player& player, unsigned int count, float* out) noexcept;
  /// Zeros to count samples of each buffer, every eighth float with Stride4; false. Audio thread.
  template <bool Stride4>
  static bool NullRenderStereo(Player& player, unsigned int count, float* left, float* right) noexcept;

  const Plan* fft;
  /// N floats, entry k = k (the library's).
  const float* binTable;
  Vantor::Reference<const Analysis> analysis;
  /// The played region, in analysis samples.
  double regionStart = 0.0;
  double regionLength = 1.0;
  std::uint32_t grainHop = 256;
  /// Set by the hop-size choice, which creation makes once.
  std::uint32_t preRoll = 0;
  float normGain = 0.0f;
  /// Running synthesis phase of every bin, in cycles.
  Vantor::Array<float> synthPhases[2];
  double position = 0.0;
  double countdown = 0.0;
  bool beforeEnd = false;
  Vantor::Array<std::uint16_t> storedResetRows[2];
  std::uint16_t storedFullReset = kNoReset;
  float outputRatio = 1.0f;
  float pitch = 1.0f;
  float outputHop = 256.0f;
  double speed = 1.0;
  float amp = 1.0f;
  float panLeft = 1.0f;
  float panRight = 1.0f;
  FrameCache<4> frameCache;
  Vantor::Array<GrainRecord> grainStore[2];
  GrainBank grainBanks[2];
  std::uint32_t frameCounter = 0;
  std::uint8_t flags = 0;

 private:
  void EmptyFrameCache();
  void SetSampleRate(float rate);
  void SetPitch(float ratio);
  void SetSpeed(double value);
  void SetPan(float v);
  void ChooseHopSize(int choice);
  static float NormalisedSpeed(float v);
};

static_assert(FftPlayer::kSampleRateKey.GetValue() == 0xF1036873u);
static_assert(FftPlayer::kSpeedKey.GetValue() == 0x0E1C1776u);
static_assert(FftPlayer::kAmpKey.GetValue() == 0x0B87D5E3u);
static_assert(FftPlayer::kPanKey.GetValue() == 0x0B881424u);

}  // namespace Chrona
