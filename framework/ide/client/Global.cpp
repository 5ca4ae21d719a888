#include "framework/ide/client/Global.h"

#include "framework/core/Singleton.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/Library.h"

namespace Vantor::IDE {

using Singleton = Vantor::Detail::The<GlobalImpl>;

Global& Global::Enable(Data::Dynamic& settings, File::ResourcePool& pool, WStringView logPath) {
  if (Singleton::IsAwake()) return Singleton::Aquire();
  GlobalImpl& global = Singleton::Aquire();
  global.Start(settings, pool, logPath);
  return global;
}

bool Global::IsEnabled() noexcept { return Singleton::IsAwake(); }

void GlobalImpl::Start(Data::Dynamic& settings, File::ResourcePool& pool, WStringView logPath) {
  mSettings = &settings;
  mPool = &pool;
  // A file that cannot be made gives a stream whose status is false; the
  // log is bound to it all the same, and keeps its memory ring.
  Reference<System::File> file = logPath.Empty() ? Reference<System::File>() : System::File::CreateWrite(logPath, true);
  mLog = &Debug::Enable(System::GetLibrary(), std::move(file));
}

void GlobalImpl::EnumerateClients(const ClientVisitor& visit) const {
  for (Client* client : mClients) visit(*client);
}

void GlobalImpl::AddClient(Client& client) { mClients.Append(&client); }

void GlobalImpl::RemoveClient(Client& client) { mClients.RemoveEvery(&client); }

}  // namespace Vantor::IDE
