#include "framework/gui/library/Restart.h"

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Library.h"

#include <utility>

namespace Vantor::GLX {

namespace {

/// A restart waiting for its tick. It holds itself until the tick, which
/// ends it.
class PendingRestart final : public Vantor::Object {
 public:
  /// An empty function is the do-nothing one: the callers that only want the
  /// editors rebuilt pass none, and its error would leave every editor closed.
  explicit PendingRestart(FnOfType<void()> function)
      : mFunction(function.IsSet() ? std::move(function) : FnOfType<void()>(&FnInfo<void()>::Null)),
        mListener(System::CreateListener(System::kNotifyTick, this, &OnTick)) {
    Retain();
  }

 private:
  static void OnTick(void* context) {
    auto& self = *static_cast<PendingRestart*>(context);
    // Collected first: closing an editor must not change the list under the walk.
    Array<System::AudioPlugin*> plugins;
    for (System::Instance& instance : System::Instance::GetList())
      if (instance.IsA<System::AudioPlugin>()) plugins.Append(static_cast<System::AudioPlugin*>(&instance));
    for (System::AudioPlugin* plugin : plugins) plugin->CloseEditor();
    self.mFunction();
    // The timer holds the listener through this call, so the restart may end here.
    self.Release();
    for (System::AudioPlugin* plugin : plugins) plugin->OpenEditor();
  }

  FnOfType<void()> mFunction;
  Reference<Vantor::Object> mListener;
};

}  // namespace

void Restart(FnOfType<void()> function) { new (Heap{}) PendingRestart(std::move(function)); }

}  // namespace Vantor::GLX
