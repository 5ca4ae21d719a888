#include "framework/ide/client/Global.h"

#include "framework/core/Singleton.h"
#include "framework/ide/client/ClientImpl.h"
#include "framework/ide/client/GUIAccess.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/Library.h"

namespace Vantor::IDE {

static_assert(256 % GlobalImpl::kPassInterval == 0, "the tick counter wraps at a multiple of the interval");

namespace {

using Singleton = Vantor::Detail::The<GlobalImpl>;

/// The graphics-access bracket of one pass.
class Bracket {
 public:
  explicit Bracket(GUIAccess& gui) : mGui(gui) { mGui.BeginAccess(); }
  ~Bracket() { mGui.EndAccess(); }
  Bracket(const Bracket&) = delete;
  Bracket& operator=(const Bracket&) = delete;

 private:
  GUIAccess& mGui;
};

}  // namespace

Global& Global::Enable(Data::Dynamic& settings, File::ResourcePool& pool, WStringView logPath) {
  return Singleton::Aquire(settings, pool, logPath);
}

bool Global::IsEnabled() noexcept { return Singleton::IsAwake(); }

GlobalImpl::GlobalImpl(Data::Dynamic& settings, File::ResourcePool& pool, WStringView logPath)
    : mPoolListener(pool, [this](File::ResourcePoolNotification notification, WStringView path, WStringView) {
        OnPoolNotification(notification, path);
      }) {
  mSettings = &settings;
  mPool = &pool;
  Vantor::Detail::NullInstance<ErrorRecord>::instance = &mEmptyError;
  // A file that cannot be made gives a stream whose status is false; the
  // log is bound to it all the same, and keeps its memory ring.
  Reference<System::File> file = logPath.Empty() ? Reference<System::File>() : System::File::CreateWrite(logPath, true);
  mLog = &Debug::Enable(System::GetLibrary(), std::move(file));
  mClock = System::CreateListener(System::kNotifyTick, this, &GlobalImpl::OnTick);
  sRunning = this;
}

GlobalImpl::~GlobalImpl() {
  sRunning = nullptr;
  // Back to what it was before the first Global: no record.
  Vantor::Detail::NullInstance<ErrorRecord>::instance = nullptr;
}

void GlobalImpl::EnumerateClients(const ClientVisitor& visit) const {
  for (ClientImpl* client : mClients) visit(*client);
}

void GlobalImpl::AddClient(ClientImpl& client) {
  mClients.Append(&client);
  Mark();
}

void GlobalImpl::RemoveClient(ClientImpl& client) {
  Mark();
  mClients.RemoveEvery(&client);
}

void GlobalImpl::OnTick(void* global) { static_cast<GlobalImpl*>(global)->Tick(); }

void GlobalImpl::Tick() {
  if (++mTicks % kPassInterval != 0) return;
  GUIAccess& gui = GUIAccess::Get();
  if (!gui.HasDesktop()) return;
  // A reload function or a listener may release the last client, and with
  // it the Global; it goes once the pass is over.
  Reference<GlobalImpl> self(GetRetainCount() != 0 ? this : nullptr);
  const Bracket bracket(gui);
  RunPass();
}

void GlobalImpl::RunPass() {
  mPool->Reload();
  if (!mPending) return;
  mPending = false;
  while (ClientImpl* due = FirstPending()) {
    due->SetPending(false);
    // Held, so that a holder letting go of its client during the call
    // does not destroy the function being run.
    const Reference<Client> held(due);
    due->CallOnReload();
  }
  Notify();
  // Listeners attached since hear later notifications before the Global does.
  mPool->Add(mPoolListener);
  // Changes made during the pass are not notified again; their mark still
  // makes the next tick run a pass.
  mPending = false;
}

ClientImpl* GlobalImpl::FirstPending() const noexcept {
  for (ClientImpl* client : mClients)
    if (client->IsPending()) return client;
  return nullptr;
}

void GlobalImpl::OnPoolNotification(File::ResourcePoolNotification notification, WStringView path) {
  if (notification != File::kLocated) return;
  const GUIAccess& gui = GUIAccess::Get();
  for (ClientImpl* client : mClients) {
    const Object* object = client->FindFile(path);
    if (!object) continue;
    const bool due = client->HasOnReload() || !gui.IsStyleSheet(*object);
    client->SetPending(due);
    if (due) mPending = true;
  }
}

}  // namespace Vantor::IDE
