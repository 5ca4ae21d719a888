/*
 * Gives scripts a module tree whose links are never null pointers: each link passes through Of,
 * which turns a missing or foreign node into the null module. The child list runs opposite to the
 * scripts' order, so first and last, previous and next are swapped on the way through, and
 * GetChild and ModuleIterator walk the list backwards. Open and Save turn the null module away
 * before they touch a network or a file.
 */
#include "instrument/script/ModuleWrapper.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"

namespace NodalVM {

namespace {

/// A tree link as a module: the null module for none or a core module.
Nodal::Module& Of(Nodal::Core::Module* node) noexcept {
  return node && node->IsA<Nodal::Module>() ? static_cast<Nodal::Module&>(*node) : ModuleWrapper::Null();
}

/// The same for the iterator, which holds nothing for none.
Nodal::Module* Child(Nodal::Core::Module* node) noexcept {
  return node && node->IsA<Nodal::Module>() ? static_cast<Nodal::Module*>(node) : nullptr;
}

}  // namespace

Nodal::Core::Network& GetNetwork(Nodal::Module& module) { return module.GetNetwork(); }

Vantor::Key32 ModuleWrapper::GetClassID(Nodal::Module& module) { return module.OnGetClassID(); }

unsigned char ModuleWrapper::Open(Nodal::Module& module, const Vantor::VM::String& path) {
  if (IsNull(module)) return 0;
  Vantor::File::ResourcePool& pool = module.GetNetwork().GetResourcePool();
  // Held until the return, so the flush and the open that follows run under one lock.
  const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
  // Freeing a resource may leave another one held only by the pool.
  while (pool.Flush(lock)) {
  }
  return module.Open(path.GetText().GetView()) ? 1 : 0;
}

unsigned char ModuleWrapper::Save(Nodal::Module& module, const Vantor::VM::String& path, unsigned char monolith) {
  if (IsNull(module)) return 0;
  return module.Save(path.GetText().GetView(), monolith != 0) ? 1 : 0;
}

Vantor::VM::String& ModuleWrapper::GetFilename(Nodal::Module& module) {
  return *new (Vantor::Heap{}) Vantor::VM::String(module.GetFileName().GetView());
}

Nodal::Module& ModuleWrapper::Null() noexcept { return *Vantor::Detail::NullInstance<Nodal::Module>::instance; }

Nodal::Module& ModuleWrapper::GetFirstChild(Nodal::Module& module) { return Of(module.GetLast()); }

Nodal::Module& ModuleWrapper::GetLastChild(Nodal::Module& module) { return Of(module.GetFirst()); }

Nodal::Module& ModuleWrapper::GetPrev(Nodal::Module& module) { return Of(module.GetNext()); }

Nodal::Module& ModuleWrapper::GetNext(Nodal::Module& module) { return Of(module.GetPrevious()); }

int ModuleWrapper::GetNumChild(Nodal::Module& module) { return static_cast<int>(module.GetCount()); }

Nodal::Module& ModuleWrapper::GetChild(Nodal::Module& module, int index) {
  // Read unsigned, -1 becomes 4294967295 and fails the same test as an index past the end.
  const auto wanted = static_cast<unsigned int>(index);
  if (wanted >= module.GetCount()) return Null();
  Nodal::Core::Module* child = module.GetLast();
  // With three children, index 2 starts at the last list item and steps back twice, to the child
  // attached last.
  for (unsigned int i = 0; i < wanted && child; ++i) child = child->GetPrevious();
  return Of(child);
}

ModuleIterator& ModuleIterator::Begin(Nodal::Module& module) {
  auto& iterator = *new (Vantor::Heap{}) ModuleIterator;
  iterator.mCurrent = Child(module.GetLast());
  return iterator;
}

unsigned char ModuleIterator::Next(ModuleIterator& iterator, Nodal::Module*& variable) {
  Nodal::Module* current = iterator.mCurrent.Get();
  Nodal::Module& delivered = current ? *current : ModuleWrapper::Null();
  // Counted before the old module is released, so a variable that already holds this module does
  // not drop it to zero in between.
  delivered.Retain();
  Nodal::Module* old = variable;
  variable = &delivered;
  if (old) old->Release();
  // At the end nothing is stepped, so further calls keep answering 0 with the null module.
  if (current) iterator.mCurrent = Child(current->GetPrevious());
  return current ? 1 : 0;
}

}  // namespace NodalVM
