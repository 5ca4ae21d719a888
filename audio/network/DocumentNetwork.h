#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/Network.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/History.h"
#include "framework/core/Key.h"
#include "framework/core/Node.h"
#include "framework/core/Queue.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/system/Platform.h"

#include <cstdint>

namespace Nodal {

namespace Detail {

/// The top of a network's module tree: it processes nothing and has no
/// document of its own; its edits are never recorded.
class RootModule final : public Module {
  VANTOR_OBJECT_CLASS(RootModule, Module, "Nodal::Detail::RootModule")

  explicit RootModule(Network& network);

  Vantor::WStringView OnGetFileExtension() const override { return {}; }
};

}  // namespace Detail

/// The document network: the core network with its module tree under a root
/// module, the undo history of its transactions, a message queue for the
/// user interface and the watch on the sample pool. Built on the main thread:
///
///   Reference<Network, false> network(new (Vantor::Heap(allocator)) Network(pool));
///   module->Attach(network->GetRoot().GetAccess(access));
///   network->EnableAutoRefresh(true);
///
/// Its variables start at BufferSize 128, SampleRate 44100 and PPQ 384, and
/// the root module is force active. Main thread only, but for the
/// processors of the core network.
class Network : public Core::Network, public Vantor::Data::History {
  VANTOR_OBJECT_CLASS(Network, Core::Network, "Nodal::Network")

  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  /// Consecutive length-prefixed blocks, each a view of its bytes.
  using Blocks = Vantor::Array<Vantor::ArrayViewOfType<const unsigned char>>;
  using PoolListener = Vantor::File::ResourcePool::Listener;

  /// The class id of the root module.
  static constexpr Vantor::Key32 kRootClassID{"Network"};
  /// The message queue's room for unread messages.
  static constexpr unsigned int kMessageSlots = 32;
  /// Where the relocations the pool reported wait for the next tick: the
  /// low half of their address in the root module's dynamic data.
  static constexpr Vantor::Key32 kRelocationKey{0x8B812B94u};

  /// What the network's documents were written by.
  struct DocumentVersion {
    std::uint16_t version = 257;
    std::uint8_t platform = Vantor::System::kPlatform;
    std::uint8_t one = 1;
  };

  /// Over the pool's file system; registers the event and stereo streams
  /// and sets the three variables under the lock.
  explicit Network(Vantor::File::ResourcePool& pool);
  ~Network() override;

  Module& GetRoot() noexcept { return mRoot; }
  const Module& GetRoot() const noexcept { return mRoot; }
  Vantor::File::FileSystem& GetFileSystem() const noexcept { return *mFileSystem; }
  Vantor::File::ResourcePool& GetResourcePool() const noexcept { return *mPool; }
  const DocumentVersion& GetDocumentVersion() const noexcept { return mVersion; }
  /// The error text of the last document operation.
  Vantor::WString& GetLastError() noexcept { return mLastError; }

  /// The open transaction, else a new recording one described so. The caller
  /// retains it (Transaction.h does).
  Internal::NetworkTransaction& AquireTransaction(Vantor::WStringView description);
  /// The open transaction, else a new one that records nothing.
  Internal::NetworkTransaction& AquireNullTransaction();
  /// The open transaction, or null.
  Internal::NetworkTransaction* GetOpenTransaction() const noexcept { return mOpenTransaction; }

  /// Queues a text for the user interface, then notifies the root module's
  /// change signal with 0 (no "Update"). While 32 are unread a new one is
  /// dropped: the queue never overwrites what the reader has not taken.
  void PostMessage(Vantor::WStringView text);
  /// The oldest unread message, or an empty text.
  Vantor::WString GetNextMessage();

  /// The core network's auto-refresh, and while it is on the watch on the
  /// sample pool's relocations.
  void EnableAutoRefresh(bool on);
  /// What a resource pool tells its listeners: kinds 1 and 2 (kLocated,
  /// kDiscarded) add first -> second to the relocations, which the next
  /// main-timer tick hands to every module as one "Resolve Missing Files"
  /// step. Other kinds do nothing.
  void OnSamplePoolNotification(Vantor::File::ResourcePoolNotification kind, Vantor::WStringView first,
                                Vantor::WStringView second);

  /// The description of a history item: "Init" for one without data.
  static Vantor::WString GetHistoryDescription(const Vantor::Data::History::Item& item);

  /// Replay an item of the history: undo backwards with the before-images,
  /// redo forwards with the after-images, one null transaction around it.
  void OnUndo(Vantor::Data::Decoder& decoder) override;
  void OnRedo(Vantor::Data::Decoder& decoder) override;
  /// Replays a module record's body (32-bit length, session before, session
  /// after) on module; undo leaves the decoder after the session before.
  void OnUndoPreset(Module& module, Vantor::Data::Decoder& decoder, bool redo);
  /// Replays a component record (class key, key, then the images) on the
  /// first component of module with that identity, logging on "NODL"; the
  /// module's edit counter moves by -1 (undo) or +1 (redo) either way.
  void OnUndoComponent(Module& module, Vantor::Data::Decoder& decoder, bool redo);
  /// The length-prefixed blocks from the decoder's position to its end; a
  /// block running past the end fails the decoder and ends the list.
  static Blocks Split(Vantor::Data::Decoder& decoder);

 private:
  friend class Internal::NetworkTransaction;
  class Relocations;

  void Replay(Vantor::Data::Decoder& decoder, bool redo);
  void ReplayModule(Vantor::ArrayViewOfType<const unsigned char> block, bool redo);
  /// The module a stored path leads to from the root, or null when it no longer resolves.
  Module* Resolve(Vantor::Data::Decoder& decoder);
  /// The main-timer tick after the pool reported relocations.
  static void OnRelocationTick(void* network);
  void Relocate();
  Vantor::Address GetRelocationAddress() const noexcept;

  Vantor::Reference<Vantor::File::FileSystem> mFileSystem;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Detail::RootModule mRoot;
  DocumentVersion mVersion;
  Vantor::Queue<Vantor::WString, kMessageSlots> mMessages;
  Vantor::WString mLastError;
  Vantor::Reference<PoolListener, false> mPoolListener;
  Internal::NetworkTransaction* mOpenTransaction = nullptr;
};

/// The first module of class T or derived from it, depth first from the
/// network's root module (itself first), each module before its children,
/// children in attach order; null when there is none.
template <class T>
T* RetrieveModule(Network& network) {
  Core::Module* module = &network.GetRoot();
  for (Vantor::NodeBranchIterator<Core::Module> walk(*module); module; module = walk.Next())
    if (module->IsA<T>()) return static_cast<T*>(module);
  return nullptr;
}

}  // namespace Nodal
