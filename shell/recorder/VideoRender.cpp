#include "shell/recorder/VideoRender.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/Lines.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/OutStream.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/Task.h"
#include "framework/system/primitives/Thread.h"

namespace ORV {

namespace {

/// The last frame's display time, the float 0.1 widened.
constexpr double kLastFrameSeconds = static_cast<double>(0.1f);
/// How often the encoding task asks whether the encoder has ended.
constexpr unsigned int kEncoderPollMilliseconds = 250;
/// The encoder's run: the system layer's high priority.
constexpr auto kEncoderPriority = Vantor::System::kPriorityHigh;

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

Vantor::CString FileLine(const FrameEntry& entry) {
  Vantor::CString line(Vantor::CStringView("file '"));
  line.Append(Vantor::ToCString(entry.Get<1>().GetView()).GetView());
  line.Append(Vantor::CStringView(".png'"));
  return line;
}

Vantor::System::Size<int> PixelSize(const Vantor::System::BitmapInfo& info) noexcept {
  return {info.width * info.density, info.height * info.density};
}

bool IsNonEmptyFile(Vantor::WStringView path) {
  return Vantor::System::Exists(path) && Vantor::System::File::CreateRead(path, false)->GetSize() != 0;
}

}  // namespace

Vantor::WString VideoPath(Vantor::WStringView folder) {
  unsigned int length = folder.GetSize();
  while (length && folder[length - 1] == L'/') --length;
  Vantor::WString path(Vantor::WStringView(folder.GetData(), length));
  path.Append(Vantor::WStringView(L".mp4"));
  return path;
}

void AppendEndEntry(Vantor::Array<FrameEntry>& list) {
  if (list.Empty()) return;
  FrameEntry end = list[list.GetSize() - 1];
  end.Get<0>() += kLastFrameSeconds;
  list.Append(std::move(end));
}

void WriteConcatList(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list) {
  if (list.GetSize() < 2) return;
  const Vantor::WString path = InFolder(folder, L"input.txt");
  // The stream starts at position 0 and truncates, replacing an old list.
  Vantor::File::OutStream out(Vantor::System::File::CreateWrite(path.GetView(), true));
  const unsigned int frames = list.GetSize() - 1;
  for (unsigned int k = 0; k < frames; ++k) {
    Vantor::File::WriteLine(out, FileLine(list[k]).GetView());
    Vantor::CString duration(Vantor::CStringView("duration "));
    duration.Append(Vantor::ToCString(list[k + 1].Get<0>() - list[k].Get<0>(), 8).GetView());
    Vantor::File::WriteLine(out, duration.GetView());
  }
  Vantor::File::WriteLine(out, FileLine(list[frames - 1]).GetView());
}

Vantor::System::Size<int> ScaledVideoSize(const Vantor::Array<FrameEntry>& list) {
  if (list.Empty()) return {};
  const Vantor::System::Size<int> first = PixelSize(list[0].Get<2>());
  bool uniform = first.width % 2 == 0 && first.height % 2 == 0;
  for (const FrameEntry& entry : list) uniform = uniform && PixelSize(entry.Get<2>()) == first;
  if (uniform) return {};
  return {first.width + first.width % 2, first.height + first.height % 2};
}

Vantor::Array<Vantor::WString> EncoderArguments(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list) {
  Vantor::Array<Vantor::WString> arguments;
  arguments.Append(Vantor::WString(Vantor::WStringView(L"-y")));
  AddOption(arguments, L"-f", L"concat");
  AddOption(arguments, L"-safe", L"0");
  AddOption(arguments, L"-i", Quoted(InFolder(folder, L"input.txt").GetView()).GetView());
  const Vantor::WString audio = InFolder(folder, L"audio.wav");
  const bool withAudio = Vantor::System::Exists(audio.GetView());
  if (withAudio) AddOption(arguments, L"-i", Quoted(audio.GetView()).GetView());
  AddOption(arguments, L"-c:v", L"libx264");
  AddOption(arguments, L"-r", L"30");
  AddOption(arguments, L"-minrate", L"4096k");
  AddOption(arguments, L"-maxrate", L"4096k");
  AddOption(arguments, L"-bufsize", L"4096k");
  AddOption(arguments, L"-pix_fmt", L"yuv420p");
  AddOption(arguments, L"-crf", L"20");
  const Vantor::System::Size<int> scaled = ScaledVideoSize(list);
  if (scaled.width) {
    Vantor::WString filter(Vantor::WStringView(L"scale="));
    filter.Append(Vantor::ToWString(scaled.width).GetView());
    filter.Append(Vantor::WStringView(L":"));
    filter.Append(Vantor::ToWString(scaled.height).GetView());
    AddOption(arguments, L"-vf", filter.GetView());
  }
  if (withAudio) {
    AddOption(arguments, L"-c:a", L"aac");
    AddOption(arguments, L"-b:a", L"192k");
  }
  arguments.Append(Quoted(VideoPath(folder).GetView()));
  return arguments;
}

bool RenderVideo(Vantor::WStringView encoder, Vantor::WStringView folder, Vantor::Array<FrameEntry>& list) {
  if (list.Empty()) return true;
  AppendEndEntry(list);
  WriteConcatList(folder, list);
  const Vantor::Array<Vantor::WString> arguments = EncoderArguments(folder, list);
  Vantor::Reference<Vantor::System::Task> run =
      Vantor::System::Task::Create(encoder, arguments.GetView(), kEncoderPriority, false);
  while (run->IsBusy()) Vantor::System::SuspendThread(kEncoderPollMilliseconds);
  const int exitCode = run->GetExitCode();
  run = nullptr;
  if (exitCode == 0 && IsNonEmptyFile(VideoPath(folder).GetView())) return true;
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, "No video: encoder exit code",
                               Vantor::ToCString(exitCode), "- the frames stay in", Vantor::ToCString(folder));
  return false;
}

}  // namespace ORV
