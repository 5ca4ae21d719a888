#include "framework/ide/Console.h"

#include "framework/core/Singleton.h"
#include "framework/gui/tree/Context.h"
#include "framework/ide/client/GlobalImpl.h"

#include <utility>

namespace Vantor::IDE {

Console::Console(Data::Dynamic& settings, Vantor::Object& owner, FnOfType<void()> onClose)
    : mSettings(&settings), mGlobal(GlobalImpl::GetRunning()), mOwner(&owner), mOnClose(std::move(onClose)) {}

Console& AquireDebugConsole(Data::Dynamic& settings, Vantor::Object& owner, const FnOfType<void()>& onClose) {
  // The console's windows and pages are made here.
  GLX::Core::Context scope;
  return Vantor::Detail::The<Console>::Aquire(settings, owner, onClose);
}

}  // namespace Vantor::IDE
