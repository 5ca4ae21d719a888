#pragma once

#include "audio/network/ReferenceMT.h"
#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/core/Object.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Queue.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/system/Task.h"
#include "shell/Clock.h"

#include <atomic>

// The folder tree of one service key. hex(v) is the eight lower-case hex
// digits of v's four bytes, least significant first (0x12345678: 78563412).
//
//   path                        kind    content
//   --------------------------  ------  -----------------------------------------
//   R = <caches>Orvane/hex(service key)/
//                               folder  the service's root, made at construction
//   R touch                     file    empty; its time moves when clients or
//                                       messages change
//   R counter                   file    last message number: 4 bytes, little-endian
//   R hex(key)/                 folder  the clients of one client key
//   R hex(key)/hex(id)/         folder  one client
//     desc                      file    the description bytes it registered with
//     alive                     file    empty; alive while touched within 60 s
//     inbox/hex(number)         file    one message addressed to the client
//
// Every file is opened with an advisory lock that is tried, never waited for:
// exclusive for writing, shared for reading.
//
// Ring entries, byte blocks:
//
//   offset  size  field
//   ------  ----  ---------------------------------------------------------
//   0       4     client key, little-endian (outgoing: the destination;
//                 incoming: the inbox it was found in)
//   4       4     client id, little-endian
//   8       n     outgoing: the message; incoming: nothing

namespace Plexa {

/// Lets instances of the framework, in one process or in several, find each
/// other and exchange byte messages through a shared folder tree. A process
/// runs one service (Aquire); every participant registers an Instance under
/// a client key with description bytes; a message to a client is a file in
/// its inbox. A background task, started on the first main-thread tick,
/// writes the outgoing messages and, whenever the touch file's time moves,
/// lists the clients on disk and publishes them (GetClients).
///
///   IPC& service = IPC::Aquire(kServiceKey);
///   IPC::Instance client(service, kClientKey, description);
///   client.SendMessage({otherKey, otherID}, std::move(bytes));
///
/// Construction, registration, sending, GetClients and the clock run on the
/// main thread.
class IPC : public Vantor::Object {
  VANTOR_OBJECT_CLASS(IPC, Vantor::Object, "Plexa::IPC")
 public:
  class Instance;
  /// The service's operations on folders, files and rings (IPCPrivate.h).
  struct Private;

  /// A client: (client key, client id).
  using ClientID = Vantor::Tuple<unsigned int, unsigned int>;
  using ByteBlock = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  /// The clients found on disk, with their description bytes.
  using ClientMap = Vantor::ObjectOf<Vantor::Sequence<ClientID, Vantor::Array<unsigned char>>>;
  /// The clients this process registered.
  using InstanceMap = Vantor::ObjectOf<Vantor::Sequence<ClientID, Instance*>>;
  /// Refuses an entry while 32 are unread, so none is ever overwritten.
  using Ring = Vantor::Queue<Vantor::Reference<ByteBlock>, 32>;

  /// The process's service, kept in ORV::global: made with serviceKey by the
  /// first call, returned by every later one whatever key it passes. The
  /// shell library must exist; the service lives as long as it does.
  static IPC& Aquire(unsigned int serviceKey);

  /// Makes the root folder with every missing folder above it and starts
  /// the clock; the background task starts on its first tick.
  explicit IPC(unsigned int serviceKey);
  /// Stops the background task after the pass under way and waits for it.
  /// Clients still registered are unlinked and stay on disk.
  ~IPC() override;

  /// The clients the background task found last (none before its first
  /// listing), held for the caller.
  void GetClients(Vantor::Reference<ClientMap>& clients);

  /// R, ending in "/".
  const Vantor::WString& GetRoot() const noexcept { return mRoot; }

 private:
  /// Does not retain its items: clients belong to whoever made them.
  using Clients = Vantor::List<Instance, Vantor::ListPolicy<false, true>>;

  Vantor::WString mRoot;
  Clients mLocalClients;
  /// Written on the main thread (registration), read by whoever purges.
  DSP::ReferenceMT<InstanceMap> mInstanceMap;
  /// Written by the background task, read on the main thread.
  DSP::ReferenceMT<ClientMap> mClientMap;
  /// Set by the background task after it published clients.
  std::atomic<bool> mBackgroundChanged{false};
  /// Main thread to background task.
  Ring mOutgoing;
  /// To the main thread, from whoever collects inboxes.
  Ring mIncoming;
  ORV::Clock mClock;
  Vantor::Reference<Vantor::System::Task> mTask;
  /// 255 until destruction begins, then 0.
  std::atomic<unsigned char> mRunning{255};
};

/// One registered client of a service: claims the first free client id
/// under its key (ids of every process are arbitrated by folder creation),
/// writes its description and keeps an inbox. Destroying it empties its
/// folder, which stays so that its id is not given out again.
class IPC::Instance : public Vantor::Item<IPC::Instance, Vantor::ListPolicy<false, true>> {
  VANTOR_OBJECT_CLASS(Instance, Vantor::Object, "Plexa::IPC::Instance")
 public:
  /// Registers at once (main thread). When no client folder can be made
  /// (a root that has gone, a folder that cannot be written) it stays
  /// unregistered: IsRegistered is false and it sends nothing.
  Instance(IPC& service, unsigned int key, Vantor::ArrayViewOfType<const unsigned char> description);
  ~Instance() override;

  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  /// Queues message for the background task to drop into destination's
  /// inbox (main thread). False when it was not queued: 32 messages are
  /// waiting already, or the service has ended.
  bool SendMessage(const ClientID& destination, Vantor::Array<unsigned char>&& message);

  bool IsRegistered() const noexcept { return mID != 0; }
  unsigned int GetKey() const noexcept { return mKey; }
  /// 0 while unregistered; ids count from 1.
  unsigned int GetID() const noexcept { return mID; }
  /// hex(key)/hex(id)/, relative to the root; empty while unregistered.
  const Vantor::WString& GetFolder() const noexcept { return mFolder; }

 private:
  bool ClaimID(const Vantor::WString& keyFolder);

  IPC& mService;
  unsigned int mKey;
  unsigned int mID = 0;
  Vantor::WString mFolder;
};

}  // namespace Plexa
