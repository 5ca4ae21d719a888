#pragma once

#include "audio/network/Component.h"
#include "audio/network/DocumentModule.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/core/ScopeOf.h"

#include <cstdint>

// Every edit of a document network runs inside a transaction. Whatever opens
// while one is open joins it; the last holder to let go files the edit as one
// item of the network's history. The item (little-endian):
//
//   part            layout
//   --------------  ------------------------------------------------------------------
//   description     16-bit count of UTF-16 units, the units
//   module blocks   per module part in the order they opened: 32-bit length, the block
//
// Module block:
//
//   part            layout
//   --------------  ------------------------------------------------------------------
//   path            32-bit count, then the 16-bit attach-order indices (StorePath) from
//                   the module up to, not including, the root module
//   properties      32-bit length, the property set's encoding before the edit
//   properties      32-bit length, the encoding after the edit
//   records         per record in the order they opened: 32-bit length, the record
//
// Record, first byte the kind:
//
//   kind  after the kind byte
//   ----  ------------------------------------------------------------------------
//   1     module record: 32-bit length n, n bytes of the module's session block
//         before the edit, then the session block after it up to the record's end
//   2     component record: 32-bit class key, 32-bit component key, the context
//         bytes, the before-image, the after-image, nothing between them (the
//         component's OnUndo knows their form)
//   else  skipped on replay; editor records (kind 3) keep a module block whose
//         only change is in its property set
//
// A module part without records leaves a block only beside one with records:
// a change of property sets alone files nothing, but within an edit that
// records it goes back and forth with the rest (a module's part may close and
// open again within one edit, and only its first part has the property set as
// the edit found it). The root module's edits are never recorded, and a
// transaction that recorded nothing files nothing.

namespace Nodal {

struct TransactionContextTag;

/// Why code runs, for components and editor code that ask: the innermost
/// value on the thread, or none (null GetCurrent) outside every scope.
using TransactionContext = Vantor::Detail::ScopeOf<std::uint32_t, true, TransactionContextTag>;
/// While a module resets, or opens or saves its document.
inline constexpr std::uint32_t kContextReset = 0;
/// Outside every transaction on the thread that built the network library (Library.h).
inline constexpr std::uint32_t kContextLibrary = 1;
/// Inside a network transaction, recording or not, and while undo and redo replay a module.
inline constexpr std::uint32_t kContextTransaction = 2;

namespace Internal {

/// One growing byte array in a list of archives. Active while linked; the
/// shared null archive is never linked, so nothing written to it is filed.
class TransactionArchive final : public Vantor::Item<TransactionArchive, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(TransactionArchive, Vantor::Object, "Nodal::Internal::TransactionArchive")

  using List = Vantor::List<TransactionArchive, Vantor::ListPolicy<true, true>>;

  /// In no list, so never active: the network library's null archive is one.
  TransactionArchive() = default;

  /// A new archive at the head of list, which holds it.
  static TransactionArchive& Create(List& list);
  /// The archive that files nothing (the library's), emptied of what the last writer left.
  static TransactionArchive& GetNull();

  bool IsActive() const noexcept { return GetList() != nullptr; }
  /// Unlinks the archive: what it holds is not filed.
  void Cancel() noexcept;
  Vantor::Array<unsigned char>& GetBytes() noexcept { return mBytes; }
  const Vantor::Array<unsigned char>& GetBytes() const noexcept { return mBytes; }
  /// A module block without records, filed only beside one with records.
  bool HasRecords() const noexcept { return mHasRecords; }
  void SetHasRecords(bool has) noexcept { mHasRecords = has; }

 private:
  Vantor::Array<unsigned char> mBytes;
  bool mHasRecords = true;
};

/// The transaction of a network: open from its first holder to the release
/// of its last, which commits what it recorded as one history item. Pushes
/// the context value 2 for its lifetime.
class NetworkTransaction final : public Vantor::Object, private TransactionContext {
  VANTOR_OBJECT_CLASS(NetworkTransaction, Vantor::Object, "Nodal::Internal::NetworkTransaction")

  /// A recording transaction described so.
  NetworkTransaction(Network& network, Vantor::WStringView description);
  /// A null transaction: it records nothing, nor does anything that joins it.
  explicit NetworkTransaction(Network& network);
  /// Commits: appends the recorded module blocks to the history and notifies
  /// the root module; files nothing when no block has records.
  ~NetworkTransaction() override;

  NetworkTransaction(const NetworkTransaction&) = delete;
  NetworkTransaction& operator=(const NetworkTransaction&) = delete;

  Network& GetNetwork() const noexcept { return mNetwork; }
  bool IsRecording() const noexcept { return mSuspendCount == 0; }
  /// While suspended nothing new is recorded (a module record suspends what nests in it).
  void Suspend() noexcept { ++mSuspendCount; }
  void Resume() noexcept { --mSuspendCount; }
  /// A new archive in this transaction's list when it records, else the null archive.
  TransactionArchive& AquireArchive();
  /// Drops everything recorded so far; the edits themselves stay.
  void Cancel() noexcept;

 private:
  Network& mNetwork;
  unsigned int mSuspendCount;
  TransactionArchive::List mArchives;
  Vantor::Array<unsigned char> mItem;
};

/// What one module contributes to the open network transaction: its path and
/// property set before the edit, then at its close the property set after
/// and its records. Open on its module while any handle holds it.
class ModuleTransaction final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ModuleTransaction, Vantor::Object, "Nodal::Internal::ModuleTransaction")

  ModuleTransaction(NetworkTransaction& network, Module& module);
  /// Files the module block; one without records goes only beside one with them.
  ~ModuleTransaction() override;

  ModuleTransaction(const ModuleTransaction&) = delete;
  ModuleTransaction& operator=(const ModuleTransaction&) = delete;

  NetworkTransaction& GetNetworkTransaction() const noexcept { return mNetwork; }
  Module& GetModule() const noexcept { return mModule; }
  /// A new record archive when this module part records, else the null
  /// archive. The caller writes one record, kind byte first.
  TransactionArchive& AquireArchive();

 private:
  bool IsRecording() const noexcept { return mArchive->IsActive() && mNetwork.IsRecording(); }

  NetworkTransaction& mNetwork;
  Module& mModule;
  Vantor::Reference<TransactionArchive> mArchive;
  TransactionArchive::List mRecords;
  /// Keeps a counted module alive until its block is filed.
  Vantor::Reference<Core::Module> mHeld;
};

/// A record in the records of a module transaction.
class AbstractRecord {
 public:
  AbstractRecord(const AbstractRecord&) = delete;
  AbstractRecord& operator=(const AbstractRecord&) = delete;

  /// The record will be filed.
  bool Active() const noexcept { return mArchive->IsActive(); }
  /// Drops the record.
  void Cancel() noexcept { mArchive->Cancel(); }

 protected:
  explicit AbstractRecord(ModuleTransaction& transaction);
  ~AbstractRecord() = default;

  ModuleTransaction& mTransaction;
  Vantor::Reference<TransactionArchive> mArchive;
};

/// The whole module before and after, as session blocks (kind 1). Nothing
/// that nests in it is recorded on its own.
class ModuleRecord final : public AbstractRecord {
 public:
  explicit ModuleRecord(ModuleTransaction& transaction);
  /// Appends the session after and notifies the module.
  ~ModuleRecord();
};

/// The images one component writes of an edit (kind 2).
class ComponentRecord final : public AbstractRecord {
 public:
  ComponentRecord(ModuleTransaction& transaction, Component& component,
                  Vantor::ArrayViewOfType<const unsigned char> context);
  /// Files the record unless the after-image equals the before-image, then
  /// notifies the component in every case.
  ~ComponentRecord();

 private:
  void File();

  Component& mComponent;
  Vantor::Reference<Component> mHeld;
  Vantor::Array<unsigned char> mContext;
  Vantor::Array<unsigned char> mBefore;
  Vantor::Array<unsigned char> mAfter;
};

}  // namespace Internal

/// A hold on the network's transaction: joins the open one, or opens one.
/// Everything done while it lives is one undo step, filed when the last
/// holder lets go; a described transaction records, the network's form
/// alone opens a null one that records nothing (also not what joins it).
class Transaction {
 public:
  explicit Transaction(Network& network);
  Transaction(Network& network, Vantor::WStringView description);
  Transaction(Module& module, Vantor::WStringView description);

  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Internal::NetworkTransaction& Get() const noexcept { return *mTransaction; }

 private:
  Vantor::Reference<Internal::NetworkTransaction> mTransaction;
};

/// A hold on the network transaction (recording, with the description, when
/// it opens one) and on the module's part of it. Ends the module part first.
class Module::Transaction {
 public:
  Transaction(Module& module, Vantor::WStringView description);

  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Internal::NetworkTransaction& GetNetworkTransaction() const noexcept { return *mNetwork; }
  Internal::ModuleTransaction& GetModuleTransaction() const noexcept { return *mModule; }
  /// A record archive of the module part, for records of the caller's kind.
  Internal::TransactionArchive& AquireArchive() { return mModule->AquireArchive(); }

 private:
  Vantor::Reference<Internal::NetworkTransaction> mNetwork;
  Vantor::Reference<Internal::ModuleTransaction> mModule;
};

/// An undoable edit of one component: make the edit while the record lives.
/// context is handed to the component's begin and end hooks (the default
/// hooks ignore it). The record ends the component record (files it unless
/// nothing changed), notifies the component, then lets the module part and
/// the network transaction go.
class Component::Record : public Module::Transaction {
 public:
  /// Described "Unknown" when it opens the network transaction.
  explicit Record(Component& component, Vantor::ArrayViewOfType<const unsigned char> context = {});
  Record(Component& component, Vantor::WStringView description,
         Vantor::ArrayViewOfType<const unsigned char> context = {});

 private:
  Internal::ComponentRecord mRecord;
};

}  // namespace Nodal
