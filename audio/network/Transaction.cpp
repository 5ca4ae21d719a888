/*
 * Records an edit as nested, reference-counted parts and files it when the last holder lets go.
 * The network transaction collects one archive per module part, and each module transaction
 * collects one archive per record. Closing runs from the inside out: a record completes its bytes,
 * the module part copies its records into its block, and the network part joins the blocks into
 * one history item. A part that must not record gets the shared null archive, so callers write
 * without asking. Linkage in a list is what decides whether bytes are filed.
 */
#include "audio/network/Transaction.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/LengthPrefix.h"
#include "framework/core/Allocator.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Node.h"

#include <utility>

namespace Nodal {

namespace Internal {

namespace {

/// The kinds of record this network writes.
constexpr std::uint8_t kModuleRecord = 1;
constexpr std::uint8_t kComponentRecord = 2;

}  // namespace

TransactionArchive& TransactionArchive::Create(List& list) {
  TransactionArchive& archive = *new (Vantor::Heap{})
      TransactionArchive();
  list.Add(archive);
  return archive;
}

TransactionArchive& TransactionArchive::GetNull() {
  TransactionArchive& null = *Vantor::Detail::NullInstance<TransactionArchive>::instance;
  // Writers that found no recording write here; none of it is ever read.
  null.mBytes.Clear();
  return null;
}

// Unlinking makes IsActive() false, so writers that test it stop. A second call finds no list and
// does nothing.
void TransactionArchive::Cancel() noexcept {
  if (List* list = GetList()) list->Remove(*this);
}

NetworkTransaction::NetworkTransaction(Network& network, Vantor::WStringView description)
    : TransactionContext(kContextTransaction), mNetwork(network), mSuspendCount(0) {
  network.mOpenTransaction = this;
  Vantor::Data::Encoder encoder(mItem);
  Vantor::Data::Encode(encoder, description);
  // A description too long for its count is filed as none rather than as damage.
  if (encoder.IsFailed()) {
    mItem.Clear();
    Vantor::Data::Encoder empty(mItem);
    Vantor::Data::Encode(empty, Vantor::WStringView());
  }
}

// The count starts at 1 with no Resume to match it, so a nested module record takes it to 2 and
// back to 1, never to the 0 that means recording.
NetworkTransaction::NetworkTransaction(Network& network)
    : TransactionContext(kContextTransaction), mNetwork(network), mSuspendCount(1) {
  network.mOpenTransaction = this;
}

NetworkTransaction::~NetworkTransaction() {
  // Closed before the history and the root hear of the commit, so that what
  // they do opens a transaction of its own instead of joining this one.
  mNetwork.mOpenTransaction = nullptr;
  // One block with records is enough to file all of them: a module part with only property changes
  // is dropped when alone, but goes along beside a part that has a record. With none, the history
  // is not touched and the root is not notified.
  bool recorded = false;
  for (const TransactionArchive& archive : mArchives) recorded = recorded || archive.HasRecords();
  if (!recorded) return;
  // Continues mItem behind the description that the constructor wrote.
  Vantor::Data::Encoder encoder(mItem);
  for (const TransactionArchive& archive : mArchives) Vantor::Data::Encode(encoder, archive.GetBytes().GetView());
  mNetwork.Append(std::move(mItem));
  Module::Notify(mNetwork.GetRoot(), Module::kChanged);
}

TransactionArchive& NetworkTransaction::AquireArchive() {
  if (!IsRecording()) return TransactionArchive::GetNull();
  return TransactionArchive::Create(mArchives);
}

void NetworkTransaction::Cancel() noexcept {
  while (TransactionArchive* archive = mArchives.GetFirst()) mArchives.Remove(*archive);
}

// The module's open transaction is set before the early returns, so a part that records nothing is
// still open on its module until the destructor clears it.
ModuleTransaction::ModuleTransaction(NetworkTransaction& network, Module& module)
    : mNetwork(network), mModule(module), mArchive(network.AquireArchive()), mHeld(&module) {
  module.mOpenTransaction = this;
  if (!mArchive->IsActive()) return;
  const Vantor::Array<std::uint16_t> path = Vantor::StorePath<Core::Module>(module, network.GetNetwork().GetRoot());
  // The root module, or one outside the tree: never recorded.
  if (path.Empty() || path[0] == Vantor::kNotUnderAncestor) {
    mArchive->Cancel();
    return;
  }
  Vantor::Data::Encoder encoder(mArchive->GetBytes());
  Vantor::Data::Encode(encoder, path);
  // The length is known only after the properties are encoded, so the prefix is closed behind
  // them.
  Detail::LengthPrefix before(encoder);
  module.mProperties.Encode(encoder);
  before.Close();
}

// Completes the block begun in the constructor, with the properties after the edit and then the
// records. The archive is inactive if it was null from the start or has been cancelled since, and
// then only the module's pointer is cleared. The module stays held until this body has run.
ModuleTransaction::~ModuleTransaction() {
  if (mArchive->IsActive()) {
    Vantor::Data::Encoder encoder(mArchive->GetBytes());
    Detail::LengthPrefix after(encoder);
    mModule.mProperties.Encode(encoder);
    after.Close();
    for (const TransactionArchive& record : mRecords) Vantor::Data::Encode(encoder, record.GetBytes().GetView());
    // Cancelled records have left mRecords, so a part whose records were all cancelled counts as
    // having none.
    mArchive->SetHasRecords(!mRecords.IsEmpty());
  }
  mModule.mOpenTransaction = nullptr;
}

// Needs both its own block still linked and the network not suspended. For the root module the
// first fails, so its records all go to the null archive.
TransactionArchive& ModuleTransaction::AquireArchive() {
  if (!IsRecording()) return TransactionArchive::GetNull();
  return TransactionArchive::Create(mRecords);
}

AbstractRecord::AbstractRecord(ModuleTransaction& transaction)
    : mTransaction(transaction), mArchive(transaction.AquireArchive()) {}

// The base takes its archive before Suspend, so this record is filed while those nested in it get
// the null archive. In a recording transaction the count goes from 0 to 1 here and back to 0 in
// the destructor. Suspend runs even for an inactive record because the destructor resumes in
// either case.
ModuleRecord::ModuleRecord(ModuleTransaction& transaction) : AbstractRecord(transaction) {
  transaction.GetNetworkTransaction().Suspend();
  if (!Active()) return;
  Vantor::Data::Encoder encoder(mArchive->GetBytes());
  Vantor::Data::Encode(encoder, kModuleRecord);
  Detail::LengthPrefix before(encoder);
  transaction.GetModule().Encode(encoder);
  before.Close();
}

ModuleRecord::~ModuleRecord() {
  if (Active()) {
    Vantor::Data::Encoder encoder(mArchive->GetBytes());
    // Has no length prefix: the second session block runs to the end of the record.
    mTransaction.GetModule().Encode(encoder);
    // Comes before Resume, so records opened in response to the notification are still covered by
    // this one.
    Module::Notify(mTransaction.GetModule(), Module::kChanged);
  }
  mTransaction.GetNetworkTransaction().Resume();
}

// The context is kept because the end hook reads it again, from its start, when the record is
// filed.
ComponentRecord::ComponentRecord(ModuleTransaction& transaction, Component& component,
                                 Vantor::ArrayViewOfType<const unsigned char> context)
    : AbstractRecord(transaction), mComponent(component), mHeld(&component), mContext(context) {
  if (!Active()) return;
  Vantor::Data::Decoder contextDecoder(mContext.GetView());
  Vantor::Data::Encoder before(mBefore);
  component.OnBeginTransaction(contextDecoder, before);
}

ComponentRecord::~ComponentRecord() {
  if (Active()) File();
  mComponent.Notify();
}

void ComponentRecord::File() {
  Vantor::Data::Decoder contextDecoder(mContext.GetView());
  Vantor::Data::Encoder after(mAfter);
  mComponent.OnEndTransaction(contextDecoder, after);
  // An edit that changed nothing leaves no record. If it was the only one, the module part ends
  // without records and the transaction may file nothing at all.
  if (mAfter == mBefore) {
    Cancel();
    return;
  }
  Vantor::Data::Encoder encoder(mArchive->GetBytes());
  Vantor::Data::Encode(encoder, kComponentRecord);
  Vantor::Data::Encode(encoder, mComponent.GetClassKey());
  Vantor::Data::Encode(encoder, mComponent.GetKey());
  // The three parts follow each other without lengths, so the component's own format must show
  // where each ends. With 2 context bytes and images of 3 bytes each, the record is 1 + 4 + 4 + 2
  // + 3 + 3 = 17 bytes.
  encoder.Write(mContext.GetData(), mContext.GetSize());
  encoder.Write(mBefore.GetData(), mBefore.GetSize());
  encoder.Write(mAfter.GetData(), mAfter.GetSize());
  // Reached only for a filed record; cancelled and unrecorded edits leave the counter alone.
  ++*mComponent.mEditCounter;
}

}  // namespace Internal

Transaction::Transaction(Network& network) : mTransaction(network.AquireNullTransaction()) {}

Transaction::Transaction(Network& network, Vantor::WStringView description)
    : mTransaction(network.AquireTransaction(description)) {}

Transaction::Transaction(Module& module, Vantor::WStringView description)
    : Transaction(module.GetNetwork(), description) {}

// mNetwork is declared before mModule, so it is ready when the module part needs it and is
// released after that part has closed.
Module::Transaction::Transaction(Module& module, Vantor::WStringView description)
    : mNetwork(module.GetNetwork().AquireTransaction(description)), mModule(module.AquireTransaction(*mNetwork)) {}

Component::Record::Record(Component& component, Vantor::ArrayViewOfType<const unsigned char> context)
    : Record(component, L"Unknown", context) {}

Component::Record::Record(Component& component, Vantor::WStringView description,
                          Vantor::ArrayViewOfType<const unsigned char> context)
    : Module::Transaction(component.GetModule(), description),
      mRecord(GetModuleTransaction(), component, context) {}

}  // namespace Nodal
