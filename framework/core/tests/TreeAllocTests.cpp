/*
 * Pins down which allocator GetTreeAllocator returns and how long it lives. A live Scope makes the
 * calls return a TreeAlloc, scopes nest, and the end of the outermost brings the global allocator
 * back. Inside a scope, freed blocks are handed out again by size class. A tree built in a scope
 * must stay readable after the scope ends, as must a value taken out of that tree.
 */
#include "framework/core/TreeAlloc.h"

#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Vantor::Detail {
namespace {

using Text = ObjectOf<CString>;

TEST(TreeAlloc, OutsideAScopeReadersGetTheStandardAllocator) {
  EXPECT_EQ(&GetTreeAllocator(), &GetGlobalAllocator());
  {
    const TreeAlloc::Scope outer;
    Allocator& first = GetTreeAllocator();
    EXPECT_TRUE(first.IsA<TreeAlloc>());
    {
      const TreeAlloc::Scope inner;
      EXPECT_NE(&GetTreeAllocator(), &first) << "each read has its own";
    }
    // Ending the inner scope brings back the very allocator of the outer one, not the global one.
    EXPECT_EQ(&GetTreeAllocator(), &first);
  }
  EXPECT_EQ(&GetTreeAllocator(), &GetGlobalAllocator());
}

TEST(TreeAlloc, ABlockGivenBackServesTheNextRequestOfItsSizeClass) {
  const TreeAlloc::Scope scope;
  Allocator& allocator = GetTreeAllocator();
  void* first = allocator.Allocate(40, {});
  void* other = allocator.Allocate(40, {});
  allocator.OnFree(first);
  void* again = allocator.Allocate(33, {});
  EXPECT_EQ(again, first) << "33 and 40 bytes share the class of 48";
  // The freed block now belongs to again, so a repeat of its address would give one block to two
  // owners.
  void* fresh = allocator.Allocate(40, {});
  EXPECT_NE(fresh, first);
  for (void* block : {other, again, fresh}) allocator.OnFree(block);
  for (const std::uint64_t size : {0u, 1u, 512u, 513u, 4000u}) {
    void* block = allocator.Allocate(size, {});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size << " bytes keep malloc's alignment";
    allocator.OnFree(block);
  }
}

TEST(TreeAlloc, TheTreeKeepsItsAllocatorAfterTheReadAndFreesItLast) {
  Reference<Data::Dynamic> root;
  Allocator* used = nullptr;
  {
    const TreeAlloc::Scope scope;
    Allocator& allocator = GetTreeAllocator();
    used = &allocator;
    root = new (allocator) Data::Dynamic(allocator);
    Data::Detail::Setter<CString>::Set(*root, Key32("name"), CString("a value longer than sixteen bytes"));
    Data::Detail::Setter<unsigned int>::Set(*root, Key32("count"), 3);
  }
  // The scope is gone; the tree's blocks still hold the allocator.
  EXPECT_EQ(root->GetEntries().GetAllocator().IsA<TreeAlloc>(), true);
  EXPECT_EQ(&root->GetEntries().GetAllocator(), used);
  EXPECT_EQ(Data::Detail::Setter<unsigned int>::Get(*root, Key32("count"), 0), 3u);
  Object* name = nullptr;
  root->OnQueryObject(Address::Of<Text>(Key32("name")), name);
  // The reference must be taken before root lets go, since name is only a raw pointer into the
  // tree.
  Reference<Object> held(name);
  root = nullptr;
  // A value taken out of the tree outlives it, and the allocator with it.
  ASSERT_TRUE(held->IsA<Text>());
  EXPECT_EQ(static_cast<Text&>(*held).GetValue(), CString("a value longer than sixteen bytes"));
}

}  // namespace
}  // namespace Vantor::Detail
