#pragma once

#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::GLX::Core {
class Window;
}

// Recording of an editor window to a video. This build has no video encoder,
// so the recorder CreateScreenRecorder gives records nothing; the main view
// offers it only where the "ScreenCapture" feature is on.

namespace ORV {

/// One recording of one window: Start, then Stop once. Main thread only.
class ScreenRecorder : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ScreenRecorder, Vantor::Object, "ORV::ScreenRecorder")
 public:
  /// Called with the finished video stream (the bytes of the file).
  using StreamCallback = Vantor::FnOfType<void(Vantor::Object& stream)>;
  /// Called with the recorder when its recording has ended.
  using RecorderCallback = Vantor::FnOfType<void(ScreenRecorder& recorder)>;

  /// Records window from now on; flags 0 records it whole.
  virtual void Start(Vantor::GLX::Core::Window& window, unsigned int flags) = 0;
  /// Ends the recording; abort drops what was recorded.
  virtual void Stop(bool abort) = 0;
};

/// A new recorder that reports through the two callbacks.
Vantor::Reference<ScreenRecorder> CreateScreenRecorder(ScreenRecorder::StreamCallback onStream,
                                                       ScreenRecorder::RecorderCallback onRecorder);

}  // namespace ORV
