#include "shell/ScreenRecorder.h"

namespace ORV {

namespace {

/// Without a video encoder there is nothing to record and nothing to report.
class SilentRecorder final : public ScreenRecorder {
 public:
  void Start(Vantor::GLX::Core::Window&, unsigned int) override {}
  void Stop(bool) override {}
};

}  // namespace

Vantor::Reference<ScreenRecorder> CreateScreenRecorder(ScreenRecorder::StreamCallback,
                                                       ScreenRecorder::RecorderCallback) {
  return Vantor::Reference<ScreenRecorder>(*new (Vantor::Heap{}) SilentRecorder());
}

}  // namespace ORV
