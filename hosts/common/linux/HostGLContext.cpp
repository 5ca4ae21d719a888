/*
 * Saves the GLX context current on the calling thread when its outermost scope opens and puts it
 * back when that scope ends, counting nested scopes per thread.
 */
#include "hosts/common/HostGLContext.h"

#include <GL/glx.h>

namespace Vantor::System::Common {

namespace {

/// Scopes open on the calling thread.
thread_local unsigned int tDepth = 0;

}  // namespace

HostGLContext::HostGLContext() noexcept {
  if (tDepth++ != 0) return;
  mContext = glXGetCurrentContext();
  if (!mContext) return;
  mDisplay = glXGetCurrentDisplay();
  mDraw = glXGetCurrentDrawable();
  mRead = glXGetCurrentReadDrawable();
}

HostGLContext::~HostGLContext() {
  if (--tDepth != 0) return;
  const GLXContext current = glXGetCurrentContext();
  if (current == mContext) return;
  if (mContext) {
    glXMakeContextCurrent(static_cast<Display*>(mDisplay), mDraw, mRead, static_cast<GLXContext>(mContext));
    return;
  }
  // Nothing was saved, so mDisplay is still null; the context made current since then is released
  // through its own display.
  if (Display* display = glXGetCurrentDisplay()) glXMakeContextCurrent(display, None, None, nullptr);
}

}  // namespace Vantor::System::Common
