#pragma once

namespace Vantor::System::Common {

/// Gives a host's thread back the GL context it had current when it called
/// in. Our editors draw through contexts of their own; one left current when
/// a call returns would take the host's own drawing on that thread, or
/// another plug-in's. Only the outermost scope of a thread saves and
/// restores: calls that re-enter the wrapper nest inside it. When the host
/// had none current, none is current afterwards.
class HostGLContext {
 public:
  HostGLContext() noexcept;
  ~HostGLContext();
  HostGLContext(const HostGLContext&) = delete;
  HostGLContext& operator=(const HostGLContext&) = delete;

 private:
  void* mDisplay = nullptr;
  unsigned long mDraw = 0;
  unsigned long mRead = 0;
  void* mContext = nullptr;
};

}  // namespace Vantor::System::Common
