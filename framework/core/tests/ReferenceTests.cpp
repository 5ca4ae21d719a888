/*
 * Checks the owning Reference and the non-owning WeakReference. In its default form an empty
 * Reference points at the null instance of its class and retains it like any other target; the
 * nullable form holds null instead. Heap targets start with count 0, so the first reference takes
 * them to 1 and the last one deletes them. A weak reference adds no retain: it links itself into
 * its target's list, and the target's end redirects it to the null instance.
 */
#include "framework/core/Reference.h"

#include "framework/core/Array.h"
#include "framework/core/Library.h"
#include "framework/core/WeakReference.h"
#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Vantor {
namespace {

using Testing::CountingAllocator;

class Probe : public Object {
  VANTOR_OBJECT_CLASS(Probe, Object, "Test::Probe")
 public:
  constexpr explicit Probe(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
  ~Probe() override {
    if (mDestroyed) *mDestroyed = true;
  }

 private:
  bool* mDestroyed;
};

class DerivedProbe : public Probe {
  VANTOR_OBJECT_CLASS(DerivedProbe, Probe, "Test::DerivedProbe")
 public:
  using Probe::Probe;
};

// The second base gives the target its list of weak references, which it walks when it ends.
class Target : public Object, public Detail::WeakReferenceTarget<Target> {
  VANTOR_OBJECT_CLASS(Target, Object, "Test::Target")
};

// Constant-initialised, so references made during dynamic initialisation would already find
// complete objects.
constinit Probe gNullProbe;
constinit Target gNullTarget;

}  // namespace

// Declared outside the unnamed namespace because a specialisation needs a scope that encloses
// Detail, and placed ahead of the code that reads the pointer.
template <>
Probe* Detail::NullInstance<Probe>::instance = &gNullProbe;
template <>
Target* Detail::NullInstance<Target>::instance = &gNullTarget;

namespace {

template <class T, class... Args>
T* NewOn(Detail::Allocator& allocator, Args&&... args) {
  return new (Heap(allocator)) T(std::forward<Args>(args)...);
}

TEST(Reference, EmptyReferencePointsAtNullInstanceAndRetainsIt) {
  // The null probe is shared, so the test compares against its starting count and does not assume
  // zero.
  unsigned int before = gNullProbe.GetRetainCount();
  {
    Reference<Probe> empty;
    EXPECT_EQ(empty.Get(), &gNullProbe);
    EXPECT_EQ(gNullProbe.GetRetainCount(), before + 1);
    // An explicit null pointer is turned into the null instance, the same as passing nothing.
    Reference<Probe> fromNull(static_cast<Probe*>(nullptr));
    EXPECT_EQ(fromNull.Get(), &gNullProbe);
  }
  EXPECT_EQ(gNullProbe.GetRetainCount(), before);
}

TEST(Reference, EmptyObjectReferencePointsAtNullObject) {
  Reference<Object> empty;
  EXPECT_EQ(empty.Get(), &Detail::gNullObject);
  // Only a lower bound is known, because other references in the process may also point at the
  // null object.
  EXPECT_GE(Detail::gNullObject.GetRetainCount(), 1u);
}

TEST(Reference, EmptyStringReferencesPointAtTheLibraryEmptyStrings) {
  Reference<ObjectOf<CString>> narrow;
  Reference<ObjectOf<WString>> wide;
  EXPECT_EQ(narrow.Get(), Detail::NullInstance<ObjectOf<CString>>::instance);
  EXPECT_EQ(wide.Get(), Detail::NullInstance<ObjectOf<WString>>::instance);
  ASSERT_NE(narrow.Get(), nullptr);
  EXPECT_EQ(narrow->GetSize(), 0u);
  EXPECT_EQ(wide->GetCapacity(), 16u);
}

TEST(Reference, LastReferenceDeletesHeapTargetThroughItsAllocator) {
  CountingAllocator allocator;
  bool destroyed = false;
  {
    Reference<Probe> first(NewOn<Probe>(allocator, &destroyed));
    EXPECT_EQ(first->GetRetainCount(), 1u);
    {
      // The inner scope ends this copy first, so the count runs 1, 2, 1 before the outer reference
      // deletes the probe.
      Reference<Probe> second(first);
      EXPECT_EQ(first->GetRetainCount(), 2u);
    }
    EXPECT_EQ(first->GetRetainCount(), 1u);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Reference, MoveTakesTheRetainAndLeavesSourceOnNullInstance) {
  CountingAllocator allocator;
  Reference<Probe> source(NewOn<Probe>(allocator));
  Probe* target = source.Get();
  unsigned int nullBefore = gNullProbe.GetRetainCount();

  Reference<Probe> moved(std::move(source));
  EXPECT_EQ(moved.Get(), target);
  // Still 1: the retain changed hands, with no extra retain on the target.
  EXPECT_EQ(target->GetRetainCount(), 1u);
  EXPECT_EQ(source.Get(), &gNullProbe);
  // The source is still a valid reference after the move, so it now holds a retain on the null
  // instance.
  EXPECT_EQ(gNullProbe.GetRetainCount(), nullBefore + 1);

  Reference<Probe> assigned;
  // The retain on the null instance that assigned had held must end here, and moved takes one of
  // its own in exchange.
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Get(), target);
  EXPECT_EQ(target->GetRetainCount(), 1u);
  EXPECT_EQ(moved.Get(), &gNullProbe);
}

// Arrays shift and grow references as bytes; each reference must still hold
// its one count, and ending the array must release each exactly once.
TEST(Reference, ArraysMoveReferencesWithTheirCounts) {
  CountingAllocator allocator;
  const unsigned int nullBefore = gNullProbe.GetRetainCount();
  std::vector<Probe*> probes;
  {
    Array<Reference<Probe>> held;
    for (unsigned int i = 0; i < 40; ++i) {
      // These plain pointers hold no retain, so the array alone keeps the probes alive and removed
      // ones may not be followed.
      probes.push_back(NewOn<Probe>(allocator));
      // Inserting at the front shifts the whole array and the insert below shifts half of it.
      // Forty rounds of two inserts also force it to grow.
      held.Insert(0, Reference<Probe>(probes.back()));
      held.Insert(held.GetSize() / 2, Reference<Probe>());
    }
    for (unsigned int i = 0; i < 20; ++i) held.Remove(held.GetSize() / 3);
    held.Remove(0, 5);
    // Counted in the loop, because the removals above take out a mixture of probes and empty
    // references.
    unsigned int empty = 0;
    for (const Reference<Probe>& reference : held) {
      if (reference.Get() == &gNullProbe) {
        ++empty;
        continue;
      }
      EXPECT_EQ(reference->GetRetainCount(), 1u);
    }
    // Each remaining empty reference accounts for one retain; a byte move that also retained or
    // released would make the totals disagree.
    EXPECT_EQ(gNullProbe.GetRetainCount(), nullBefore + empty);
    EXPECT_EQ(allocator.live, held.GetSize() - empty);
  }
  EXPECT_EQ(gNullProbe.GetRetainCount(), nullBefore);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Reference, AssignmentReleasesTheOldTargetAndRetainsTheNew) {
  CountingAllocator allocator;
  bool firstDestroyed = false;
  bool secondDestroyed = false;
  Reference<Probe> a(NewOn<Probe>(allocator, &firstDestroyed));
  Reference<Probe> b(NewOn<Probe>(allocator, &secondDestroyed));
  // The first probe loses its only retain and dies here, while the second goes from 1 to 2.
  a = b;
  EXPECT_TRUE(firstDestroyed);
  EXPECT_EQ(b->GetRetainCount(), 2u);
  // Takes the second probe back to 1, so b is its last owner.
  a = nullptr;
  EXPECT_EQ(a.Get(), &gNullProbe);
  b = Reference<Probe>();
  EXPECT_TRUE(secondDestroyed);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Reference, AssigningItsOwnTargetKeepsTheOnlyRetain) {
  // Every form of assignment, applied to the reference holding the only retain:
  // releasing the old target before retaining the new one would delete it.
  using Assign = void (*)(Reference<Probe>&);
  const Assign forms[] = {
      [](Reference<Probe>& only) {
        const Reference<Probe>& self = only;
        only = self;
      },
      [](Reference<Probe>& only) {
        Reference<Probe>& self = only;
        // Other moves leave their source on the null instance; a self-move must not, since source
        // and destination are the same reference.
        only = std::move(self);
      },
      [](Reference<Probe>& only) { only = only.Get(); },
  };
  for (Assign assign : forms) {
    CountingAllocator allocator;
    bool destroyed = false;
    Reference<Probe> only(NewOn<Probe>(allocator, &destroyed));
    assign(only);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(only->GetRetainCount(), 1u);
  }
}

TEST(Reference, DerivedReferenceConvertsToBase) {
  CountingAllocator allocator;
  Reference<DerivedProbe> derived(NewOn<DerivedProbe>(allocator));
  Reference<Probe> copy(derived);
  EXPECT_EQ(derived->GetRetainCount(), 2u);
  // Moving to another type still passes the retain on, so the count stays at 2, one for copy and
  // one for moved.
  Reference<Object> moved(std::move(derived));
  EXPECT_EQ(moved->GetRetainCount(), 2u);
  // The source falls back to the null instance of its own class, not to that of the base it was
  // converted to.
  EXPECT_EQ(derived.Get(), Detail::NullInstance<DerivedProbe>::instance);
}

TEST(Reference, NullableFormIsEmptyAsNull) {
  CountingAllocator allocator;
  Reference<Probe, false> empty;
  EXPECT_EQ(empty.Get(), nullptr);
  Reference<Probe, false> held(NewOn<Probe>(allocator));
  Reference<Probe, false> moved(std::move(held));
  EXPECT_EQ(held.Get(), nullptr);
  EXPECT_EQ(moved->GetRetainCount(), 1u);
  // Assigning an empty nullable reference drops the probe's only retain and must cope with a null
  // source.
  moved = empty;
  EXPECT_EQ(allocator.live, 0u);
}

TEST(WeakReference, ShowsNullInstanceOnceTargetIsReleasedToZero) {
  CountingAllocator allocator;
  Reference<Target> strong(NewOn<Target>(allocator));
  Detail::WeakReference<Target> weak(strong.Get());
  Detail::WeakReference<Target> copy(weak);
  EXPECT_EQ(weak.Get(), strong.Get());
  // Two weak references exist at this point and neither is counted.
  EXPECT_EQ(strong->GetRetainCount(), 1u);

  // Ends the target, which has to redirect the copy as well as the original.
  strong = nullptr;
  EXPECT_EQ(allocator.live, 0u);
  EXPECT_EQ(weak.Get(), Detail::NullInstance<Target>::instance);
  EXPECT_EQ(copy, &gNullTarget);
  EXPECT_EQ(weak.GetList(), nullptr);
}

TEST(WeakReference, ReferenceEndingBeforeItsTargetLeavesTheTargetsList) {
  CountingAllocator allocator;
  Reference<Target> strong(NewOn<Target>(allocator));
  Detail::WeakReference<Target> survivor(strong.Get());
  {
    // Covers two ways out of the target's list: this one leaves when its destructor runs, the next
    // one by being assigned another target.
    Detail::WeakReference<Target> early(strong.Get());
    Detail::WeakReference<Target> reassigned(strong.Get());
    reassigned = &gNullTarget;
    // The null instance keeps no list of its weak references, so moving to it means being in no
    // list at all.
    EXPECT_EQ(reassigned.GetList(), nullptr);
  }
  // Had a dead reference stayed linked, the target's death would write to it.
  strong = nullptr;
  EXPECT_EQ(survivor.Get(), &gNullTarget);
}

TEST(WeakReference, ReferenceToNullInstanceIsInNoList) {
  Detail::WeakReference<Target> empty;
  // Passing the null instance explicitly must give the same state as a default weak reference.
  Detail::WeakReference<Target> toNull(gNullTarget);
  EXPECT_EQ(empty.Get(), &gNullTarget);
  EXPECT_EQ(toNull.GetList(), nullptr);
}

}  // namespace
}  // namespace Vantor
