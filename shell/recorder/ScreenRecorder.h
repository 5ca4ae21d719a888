#pragma once

#include "framework/core/Flags.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/file/InStream.h"

namespace Vantor::GLX::Core {
class Window;
}

// Recording of one GUI window into a video: the recorder captures the window
// once per GUI frame, stores the frames on background tasks and, once
// stopped, has the external video encoder make the video beside its work
// folder on the desktop.

namespace ORV {

/// One recorder, idle until Start, idle again when the video is done.
/// Main thread only.
class ScreenRecorder : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ScreenRecorder, Vantor::Object, "ORV::ScreenRecorder")
 public:
  /// Called when recording begins, with an empty stream.
  using FileCallback = Vantor::FnOfType<void(Vantor::File::InStream& stream)>;
  /// Called with the recorder after every change of stage.
  using StatusCallback = Vantor::FnOfType<void(ScreenRecorder& recorder)>;

  /// What GetStatus answers.
  enum Status : unsigned int { kIdle = 0, kPreparing = 1, kRecording = 2, kProducing = 3 };

  /// A new idle recorder that runs the encoder at encoderPath, with its work
  /// folder made; the caller retains it.
  static ScreenRecorder& Create(Vantor::WStringView encoderPath, FileCallback onFile, StatusCallback onStatus);

  /// Begins recording window when idle and the window can be captured;
  /// the flags are not used.
  virtual void Start(Vantor::GLX::Core::Window& window, Vantor::Flags<unsigned char> flags) = 0;
  /// Ends the recording stage: false goes on to the video, true drops it.
  /// Nothing outside the recording stage.
  virtual void Stop(bool abort) = 0;
  virtual unsigned int GetStatus() const = 0;
};

/// A recorder over the encoder whose path the global settings keep, asking
/// the user where it is when the kept path does not exist.
Vantor::Reference<ScreenRecorder> CreateScreenRecorder(ScreenRecorder::FileCallback onFile,
                                                       ScreenRecorder::StatusCallback onStatus);

}  // namespace ORV
