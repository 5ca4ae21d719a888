#include "audio/dsp/Log.h"
#include "audio/dsp/Markers.h"
#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/dsp/WavWriter.h"

#include "framework/core/Array.h"
#include "framework/core/file/Path.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>
#include <cmath>

// "Apply Trim": the trim range of the displayed sample becomes a 24-bit WAV
// file of its own, whose sample goes to the owner (TrimAppliedMsg) or, when
// nobody takes that, to the display. The trim is cut to the sample, and
// nothing is sent unless the file was written whole and loads back as
// exactly the frames written.

namespace DSP {

namespace {

using Vantor::File::Detail::RIFF_Writer;

constexpr unsigned int kBits = 24;
/// Frames encoded per write, so a long trim needs no buffer of its size.
constexpr unsigned int kBlockFrames = 65536;

/// Whole frames of a trim range that lie in the sample.
struct Frames {
  unsigned int start = 0;
  unsigned int length = 0;
};

/// trim truncated to whole frames and cut to the sample's frames.
Frames FramesOf(const SampleDisplay::Markers::FrameRange& trim, unsigned int frames) noexcept {
  const double start = std::trunc(trim.Get<0>());
  const double length = std::trunc(trim.Get<1>());
  if (!std::isfinite(start) || !std::isfinite(length)) return {};
  const double first = std::max(start, 0.0);
  const double end = std::min(start + length, static_cast<double>(frames));
  if (!(end > first)) return {};
  return {static_cast<unsigned int>(first), static_cast<unsigned int>(end - first)};
}

/// count frames from start of every channel, interleaved frame by frame.
void Interleave(const Sample& sample, unsigned int start, unsigned int count, float* out) noexcept {
  const unsigned int channels = sample.GetChannels();
  for (unsigned int c = 0; c < channels; ++c) {
    const float* plane = sample.GetPlane(c) + start;
    for (unsigned int i = 0; i < count; ++i) out[i * channels + c] = plane[i];
  }
}

/// Writes frames of sample to path; true when the file is whole.
bool WriteFrames(Vantor::WStringView path, const Sample& sample, Frames frames) {
  const unsigned int channels = sample.GetChannels();
  const Vantor::Reference<RIFF_Writer> writer = CreateWavWriter(path, channels, sample.GetRate(), kBits);
  {
    const Vantor::Reference<RIFF_Writer::Chunk> data = CreateWavDataWriter(*writer);
    const WriteSamplesFn write = GetWavWriteSamplesFn(kBits, channels == 2);
    Vantor::Array<float> block;
    block.SetSizeForOverwrite(std::min(frames.length, kBlockFrames) * channels);
    for (unsigned int done = 0; done < frames.length;) {
      const unsigned int count = std::min(kBlockFrames, frames.length - done);
      Interleave(sample, frames.start + done, count, block.GetData());
      write(*data, 1.0f, {block.GetData(), count * channels});
      done += count;
    }
  }
  return writer->Finish();
}

/// Whether written is the file written from frames of source.
bool IsWrittenFrom(const Sample& written, const Sample& source, Frames frames) noexcept {
  return !written.IsFailedLoad() && written.GetFrames() == frames.length &&
         written.GetChannels() == source.GetChannels();
}

}  // namespace

void SampleDisplay::Markers::ApplyTrim() {
  // Held: the dialog runs a modal loop, in which the display may change sample.
  const Vantor::Reference<Sample> sample(mDisplay.GetSample());
  const Vantor::WString proposed =
      Vantor::File::IncrementFileNumber(Vantor::File::SplitFilename(sample->GetName()).Get<1>());
  const Vantor::Array<Vantor::WString> extensions{Vantor::WString(kWav)};
  const Vantor::WString answer = Vantor::GLX::ShowFileDialog(true, L"Select Output File", extensions, proposed);
  if (answer.Empty()) return;
  const Vantor::WString path = Vantor::File::CorrectExtension(answer, kWav);
  const Frames frames = FramesOf(mTrim, sample->GetFrames());
  if (frames.length == 0) {
    Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogFailure, "Apply Trim: the trim holds no frame of the sample");
    return;
  }
  if (!WriteFrames(path, *sample, frames)) {
    Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogFailure, "Apply Trim: the file could not be written");
    return;
  }
  // The path may be pooled already (the source file itself, an earlier
  // trim): the pool must give the new file, not the sample it kept.
  const Vantor::Reference<Sample> written = Sample::RetrieveWritten(path);
  if (!IsWrittenFrom(*written, *sample, frames)) {
    Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogFailure, "Apply Trim: the written file did not load back");
    return;
  }
  if (!TrimAppliedMsg::Emit(*this, *written, frames.start, frames.length)) SampleMsg::Emit(mDisplay, *written);
}

}  // namespace DSP
