/*
 * Feeds events into the module being rendered and captures the sound it returns. For each job the
 * worker sets up the event source and the capture, waits for the network to be refreshed, then
 * processes blocks: clock events are filtered and notes added on the way in, and the stereo
 * streams are summed, measured and appended to the raw file on the way out. The level followed
 * here tells the worker when a tail may end, and the job's peak later sets the gain of the WAV
 * files. Job fields are plain members, so they may change only between blocks.
 */
#include "instrument/engine/OfflineRendererImpl.h"

#include "audio/network/Event.h"
#include "audio/network/Network.h"

#include <algorithm>
#include <cmath>

namespace Plexa::Engine {

// The keys are computed from the class names; a change to either string stops the build here.
static_assert(OfflineRendererImpl::Input::kClassKey.GetValue() == 0x0D663A95u &&
              OfflineRendererImpl::Output::kClassKey.GetValue() == 0xC8AD4956u);

OfflineRendererImpl::Input::Input(Nodal::Network& network)
    : Nodal::Module(network, kClassKey), mInput(GetAccess(), true), mOutput(GetAccess(), false) {}

// lastTick counts from 0: 4 beats at 384 ticks per quarter end at tick 1535. velocity is already
// scaled to 0..1.
void OfflineRendererImpl::Input::SetJob(JobType type, std::uint32_t lastTick, std::uint8_t note,
                                        float velocity) noexcept {
  mJobType = type;
  mLastTick = lastTick;
  mNote = note;
  mVelocity = velocity;
}

void OfflineRendererImpl::Input::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  if (key == Nodal::Core::kSampleRate) mSampleRate = value.GetFloat();
  if (key == Nodal::Core::kPPQ) mTicksPerQuarter = static_cast<float>(value.GetInt());
}

void OfflineRendererImpl::Input::OnConnect(ConnectFlags, TProcessInfo<true>& info) {
  info.SetBlockFunction(&ProcessRT);
}

void OfflineRendererImpl::Input::ProcessRT(unsigned int, const TProcessInfo<false>& info) noexcept {
  const Input& input = static_cast<const Input&>(*info.module);
  const auto& in = info.GetInput<Nodal::EventStream>(0);
  auto& out = info.GetOutput<Nodal::EventStream>(0);
  // Cleared before the silent return too, so a silent job doesn't pass on events left from an
  // earlier block.
  out.OnClear();
  if (input.mJobType == kJobSilent) return;
  for (unsigned int i = 0; i < in.GetCount(); ++i) {
    const Nodal::Event& event = in.GetEvent(i);
    if (event.type != Nodal::kEventTypeClock) continue;
    const auto& clock = static_cast<const Nodal::ClockEvent&>(event);
    if (input.mJobType == kJobClock) {
      // Ticks past the last one are withheld, so a clock job's tail runs without a clock; a note
      // job's keeps it.
      if (clock.tick <= input.mLastTick) out.Insert(clock);
      continue;
    }
    out.Insert(clock);
    if (clock.tick == 0)
      out.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, 0, 0, input.mNote, input.mVelocity));
    // For a job of a single tick, tick 0 is also the last, and the note on goes in before the note
    // off.
    if (clock.tick == input.mLastTick)
      out.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, clock.offset, 0, input.mNote, 0.0f));
  }
}

OfflineRendererImpl::Output::Output(Nodal::Network& network) : Nodal::Module(network, kClassKey) {
  ForceActive(true);
}

void OfflineRendererImpl::Output::SetPinCount(unsigned int count) {
  while (mPins.GetSize() < count) mPins.Append(new (Vantor::Heap{}) StereoPin(GetAccess(), true));
  // The pin is removed while the array still points to it; Pop then drops the entry.
  for (; mPins.GetSize() > count; mPins.Pop()) RemovePin(*mPins.GetLast());
}

void OfflineRendererImpl::Output::StartJob(Vantor::System::File& file, Peak& peak, unsigned int frames,
                                           unsigned int maxTailFrames) {
  mFile = file;
  mWriting = file.Status();
  mBytesWritten = 0;
  mPeak = &peak;
  mJobFrames = frames;
  mMaxTailFrames = maxTailFrames;
  // Even in silence the level needs time to reach kFloor: about 33 blocks of 256 frames at 44100
  // Hz.
  mRunningLevel = 1.0f;
  mStereo = false;
  // The writing function or the silent one from the next update on.
  Mark();
}

// mWriting keeps its value, so no block may be processed until StartJob supplies the next file.
void OfflineRendererImpl::Output::EndJob() { mFile = Vantor::Reference<Vantor::System::File>(); }

float OfflineRendererImpl::Output::ReleaseFactor(float rate, unsigned int frames) noexcept {
  const float blocksPerSecond = rate / static_cast<float>(std::max(frames, 1u));
  // The lower bound of 1 covers blocks longer than the release time, which then fall to 1 % in a
  // single block. At 44100 Hz and 256 frames, x is about -0.31 and the factor about 0.81.
  const float x = std::log2(0.01f) / std::max(blocksPerSecond * 0.001f * (kReleaseSeconds * 1000.0f), 1.0f);
  // Rounding to nearest keeps f within -0.5..0.5, where the cubic is close to 2^f; ldexp applies
  // the whole power.
  const long whole = std::lrint(x);
  const float f = x - static_cast<float>(whole);
  return std::ldexp(((0.056f * f + 0.242f) * f + 0.693f) * f + 1.0f, static_cast<int>(whole));
}

void OfflineRendererImpl::Output::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  if (key == Nodal::Core::kSampleRate) mSampleRate = value.GetFloat();
  if (key == kBitDepth) mBitDepth = static_cast<unsigned int>(value.GetInt());
  // The usual block has its room before the first one comes.
  if (key == Nodal::Core::kBufferSize && value.GetInt() > 0)
    mBuffer.SetSize(std::max(mBuffer.GetSize(), 2 * static_cast<unsigned int>(value.GetInt())));
}

void OfflineRendererImpl::Output::OnConnect(ConnectFlags, TProcessInfo<true>& info) {
  // Chosen when the network connects, not per block, which is why StartJob has to call Mark.
  info.SetBlockFunction(mWriting ? &WriteRT : &NothingRT);
}

void OfflineRendererImpl::Output::WriteRT(unsigned int frames, const TProcessInfo<false>& info) noexcept {
  Output& output = static_cast<Output&>(*info.module);
  if (output.mBuffer.GetSize() < 2 * frames) output.mBuffer.SetSize(2 * frames);
  float* buffer = output.mBuffer.GetData();
  std::fill_n(buffer, 2 * frames, 0.0f);
  for (unsigned int pin = 0; pin < info.inputCount; ++pin) {
    const auto& stream = info.GetInput<Nodal::StereoStream>(pin);
    // A stream shorter than the block adds nothing to the remaining frames.
    const unsigned int n = std::min(frames, stream.GetFrames());
    const float* left = stream.GetChannel(0);
    const float* right = stream.GetChannel(1);
    for (unsigned int i = 0; i < n; ++i) {
      buffer[2 * i] += left[i];
      buffer[2 * i + 1] += right[i];
    }
  }
  float peak = 0.0f;
  bool differ = false;
  for (unsigned int i = 0; i < frames; ++i) {
    peak = std::max({peak, std::fabs(buffer[2 * i]), std::fabs(buffer[2 * i + 1])});
    // An exact comparison: one frame with unequal channels marks the output stereo until the next
    // StartJob.
    differ |= buffer[2 * i] != buffer[2 * i + 1];
  }
  output.mStereo |= differ;
  output.mRunningLevel =
      peak > output.mRunningLevel ? peak : output.mRunningLevel * ReleaseFactor(output.mSampleRate, frames);
  // The block's own peak: the running level starts each job at 1 so that a
  // quiet start does not end a tail, and would make every job read at least
  // that level's first fall.
  float& jobPeak = output.mPeak->GetValue();
  // This value also sits in the job's settings, so the peak needs no copying back.
  jobPeak = std::max(jobPeak, peak);
  // Samples go out unscaled, and floats keep values above 1 until pass 2 applies the gain.
  output.mFile->Write(buffer, 2 * frames * sizeof(float));
  output.mBytesWritten += 2 * frames * sizeof(float);
}

}  // namespace Plexa::Engine
