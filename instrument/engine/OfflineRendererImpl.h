#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/EventStream.h"
#include "audio/network/ExtIn.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/file/RIFF.h"
#include "framework/system/File.h"
#include "framework/system/Task.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/OfflineRenderer.h"
#include "shell/Clock.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>

namespace Plexa::Engine {

/// The renderer's network, modules, jobs and the hand-over between its
/// worker and the main thread. Pass 1 and pass 2 run on the worker
/// (OfflineRendererWorker.cpp); everything else on the main thread.
class OfflineRendererImpl final : public OfflineRenderer {
  VANTOR_OBJECT_CLASS(OfflineRendererImpl, OfflineRenderer, "Plexa::Engine::OfflineRendererImpl")
 public:
  class Input;
  class Output;
  using ByteBlock = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  /// A job's peak, shared by its settings and the output module.
  using Peak = Vantor::ObjectOf<float>;

  /// Frames per processing call, also the network's BufferSize.
  static constexpr unsigned int kBlockSize = 256;
  /// How often the worker looks whether the main thread has decoded.
  static constexpr unsigned int kPollMilliseconds = 25;
  /// The operation context under which job states are decoded.
  static constexpr std::uint32_t kContextRender = 3;

  OfflineRendererImpl(Vantor::WStringView name, Nodal::Network& network);
  /// Cuts short a worker waiting for a decode, waits for it and takes the
  /// renderer's modules off the network.
  ~OfflineRendererImpl() override;

  void ClearJobs() override;
  void AddJob(JobType type, Vantor::WStringView name, const Vantor::Data::Dynamic& settings) override;
  void EnumerateJobs(const Vantor::FnOfType<void(const Job& job)>& visit) override;
  void Render(Module& module, const Completion& completion) override;
  bool IsBusy() const override { return mWorker->IsBusy(); }
  float GetProgress() const override { return mProgress.load(std::memory_order_relaxed); }

 private:
  /// What a job's settings say, defaults filled in.
  struct Settings {
    explicit Settings(Vantor::Data::Dynamic& settings);

    double tempo;
    double beats;
    bool tail;
    std::uint8_t note;
    std::uint8_t velocity;
    std::optional<Loop> loop;
  };

  /// Waits for a running worker (logging that the call had to), meanwhile
  /// decoding what it asks for, so that it never waits for this thread.
  void WaitForWorker();
  /// The clock's tick: completes a finished render, else serves a decode request.
  static void OnClock(void* renderer);
  /// Decodes the posted module state, if any, refreshes the network and
  /// clears the request (main thread, request set).
  void ServeDecodeRequest();
  /// Wires the input module to module's first event input and module's
  /// stereo outputs to the output module, pin for pin.
  void Connect(Module& module);

  // Worker (OfflineRendererWorker.cpp).
  void ProcessRT();
  /// Pass 1 of one job: frames and up to tailFrames into its raw file, its
  /// peak into peak; false when the renderer is being destroyed.
  bool RenderJob(Job& job, Peak& peak, unsigned int frames, unsigned int tailFrames, std::uint64_t& done,
                 std::uint64_t total);
  /// Posts the job's module state and waits until the main thread has
  /// decoded it and refreshed the network; false when cut short.
  bool Handshake(Vantor::Data::Dynamic& settings);
  /// Pass 2 of one job: whether its WAV file was written whole. The raw file goes either way.
  bool WriteJob(const Job& job, Settings settings, float gain);
  bool WriteWav(const Job& job, Settings& settings, Vantor::System::File& raw, float gain);
  /// The beats, and the loop in frames, of a clock job.
  void WriteMetaData(Vantor::File::Detail::RIFF_Writer& writer, const Settings& settings, unsigned int frames);

  Vantor::WString mName;
  Nodal::Core::Access mRoot;
  Vantor::Reference<Nodal::ExtIn, false> mHostInput;
  Vantor::Reference<Input, false> mInput;
  Vantor::Reference<Output, false> mOutput;
  Vantor::Reference<Module, false> mModule;
  Completion mCompletion;
  Vantor::Array<Job> mJobs;
  ORV::Clock mClock;
  /// Posted by the worker, taken by the main thread; ordered by the request flag.
  Vantor::Reference<ByteBlock, false> mPendingState;
  std::atomic<bool> mDecodeRequest{false};
  std::atomic<bool> mDone{true};
  Vantor::Reference<Vantor::System::Task> mWorker;
  /// Written by the worker before it sets done.
  float mPeakDivisor = 1.0f;
  std::atomic<float> mProgress{0.0f};
};

/// Gives the module the events of the current job: clock ticks, and for a
/// note job the note on at tick 0 and the note off at the last tick.
class OfflineRendererImpl::Input final : public Nodal::Module {
  VANTOR_OBJECT_CLASS(Input, Nodal::Module, "Plexa::Engine::OfflineRendererImpl::Input")
 public:
  static constexpr Vantor::Key32 kClassKey{"Input"};
  using EventPin = Nodal::PinOf<Nodal::EventStream>;

  explicit Input(Nodal::Network& network);

  EventPin& GetInput() noexcept { return mInput; }
  EventPin& GetOutput() noexcept { return mOutput; }
  float GetSampleRate() const noexcept { return mSampleRate; }
  float GetTicksPerQuarter() const noexcept { return mTicksPerQuarter; }
  /// The job the next blocks play (worker, between blocks).
  void SetJob(JobType type, std::uint32_t lastTick, std::uint8_t note, float velocity) noexcept;

  Vantor::WStringView OnGetFileExtension() const override { return {}; }
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override;

 private:
  /// One block; runs on the worker only. No lock, no allocation.
  static void ProcessRT(unsigned int frames, const TProcessInfo<false>& info) noexcept;

  EventPin mInput;
  EventPin mOutput;
  float mSampleRate = 44100.0f;
  float mTicksPerQuarter = 384.0f;
  std::uint32_t mLastTick = 0;
  JobType mJobType = kJobSilent;
  std::uint8_t mNote = 60;
  float mVelocity = 1.0f;
};

/// Mixes the module's stereo outputs, follows their level and appends them
/// to the job's raw file. Always active, so the network runs the module.
class OfflineRendererImpl::Output final : public Nodal::Module {
  VANTOR_OBJECT_CLASS(Output, Nodal::Module, "Plexa::Engine::OfflineRendererImpl::Output")
 public:
  static constexpr Vantor::Key32 kClassKey{"Output"};
  using StereoPin = Nodal::PinOf<Nodal::StereoStream>;

  /// The running level at or below which a tail has died away: 2^-9.965903
  /// as the fast power of two gives it, about -60 dB.
  static constexpr float kFloor = std::bit_cast<float>(0x3A830FABu);
  static constexpr const wchar_t* kRaw = L".raw";
  static constexpr float kReleaseSeconds = 0.125f;

  explicit Output(Nodal::Network& network);

  /// Exactly count stereo input pins; surplus ones go last first.
  void SetPinCount(unsigned int count);
  StereoPin& GetPin(unsigned int index) const noexcept { return *mPins[index]; }

  /// The next job's raw file (the null file: nothing is written), peak and
  /// lengths; the network takes the writing function at its next update.
  void StartJob(Vantor::System::File& file, Peak& peak, unsigned int frames, unsigned int maxTailFrames);
  /// Lets the raw file go (closing it).
  void EndJob();
  float GetRunningLevel() const noexcept { return mRunningLevel; }
  bool IsStereo() const noexcept { return mStereo; }
  float GetSampleRate() const noexcept { return mSampleRate; }
  unsigned int GetBitDepth() const noexcept { return mBitDepth; }
  std::uint64_t GetBytesWritten() const noexcept { return mBytesWritten; }

  /// The factor by which the running level falls per block of frames at
  /// rate, so that it reaches 1 % within kReleaseSeconds (2^x by a cubic).
  static float ReleaseFactor(float rate, unsigned int frames) noexcept;

  Vantor::WStringView OnGetFileExtension() const override { return {}; }
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override;

 private:
  /// One block into the raw file; runs on the worker only, which is no
  /// audio thread: it writes to the file. No lock, no allocation once the
  /// buffer has the block's room.
  static void WriteRT(unsigned int frames, const TProcessInfo<false>& info) noexcept;
  /// A silent job's block: nothing.
  static void NothingRT(unsigned int, const TProcessInfo<false>&) noexcept {}

  Vantor::Array<StereoPin*> mPins;
  float mSampleRate = 44100.0f;
  unsigned int mBitDepth = 32;
  float mRunningLevel = 0.0f;
  Vantor::Reference<Vantor::System::File> mFile;
  std::uint64_t mBytesWritten = 0;
  bool mWriting = false;
  unsigned int mMaxTailFrames = 0;
  unsigned int mJobFrames = 0;
  bool mStereo = false;
  Vantor::Reference<Peak, false> mPeak;
  /// Interleaved stereo, sized to the largest block seen.
  Vantor::Array<float> mBuffer;
};

}  // namespace Plexa::Engine
