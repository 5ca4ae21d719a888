#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Address.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/system/EmptyFile.h"
#include "framework/system/HTTP.h"
#include "framework/system/Task.h"
#include "instrument/engine/OpenMP3Decoder.h"
#include "instrument/engine/OpenMP3Library.h"
#include "shell/Clock.h"

#include <atomic>
#include <cstdint>

namespace Plexa {
class AuditionBar;
}

namespace Plexa::Nimbus {

/// Previews a cloud item while it downloads. A worker fetches the MP3 chunk
/// over HTTPS into "<cache path>.part" and decodes its frames as they come
/// into a sample of the item's estimated length, silent where nothing has
/// arrived yet. Once the first frame has given the format, the main thread's
/// clock makes that sample, pools it under the cache path and, one tick
/// later, lets the bar preview (or open) the cache path, which then opens
/// through this streamer. The download becomes the cache file only when the
/// server answered 200 with every byte it announced.
///
/// Made by the audition bar, which keeps it under GetAddress(); a new one
/// there ends the old, which stops its download at once:
///
///   Reference<Streamer> streamer(new (Heap{}) Streamer(bar, server, path, cachePath));
///   Reference<Object> stored(*streamer);
///   bar.OnStoreObject(Streamer::GetAddress(), stored);   // stored ends the one before
///   stored = Reference<Object>();
///   streamer->Start();
///
/// Only a stream with a length, a bit rate and at most 20 minutes of audio
/// is previewed; any other is only cached.
class Streamer : public Vantor::System::EmptyFile {
  VANTOR_OBJECT_CLASS(Streamer, Vantor::System::File, "Plexa::Nimbus::Streamer")
 public:
  class Sample;
  class Locator;

  /// Bytes the receive buffer holds before it first grows: a few frames.
  static constexpr unsigned int kReserve = 11900;
  /// The longest preview, in seconds: a longer estimate is a length or bit
  /// rate nobody should believe.
  static constexpr unsigned int kLongestPreview = 20 * 60;

  Streamer(AuditionBar& owner, Vantor::CString server, Vantor::CString requestPath, Vantor::WString cachePath);
  /// Stops the download and waits for the worker, which deletes its part file.
  ~Streamer() override;

  /// Starts the worker and the clock, which runs until the worker has
  /// returned. Main thread.
  void Start();

  /// Frames of a stream of length bytes at bitRate (bits per second) and
  /// rate: the integer part of rate x length / (bitRate / 8), plus 1; 0 (no
  /// preview) without a length or a bit rate, or beyond kLongestPreview.
  static unsigned int EstimateFrames(unsigned int rate, std::uint64_t length, unsigned int bitRate) noexcept;
  /// Where an audition bar keeps its streamer.
  static Vantor::Address GetAddress() noexcept;

  const Vantor::WString& GetCachePath() const noexcept { return mCachePath; }
  /// The estimated frames once the first frame header has come; 0 before
  /// and for a stream that is only cached. Any thread.
  unsigned int GetFrames() const noexcept { return mFrames.load(std::memory_order_acquire); }
  unsigned int GetChannels() const noexcept { return mChannels.load(std::memory_order_relaxed); }
  /// Frames decoded into the sample so far. Any thread.
  unsigned int GetWritten() const noexcept { return mWritten.load(std::memory_order_acquire); }
  /// The sample being filled; the null sample until the clock made it. Main thread.
  DSP::Sample& GetSample() const noexcept { return *mSample; }
  /// Whether the worker has returned, its file kept or deleted.
  bool IsFinished() const { return !mTask->IsBusy(); }

  // A stand-in file while the bar opens the item: nothing to read or write.
  bool Status() const override { return true; }

 private:
  /// The worker's body, and the callbacks of its request.
  struct StreamBG;
  /// The clock's step: make the sample, then hand it to the bar. Main thread.
  static void OnClock(void* streamer);
  void CreateSample();
  void HandOver();
  /// Once the worker has returned: stops the clock and tells the user of a
  /// download that failed.
  void Finish();

  AuditionBar& mOwner;
  Vantor::CString mServer;
  Vantor::CString mRequestPath;
  Vantor::WString mCachePath;
  ORV::Clock mClock;
  // Worker only.
  std::uint64_t mContentLength = 0;
  std::uint64_t mReceived = 0;
  OpenMP3::Library mLibrary;
  OpenMP3::Decoder mDecoder{mLibrary};
  OpenMP3::Decoder::Planes mPlanes;
  Vantor::Array<unsigned char> mBuffer;
  bool mFormatRead = false;
  // Written once by the worker, mFrames last (release): the clock's cue.
  std::atomic<unsigned int> mRate{0};
  std::atomic<unsigned int> mChannels{0};
  std::atomic<unsigned int> mFrames{0};
  // The clock sets mWritten, then publishes the sample (release); the worker
  // decodes only once it sees it and alone advances mWritten.
  std::atomic<unsigned int> mWritten{0};
  std::atomic<DSP::Sample*> mFilling{nullptr};
  Vantor::Reference<DSP::Sample> mSample;
  std::atomic<bool> mStop{false};
  // Written by the worker before it returns; read once it has.
  std::atomic<bool> mFailed{false};
  unsigned char mCountdown = 1;
  Vantor::Reference<Vantor::System::Task> mTask;
};

/// The sample of a streamed item: filled while it plays.
class Streamer::Sample : public DSP::Sample {
  VANTOR_OBJECT_CLASS(Sample, DSP::Sample, "Plexa::Nimbus::Streamer::Sample")
 public:
  using DSP::Sample::Sample;
};

/// Opens any path as the streamer itself, so that the bar's opening of the
/// cache path finds the item before its file exists. Attached for the
/// hand-over only.
class Streamer::Locator : public Vantor::File::FileSystem::Locator {
  VANTOR_OBJECT_CLASS(Locator, Vantor::File::FileSystem::Locator, "Plexa::Nimbus::Streamer::Locator")
 public:
  explicit Locator(Streamer& streamer);

  bool OnOpen(Vantor::WString& path, Vantor::File::InStream& stream, std::uint64_t& time) const override;

 private:
  Vantor::Reference<Streamer> mStreamer;
};

}  // namespace Plexa::Nimbus
