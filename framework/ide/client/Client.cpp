#include "framework/ide/client/Client.h"

#include "framework/ide/client/ClientImpl.h"
#include "framework/ide/client/GlobalImpl.h"

namespace Vantor::IDE {

namespace {

constexpr Key32 kGetError{"GetError"};

}  // namespace

ClientImpl::ClientImpl(GlobalImpl& global, WStringView group) : mGlobal(global), mGroup(group) {
  global.AddClient(*this);
}

ClientImpl::~ClientImpl() { mGlobal->RemoveClient(*this); }

void ClientImpl::SetGroup(WStringView group) {
  mGroup = group;
  mGlobal->Mark();
}

void ClientImpl::ClearFiles() {
  mFiles.Clear();
  mGlobal->Mark();
}

void ClientImpl::RemoveFile(WStringView path) {
  const unsigned int count = mFiles.GetSize();
  for (unsigned int at; (at = mFiles.Search(path)) != Files::kNotFound;) mFiles.Remove(at);
  if (mFiles.GetSize() != count) mGlobal->Mark();
}

void ClientImpl::AddFile(WStringView path, const Object& object) {
  const unsigned int count = mFiles.GetSize();
  Reference<const Object>& held = mFiles.Retrieve(path);
  held = &object;
  // A known path given a new object is no change of the client's files.
  if (mFiles.GetSize() != count) mGlobal->Mark();
}

void ClientImpl::EnumerateFiles(const FileVisitor& visit) const {
  for (const Files::Item& file : mFiles) visit(file.key, *file.value);
}

const Object* ClientImpl::FindFile(WStringView path) const {
  const Reference<const Object>* held = mFiles.SearchValue(path, nullptr);
  return held ? held->Get() : nullptr;
}

const ErrorRecord* ClientImpl::GetError(WStringView path) const {
  const Object* held = FindFile(path);
  if (!held) return nullptr;
  // The keyed call takes its object as modifiable; asking changes nothing.
  Object& answer = (*const_cast<Object*>(held))(kGetError, Vantor::Detail::gNullObject);
  // The empty record, which the null record designates, is no error.
  if (!answer.IsA<ErrorRecord>() || &answer == Vantor::Detail::NullInstance<ErrorRecord>::instance) return nullptr;
  return static_cast<const ErrorRecord*>(&answer);
}

bool ClientImpl::OnReleaseData(void*) {
  for (Files::Item& file : mFiles) file.value = Reference<const Object>();
  return true;
}

namespace {

/// The do-nothing client.
class NullClientImpl final : public Client {
 public:
  constexpr NullClientImpl() noexcept = default;

  void SetGroup(WStringView) override {}
  WStringView GetGroup() const override { return {}; }
  void SetOnReload(FnOfType<void()>) override {}
  void ClearFiles() override {}
  void RemoveFile(WStringView) override {}
  /// Holds the object for a moment, so that a temporary one passed in is freed.
  void AddFile(WStringView, const Object& object) override { Reference<const Object> held(&object); }
  void EnumerateFiles(const FileVisitor&) const override {}
  const ErrorRecord* GetError(WStringView) const override { return nullptr; }
};

constinit NullClientImpl gNullClient;

}  // namespace

Reference<Client> Client::Create(Global& global, WStringView group) {
  return new (Vantor::Heap{}) ClientImpl(static_cast<GlobalImpl&>(global), group);
}

}  // namespace Vantor::IDE

namespace Vantor::Detail {
template <>
constinit IDE::Client* NullInstance<IDE::Client>::instance = &IDE::gNullClient;
}  // namespace Vantor::Detail
