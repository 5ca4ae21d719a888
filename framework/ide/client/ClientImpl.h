#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/ide/client/Client.h"

#include <utility>

namespace Vantor::IDE {

class GlobalImpl;

/// A real client: its group, reload function and file map, and whether its
/// reload function is due at the next pass. Every change of the group or of
/// the set of paths marks the Global, so that its next tick runs a pass.
class ClientImpl final : public Client {
 public:
  /// Joins the end of global's client list.
  ClientImpl(GlobalImpl& global, WStringView group);
  /// Marks the Global and leaves its list.
  ~ClientImpl() override;

  void SetGroup(WStringView group) override;
  WStringView GetGroup() const override { return mGroup.GetView(); }
  void SetOnReload(FnOfType<void()> onReload) override { mOnReload = std::move(onReload); }
  void ClearFiles() override;
  void RemoveFile(WStringView path) override;
  void AddFile(WStringView path, const Object& object) override;
  void EnumerateFiles(const FileVisitor& visit) const override;
  const ErrorRecord* GetError(WStringView path) const override;
  /// Lets go of every file's object; the paths stay.
  bool OnReleaseData(void*) override;

  /// The object held for exactly path, or null when the path is not held.
  const Object* FindFile(WStringView path) const;
  /// Whether a reload function was given (a fresh client holds the Null one).
  bool HasOnReload() const noexcept { return mOnReload.IsSet(); }
  /// Runs the reload function; one never given does nothing.
  void CallOnReload() const {
    if (mOnReload.IsSet()) mOnReload();
  }

  bool IsPending() const noexcept { return mPending; }
  void SetPending(bool pending) noexcept { mPending = pending; }

 private:
  /// Ordered by path, character by character, a prefix first.
  using Files = Sequence<WString, Reference<const Object>>;

  Reference<GlobalImpl> mGlobal;
  WString mGroup;
  FnOfType<void()> mOnReload;
  Files mFiles;
  bool mPending = false;
};

}  // namespace Vantor::IDE
