#include "framework/ide/client/Client.h"

#include "framework/core/Sequence.h"
#include "framework/ide/client/GlobalImpl.h"

namespace Vantor::IDE {

namespace {

constexpr Key32 kGetError{"GetError"};

/// A real client: its group, reload function and file map.
class ClientImpl final : public Client {
 public:
  ClientImpl(GlobalImpl& global, WStringView group) : mGlobal(global), mGroup(group) { global.AddClient(*this); }
  ~ClientImpl() override { mGlobal->RemoveClient(*this); }

  void SetGroup(WStringView group) override { mGroup = group; }
  WStringView GetGroup() const override { return mGroup.GetView(); }
  void SetOnReload(FnOfType<void()> onReload) override { mOnReload = std::move(onReload); }
  void ClearFiles() override { mFiles.Clear(); }

  void RemoveFile(WStringView path) override {
    for (unsigned int at; (at = mFiles.Search(path)) != Files::kNotFound;) mFiles.Remove(at);
  }

  void AddFile(WStringView path, const Object& object) override {
    Reference<const Object>& held = mFiles.Retrieve(path);
    held = &object;
  }

  void EnumerateFiles(const FileVisitor& visit) const override {
    for (const Files::Item& file : mFiles) visit(file.key, *file.value);
  }

  const ErrorRecord* GetError(WStringView path) const override {
    const Reference<const Object>* held = mFiles.SearchValue(path, nullptr);
    if (!held) return nullptr;
    // The keyed call takes its object as modifiable; asking changes nothing.
    Object& answer = (*const_cast<Object*>(held->Get()))(kGetError, Vantor::Detail::gNullObject);
    return answer.IsA<ErrorRecord>() ? static_cast<const ErrorRecord*>(&answer) : nullptr;
  }

  /// Lets go of every file's object; the paths stay.
  bool OnReleaseData(void*) override {
    for (Files::Item& file : mFiles) file.value = Reference<const Object>();
    return true;
  }

 private:
  /// Ordered by path, character by character, a prefix first.
  using Files = Sequence<WString, Reference<const Object>>;

  Reference<GlobalImpl> mGlobal;
  WString mGroup;
  FnOfType<void()> mOnReload;
  Files mFiles;
};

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
  return new (Vantor::Heap{})
      ClientImpl(static_cast<GlobalImpl&>(global), group);
}

}  // namespace Vantor::IDE

namespace Vantor::Detail {
template <>
constinit IDE::Client* NullInstance<IDE::Client>::instance = &IDE::gNullClient;
}  // namespace Vantor::Detail
