#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/Listener.h"

#include <cstdint>

namespace Vantor::IDE {

class ClientImpl;

/// The one Global, in static storage (Detail::The of it). It listens to the
/// pool for reloaded resources and to the main timer for its ticks: every
/// 32nd tick, or the first after a mark, runs a reload pass while the GUI
/// desktop exists.
class GlobalImpl : public Global {
 public:
  /// Over the shell's settings and pool; binds the debug log to a new file
  /// at logPath (nowhere but the log's memory ring when empty). Points the
  /// null error record at its own empty one.
  GlobalImpl(Data::Dynamic& settings, File::ResourcePool& pool, WStringView logPath);
  ~GlobalImpl() override;

  /// The Global while it exists, else null.
  static GlobalImpl* GetRunning() noexcept { return sRunning; }

  void RequestReload() override { mTicks = kDue; }
  void EnumerateClients(const ClientVisitor& visit) const override;

  /// A new client joins the list at its end; a destroyed one leaves it.
  /// Both mark the Global.
  void AddClient(ClientImpl& client);
  void RemoveClient(ClientImpl& client);
  /// The next tick runs a pass that calls the pending clients and ends with
  /// the Global's signal.
  void Mark() noexcept {
    mTicks = kDue;
    mPending = true;
  }

  /// Ticks between two passes; a power of two the tick counter wraps at.
  static constexpr unsigned int kPassInterval = 32;

 private:
  /// The counter one tick before a pass.
  static constexpr std::uint8_t kDue = 255;

  static void OnTick(void* global);
  void Tick();
  void RunPass();
  /// A reloaded resource: the clients holding its path become pending when
  /// their reload function or the file's kind asks for it.
  void OnPoolNotification(File::ResourcePoolNotification notification, WStringView path);
  ClientImpl* FirstPending() const noexcept;

  static inline GlobalImpl* sRunning = nullptr;

  /// What the null error record designates.
  ErrorRecord mEmptyError;
  /// The clients in creation order; each holds a reference to the Global, not
  /// the other way round.
  Array<ClientImpl*> mClients;
  Reference<Debug::Library> mLog;
  File::ResourcePool::Listener mPoolListener;
  Reference<System::Common::Callback> mClock;
  /// Counts timer ticks, wrapping at 256; a pass runs at each multiple of kPassInterval.
  std::uint8_t mTicks = 0;
  /// The next pass calls the pending clients and notifies.
  bool mPending = false;
};

}  // namespace Vantor::IDE
