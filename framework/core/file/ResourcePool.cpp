#include "framework/core/file/ResourcePool.h"

#include "framework/core/ByteTables.h"
#include "framework/core/Sequence.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/Path.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"

namespace Vantor::File {

namespace {

/// Tokens a Refresh examines for freeing, so a large pool is never walked in one tick.
constexpr unsigned int kRefreshBudget = 8;

using Token = ResourcePool::Token;
using Tokens = Sequence<Address, Token>;

Address AddressOf(unsigned int type, WStringView name) noexcept { return Address(type, Key32(name)); }

wchar_t Fold(wchar_t character) noexcept {
  const auto codePoint = static_cast<unsigned int>(character);
  return codePoint < 256 ? static_cast<wchar_t>(Vantor::Detail::kLowerCase[codePoint]) : character;
}

/// Whether text is longer than folder and begins with it, ignoring the case
/// of code points below 256.
bool IsUnder(WStringView text, WStringView folder) noexcept {
  if (text.GetSize() <= folder.GetSize()) return false;
  for (unsigned int i = 0; i < folder.GetSize(); ++i)
    if (Fold(text[i]) != Fold(folder[i])) return false;
  return true;
}

WStringView FolderOf(WStringView path) noexcept {
  unsigned int end = path.GetSize();
  while (end > 0 && path[end - 1] != L'/') --end;
  return {path.GetData(), end};
}

WStringView FileNameOf(WStringView path) noexcept {
  const WStringView folder = FolderOf(path);
  return {path.GetData() + folder.GetSize(), path.GetSize() - folder.GetSize()};
}

bool Equal(WStringView a, WStringView b) noexcept {
  if (a.GetSize() != b.GetSize()) return false;
  for (unsigned int i = 0; i < a.GetSize(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

/// The first count parts, each followed by "/".
WString JoinFolder(const Array<WStringView>& parts, unsigned int count) {
  WString folder;
  for (unsigned int i = 0; i < count; ++i) {
    folder.Append(parts[i]);
    folder.Append(L'/');
  }
  return folder;
}

/// Clears a token's data view however its factory ends.
class FactoryCall {
 public:
  FactoryCall(Token& token, ArrayViewOfType<const unsigned char> data) noexcept : mToken(token) { token.data = data; }
  ~FactoryCall() { mToken.data = {}; }
  FactoryCall(const FactoryCall&) = delete;
  FactoryCall& operator=(const FactoryCall&) = delete;

 private:
  Token& mToken;
};

class ResourcePoolImpl final : public ResourcePool {
 public:
  ResourcePoolImpl(CStringView name, FileSystem& fileSystem) : ResourcePool(name, fileSystem) {}
  ~ResourcePoolImpl() override;

  void Clear(const FileSystem::Lock& lock, unsigned int type) override;
  Token& RetrieveToken(const FileSystem::Lock& lock, const Factory& factory, unsigned int type, WStringView name,
                       ArrayViewOfType<const unsigned char> data) override;
  unsigned int GetNumItems() const override { return mTokens.GetSize(); }
  Token* Query(const FileSystem::Lock& lock, unsigned int type, WStringView name) override;
  void Enumerate(const FileSystem::Lock& lock, const Visitor& visit) override;
  Token& InsertToken(WStringView name, std::uint64_t time, unsigned int type, Object& object) override;
  bool HasMissingItems() const override { return mMissing != 0; }
  void Locate(unsigned int type, WStringView oldName, WStringView newPath) override;
  void Discard(unsigned int type, WStringView name) override;
  void LocateFolder(WStringView oldFolder, WStringView newFolder) override;
  void DiscardFolder(WStringView folder) override;
  void DiscardAll() override;
  void Reload() override;
  bool Refresh() override;
  bool Flush(const FileSystem::Lock& lock) override;

 private:
  Token* Find(Address address) { return mTokens.SearchValue(address, static_cast<Token*>(nullptr)); }
  /// Removes the token at position. Its object is released only after the
  /// token is gone, so a destructor that calls back into the pool finds the
  /// tokens whole.
  void RemoveAt(unsigned int position);
  /// LocateFolder, leaving out the pair (sentName, sentPath) that Locate
  /// has told already: a listener told twice loaded the sample twice.
  void LocateIn(WStringView oldFolder, WStringView newFolder, WStringView sentName, WStringView sentPath);
  /// Discards, from the last token to the first, every missing token that
  /// chosen accepts by its path.
  template <class Chosen>
  void DiscardMissing(Chosen chosen);
  /// Reloads the token at position when its file's time changed.
  void ReloadAt(const FileSystem::Lock& lock, unsigned int position);
  /// Examines up to count tokens round-robin and frees those only the pool holds.
  bool FlushStep(unsigned int count);
  void Send(ResourcePoolNotification notification, WStringView first, WStringView second) {
    Notify(notification, first, second);
  }

  Tokens mTokens;
  /// Always the number of missing tokens.
  unsigned int mMissing = 0;
  unsigned int mFlushCursor = 0;
  /// The change counter at the last kChanged; none has been sent yet.
  unsigned int mNotifiedState = 0xFFFFFFFFu;
  bool mFlushing = false;
};

ResourcePoolImpl::~ResourcePoolImpl() {
  {
    const FileSystem::Lock lock(GetFileSystem());
    Flush(lock);
  }
  ReleaseFileSystem();
}

void ResourcePoolImpl::Clear(const FileSystem::Lock&, unsigned int type) {
  const unsigned int begin = mTokens.InsertionPoint(Address(type, kZeroKey));
  unsigned int end = begin;
  Array<Reference<Object>> dying;
  for (; end < mTokens.GetSize() && mTokens[end].key.GetTypeIndex() == type; ++end) {
    Token& token = mTokens[end].value;
    // The missing count stays the number of missing tokens, or the pool
    // would claim missing resources it no longer has.
    if (token.missing) --mMissing;
    dying.Append(std::move(token.object));
  }
  mTokens.Remove(begin, end - begin);
}

Token& ResourcePoolImpl::RetrieveToken(const FileSystem::Lock& lock, const Factory& factory, unsigned int type,
                                       WStringView name, ArrayViewOfType<const unsigned char> data) {
  const Address address = AddressOf(type, name);
  if (Token* existing = Find(address)) return *existing;
  // Nodes of the sequence stay put, so the token survives a factory that
  // retrieves other resources meanwhile.
  Token& token = *mTokens.Insert(address);
  token.type = type;
  token.name = name;
  token.path = name;
  {
    const FactoryCall call(token, data);
    InStream stream = GetFileSystem().Open(lock, token.path, token.time, token.locator);
    token.missing = !stream.file->Status();
    if (token.missing) {
      ++mMissing;
      token.path = token.name;
      stream = InStream();
    }
    token.object = factory(token, stream);
  }
  CountChange();
  return token;
}

Token* ResourcePoolImpl::Query(const FileSystem::Lock&, unsigned int type, WStringView name) {
  return Find(AddressOf(type, name));
}

void ResourcePoolImpl::Enumerate(const FileSystem::Lock&, const Visitor& visit) {
  for (Tokens::Item& item : mTokens) visit(item.value);
}

Token& ResourcePoolImpl::InsertToken(WStringView name, std::uint64_t time, unsigned int type, Object& object) {
  const FileSystem::Lock lock(GetFileSystem());
  Token& token = mTokens.Retrieve(AddressOf(type, name));
  if (token.missing) --mMissing;
  token.type = type;
  token.missing = false;
  token.name = name;
  token.path = name;
  token.time = time;
  token.object = &object;
  return token;
}

void ResourcePoolImpl::Locate(unsigned int type, WStringView oldName, WStringView newPath) {
  const FileSystem::Lock lock(GetFileSystem());
  const Token* token = Find(AddressOf(type, oldName));
  const bool sent = token && token->missing;
  if (sent) {
    CountChange();
    Send(kLocated, oldName, newPath);
  }
  // The folders are what is left of both paths once their common tail of
  // whole parts is taken off: "/a/b/c/x.wav" and "/d/c/x.wav" differ in
  // "/a/b/" and "/d/".
  const Array<WStringView> oldParts = Explode(oldName, L'/');
  const Array<WStringView> newParts = Explode(newPath, L'/');
  unsigned int oldCount = oldParts.GetSize();
  unsigned int newCount = newParts.GetSize();
  while (oldCount > 0 && newCount > 0 && Equal(oldParts[oldCount - 1], newParts[newCount - 1])) {
    --oldCount;
    --newCount;
  }
  LocateIn(JoinFolder(oldParts, oldCount), JoinFolder(newParts, newCount), sent ? oldName : WStringView(),
           sent ? newPath : WStringView());
}

void ResourcePoolImpl::Discard(unsigned int type, WStringView name) {
  const FileSystem::Lock lock(GetFileSystem());
  const Address address = AddressOf(type, name);
  if (!Find(address)) return;
  CountChange();
  Send(kDiscarded, name, WStringView());
  // A listener may have discarded it already.
  const unsigned int position = mTokens.Search(address);
  if (position != Tokens::kNotFound) RemoveAt(position);
}

void ResourcePoolImpl::LocateFolder(WStringView oldFolder, WStringView newFolder) {
  LocateIn(oldFolder, newFolder, WStringView(), WStringView());
}

void ResourcePoolImpl::LocateIn(WStringView oldFolder, WStringView newFolder, WStringView sentName,
                                WStringView sentPath) {
  // Locate holds the lock already; it is recursive, and a direct caller
  // gets it too.
  const FileSystem::Lock lock(GetFileSystem());
  CountChange();
  for (unsigned int i = 0; i < mTokens.GetSize(); ++i) {
    const Token& token = mTokens[i].value;
    if (!token.missing || !IsUnder(token.name, oldFolder)) continue;
    const WStringView rest(token.name.GetData() + oldFolder.GetSize(), token.name.GetSize() - oldFolder.GetSize());
    // The rest comes from a preset or a sound pack: it may not climb out
    // of the folder the user chose.
    const WString candidate = ResolveInside(newFolder, rest);
    if (candidate.Empty() || !System::Exists(candidate)) continue;
    if (!sentName.Empty() && Equal(token.name.GetView(), sentName) && Equal(candidate.GetView(), sentPath)) continue;
    CountChange();
    const WString name(token.name);
    Send(kLocated, name, candidate);
  }
}

void ResourcePoolImpl::DiscardFolder(WStringView folder) {
  const FileSystem::Lock lock(GetFileSystem());
  CountChange();
  // An empty folder takes every missing token that has a path.
  DiscardMissing([folder](WStringView path) { return folder.Empty() ? !path.Empty() : IsUnder(path, folder); });
}

void ResourcePoolImpl::DiscardAll() {
  const FileSystem::Lock lock(GetFileSystem());
  CountChange();
  DiscardMissing([](WStringView) { return true; });
}

template <class Chosen>
void ResourcePoolImpl::DiscardMissing(Chosen chosen) {
  for (unsigned int i = mTokens.GetSize(); i-- > 0;) {
    // Listeners may have removed tokens meanwhile.
    if (i >= mTokens.GetSize()) continue;
    const Address address = mTokens[i].key;
    const Token& token = mTokens[i].value;
    if (!token.missing || !chosen(token.path.GetView())) continue;
    const WString path(token.path);
    Send(kDiscarded, path, WStringView());
    const unsigned int position = mTokens.Search(address);
    if (position != Tokens::kNotFound && mTokens[position].value.missing) RemoveAt(position);
  }
}

void ResourcePoolImpl::Reload() {
  const FileSystem::Lock lock(GetFileSystem());
  for (unsigned int i = mTokens.GetSize(); i-- > 0;)
    if (i < mTokens.GetSize()) ReloadAt(lock, i);
}

void ResourcePoolImpl::ReloadAt(const FileSystem::Lock& lock, unsigned int position) {
  Token& token = mTokens[position].value;
  // The token's old folder is searched after every regular locator.
  const FileSystem::ScopedLocator oldFolder(*CreateSearchPath(FolderOf(token.path), Key32()), lock);
  oldFolder.Get().Attach(lock, false);
  WString path(token.name);
  std::uint64_t time = token.time;
  Key32 locator;
  const InStream stream = GetFileSystem().Open(lock, path, time, locator);
  if (!stream.file->Status() || time == token.time) return;

  Debug::Detail::Print(log, Debug::kLogTrace, "reloading", FileNameOf(token.name));
  token.time = time;
  CountChange();
  // Only the pool holds it: it stays, for a later flush to free.
  if (token.object->GetRetainCount() < 2) return;
  const WString name(token.name);
  const Reference<Object> held(token.object);
  RemoveAt(position);
  Send(kLocated, name, name);
}

bool ResourcePoolImpl::Refresh() {
  const FileSystem::Lock lock(GetFileSystem());
  const bool freed = FlushStep(kRefreshBudget);
  const unsigned int state = GetChangeCount();
  if (state != mNotifiedState) {
    mNotifiedState = state;
    Send(kChanged, WStringView(), WStringView());
  }
  return freed;
}

bool ResourcePoolImpl::Flush(const FileSystem::Lock&) {
  bool freed = false;
  while (FlushStep(mTokens.GetSize())) freed = true;
  return freed;
}

bool ResourcePoolImpl::FlushStep(unsigned int count) {
  if (mFlushing) Debug::Detail::Print(log, Debug::kLogTrace, "! Recursive Flush !");
  mFlushing = true;
  bool freed = false;
  for (unsigned int examined = 0; examined < count && !mTokens.Empty(); ++examined) {
    mFlushCursor = (mFlushCursor + 1) % mTokens.GetSize();
    const Object& object = *mTokens[mFlushCursor].value.object;
    // An object that is not on the heap never dies, so its count says
    // nothing about who uses it.
    if (!object.IsOnHeap() || object.GetRetainCount() != 1) continue;
    RemoveAt(mFlushCursor);
    CountChange();
    freed = true;
  }
  mFlushing = false;
  return freed;
}

void ResourcePoolImpl::RemoveAt(unsigned int position) {
  Token& token = mTokens[position].value;
  if (token.missing) --mMissing;
  const Reference<Object> dying(std::move(token.object));
  mTokens.Remove(position);
}

}  // namespace

Reference<ResourcePool> ResourcePool::Create(CStringView name, FileSystem& fileSystem) {
  return new (Vantor::Heap{}) ResourcePoolImpl(name, fileSystem);
}

}  // namespace Vantor::File
