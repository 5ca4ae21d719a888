/*
 * Makes the video from a list of timed frames. RenderVideo first closes the list with an end
 * entry, because the durations in the concat list and the total length passed to the encoder are
 * both differences between entry times. It then writes the list, builds the arguments from the
 * same entries, runs the encoder and waits for it to end. The exit code and the video file
 * together decide success; on failure the encoder's error log supplies the reason. The helpers
 * share no state beyond the list and the folder path, which has to end in "/" since file names are
 * appended to it directly.
 */
#include "shell/recorder/VideoRender.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Lines.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/OutStream.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/Task.h"

#include <cstdint>

namespace ORV {

namespace {

/// The last frame's display time, the float 0.1 widened.
constexpr double kLastFrameSeconds = static_cast<double>(0.1f);
/// The encoder's run: the system layer's high priority.
constexpr auto kEncoderPriority = Vantor::System::kPriorityHigh;
/// How much of the end of the encoder's errors is read for its last line.
constexpr unsigned int kErrorTailBytes = 4096;

// Name and value become two separate elements, and the order of the calls is the order on the
// command line.
void AddOption(Vantor::Array<Vantor::WString>& arguments, Vantor::WStringView name, Vantor::WStringView value) {
  arguments.Append(Vantor::WString(name));
  arguments.Append(Vantor::WString(value));
}

/// The path in double quotes, which the system layer takes off again.
Vantor::WString Quoted(Vantor::WStringView path) {
  Vantor::WString quoted(Vantor::WStringView(L"\""));
  quoted.Append(path);
  quoted.Append(Vantor::WStringView(L"\""));
  return quoted;
}

Vantor::WString InFolder(Vantor::WStringView folder, const wchar_t* name) {
  Vantor::WString path(folder);
  path.Append(Vantor::WStringView(name));
  return path;
}

// The entry holds the picture's name without its extension, which is added here.
Vantor::CString FileLine(const FrameEntry& entry) {
  Vantor::CString line(Vantor::CStringView("file '"));
  line.Append(Vantor::ToCString(entry.Get<1>().GetView()).GetView());
  line.Append(Vantor::CStringView(".png'"));
  return line;
}

// Sizes are compared in pixels, so 640 x 400 at density 2 equals 1280 x 800 at density 1.
Vantor::System::Size<int> PixelSize(const Vantor::System::BitmapInfo& info) noexcept {
  return {info.width * info.density, info.height * info.density};
}

// The existence test comes first, so a missing file is never opened.
bool IsNonEmptyFile(Vantor::WStringView path) {
  return Vantor::System::Exists(path) && Vantor::System::File::CreateRead(path, false)->GetSize() != 0;
}

/// The last line of the file at path, read from its last few kilobytes.
Vantor::CString LastLineOf(Vantor::WStringView path) {
  const Vantor::Reference<Vantor::System::File> file = Vantor::System::File::CreateRead(path, false);
  const std::uint64_t size = file->GetSize();
  // A log of 10000 bytes gives a count of 4096 and a start at 5904; one of 300 bytes is read whole
  // from 0.
  const unsigned int count = size < kErrorTailBytes ? static_cast<unsigned int>(size) : kErrorTailBytes;
  char tail[kErrorTailBytes];
  file->SetPosition(size - count);
  const unsigned int read = file->Read(tail, count);
  // LastLine returns a view into tail, which ends with this function, so the result has to be a
  // string of its own.
  return Vantor::CString(LastLine(Vantor::CStringView(tail, read)));
}

/// Why run made no video, for the log.
Vantor::CString WhyNoVideo(const Vantor::System::Task& run, Vantor::WStringView encoder, Vantor::WStringView errors) {
  // A task that did not start is recognised by address: it is the shared null instance, not a null
  // pointer.
  if (&run == Vantor::Detail::NullInstance<Vantor::System::Task>::instance) {
    Vantor::CString why(Vantor::CStringView("the encoder does not start: \""));
    why.Append(Vantor::ToCString(encoder).GetView());
    why.Append('"');
    return why;
  }
  Vantor::CString why = LastLineOf(errors);
  // The encoder's own words come first. The exit code is used only when the log has no line with
  // text, and code 0 then means that the run ended normally but left no usable file.
  if (!why.Empty()) return why;
  if (run.GetExitCode() == 0) return Vantor::CString(Vantor::CStringView("the encoder wrote no video"));
  why = Vantor::CStringView("the encoder ended with exit code ");
  why.Append(Vantor::ToCString(run.GetExitCode()).GetView());
  return why;
}

}  // namespace

Vantor::CStringView LastLine(Vantor::CStringView text) noexcept {
  const auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
  // Walks backwards one line at a time. For "ab\r\n" the first two rounds find empty lines at ends
  // 4 and 3, and the third, with end 2, returns "ab".
  for (unsigned int end = text.GetSize(); end != 0;) {
    unsigned int begin = end;
    while (begin != 0 && !isEnd(text[begin - 1])) --begin;
    const Vantor::CStringView line = Vantor::Trim(Vantor::Slice(text, begin, end));
    if (!line.Empty()) return line;
    // Steps over the line end just before this line; reaching the start of the text sets end to 0
    // and finishes the loop.
    end = begin != 0 ? begin - 1 : 0;
  }
  return {};
}

Vantor::WString VideoPath(Vantor::WStringView folder) {
  // "/tmp/rec//" becomes "/tmp/rec.mp4", which puts the video beside the folder and not in it.
  unsigned int length = folder.GetSize();
  while (length && folder[length - 1] == L'/') --length;
  Vantor::WString path(Vantor::WStringView(folder.GetData(), length));
  path.Append(Vantor::WStringView(L".mp4"));
  return path;
}

void AppendEndEntry(Vantor::Array<FrameEntry>& list, double stopTime) {
  if (list.Empty()) return;
  // The end entry copies the last frame's name and bitmap data, so it never counts as a change of
  // size.
  FrameEntry end = list[list.GetSize() - 1];
  // With the last frame at 0.5, a stop at 2.0 ends the list at 2.0, while a stop at 0.5 ends it at
  // about 0.6. The last duration is thus above zero.
  end.Get<0>() = stopTime > end.Get<0>() ? stopTime : end.Get<0>() + kLastFrameSeconds;
  list.Append(std::move(end));
}

void WriteConcatList(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list) {
  if (list.GetSize() < 2) return;
  const Vantor::WString path = InFolder(folder, L"input.txt");
  // The stream starts at position 0 and truncates, replacing an old list.
  Vantor::File::OutStream out(Vantor::System::File::CreateWrite(path.GetView(), true, kWorkFile));
  // The end entry gives a time but no picture of its own. Entries at 0, 0.5 and 2 make two frames,
  // lasting 0.5 and 1.5 seconds.
  const unsigned int frames = list.GetSize() - 1;
  for (unsigned int k = 0; k < frames; ++k) {
    Vantor::File::WriteLine(out, FileLine(list[k]).GetView());
    Vantor::CString duration(Vantor::CStringView("duration "));
    duration.Append(Vantor::ToCString(list[k + 1].Get<0>() - list[k].Get<0>(), 8).GetView());
    Vantor::File::WriteLine(out, duration.GetView());
  }
  Vantor::File::WriteLine(out, FileLine(list[frames - 1]).GetView());
}

bool SizeChanges(const Vantor::Array<FrameEntry>& list) noexcept {
  // With an empty list the loop body does not run, so list[0] is not read.
  for (const FrameEntry& entry : list)
    if (PixelSize(entry.Get<2>()) != PixelSize(list[0].Get<2>())) return true;
  return false;
}

Vantor::System::Size<int> ScaledVideoSize(const Vantor::Array<FrameEntry>& list) {
  if (list.Empty()) return {};
  const Vantor::System::Size<int> first = PixelSize(list[0].Get<2>());
  // An even first size still gets a scale when a later frame differs. A single odd size such as
  // 1281 x 800 gives 1282 x 800.
  if (first.width % 2 == 0 && first.height % 2 == 0 && !SizeChanges(list)) return {};
  return {first.width + first.width % 2, first.height + first.height % 2};
}

double VideoSeconds(const Vantor::Array<FrameEntry>& list) noexcept {
  return list.Empty() ? 0.0 : list[list.GetSize() - 1].Get<0>() - list[0].Get<0>();
}

Vantor::WString VideoFilter(const Vantor::Array<FrameEntry>& list) {
  Vantor::WString filter;
  const Vantor::System::Size<int> scaled = ScaledVideoSize(list);
  // A width of 0 is ScaledVideoSize's sign that no scaling is needed.
  if (scaled.width) {
    filter.Append(Vantor::WStringView(L"scale="));
    filter.Append(Vantor::ToWString(scaled.width).GetView());
    filter.Append(Vantor::WStringView(L":"));
    filter.Append(Vantor::ToWString(scaled.height).GetView());
    filter.Append(Vantor::WStringView(L","));
  }
  filter.Append(Vantor::WStringView(L"fps=30"));
  return filter;
}

Vantor::Array<Vantor::WString> EncoderArguments(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list) {
  Vantor::Array<Vantor::WString> arguments;
  // Lets the encoder replace an existing video without asking.
  arguments.Append(Vantor::WString(Vantor::WStringView(L"-y")));
  if (SizeChanges(list)) AddOption(arguments, L"-reinit_filter", L"0");
  AddOption(arguments, L"-f", L"concat");
  AddOption(arguments, L"-safe", L"0");
  AddOption(arguments, L"-i", Quoted(InFolder(folder, L"input.txt").GetView()).GetView());
  const Vantor::WString audio = InFolder(folder, L"audio.wav");
  // Looked up once, so that the sound input and the sound codec options are either both present or
  // both absent.
  const bool withAudio = Vantor::System::Exists(audio.GetView());
  if (withAudio) AddOption(arguments, L"-i", Quoted(audio.GetView()).GetView());
  AddOption(arguments, L"-c:v", L"libx264");
  AddOption(arguments, L"-r", L"30");
  AddOption(arguments, L"-minrate", L"4096k");
  AddOption(arguments, L"-maxrate", L"4096k");
  AddOption(arguments, L"-bufsize", L"4096k");
  AddOption(arguments, L"-pix_fmt", L"yuv420p");
  AddOption(arguments, L"-crf", L"20");
  AddOption(arguments, L"-vf", VideoFilter(list).GetView());
  AddOption(arguments, L"-t", Vantor::ToWString(VideoSeconds(list), 8).GetView());
  if (withAudio) {
    AddOption(arguments, L"-c:a", L"aac");
    AddOption(arguments, L"-b:a", L"192k");
  }
  arguments.Append(Quoted(VideoPath(folder).GetView()));
  return arguments;
}

// The caller's list keeps the end entry afterwards, so a second call with the same list would add
// another.
bool RenderVideo(Vantor::WStringView encoder, Vantor::WStringView folder, Vantor::Array<FrameEntry>& list,
                 double stopTime) {
  if (list.Empty()) return true;
  AppendEndEntry(list, stopTime);
  WriteConcatList(folder, list);
  const Vantor::Array<Vantor::WString> arguments = EncoderArguments(folder, list);
  const Vantor::WString errors = InFolder(folder, L"encoder.log");
  const Vantor::Reference<Vantor::System::Task> run =
      Vantor::System::Task::Create(encoder, arguments.GetView(), kEncoderPriority, errors.GetView());
  // Blocks the calling thread; the exit code and the files are looked at only after the encoder
  // has ended.
  run->Wait();
  const Vantor::WString video = VideoPath(folder);
  // Exit code 0 alone is not enough: the video must also exist and hold at least one byte.
  if (run->GetExitCode() == 0 && IsNonEmptyFile(video.GetView())) return true;
  // A failed run may leave a part of a video, which plays as none.
  if (Vantor::System::Exists(video.GetView())) Vantor::System::Delete(video.GetView());
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure,
                               "No video:", WhyNoVideo(*run, encoder, errors.GetView()));
  return false;
}

}  // namespace ORV
