#pragma once

#include "audio/network/DocumentNetwork.h"
#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

#include <cstdint>

namespace Plexa::Engine {

class Module;

/// Renders an engine module faster than real time into WAV files on a
/// worker thread while the user interface keeps running. It owns a network
/// of its own, on which the caller makes the module to render; a list of
/// jobs says what to play (a note, a clock-driven passage or a silent run)
/// and which file to write.
///
///   Reference<OfflineRenderer> renderer = OfflineRenderer::Create(L"Export");
///   Nodal::Network& network = renderer->GetNetwork();
///   network.SetVariable(Nodal::Core::kSampleRate, 44100.0f);
///   network.SetVariable(OfflineRenderer::kBitDepth, 24);
///   Module& copy = ...;                          // made on network
///   renderer->AddJob(OfflineRenderer::kJobNote, L"/tmp/slice.wav", settings);
///   renderer->Render(copy, [](float peakDivisor) { ... });  // on a later main-thread tick
///   renderer->EnumerateJobs(...);                // kRenderWrittenKey: which files exist
///
/// Pass 1 plays every job into a raw file beside its WAV file (the name
/// plus ".raw": interleaved stereo 32-bit floats, little-endian, no header),
/// measuring its peak and ending a tail once the sound has died away; pass 2
/// turns each raw file into the WAV file, scaled so that the loudest job
/// does not clip, and deletes the raw file. Module states the jobs carry
/// are decoded on the main thread: the worker waits for the renderer's clock.
///
/// Main thread only, but GetProgress and IsBusy, which any thread may ask.
/// ClearJobs, AddJob and Render during a render wait for it to end.
class OfflineRenderer : public Vantor::Object {
  VANTOR_OBJECT_CLASS(OfflineRenderer, Vantor::Object, "Plexa::Engine::OfflineRenderer")
 public:
  /// What a job gives the module and writes.
  enum JobType : std::uint32_t {
    /// No events; no file (a module state may still be loaded).
    kJobSilent = 0,
    /// The clock ticks up to the job's last one; a WAV file with beats and loop metadata.
    kJobClock = 1,
    /// Every tick, a note on at tick 0 and its note off at the last tick; a WAV file.
    kJobNote = 2,
  };
  /// Type, the path of the WAV file, the settings (a copy of the caller's).
  using Job = Vantor::Tuple<JobType, Vantor::WString, Vantor::Reference<Vantor::Data::Dynamic>>;
  using Completion = Vantor::FnOfType<void(float peakDivisor)>;
  /// A loop in beats: start and end.
  using Loop = Vantor::Tuple<double, double>;

  /// Job settings, each a value of the given type (Vantor::Data::Detail::Setter):
  /// double, beats per second; 2.0 when absent.
  static constexpr Vantor::Key32 kRenderTempoKey{0x0B87D64Au};
  /// double, the nominal length in beats; 4.0.
  static constexpr Vantor::Key32 kBeatsKey{"Beats"};
  /// bool, render up to 8 seconds of tail after the nominal length; false.
  static constexpr Vantor::Key32 kRenderTailKey{0x7C8CC9EFu};
  /// unsigned char, the note of a note job; 60.
  static constexpr Vantor::Key32 kNoteKey{"Note"};
  /// unsigned char, its velocity 0..127; 127.
  static constexpr Vantor::Key32 kVelocityKey{"Velocity"};
  /// Vantor::Array<unsigned char>, a module encoding (Nodal::Module::Encode) loaded before the job.
  static constexpr Vantor::Key32 kChunkKey{0x0CF6719Eu};
  /// Loop, of a clock job; none when absent.
  static constexpr Vantor::Key32 kLoopKey{"Loop"};
  /// float, written by the renderer: the job's linear peak.
  static constexpr Vantor::Key32 kRenderPeakKey{0x7C8AA866u};
  /// bool, written by the renderer: whether the job's WAV file was written
  /// whole. False for a silent job, a job whose settings cannot be rendered
  /// (a tempo or a length in beats that is not positive and finite) and a
  /// job whose raw or WAV file could not be written.
  static constexpr Vantor::Key32 kRenderWrittenKey{"RenderWritten"};

  /// The network variable of the output's bits per sample: 16, 24 or 32.
  static constexpr Vantor::Key32 kBitDepth{"BitDepth"};

  /// A renderer on a network of its own (over the shell's resource pool),
  /// its host input playing. The shell library and the network library must exist.
  static Vantor::Reference<OfflineRenderer> Create(Vantor::WStringView name);

  /// Where the caller sets SampleRate, BitDepth and PPQ and makes the module.
  Nodal::Network& GetNetwork() const noexcept { return *mNetwork; }

  virtual void ClearJobs() = 0;
  /// Appends a job with a copy of settings.
  virtual void AddJob(JobType type, Vantor::WStringView name, const Vantor::Data::Dynamic& settings) = 0;
  /// Calls visit with every job, in the order added, once no render runs;
  /// after a render their settings hold the peaks and outcomes.
  virtual void EnumerateJobs(const Vantor::FnOfType<void(const Job& job)>& visit) = 0;
  /// Starts rendering every job with module (made on this network);
  /// completion runs once, on the main-thread tick after the last file,
  /// with the peak divisor (the largest peak, at least 1). Without jobs it
  /// runs on the next tick.
  virtual void Render(Module& module, const Completion& completion) = 0;
  virtual bool IsBusy() const = 0;
  /// 0 at the start of a render, 1 when every frame is played.
  virtual float GetProgress() const = 0;

 protected:
  explicit OfflineRenderer(Nodal::Network& network) : mNetwork(&network) {}

 private:
  Vantor::Reference<Nodal::Network, false> mNetwork;
};

}  // namespace Plexa::Engine
