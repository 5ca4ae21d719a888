#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/DebugLibrary.h"

namespace Vantor::IDE {

/// The one Global, in static storage (Detail::The of it).
class GlobalImpl : public Global {
 public:
  /// Takes the shell's settings and pool and binds the debug log to a new
  /// file at logPath; what the first Enable does after building the Global.
  void Start(Data::Dynamic& settings, File::ResourcePool& pool, WStringView logPath);

  void EnumerateClients(const ClientVisitor& visit) const override;

  /// A new client joins the list at its end; a destroyed one leaves it.
  void AddClient(Client& client);
  void RemoveClient(Client& client);

 private:
  /// The clients in creation order; each holds a reference to the Global, not
  /// the other way round.
  Array<Client*> mClients;
  Reference<Debug::Library> mLog;
};

}  // namespace Vantor::IDE
