#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Signal.h"
#include "framework/core/file/ResourcePool.h"

// The in-application IDE: switched on once per process by the shell when its
// debug setting is on, off again when the last client lets go of it.

namespace Vantor::IDE {

class Client;

/// The process-wide IDE: it binds the debug log to the shell's log file and
/// keeps the list of IDE clients (Client.h), each a named group of the files
/// one component loaded, and reloads what changed: every 32nd tick of the
/// main timer (or the first after a change of the clients) the resource
/// pool is reloaded while the GUI desktop exists, the clients holding a
/// reloaded file have their reload functions called in creation order, and
/// then the Global's listeners, which attach a SignalListener of no
/// arguments, are told.
///
///   Global& ide = Global::Enable(settings, pool, logPath);
///   Reference<Client> client = Client::Create(ide, WStringView());
///
/// Enable gives no reference: each client retains the Global, and the last
/// release destroys it (IsEnabled turns false; a later Enable builds a new
/// one). Main thread only.
class Global : public Object, public Signal<> {
  VANTOR_OBJECT_CLASS(Global, Object, "IDE::Global")

  using Object::operator new;
  using Object::operator delete;

  using ClientVisitor = FnOfType<void(Client& client)>;

  /// Builds the Global on the first call: settings is the shell's global
  /// settings store, pool its resource pool; the debug log goes to a new
  /// file at logPath (nowhere but the log's memory ring when empty). Later
  /// calls return the Global and ignore their arguments.
  static Global& Enable(Data::Dynamic& settings, File::ResourcePool& pool, WStringView logPath);
  /// Whether the Global exists.
  static bool IsEnabled() noexcept;

  /// Asks for a reload pass at the next tick of the main timer. The pass
  /// notifies only when something marked the Global.
  virtual void RequestReload() = 0;
  /// Calls visit for each client, oldest first; visit must not be empty
  /// and must not create or release clients.
  virtual void EnumerateClients(const ClientVisitor& visit) const = 0;

  /// The shell's global settings, where the IDE keeps its own entries.
  Data::Dynamic& GetSettings() const noexcept { return *mSettings; }
  File::ResourcePool& GetResourcePool() const noexcept { return *mPool; }

 protected:
  Global() = default;

  Reference<Data::Dynamic> mSettings;
  Reference<File::ResourcePool> mPool;
};

}  // namespace Vantor::IDE
