/*
 * Runs a recording as a chain of stages, driven by the GUI's clock on the main thread. Wait polls
 * the background tasks of the current stage and, when they are done, enters the next stage, does
 * its main thread work, reports the status and starts its tasks. While recording, the clock runs
 * AddFrame instead, which passes captures through the ring to BgRecord, and only Stop moves on.
 * The work folder, frame list and options are shared with the tasks without a lock, so the main
 * thread must change them only while no task uses them.
 */
#include "shell/recorder/ScreenRecorderImpl.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Log.h"
#include "framework/core/resources/Extract.h"
#include "framework/core/resources/Item.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Library.h"
#include "framework/system/Profiler.h"
#include "framework/system/Services.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/Thread.h"
#include "shell/Library.h"
#include "shell/recorder/EncoderPath.h"
#include "shell/recorder/FrameConvert.h"
#include "shell/recorder/VideoRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ORV {

namespace {

/// The option that paints the cursor into stored frames; never set.
constexpr unsigned char kPaintCursor = 2;

/// The cursor pictures are drawn at two pixels per point.
constexpr unsigned int kCursorDensity = 2;

/// The embedded picture of a cursor shape; empty for shapes without one.
const char* CursorFileName(unsigned int cursor) noexcept {
  switch (cursor) {
    case Vantor::System::kMouseCursorArrow:
      return "ArrowX2.png";
    case Vantor::System::kMouseCursorPointer:
      return "HandX2.png";
    case Vantor::System::kMouseCursorZoom:
      return "ZoomX2.png";
    default:
      return "";
  }
}

void Log(const char* text) { Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogTrace, text); }

/// Writes "AddFrame" and milliseconds with three decimals to the GUI's log,
/// built on the stack: a capture allocates nothing once the ring is sized.
void LogTiming(float milliseconds) noexcept {
  // The limit keeps the whole part to 12 digits: with the 9 characters of the label, the point and
  // 3 decimals that is 25, within the line's 40.
  constexpr double kLimit = 999999999999.0;
  const double value = std::min(std::max(static_cast<double>(milliseconds), 0.0), kLimit);
  // Working in whole thousandths rounds once: 1.5 becomes 1500 and is written as "AddFrame 1.500".
  const auto thousandths = static_cast<unsigned long long>(std::llround(value * 1000.0));
  char line[40] = "AddFrame ";
  char digits[24];
  unsigned int count = 0;
  // Digits come out lowest first and are copied in reverse below. The test for a count of 0 makes
  // a zero whole part still give one digit.
  for (unsigned long long whole = thousandths / 1000; count == 0 || whole != 0; whole /= 10)
    digits[count++] = static_cast<char>('0' + whole % 10);
  unsigned int length = 9;
  while (count) line[length++] = digits[--count];
  line[length++] = '.';
  const unsigned int fraction = static_cast<unsigned int>(thousandths % 1000);
  line[length++] = static_cast<char>('0' + fraction / 100);
  line[length++] = static_cast<char>('0' + fraction / 10 % 10);
  line[length++] = static_cast<char>('0' + fraction % 10);
  Vantor::Debug::Namespace& space = Vantor::GLX::log;
  space.GetOutput()(space.GetKey(), Vantor::Debug::kLogTrace, Vantor::CStringView(line, length));
}

}  // namespace

ScreenRecorder& ScreenRecorder::Create(Vantor::WStringView encoderPath, FileCallback onFile, StatusCallback onStatus) {
  return *new (Vantor::Heap{}) ScreenRecorderImpl(encoderPath, std::move(onFile), std::move(onStatus));
}

ScreenRecorderImpl::ScreenRecorderImpl(Vantor::WStringView path, FileCallback file, StatusCallback status)
    : encoderPath(path),
      onFile(std::move(file)),
      onStatus(std::move(status)),
      clockListener(unconnected, [this](float seconds) { AddFrame(seconds); }) {
  // The listener is built into a list of its own and taken out at once, so no clock tick reaches
  // it before Start connects it.
  unconnected.Remove(clockListener);
  MakeWorkFolder();
  LoadCursorImages();
}

ScreenRecorderImpl::~ScreenRecorderImpl() {
  // Stop acts only in the recording stage; the two calls after it cover the others. The tasks hold
  // a plain pointer to this object, so they must have ended before its members go.
  Stop(true);
  SetCapturing(false);
  ReleaseTasks();
}

void ScreenRecorderImpl::SetCapturing(bool on) {
  // Besides sparing repeated calls, this keeps a recorder that was never started from touching its
  // unset window.
  if (capturing == on) return;
  capturing = on;
  window->GetPlatformWindow().OnSetProperty2(Vantor::Address::Of<bool>(Vantor::System::kCapturingProperty), &on);
}

// Builds a path of the desktop, "ScreenCapture/", the product's name and the time, and creates it.
// The name is left out when the library does not exist, as global is then not to be used.
void ScreenRecorderImpl::MakeWorkFolder() {
  workFolder = Vantor::System::GetPath(Vantor::System::kFolderDesktop);
  workFolder.Append(Vantor::WStringView(L"ScreenCapture/"));
  if (Library::Exists()) workFolder.Append(Vantor::ToWString(global->GetProduct().GetName().GetView()).GetView());
  workFolder.Append(Vantor::WStringView(L"/"));
  workFolder.Append(Vantor::ToWString(static_cast<unsigned long long>(Vantor::System::GetTime())).GetView());
  workFolder.Append(Vantor::WStringView(L"/"));
  Vantor::File::CreatePath(workFolder.GetView());
  workFolderUsed = false;
}

void ScreenRecorderImpl::LoadCursorImages() {
  for (unsigned int cursor = 0; cursor < Vantor::System::kMouseCursorCount; ++cursor) {
    const char* name = CursorFileName(cursor);
    const Vantor::Resources::Item* item = *name ? Vantor::Resources::Item::Retrieve(Vantor::Key32(name)) : nullptr;
    const Vantor::Array<unsigned char> bytes =
        item ? Vantor::Resources::Extract(*item) : Vantor::Array<unsigned char>();
    Image& image = cursorImages[cursor];
    if (!bytes.Empty()) image = Vantor::GLX::Detail::DecodePNG(bytes.GetView(), kCursorDensity);
    // A failed image is given no size at all, so PrintCursor runs over no rows and paints nothing
    // for that shape.
    if (Vantor::GLX::Detail::IsFailed(image)) image.Get<0>() = {0, 0, 2, static_cast<int>(kCursorDensity)};
  }
}

// The clock values are in milliseconds: 2500 after the start is 2.5 seconds.
double ScreenRecorderImpl::SecondsSinceStart(double now) const noexcept { return (now - startTime) * 0.001; }

// Two processors are left to the rest of the program, with at least one task: 8 processors give 6
// tasks, 1 or 2 give 1. Raising the count to 3 first keeps the unsigned subtraction from wrapping.
unsigned int ScreenRecorderImpl::ConversionTaskCount(unsigned int processors) noexcept {
  return std::max(processors, 3u) - 2u;
}

// Clean-up counts as producing, so an aborted recording also reports that status until its folder
// has been dealt with.
unsigned int ScreenRecorderImpl::GetStatus() const {
  switch (GetStage()) {
    case kAllocating:
      return ScreenRecorder::kPreparing;
    case kRecording:
      return ScreenRecorder::kRecording;
    case kConverting:
    case kEncoding:
    case kCleaningUp:
      return ScreenRecorder::kProducing;
    default:
      return ScreenRecorder::kIdle;
  }
}

void ScreenRecorderImpl::Start(Vantor::GLX::Core::Window& target, Vantor::Flags<unsigned char>) {
  if (GetStage() != kIdle) return;
  window = &target;
  Vantor::System::Window& platform = target.GetPlatformWindow();
  captureBitmap = &platform.CreateExportBitmapBuffer(0);
  // Leaving here keeps the stage idle with nothing connected or started, so Start can be called
  // again.
  if (captureBitmap->Get<0>().format != 0) return;
  // The recording begins at the press that started it: a program busy when it came would make every video that
  // much shorter than the time between the presses.
  startTime = Vantor::System::GetInputTime();
  SetCapturing(true);
  // Drawn now into what the capture reads, the window as it is at the press
  // is the video's first frame; it gives the allocation task the size of
  // every slot.
  target.Refresh();
  platform.ExportBitmap(*captureBitmap);
  // Time 0 puts this picture at the very start. It waits in stagingFrame until the ring has been
  // allocated and is put there when recording begins.
  StageCapture(0.0, target.GetMousePosition());
  // A finished recording's folder is gone or holds its leftovers: each
  // recording gets a folder of its own.
  if (workFolderUsed) MakeWorkFolder();
  Vantor::GLX::Core::desktop->ConnectOnClock(clockListener);
  // No task is running, so this goes on to the allocation stage at once instead of at the next
  // tick.
  Wait<kIdle>(0.0f);
}

void ScreenRecorderImpl::Stop(bool abort) {
  // This also makes a second Stop harmless, since the first one has already moved the stage on.
  if (GetStage() != kRecording) return;
  // The last picture lasts until the press that stopped the recording: the video ends there.
  stopTime = SecondsSinceStart(Vantor::System::GetInputTime());
  SetCapturing(false);
  // BgRecord leaves its loop when it sees another stage, but it may be asleep, so the stage must
  // change before the wake. ReleaseTasks then waits until it has stored the frames still in the
  // ring.
  stage.store(kConverting, std::memory_order_release);
  frameQueue.Wake();
  ReleaseTasks();
  // Wait moves on from the stage it is given: kEncoding leads straight to the clean-up, past
  // conversion and encoding, while kRecording leads to the conversion.
  if (abort)
    Wait<kEncoding>(0.0f);
  else
    Wait<kRecording>(0.0f);
}

bool ScreenRecorderImpl::AnyTaskBusy() const {
  // With no tasks the answer is false, which lets Start and Stop step on immediately.
  return std::any_of(tasks.begin(), tasks.end(), [](const auto& task) { return task->IsBusy(); });
}

void ScreenRecorderImpl::ReleaseTasks() noexcept {
  // Each release waits for its task's thread; the last started goes first.
  while (!tasks.Empty()) tasks.Pop();
}

void ScreenRecorderImpl::StartTask(Body body, unsigned int index) {
  // The body runs on the task's thread with this recorder's members, so the task list must be
  // emptied before the recorder goes.
  tasks.Append(Vantor::System::Task::Create(
      [this, body, index](const Vantor::System::Task::RunFlagStruct&) { (this->*body)(index); },
      Vantor::System::kPriorityNormal));
}

void ScreenRecorderImpl::SetStep(Step step) {
  // Only the function inside the listener is replaced; its place in the clock's list stays as it
  // is.
  static_cast<Vantor::FnOfType<void(float)>&>(clockListener) = [this, step](float seconds) { (this->*step)(seconds); };
}

// Leaves stage N for the next one once its tasks are done; while one is busy it returns, and the
// next tick tries again. The stage after the last is the first, so a finished recorder is idle
// again.
template <unsigned int N>
void ScreenRecorderImpl::Wait(float) {
  if (AnyTaskBusy()) return;
  ReleaseTasks();
  constexpr unsigned int kNext = (N + 1) % kStageCount;
  stage.store(static_cast<unsigned char>(kNext), std::memory_order_release);
  // Set before DoStageWork, which replaces it with AddFrame when recording begins. In the other
  // order the clock would go on polling and no frame would be captured.
  SetStep(&ScreenRecorderImpl::Wait<kNext>);
  DoStageWork<N>();
  // A caller may pass empty callbacks: they are not called.
  if (onStatus) onStatus(*this);
  // The tasks come last because they rely on the new stage: BgRecord would end after one pass if
  // it started before the stage was kRecording.
  StartStageTasks<N>();
}

// Main thread work on leaving stage N; the tasks of N have ended and those of the next stage have
// not begun, so shared state can be changed here.
template <unsigned int N>
void ScreenRecorderImpl::DoStageWork() {
  if constexpr (N == kAllocating) {
    SetStep(&ScreenRecorderImpl::AddFrame);
    Vantor::File::InStream stream(Vantor::Reference<Vantor::System::File>(), 0);
    if (onFile) onFile(stream);
    // The frame of the press opens the ring; the allocation kept its pixels.
    frameQueue.Put(stagingFrame);
    workFolderUsed = true;
  } else if constexpr (N == kRecording) {
    Log("Start converting images...");
  } else if constexpr (N == kConverting) {
    Log("Start encoding video...");
    captureBitmap = nullptr;
  } else if constexpr (N == kEncoding) {
    Log("Cleaning up...");
  } else if constexpr (N == kCleaningUp) {
    Log("Finished encoding video");
    // Disconnecting ends the ticks until another Start connects the listener again.
    if (auto* list = clockListener.GetList()) list->Remove(clockListener);
  }
}

// Starts the tasks of the stage after N, so the branch for kIdle starts the allocation. Leaving
// kCleaningUp starts none, as the recorder is then idle.
template <unsigned int N>
void ScreenRecorderImpl::StartStageTasks() {
  if constexpr (N == kIdle) {
    StartTask(&ScreenRecorderImpl::BgAllocate, 0);
  } else if constexpr (N == kAllocating) {
    StartTask(&ScreenRecorderImpl::BgRecord, 0);
  } else if constexpr (N == kRecording) {
    // BgConvert works out the same count again to find its stripe, so both must use
    // ConversionTaskCount.
    const unsigned int count = ConversionTaskCount(Vantor::System::GetNumProcessor());
    for (unsigned int index = 0; index < count; ++index) StartTask(&ScreenRecorderImpl::BgConvert, index);
  } else if constexpr (N == kConverting) {
    StartTask(&ScreenRecorderImpl::BgRender, 0);
  } else if constexpr (N == kEncoding) {
    StartTask(&ScreenRecorderImpl::BgCleanUp, 0);
  }
}

// Sizes the frame list and the ring off the main thread, before any frame is put. Init copies the
// staged picture into each slot, so every buffer already has the capture's size.
void ScreenRecorderImpl::BgAllocate(unsigned int) {
  if (frameList.GetCapacity() < kFrameListRoom) frameList.Reserve(kFrameListRoom);
  const unsigned int count = captureBitmap.Get() ? FrameByteCount(captureBitmap->Get<0>()) : 0;
  Vantor::Array<unsigned char>& pixels = stagingFrame.pixels;
  if (count > pixels.GetSize() && count > pixels.GetCapacity()) pixels.Reserve(count);
  pixels.SetSizeForOverwrite(count);
  frameQueue.Init(stagingFrame);
}

void ScreenRecorderImpl::AddFrame(float) {
  // Only the main thread puts frames, so the unread count can only fall after this test and the
  // Put below finds room.
  if (frameQueue.GetUnread() >= FrameQueue::kSlots) {
    // The slot the consumer may be reading is never written: the frame is dropped.
    Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, "ScreenCapture buffer overflow");
    return;
  }
  const double begin = Vantor::Debug::Detail::GetHighResTime();
  Vantor::GLX::Core::Window& target = *window;
  const Vantor::GLX::Point mouse = target.GetMousePosition();
  // Time and pointer are taken before the export, so the time it needs does not shift the frame.
  const double time = SecondsSinceStart(Vantor::System::GetHighResTime());
  target.GetPlatformWindow().ExportBitmap(*captureBitmap);
  StageCapture(time, mouse);
  frameQueue.Put(stagingFrame);
  const float took = static_cast<float>(Vantor::Debug::Detail::GetHighResTime() - begin);
  LogTiming(took);
}

void ScreenRecorderImpl::StageCapture(double time, const Vantor::GLX::Point& mouse) {
  const Vantor::Array<unsigned char>& capture = captureBitmap->Get<1>();
  Vantor::Array<unsigned char>& pixels = stagingFrame.pixels;
  const unsigned int count = capture.GetSize();
  // Put leaves a slot's old buffer in stagingFrame, which may be too small once the window has
  // grown. Dropping it first means its old bytes are not carried into the larger one.
  if (count > pixels.GetCapacity()) pixels = Vantor::Array<unsigned char>();
  pixels.SetSizeForOverwrite(count);
  if (count) std::memcpy(pixels.GetData(), capture.GetData(), count);
  stagingFrame.time = time;
  // The description goes with each frame, so frames of different sizes can wait in the ring
  // together.
  stagingFrame.info = captureBitmap->Get<0>();
  stagingFrame.mouse = MakeMouseState(window->GetPlatformWindow().GetMouseCursor(), mouse.x, mouse.y);
}

void ScreenRecorderImpl::BgRecord(unsigned int) {
  FrameStore store(workFolder.GetView(), frameList, cursorImages, (options.GetBits() & kPaintCursor) != 0);
  for (;;) {
    // Noted before looking: a frame or a stop that comes meanwhile ends the wait at once.
    const std::uint32_t events = frameQueue.GetEvents();
    // Read before the ring is emptied: Put and Stop both run on the main thread, so once the stage
    // has changed no frame follows, and the pass below takes the last ones. Read afterwards, a
    // frame put in between could be lost.
    const bool ending = GetStage() != kRecording;
    while (frameQueue.Take(readerFrame)) store.Store(readerFrame);
    if (ending) break;
    recordWaits.fetch_add(1, std::memory_order_relaxed);
    frameQueue.WaitForEvent(events);
  }
  // Swaps the slots' large buffers for empty ones. Init needs the producer at rest, which holds
  // here because Stop has left the recording stage and is waiting for this task.
  frameQueue.Init(QueuedFrame{});
  readerFrame.pixels = Vantor::Array<unsigned char>();
}

void ScreenRecorderImpl::BgConvert(unsigned int index) {
  // The conversion tasks share the frame list and only read it; BgRecord, which fills it, ended
  // before they started.
  ConvertFrames(workFolder.GetView(), frameList, ConversionTaskCount(Vantor::System::GetNumProcessor()), index);
}

void ScreenRecorderImpl::BgRender(unsigned int) {
  // stopTime was set by Stop before this task was created, and it gives the last picture its end.
  RenderVideo(encoderPath.GetView(), workFolder.GetView(), frameList, stopTime);
}

void ScreenRecorderImpl::BgCleanUp(unsigned int) {
  Vantor::File::DeletePath(workFolder.GetView());
  Log("Finished");
}

Vantor::Reference<ScreenRecorder> CreateScreenRecorder(ScreenRecorder::FileCallback onFile,
                                                       ScreenRecorder::StatusCallback onStatus) {
  // This may show a dialog and wait for the user. A cancelled one gives an empty path, with which
  // the recorder is still created.
  const Vantor::WString path = LocateEncoder(global->GetSettings());
  return Vantor::Reference<ScreenRecorder>(
      ScreenRecorder::Create(path.GetView(), std::move(onFile), std::move(onStatus)));
}

}  // namespace ORV
