#include "framework/gui/widgets/WindowHelpers.h"

#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/Services.h"

namespace Vantor::GLX {

namespace {

/// The root the window's hit test starts at, which every bubbling message reaches.
GLX::Object& RootOf(Window& window) { return static_cast<GLX::Object&>(window.Core::Window::GetContent()); }

class HotKey {
 public:
  HotKey(System::KeyCode code, FnOfType<void()> callback, bool a, bool b)
      : mCode(code), mCallback(std::move(callback)), mModifiers(static_cast<unsigned char>(b | a << 3)) {}

  bool operator()(GLX::Object&, Msg& msg) const {
    // Only key-downs: every other message reads as key code 0, which would
    // fire a hot key on the empty code for any message at all.
    if (msg.GetID() != MsgID::kKeyDown || IsKey(msg, MsgID::kKeyDown) != mCode) return false;
    mCallback();
    return false;
  }

 private:
  System::KeyCode mCode;
  FnOfType<void()> mCallback;
  /// b | a << 3; kept, not compared.
  [[maybe_unused]] unsigned char mModifiers;
};

}  // namespace

void SetHotKey(Window& window, Key32 key, System::KeyCode code, FnOfType<void()> callback, bool a, bool b) {
  RootOf(window).SetDelegate(key, HotKey(code, std::move(callback), a, b));
}

void ClearHotKey(Window& window, Key32 key) { RootOf(window).ClearDelegate(key); }

void ToggleFullScreen(Window& window) {
  window.SetDisplayMode(window.GetDisplayMode() == System::kWindowFullScreen ? System::kWindowNormal
                                                                               : System::kWindowFullScreen);
}

namespace Detail {

void BeginForwarding(GLX::Object& from, GLX::Object& to, Key32 id) {
  from.SetDelegate(id, CreateForwarding(from, to, id));
}

}  // namespace Detail

}  // namespace Vantor::GLX
