#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/Network.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/script/String.h"

// What program scripts do with a module: its network, class and document
// file, and its place in the module tree. The null module (the network
// library's) answers every question with absence: the null network, the
// empty key, 0, an empty name, no children. Children run in attach order:
// the first attached is the last item of the module's child list, and a
// child's next sibling the item before it.

namespace NodalVM {

/// The network that holds the module.
Nodal::Core::Network& GetNetwork(Nodal::Module& module);

class ModuleWrapper {
 public:
  /// The key the module's class was constructed with.
  static Vantor::Key32 GetClassID(Nodal::Module& module);
  /// Opens the module document at path as Nodal::Module does (also for an
  /// instrument module), with its network's file system locked and its pool
  /// first flushed of everything only the pool holds, so the document's
  /// files are read anew. 1 on success; 0 for the null module.
  static unsigned char Open(Nodal::Module& module, const Vantor::VM::String& path);
  /// Saves the module document at path, as a monolith when that is not 0.
  /// 1 on success; 0 for the null module.
  static unsigned char Save(Nodal::Module& module, const Vantor::VM::String& path, unsigned char monolith);
  /// A new String holding the module's document file name.
  static Vantor::VM::String& GetFilename(Nodal::Module& module);
  /// The network library's null module.
  static Nodal::Module& Null() noexcept;
  static bool IsNull(const Nodal::Module& module) noexcept { return &module == &Null(); }

  /// The tree's links; a missing one (or a child that is not a document
  /// module) gives the null module.
  static Nodal::Module& GetFirstChild(Nodal::Module& module);
  static Nodal::Module& GetLastChild(Nodal::Module& module);
  static Nodal::Module& GetPrev(Nodal::Module& module);
  static Nodal::Module& GetNext(Nodal::Module& module);
  static int GetNumChild(Nodal::Module& module);
  /// The child at index (0 the first), the index read unsigned; the null
  /// module when it is not below the child count.
  static Nodal::Module& GetChild(Nodal::Module& module, int index);
};

/// What a foreach over a module steps: its children in turn. Made by a
/// script it is exhausted; once exhausted it stays so.
class ModuleIterator final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ModuleIterator, Vantor::Object, "ItemIterator")
 public:
  ModuleIterator() = default;

  /// "opBegin": an iterator at the module's first child.
  static ModuleIterator& Begin(Nodal::Module& module);
  /// "opNext": writes the current child (the null module once exhausted)
  /// into the loop variable, answers whether it was a child, and steps to
  /// its next sibling.
  static unsigned char Next(ModuleIterator& iterator, Nodal::Module*& variable);

 private:
  /// Null while exhausted.
  Vantor::Reference<Nodal::Module, false> mCurrent;
};

}  // namespace NodalVM
