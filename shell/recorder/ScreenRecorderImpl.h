#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/Tuple.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/BitmapInfo.h"
#include "framework/system/Task.h"
#include "shell/recorder/FrameQueue.h"
#include "shell/recorder/FrameStore.h"
#include "shell/recorder/ScreenRecorder.h"

#include <atomic>

namespace ORV {

/// The recorder's machine. Each stage's tasks run alone; the step that ends a
/// stage runs on the main thread's clock once they are all done, releases
/// them and starts the next stage's. Which step runs is the callable the
/// clock listener holds, never the stage's value.
class ScreenRecorderImpl final : public ScreenRecorder {
 public:
  enum Stage : unsigned char {
    kIdle = 0,
    kAllocating = 1,
    kRecording = 2,
    kConverting = 3,
    kEncoding = 4,
    kCleaningUp = 5,
  };
  static constexpr unsigned int kStageCount = 6;
  static constexpr unsigned int kFrameListRoom = 8192;

  using Image = CursorImage;
  using Capture = Vantor::ObjectOf<Vantor::System::ExportedBitmap>;

  ScreenRecorderImpl(Vantor::WStringView encoderPath, FileCallback onFile, StatusCallback onStatus);
  /// Aborts a recording that is capturing and waits for every task.
  ~ScreenRecorderImpl() override;

  void Start(Vantor::GLX::Core::Window& window, Vantor::Flags<unsigned char> flags) override;
  void Stop(bool abort) override;
  unsigned int GetStatus() const override;

  /// The conversion's task count for processors: all but two, at least one.
  static unsigned int ConversionTaskCount(unsigned int processors) noexcept;

  Stage GetStage() const noexcept { return static_cast<Stage>(stage.load(std::memory_order_acquire)); }
  const Vantor::WString& GetWorkFolder() const noexcept { return workFolder; }
  const Vantor::WString& GetEncoderPath() const noexcept { return encoderPath; }
  unsigned int GetTaskCount() const noexcept { return tasks.GetSize(); }
  Vantor::GLX::Core::Window& GetWindow() const noexcept { return *window; }
  const FrameQueue& GetQueue() const noexcept { return frameQueue; }
  const QueuedFrame& GetStagingFrame() const noexcept { return stagingFrame; }
  const Vantor::Array<FrameEntry>& GetFrameList() const noexcept { return frameList; }
  const Image& GetCursorImage(unsigned int cursor) const noexcept { return cursorImages[cursor]; }
  /// How often the recording task has gone to sleep for want of a frame.
  unsigned int GetRecordWaits() const noexcept { return recordWaits.load(std::memory_order_relaxed); }

  /// The clock handler while recording: one capture into the ring.
  void AddFrame(float unused);

 private:
  using Step = void (ScreenRecorderImpl::*)(float);
  using Body = void (ScreenRecorderImpl::*)(unsigned int);

  template <unsigned int N>
  void Wait(float unused);
  template <unsigned int N>
  void DoStageWork();
  template <unsigned int N>
  void StartStageTasks();
  bool AnyTaskBusy() const;
  void ReleaseTasks() noexcept;
  void StartTask(Body body, unsigned int index);
  void SetStep(Step step);
  void MakeWorkFolder();
  /// Seconds from the start to now, a time in milliseconds of the high-resolution clock.
  double SecondsSinceStart(double now) const noexcept;
  /// Tells the window's platform window when its capture begins and ends.
  void SetCapturing(bool on);
  /// The capture into the staging frame, at time with the mouse at mouse.
  void StageCapture(double time, const Vantor::GLX::Point& mouse);
  void LoadCursorImages();

  void BgAllocate(unsigned int index);
  void BgRecord(unsigned int index);
  void BgConvert(unsigned int index);
  void BgRender(unsigned int index);
  void BgCleanUp(unsigned int index);

  Image cursorImages[13];
  Vantor::WString encoderPath;
  Vantor::Detail::WeakReference<Vantor::GLX::Core::Window> window;
  /// The window's capture buffer; null before Start and after the conversion.
  Vantor::Reference<Capture, false> captureBitmap;
  Vantor::Flags<unsigned char> options;
  Vantor::WString workFolder;
  /// Whether a recording has begun in workFolder: the next Start needs a new one.
  bool workFolderUsed = false;
  /// When Start was called: the video's first frame is the window then.
  double startTime = 0.0;
  /// The platform window was told it is being captured.
  bool capturing = false;
  /// When Stop ended the recording, in seconds since startTime.
  double stopTime = 0.0;
  FrameQueue frameQueue;
  QueuedFrame stagingFrame;
  /// The recording task's frame, whose buffer it trades with the ring.
  QueuedFrame readerFrame;
  Vantor::Array<FrameEntry> frameList;
  FileCallback onFile;
  StatusCallback onStatus;
  /// Where clockListener is made; it leaves at once.
  Vantor::Signal<float> unconnected;
  Vantor::SignalListener<float> clockListener;
  std::atomic<unsigned char> stage{kIdle};
  std::atomic<unsigned int> recordWaits{0};
  Vantor::Array<Vantor::Reference<Vantor::System::Task>> tasks;
};

}  // namespace ORV
