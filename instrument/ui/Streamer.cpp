#include "instrument/ui/Streamer.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/system/Files.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/engine/OpenMP3Iterator.h"
#include "instrument/ui/AuditionBar.h"
#include "services/nimbus/RecordKeys.h"
#include "shell/Library.h"
#include "shell/Notifications.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Plexa::Nimbus {

namespace {

using Vantor::CStringView;
using Vantor::Reference;
using Vantor::System::File;

constexpr unsigned int kStatusOK = 200;
constexpr CStringView kContentLength{"Content-Length", 14};
constexpr wchar_t kPartSuffix[] = L".part";
/// How often a worker whose reply has ended looks for the sample to decode into.
constexpr unsigned int kSampleWaitMs = 5;

/// A header's decimal digits; 0 for a value that is anything else, the
/// largest length for one too long to hold (no preview will believe it).
std::uint64_t ParseLength(CStringView value) noexcept {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<unsigned int>(c - '0');
    length = length > (kLargest - digit) / 10 ? kLargest : length * 10 + digit;
  }
  return length;
}

}  // namespace

/// The worker's side. It alone touches the buffer, the decoder and the part
/// file; the format and the decoded frames reach the main thread through
/// the streamer's atomics.
struct Streamer::StreamBG {
  /// What the request's callbacks get.
  struct Transfer {
    Streamer& streamer;
    Reference<File> file;
  };

  static void Run(Streamer& streamer) {
    Vantor::WString part(streamer.mCachePath);
    part.Append(Vantor::WStringView(kPartSuffix));
    Vantor::File::CreatePath(Vantor::File::SplitFilename(streamer.mCachePath).Get<0>());
    Transfer transfer{streamer, File::CreateWrite(part, true)};
    const Reference<Vantor::System::HTTP> http = Vantor::System::HTTP::Create(true, streamer.mServer.GetView());
    const unsigned int status =
        http->Request(streamer.mRequestPath.GetView(), {}, {}, &transfer, &ReceiveHeader, &ReceiveData);
    const bool whole =
        status == kStatusOK && streamer.mContentLength != 0 && streamer.mReceived == streamer.mContentLength;
    Keep(transfer, part, whole);
    // A stopped download is nobody's failure.
    streamer.mFailed.store(!whole && !streamer.mStop.load(std::memory_order_acquire), std::memory_order_relaxed);
    DecodeHeld(streamer);
  }

  static void ReceiveHeader(void* user, CStringView name, CStringView value) {
    Streamer& streamer = static_cast<Transfer*>(user)->streamer;
    if (Vantor::EqualsIgnoringCase(name, kContentLength)) streamer.mContentLength = ParseLength(value);
  }

  static bool ReceiveData(void* user, Vantor::ArrayViewOfType<const unsigned char> block) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    Streamer& streamer = transfer.streamer;
    if (streamer.mStop.load(std::memory_order_acquire)) return false;
    streamer.mReceived += block.GetSize();
    transfer.file->Write(block.GetData(), block.GetSize());
    // A stream that is only cached keeps nothing.
    if (!streamer.mFormatRead || streamer.GetFrames() != 0) {
      Append(streamer.mBuffer, block);
      Walk(streamer);
    }
    return !streamer.mStop.load(std::memory_order_acquire);
  }

  static void Append(Vantor::Array<unsigned char>& buffer, Vantor::ArrayViewOfType<const unsigned char> block) {
    const unsigned int needed = buffer.GetSize() + block.GetSize();
    if (needed > buffer.GetCapacity()) buffer.Reserve(2 * needed + 4);
    buffer.Append(block);
  }

  /// Decodes into the sample once it exists; before, reads the format from
  /// the first frame and keeps every byte for the first decode.
  static void Walk(Streamer& streamer) {
    if (DSP::Sample* sample = streamer.mFilling.load(std::memory_order_acquire)) return Decode(streamer, *sample);
    if (streamer.mFormatRead) return;
    OpenMP3::Iterator frames(streamer.mLibrary, streamer.mBuffer.GetData(), streamer.mBuffer.GetSize());
    OpenMP3::Frame first;
    if (!frames.GetNext(first)) {
      // What lies before a possible frame is junk (a tag, an error page).
      streamer.mBuffer.Remove(0, streamer.mBuffer.GetSize() - frames.GetRemainder());
      return;
    }
    ReadFormat(streamer, first);
  }

  static void ReadFormat(Streamer& streamer, const OpenMP3::Frame& first) {
    streamer.mFormatRead = true;
    const unsigned int frames = EstimateFrames(first.GetSampleRate(), streamer.mContentLength, first.GetBitRate());
    if (frames == 0) {
      streamer.mBuffer = Vantor::Array<unsigned char>();
      return;
    }
    streamer.mRate.store(first.GetSampleRate(), std::memory_order_relaxed);
    streamer.mChannels.store(first.GetMode() == OpenMP3::Frame::kSingleChannel ? 1u : 2u, std::memory_order_relaxed);
    streamer.mFrames.store(frames, std::memory_order_release);
  }

  /// Every whole frame of the buffer into the sample at the write position,
  /// never past its end; the undecoded tail stays for the next block.
  static void Decode(Streamer& streamer, DSP::Sample& sample) {
    OpenMP3::Iterator frames(streamer.mLibrary, streamer.mBuffer.GetData(), streamer.mBuffer.GetSize());
    unsigned int written = streamer.mWritten.load(std::memory_order_relaxed);
    for (OpenMP3::Frame frame; !streamer.mStop.load(std::memory_order_acquire) && frames.GetNext(frame);) {
      const unsigned int samples = streamer.mDecoder.ProcessFrame(frame, streamer.mPlanes);
      const unsigned int count = std::min(samples, sample.GetFrames() - written);
      for (unsigned int c = 0; c < sample.GetChannels(); ++c)
        std::memcpy(sample.GetPlane(c) + written, streamer.mPlanes[c], count * sizeof(float));
      written += count;
      streamer.mWritten.store(written, std::memory_order_release);
    }
    streamer.mBuffer.Remove(0, streamer.mBuffer.GetSize() - frames.GetRemainder());
  }

  /// The part file becomes the cache file when the reply was whole, and is
  /// deleted otherwise, so no later preview finds half an item on disk. A
  /// part file another streamer holds locked is not this one's to touch.
  static void Keep(Transfer& transfer, const Vantor::WString& part, bool whole) {
    if (!transfer.file->Status()) return;
    transfer.file->Truncate();
    transfer.file = Reference<File>();
    if (!whole || !Vantor::System::Replace(part, transfer.streamer.mCachePath)) Vantor::System::Delete(part);
  }

  /// A reply that ended before the main thread made the sample left its
  /// bytes in the buffer: they are decoded once the sample exists.
  static void DecodeHeld(Streamer& streamer) {
    if (streamer.GetFrames() == 0) return;
    while (!streamer.mStop.load(std::memory_order_acquire)) {
      if (DSP::Sample* sample = streamer.mFilling.load(std::memory_order_acquire)) return Decode(streamer, *sample);
      Vantor::System::SuspendThread(kSampleWaitMs);
    }
  }
};

Streamer::Streamer(AuditionBar& owner, Vantor::CString server, Vantor::CString requestPath, Vantor::WString cachePath)
    : mOwner(owner),
      mServer(std::move(server)),
      mRequestPath(std::move(requestPath)),
      mCachePath(std::move(cachePath)) {
  mBuffer.Reserve(kReserve);
}

Streamer::~Streamer() {
  mStop.store(true, std::memory_order_release);
  // Also ends a transfer that is waiting for the server.
  mTask->Terminate();
  mTask->Wait();
  mClock.Stop();
}

void Streamer::Start() {
  mTask = Vantor::System::Task::Create(
      Vantor::System::Task::Body([this](const Vantor::System::Task::RunFlagStruct&) { StreamBG::Run(*this); }),
      Vantor::System::kPriorityNormal);
  mClock.Start_(this, &OnClock);
}

unsigned int Streamer::EstimateFrames(unsigned int rate, std::uint64_t length, unsigned int bitRate) noexcept {
  const unsigned int bytesPerSecond = bitRate >> 3;
  if (rate == 0 || length == 0 || bytesPerSecond == 0) return 0;
  const double frames = std::floor(static_cast<double>(rate) * static_cast<double>(length) / bytesPerSecond) + 1.0;
  if (frames > static_cast<double>(rate) * kLongestPreview) return 0;
  return static_cast<unsigned int>(frames);
}

Vantor::Address Streamer::GetAddress() noexcept { return Vantor::Address::Of<Streamer>(Vantor::Key32()); }

void Streamer::OnClock(void* context) {
  Streamer& streamer = *static_cast<Streamer*>(context);
  // Asked first: a worker seen finished has shown everything it wrote.
  const bool finished = streamer.IsFinished();
  const bool handedOver = streamer.mCountdown == 0;
  if (streamer.GetFrames() != 0 && !handedOver) {
    if (!streamer.mFilling.load(std::memory_order_relaxed)) return streamer.CreateSample();
    if (--streamer.mCountdown == 0) streamer.HandOver();
    return;
  }
  if (finished) streamer.Finish();
}

void Streamer::CreateSample() {
  const Reference<DSP::Sample> sample(
      new (Vantor::Heap{}) Sample(mCachePath, static_cast<float>(mRate.load()), mChannels.load(), GetFrames()));
  for (unsigned int c = 0; c < sample->GetChannels(); ++c) std::fill_n(sample->GetPlane(c), sample->GetFrames(), 0.0f);
  mWritten.store(0, std::memory_order_relaxed);
  mSample = sample;
  mFilling.store(mSample.Get(), std::memory_order_release);
  ORV::global->GetResourcePool().InsertToken(mCachePath, 0, Vantor::Detail::TypeIndexOf<DSP::Sample>(), *mSample);
}

void Streamer::HandOver() {
  Vantor::File::FileSystem& files = ORV::global->GetFileSystem();
  const Vantor::File::FileSystem::Lock lock(files);
  const Reference<Locator> locator(new (Vantor::Heap{}) Locator(*this));
  locator->Attach(lock, true);
  const Vantor::File::FileSystem::ScopedLocator scope(*locator, lock);
  if (mOwner.CycleMode())
    mOwner.Open(mCachePath);
  else if (mOwner.GetMode() == AuditionBar::kPreview)
    mOwner.StartAudition(mCachePath);
}

void Streamer::Finish() {
  mClock.Stop();
  // Without a word the user would wait for a preview that never comes, or
  // hear one cut short.
  if (mFailed.load(std::memory_order_relaxed))
    ORV::ShowNotification(ORV::GetNotificationHost(mOwner), L"The preview could not be downloaded");
}

Streamer::Locator::Locator(Streamer& streamer)
    : Vantor::File::FileSystem::Locator(Vantor::Key32(kNamespace)), mStreamer(streamer) {}

bool Streamer::Locator::OnOpen(Vantor::WString&, Vantor::File::InStream& stream, std::uint64_t& time) const {
  stream = Vantor::File::InStream(Reference<File>(*mStreamer), mStreamer->GetSize() - mStreamer->GetPosition());
  time = 0;
  return true;
}

}  // namespace Plexa::Nimbus
