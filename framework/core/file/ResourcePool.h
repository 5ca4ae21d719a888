#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/State.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/InStream.h"

#include <cstdint>

namespace Vantor::File {

/// What a pool tells its listeners; the two texts depend on it.
enum ResourcePoolNotification : unsigned int {
  /// From Refresh, when the pool changed since the last kChanged; both texts empty.
  kChanged = 0,
  /// A missing or changed resource is available at a path: the old name and
  /// the new path (for Reload the name twice). Listeners load it again.
  kLocated = 1,
  /// A resource was discarded: its name (Discard) or path (the folder
  /// discards); the second text is empty.
  kDiscarded = 2,
};

/// Keeps every loaded resource of one kind of use once, by type and name,
/// so that all users of a file share one decoded object. Each entry is a
/// token: what was asked for, where the file system found it, the file's
/// time, which locator found it, whether it was missing, and the object a
/// caller's factory made from its bytes.
///
/// The pool also counts missing resources and relocates or discards them,
/// reloads resources whose files changed, and frees resources nobody else
/// holds, a few per Refresh.
///
/// Every operation on the tokens holds the critical section of the pool's
/// file system: those with a lock argument expect the caller to hold it, the
/// others take it. Notifications are sent while it is held; it is
/// recursive, so listeners may call the pool again.
class ResourcePool : public Object, public State, public Signal<ResourcePoolNotification, WStringView, WStringView> {
  VANTOR_OBJECT_CLASS(ResourcePool, Object, "File::ResourcePool")
 public:
  using Object::operator new;
  using Object::operator delete;

  using Listener = SignalListener<ResourcePoolNotification, WStringView, WStringView>;

  /// One pooled resource, at address (type << 32) | hash of name.
  struct Token {
    /// The bytes the caller of RetrieveToken supplied; only while the factory runs.
    ArrayViewOfType<const unsigned char> data;
    /// The caller's type of resource.
    unsigned int type = 0;
    /// The file system could not open the resource.
    bool missing = false;
    /// The key of the locator that found the file; empty when none did.
    Key32 locator;
    /// The file's modification time: the build time for embedded resources, 0 when missing.
    std::uint64_t time = 0;
    /// The name as requested.
    WString name;
    /// Where the file was found; the name when missing.
    WString path;
    /// The decoded object, the null object until made.
    Reference<Object> object;
  };

  /// Makes a token's object from its file, or from an empty stream when the
  /// file is missing, so every token has an object (a silent one if need be).
  using Factory = FnOfType<Reference<Object>(Token& token, InStream& stream)>;
  using Visitor = FnOfType<void(Token& token)>;

  /// A new pool over fileSystem, which it retains; name must outlive it (a
  /// literal). The caller takes the first reference.
  static Reference<ResourcePool> Create(CStringView name, FileSystem& fileSystem);

  /// Removes every token of type, releasing their objects; no notification,
  /// no change counted.
  virtual void Clear(const FileSystem::Lock& lock, unsigned int type) = 0;
  /// The token of (type, name); made when there is none by opening name
  /// through the file system and calling factory, which is not called for a
  /// token that exists. A file that cannot be opened makes a missing token.
  virtual Token& RetrieveToken(const FileSystem::Lock& lock, const Factory& factory, unsigned int type,
                               WStringView name, ArrayViewOfType<const unsigned char> data) = 0;
  /// Read without the lock.
  virtual unsigned int GetNumItems() const = 0;
  /// The token of (type, name), or null.
  virtual Token* Query(const FileSystem::Lock& lock, unsigned int type, WStringView name) = 0;
  /// Calls visit for every token in address order; visit must not add or remove tokens.
  virtual void Enumerate(const FileSystem::Lock& lock, const Visitor& visit) = 0;
  /// Puts a ready-made object into the pool as the found resource (type,
  /// name), replacing the token's object when it exists. Opens nothing,
  /// calls no factory, sends nothing.
  virtual Token& InsertToken(WStringView name, std::uint64_t time, unsigned int type, Object& object) = 0;
  /// Read without the lock.
  virtual bool HasMissingItems() const = 0;
  /// The user found the missing resource (type, oldName) at newPath: tells
  /// the listeners, then looks for the other missing resources of the old
  /// folder in the new one (LocateFolder of the folders the two paths differ in).
  virtual void Locate(unsigned int type, WStringView oldName, WStringView newPath) = 0;
  /// Drops the token of (type, name), telling the listeners first.
  virtual void Discard(unsigned int type, WStringView name) = 0;
  /// For every missing token whose name lies under oldFolder (ignoring case),
  /// tells the listeners where it is under newFolder when a file is there.
  /// Tokens are not changed.
  virtual void LocateFolder(WStringView oldFolder, WStringView newFolder) = 0;
  /// Drops every missing token whose path lies under folder (ignoring case).
  virtual void DiscardFolder(WStringView folder) = 0;
  /// Drops every missing token.
  virtual void DiscardAll() = 0;
  /// Opens every token's name again, its old folder searched last; a file
  /// whose time changed is reloaded: a token whose object others hold is
  /// removed and its listeners told (kLocated), so they retrieve it anew.
  virtual void Reload() = 0;
  /// Examines up to 8 tokens for freeing, round-robin, then sends kChanged
  /// when the pool changed since the last one. True when a token was freed.
  virtual bool Refresh() = 0;
  /// Frees every token whose object only the pool holds; true when one was freed.
  virtual bool Flush(const FileSystem::Lock& lock) = 0;

  CStringView GetName() const noexcept { return mName; }
  FileSystem& GetFileSystem() const noexcept { return *mFileSystem; }

 protected:
  ResourcePool(CStringView name, FileSystem& fileSystem) noexcept : mName(name), mFileSystem(fileSystem) {}
  ~ResourcePool() override = default;

  /// For the destructor, which lets the file system go before the tokens.
  void ReleaseFileSystem() noexcept { mFileSystem = nullptr; }

 private:
  CStringView mName;
  Reference<FileSystem> mFileSystem;
};

}  // namespace Vantor::File
