#include "framework/gui/widgets/WindowHelpers.h"

#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/Services.h"

namespace Vantor::GLX {

namespace {

/// The root the window's hit test starts at, which every bubbling message reaches.
GLX::Object& RootOf(Window& window) { return static_cast<GLX::Object&>(window.Core::Window::GetContent()); }

struct HotKey {
  System::KeyCode code;
  FnOfType<void()> callback;
  /// b | a << 3; kept, not compared.
  unsigned char modifiers;
};
using HotKeys = ObjectOf<Sequence<Key32, HotKey>>;

/// Where the root keeps its window's hot keys.
Address HotKeysAddress() { return Address::Of<HotKeys>(Key32()); }

HotKeys* FindHotKeys(GLX::Object& root) {
  Vantor::Object* found = nullptr;
  root.OnQueryObject(HotKeysAddress(), found);
  return found && found->IsA<HotKeys>() ? static_cast<HotKeys*>(found) : nullptr;
}

}  // namespace

void SetHotKey(Window& window, Key32 key, System::KeyCode code, FnOfType<void()> callback, bool a, bool b) {
  GLX::Object& root = RootOf(window);
  if (!FindHotKeys(root)) {
    Reference<Vantor::Object> made(*new (Heap{}) HotKeys());
    root.OnStoreObject(HotKeysAddress(), made);
  }
  FindHotKeys(root)->GetValue().Retrieve(key) =
      HotKey{code, std::move(callback), static_cast<unsigned char>(b | a << 3)};
}

void ClearHotKey(Window& window, Key32 key) {
  HotKeys* hotKeys = FindHotKeys(RootOf(window));
  if (!hotKeys) return;
  const unsigned int position = hotKeys->GetValue().Search(key);
  if (position != Sequence<Key32, HotKey>::kNotFound) hotKeys->GetValue().Remove(position);
}

void ToggleFullScreen(Window& window) {
  window.SetDisplayMode(window.GetDisplayMode() == System::kWindowFullScreen ? System::kWindowNormal
                                                                               : System::kWindowFullScreen);
}

namespace Detail {

void RunHotKeys(Window& window, System::KeyCode code) {
  HotKeys* hotKeys = FindHotKeys(RootOf(window));
  if (!hotKeys) return;
  const Reference<HotKeys> held(*hotKeys);
  for (unsigned int i = 0; i < held->GetValue().GetSize(); ++i) {
    // A copy: a hot key that sets or clears hot keys may move the others.
    const HotKey hotKey = held->GetValue()[i].value;
    if (hotKey.code == code) hotKey.callback();
  }
}

void BeginForwarding(GLX::Object& from, GLX::Object& to, Key32 id) {
  from.SetDelegate(id, CreateForwarding(from, to, id));
}

}  // namespace Detail

}  // namespace Vantor::GLX
