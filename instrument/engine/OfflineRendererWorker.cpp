#include "instrument/engine/OfflineRendererImpl.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/system/Files.h"
#include "framework/system/primitives/Atomic.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/WavMetaData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// The worker's two passes. Pass 1 plays each job into its raw file, a
// frame per 8 bytes:
//
//   offset  size  field
//   ------  ----  -------------------------------
//   0       4     left, 32-bit float, little-endian
//   4       4     right
//
// Pass 2 reads it back in chunks of kChunkFrames into the WAV file.

namespace Plexa::Engine {

namespace {

using Vantor::Data::Detail::Setter;
using Bytes = Vantor::Array<unsigned char>;

constexpr unsigned int kChunkFrames = 1024;
constexpr unsigned int kFrameBytes = 8;
constexpr double kTailSeconds = 8.0;

bool PositiveAndFinite(double value) noexcept { return value > 0.0 && std::isfinite(value); }

/// rate × beats / tempo frames, truncated: none when a factor is not
/// positive and finite, or the count is beyond a 32-bit frame count.
std::optional<unsigned int> FramesOf(double rate, double beats, double tempo) noexcept {
  if (!PositiveAndFinite(rate) || !PositiveAndFinite(beats) || !PositiveAndFinite(tempo)) return std::nullopt;
  const double frames = rate * beats / tempo;
  if (!(frames < static_cast<double>(std::numeric_limits<std::int32_t>::max()))) return std::nullopt;
  return static_cast<unsigned int>(static_cast<std::int32_t>(frames));
}

/// A point in beats as a frame, truncated; none when outside a frame count.
std::optional<unsigned int> FrameAt(double rate, double beats, double tempo) noexcept {
  if (beats == 0.0) return 0u;
  return FramesOf(rate, beats, tempo);
}

/// One past the last frame of the raw file that is not all zero bytes, read
/// backwards; frames when every frame is zero.
std::uint64_t SoundingLength(Vantor::System::File& raw, std::uint64_t frames) {
  Vantor::Array<std::uint64_t> chunk;
  chunk.SetSize(kChunkFrames);
  for (std::uint64_t end = frames; end > 0;) {
    const auto count = static_cast<unsigned int>(std::min<std::uint64_t>(kChunkFrames, end));
    const std::uint64_t start = end - count;
    raw.SetPosition(start * kFrameBytes);
    raw.Read(chunk.GetData(), count * kFrameBytes);
    for (unsigned int i = count; i-- > 0;)
      if (chunk[i] != 0) return start + i + 1;
    end = start;
  }
  return frames;
}

/// The ticks of length beats at ticksPerQuarter, at least 1, minus 1.
std::uint32_t LastTick(float ticksPerQuarter, double beats) noexcept {
  const double ticks = std::clamp(std::trunc(static_cast<double>(ticksPerQuarter) * beats), 1.0, 4294967295.0);
  return static_cast<std::uint32_t>(ticks) - 1;
}

}  // namespace

void OfflineRendererImpl::ProcessRT() {
  const float rate = mInput->GetSampleRate();
  const float outputRate = mOutput->GetSampleRate();
  // Frames and tail frames per job; no frames for a job that cannot be rendered.
  Vantor::Array<Vantor::Tuple<std::optional<unsigned int>, unsigned int>> plans;
  std::uint64_t total = 1;
  for (Job& job : mJobs) {
    const Settings settings(*job.Get<2>());
    const std::optional<unsigned int> frames = FramesOf(rate, settings.beats, settings.tempo);
    const unsigned int tail =
        settings.tail && frames ? static_cast<unsigned int>(static_cast<std::int32_t>(outputRate * kTailSeconds)) : 0;
    plans.Append({frames, tail});
    total += frames.value_or(0) + tail;
  }
  std::uint64_t done = 1;
  float largest = 0.0f;
  for (unsigned int i = 0; i < mJobs.GetSize(); ++i) {
    Vantor::Data::Dynamic& settings = *mJobs[i].Get<2>();
    Setter<bool>::Set(settings, kRenderWrittenKey, false);
    auto& peak = *new (Vantor::Heap{}) Peak(0.0f);
    Vantor::Reference<Vantor::Object> stored(peak);
    settings.OnStoreObject(Setter<float>::AddressOf(kRenderPeakKey), stored);
    const std::optional<unsigned int> frames = plans[i].Get<0>();
    if (!frames) continue;
    if (!RenderJob(mJobs[i], peak, *frames, plans[i].Get<1>(), done, total)) return;
    largest = std::max(largest, peak.GetValue());
  }
  const float divisor = std::max(1.0f, largest);
  for (unsigned int i = 0; i < mJobs.GetSize(); ++i) {
    if (mJobs[i].Get<0>() == kJobSilent || !plans[i].Get<0>()) continue;
    const bool written = WriteJob(mJobs[i], Settings(*mJobs[i].Get<2>()), 1.0f / divisor);
    Setter<bool>::Set(*mJobs[i].Get<2>(), kRenderWrittenKey, written);
  }
  mPeakDivisor = divisor;
  mDone.store(true, std::memory_order_release);
}

bool OfflineRendererImpl::RenderJob(Job& job, Peak& peak, unsigned int frames, unsigned int tailFrames,
                                    std::uint64_t& done, std::uint64_t total) {
  const JobType type = job.Get<0>();
  Vantor::Data::Dynamic& settings = *job.Get<2>();
  const Settings parsed(settings);
  mHostInput->SetBPS(parsed.tempo);
  mHostInput->Restart();
  mInput->SetJob(type, LastTick(mInput->GetTicksPerQuarter(), parsed.beats), parsed.note,
                 static_cast<float>(parsed.velocity) * (1.0f / 127.0f));
  Vantor::Reference<Vantor::System::File> raw;
  if (type != kJobSilent) {
    const Vantor::WString& name = job.Get<1>();
    Vantor::File::CreatePath(Vantor::File::SplitFilename(name).Get<0>());
    Vantor::WString rawName(name);
    rawName.Append(Vantor::WStringView(Output::kRaw));
    raw = Vantor::System::File::CreateWrite(rawName, false);
    raw->SetPosition(0);
    raw->Truncate();
  }
  mOutput->StartJob(*raw, peak, frames, tailFrames);
  if (!Handshake(settings)) return false;
  for (unsigned int framesLeft = frames, tailLeft = tailFrames;;) {
    unsigned int step = 0;
    if (framesLeft > 0) {
      step = std::min(framesLeft, kBlockSize);
      framesLeft -= step;
    } else if (tailLeft > 0 && mOutput->GetRunningLevel() > Output::kFloor) {
      step = std::min(tailLeft, kBlockSize);
      tailLeft -= step;
    } else {
      // The tail not played counts as done.
      done += tailLeft;
      break;
    }
    ProcessNetwork(GetNetwork(), step);
    done += step;
    mProgress.store(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)),
                    std::memory_order_relaxed);
  }
  mProgress.store(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)),
                  std::memory_order_relaxed);
  mOutput->EndJob();
  return true;
}

bool OfflineRendererImpl::Handshake(Vantor::Data::Dynamic& settings) {
  const auto* chunk = Setter<Bytes>::Find(settings, Setter<Bytes>::AddressOf(kChunkKey));
  if (chunk && !chunk->GetValue().Empty()) mPendingState = new (Vantor::Heap{}) ByteBlock(chunk->GetValue());
  // The state and the output's new job are in place before the request.
  Vantor::System::SynchroniseThread();
  mDecodeRequest.store(true, std::memory_order_release);
  while (mDecodeRequest.load(std::memory_order_acquire)) {
    if (mDone.load(std::memory_order_acquire)) return false;
    Vantor::System::SuspendThread(kPollMilliseconds);
  }
  return true;
}

bool OfflineRendererImpl::WriteJob(const Job& job, Settings settings, float gain) {
  const Vantor::WString& name = job.Get<1>();
  Vantor::WString rawName(name);
  rawName.Append(Vantor::WStringView(Output::kRaw));
  bool written = false;
  {
    Vantor::Reference<Vantor::System::File> raw = Vantor::System::File::CreateRead(rawName, false);
    if (raw->Status()) written = WriteWav(job, settings, *raw, gain);
  }
  Vantor::System::Delete(rawName);
  return written;
}

bool OfflineRendererImpl::WriteWav(const Job& job, Settings& settings, Vantor::System::File& raw, float gain) {
  const float rate = mOutput->GetSampleRate();
  const bool stereo = mOutput->IsStereo();
  const DSP::WriteSamplesFn write = DSP::GetWavWriteSamplesFn(mOutput->GetBitDepth(), stereo);
  if (!write) return false;
  const std::uint64_t rawFrames = raw.GetSize() / kFrameBytes;
  std::uint64_t length = settings.tail ? SoundingLength(raw, rawFrames) : rawFrames;
  if (job.Get<0>() == kJobClock) {
    const std::uint64_t nominal = FramesOf(rate, settings.beats, settings.tempo).value_or(0);
    if (length < nominal) length = nominal;
    if (length > nominal) {
      // Whole beats more until the sound fits; the frames past the raw file read as silence.
      std::optional<unsigned int> lengthened;
      do {
        settings.beats += 1.0;
        lengthened = FramesOf(rate, settings.beats, settings.tempo);
      } while (lengthened && *lengthened < rawFrames);
      if (!lengthened) return false;
      length = *lengthened;
    }
  }
  Vantor::Reference<Vantor::File::Detail::RIFF_Writer> writer =
      DSP::CreateWavWriter(job.Get<1>(), stereo ? 2 : 1, rate, mOutput->GetBitDepth());
  if (job.Get<0>() == kJobClock) WriteMetaData(*writer, settings, static_cast<unsigned int>(length));
  {
    Vantor::Reference<Vantor::File::Detail::RIFF_Writer::Chunk> data = DSP::CreateWavDataWriter(*writer);
    Vantor::Array<float> buffer;
    buffer.SetSize(2 * kChunkFrames);
    raw.SetPosition(0);
    for (std::uint64_t at = 0; at < length; at += kChunkFrames) {
      const auto count = static_cast<unsigned int>(std::min<std::uint64_t>(kChunkFrames, length - at));
      // A short read leaves zeros: the lengthening's silence.
      raw.Read(buffer.GetData(), count * kFrameBytes);
      if (!stereo)
        for (unsigned int i = 0; i < count; ++i) buffer[i] = buffer[2 * i];
      write(*data, gain, {buffer.GetData(), stereo ? 2 * count : count});
    }
  }
  return writer->Finish();
}

void OfflineRendererImpl::WriteMetaData(Vantor::File::Detail::RIFF_Writer& writer, const Settings& settings,
                                        unsigned int frames) {
  const float rate = mOutput->GetSampleRate();
  Vantor::Data::Dynamic metadata;
  DSP::Sample::Beats::Store(metadata, DSP::Sample::kBeats, settings.beats);
  if (settings.loop) {
    // Start and length, as the loop entry holds them; the end in frames
    // stored as the length gave any loop not at 0 a wrong end.
    const std::optional<unsigned int> start = FrameAt(rate, settings.loop->Get<0>(), settings.tempo);
    const std::optional<unsigned int> end = FrameAt(rate, settings.loop->Get<1>(), settings.tempo);
    if (start && end && *end > *start)
      DSP::Sample::Loop::Store(metadata, DSP::Sample::kLoop, {*start, *end - *start}, DSP::Sample::kLoop);
  }
  WriteWavMetaData(writer, rate, frames, metadata);
}

}  // namespace Plexa::Engine
