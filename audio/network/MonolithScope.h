#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"

namespace Nodal {

class Module;

namespace Detail {

/// While it lives, the samples embedded in a monolith document resolve by
/// their paths: for a monolith it opens the document read-only and attaches
/// it to the file system in front of the other locators; otherwise it holds
/// nothing. The file system's lock is taken only to attach and to detach.
class MonolithScope {
 public:
  MonolithScope(Vantor::File::FileSystem& fileSystem, Vantor::WStringView fileName, bool monolith);
  /// The module's document, through its network's file system.
  explicit MonolithScope(const Module& module);
  ~MonolithScope();

  MonolithScope(const MonolithScope&) = delete;
  MonolithScope& operator=(const MonolithScope&) = delete;

 private:
  Vantor::Reference<Vantor::File::FileSystem::Locator> mLocator;
};

}  // namespace Detail

}  // namespace Nodal
