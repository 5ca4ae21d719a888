#include "services/nimbus/ContentReference.h"

#include "framework/core/WeakReference.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iContentReference.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/Session.h"

namespace Plexa::Nimbus {

namespace {

using ModuleReference = Vantor::Detail::WeakReference<Nodal::Module>;

/// Where a module keeps its pending fetch, which ends with the module.
Vantor::Address PendingAddress() noexcept {
  return Vantor::Address::Of<Quarry::Request>(Engine::kContentReferenceClass);
}

/// The module a handler was given, or null once it has gone.
Engine::Module* Alive(const ModuleReference& module) noexcept {
  Nodal::Module* target = module.Get();
  return target == Vantor::Detail::NullInstance<Nodal::Module>::instance ? nullptr
                                                                          : static_cast<Engine::Module*>(target);
}

void OnArrived(const ModuleReference& target, const Quarry::Database& database, std::uint32_t recordId) {
  Engine::Module* module = Alive(target);
  if (!module) return;
  const ORV::Database::Table::RecordType record = Quarry::GetRecordByUniqueID(database.GetTable(), recordId);
  module->Open(Locator::MakeCloudPath(database, record, kContent));
  module->OnRemoveObject(PendingAddress());
}

void OnFailed(const ModuleReference& target) {
  if (Engine::Module* module = Alive(target)) module->OnRemoveObject(PendingAddress());
  PostGlobalNotification(Quarry::Cloud::GetFailureText());
}

/// The handlers hold the module weakly: a module that goes cancels its
/// fetch, and nothing it left behind is reached.
class ContentReferenceImpl final : public Engine::iContentReference {
 public:
  bool OnRequest(Engine::Module& module, Vantor::Key32 databaseClass, std::uint32_t recordId) override {
    if (!Quarry::Session::IsAwake()) return false;
    const Vantor::Reference<Quarry::Database> database(
        &Quarry::session->Retrieve(Vantor::Key32(kNamespace), databaseClass));
    const ModuleReference target(module);
    const Vantor::Key32 keys[] = {kContent};
    const std::uint32_t uids[] = {recordId};
    Vantor::Reference<Quarry::Request> request = database->GetChunks(
        {keys, 1}, {uids, 1}, [target, database, recordId] { OnArrived(target, *database, recordId); },
        [target] { OnFailed(target); });
    // A fetch that failed at once left nothing to wait for.
    if (request.Get() == Vantor::Detail::NullInstance<Quarry::Request>::instance) return true;
    Vantor::Reference<Vantor::Object> pending(request.Get());
    module.OnStoreObject(PendingAddress(), pending);
    return true;
  }
};

ContentReferenceImpl gContentReference;

}  // namespace

void RegisterContentReference() { Engine::iContentReference::Register(gContentReference); }

}  // namespace Plexa::Nimbus
