/*
 * Checks how an object learns whether it owns a heap block, and what its retain count does with
 * that knowledge. Operator new notes a pending block in one of eight slots, and the constructor
 * that runs at that block claims the slot. An object that claims none carries a marker in its
 * retain word, which keeps a release from deleting it. The remaining tests cover class records,
 * casts that fall back to a null instance, default operations and the shared null object.
 */
#include "framework/core/Object.h"

#include "framework/core/Allocator.h"
#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string_view>

namespace Vantor {
namespace {

using Testing::CountingAllocator;

// Records its own destruction, so a test sees when release deleted it.
class Probe : public Object {
  VANTOR_OBJECT_CLASS(Probe, Object, "Test::Probe")
 public:
  // Being constexpr lets the null probe below be initialised as a constant.
  constexpr explicit Probe(bool* destroyed = nullptr, Probe* inner = nullptr) : mDestroyed(destroyed), mInner(inner) {}
  ~Probe() override {
    if (mDestroyed) *mDestroyed = true;
  }
  Probe* GetInner() const { return mInner; }

 private:
  bool* mDestroyed;
  Probe* mInner;
};

class DerivedProbe : public Probe {
  VANTOR_OBJECT_CLASS(DerivedProbe, Probe, "Test::DerivedProbe")
};

// Shares only Object with Probe, so it serves as the class that a cast to Probe must reject.
class Unrelated : public Object {
  VANTOR_OBJECT_CLASS(Unrelated, Object, "Test::Unrelated")
};

// Fails after its block has been allocated, which leaves cleanup to the matching operator delete.
class Throwing : public Object {
 public:
  Throwing() { throw std::runtime_error("constructor failed"); }
};

// Constant initialisation makes it complete before dynamic initialisation starts.
constinit Probe gNullProbe;

template <class T, class... Args>
T* NewOn(Detail::Allocator& allocator, Args&&... args) {
  // The call site recorded by Heap is this line, not the caller's, so the call-site test writes
  // its new expression out directly.
  return new (Heap(allocator)) T(std::forward<Args>(args)...);
}

TEST(Object, HeapTakesTheStandardAllocatorUnlessGivenOneAndRecordsTheCallSite) {
  Probe* standard = new (Heap{}) Probe();
  standard->Retain();
  EXPECT_EQ(standard->GetAllocator(), &Detail::GetGlobalAllocator());
  standard->Release();

  CountingAllocator allocator;
  // The new expression has to stay on the line right after this one, because its line number is
  // what gets compared.
  const unsigned int line = __LINE__ + 1;
  Probe* own = new (Heap(allocator)) Probe();
  own->Retain();
  EXPECT_EQ(own->GetAllocator(), &allocator);
  ASSERT_NE(allocator.site.file, nullptr);
  // Only the end is compared, since the recorded path may start with directories that depend on
  // the build.
  EXPECT_TRUE(std::string_view(allocator.site.file).ends_with("ObjectTests.cpp")) << allocator.site.file;
  EXPECT_EQ(allocator.site.line, line);
  own->Release();
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Object, AutomaticObjectCarriesNotOnHeapMarker) {
  Probe probe;
  EXPECT_EQ(probe.GetRetainCount(), 0u);
  // The top byte holds the marker and the bits below it hold the count, so the count reads 0 while
  // the word does not.
  EXPECT_EQ(probe.GetRetainWord(), 0xFF000000u);
  EXPECT_EQ(probe.GetAllocator(), nullptr);
  probe.Retain();
  EXPECT_EQ(probe.GetRetainCount(), 1u);
  // The word goes from 0xFF000001 back to 0xFF000000. It is not zero, so nothing is deleted.
  probe.Release();
  EXPECT_EQ(probe.GetRetainWord(), 0xFF000000u);
}

TEST(Object, MemberObjectIsNotHeapOwnedEvenInsideHeapObject) {
  struct Holder : Object {
    Probe member;
  };
  CountingAllocator allocator;
  Holder* holder = NewOn<Holder>(allocator);
  EXPECT_TRUE(holder->IsOnHeap());
  // The member lies inside the holder's block without being a block of its own; if it counted as
  // heap-owned, releasing it would try to free part of the holder.
  EXPECT_FALSE(holder->member.IsOnHeap());
  holder->Retain();
  holder->Release();
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Object, ReleaseAtZeroReturnsBlockToOwningAllocator) {
  CountingAllocator allocator;
  bool destroyed = false;
  Probe* probe = NewOn<Probe>(allocator, &destroyed);
  // A zero word means heap-owned and not yet retained, with no marker bits.
  EXPECT_EQ(probe->GetRetainWord(), 0u);
  EXPECT_EQ(probe->GetAllocator(), &allocator);
  EXPECT_EQ(allocator.live, 1u);

  probe->Retain();
  probe->Retain();
  // Two retains and one release leave a count of 1, so the object must survive this step.
  probe->Release();
  EXPECT_FALSE(destroyed);
  probe->Release();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(allocator.frees, 1u);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Object, ObjectsAllocatedInsideConstructorArgumentsPairWithTheirBlocks) {
  CountingAllocator outerAllocator;
  CountingAllocator innerAllocator;
  Probe* outer = NewOn<Probe>(outerAllocator, nullptr, NewOn<Probe>(innerAllocator));
  Probe* inner = outer->GetInner();
  EXPECT_TRUE(outer->IsOnHeap());
  EXPECT_TRUE(inner->IsOnHeap());
  EXPECT_EQ(outer->GetAllocator(), &outerAllocator);
  EXPECT_EQ(inner->GetAllocator(), &innerAllocator);
  // The outer probe keeps a plain pointer and never releases it, so the inner one has to be ended
  // separately.
  inner->Retain();
  inner->Release();
  outer->Retain();
  outer->Release();
  EXPECT_EQ(outerAllocator.live + innerAllocator.live, 0u);
}

TEST(Object, NinthPendingAllocationCountsAsNotHeapOwned) {
  CountingAllocator allocator;
  void* pending[8];
  // Calls operator new without a constructor, so all eight slots stay occupied.
  for (void*& block : pending) block = Object::operator new(sizeof(Probe), allocator);

  Probe* ninth = NewOn<Probe>(allocator);
  // The memory was allocated normally, but with no slot left the constructor finds no record and
  // sets the marker.
  EXPECT_FALSE(ninth->IsOnHeap());
  EXPECT_EQ(ninth->GetAllocator(), nullptr);

  // The eight waiting blocks still pair with their constructors.
  for (void* block : pending) {
    // The global placement form builds at the waiting block without going through Object's
    // operator new, which would ask for another block.
    Probe* probe = ::new (block) Probe();
    EXPECT_TRUE(probe->IsOnHeap());
    probe->Retain();
    probe->Release();
  }
  // Release cannot delete an object that does not count as heap-owned, so the destructor call and
  // the return of the block are done by hand.
  ninth->~Probe();
  allocator.OnFree(ninth);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Object, AllocationThatNeverReachesItsConstructorKeepsItsSlot) {
  CountingAllocator allocator;
  void* stray = Object::operator new(sizeof(Probe), allocator);
  void* pending[7];
  for (void*& block : pending) block = Object::operator new(sizeof(Probe), allocator);
  // All eight slots are taken: one by the stray block, seven by pending ones.
  Probe* unrecorded = NewOn<Probe>(allocator);
  // The stray block keeps its slot for as long as nothing is built in it, so this object is the
  // ninth and goes unrecorded.
  EXPECT_FALSE(unrecorded->IsOnHeap());

  for (void* block : pending) {
    Probe* probe = ::new (block) Probe();
    probe->Retain();
    probe->Release();
  }
  unrecorded->~Probe();
  allocator.OnFree(unrecorded);
  // Constructing at the stray block releases the last slot.
  Probe* late = ::new (stray) Probe();
  // A late constructor still finds its slot, even after later blocks have come and gone.
  EXPECT_TRUE(late->IsOnHeap());
  late->Retain();
  late->Release();
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Object, ThrowingConstructorFreesItsBlockAndSlot) {
  CountingAllocator allocator;
  // When a constructor throws, the language calls the operator delete that matches the new, and
  // this has to give back both the block and the slot.
  EXPECT_THROW(NewOn<Throwing>(allocator), std::runtime_error);
  EXPECT_EQ(allocator.live, 0u);
  // Had the slot stayed taken, eight more pending blocks would push the ninth out.
  void* pending[7];
  for (void*& block : pending) block = Object::operator new(sizeof(Probe), allocator);
  // Seven pending blocks and this one fill exactly eight slots. A slot left behind by the failed
  // constructor would make this object count as not heap-owned.
  Probe* eighth = NewOn<Probe>(allocator);
  EXPECT_TRUE(eighth->IsOnHeap());
  eighth->Retain();
  eighth->Release();
  for (void* block : pending) {
    Probe* probe = ::new (block) Probe();
    probe->Retain();
    probe->Release();
  }
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Object, CopyOfHeapObjectIsNotHeapOwned) {
  CountingAllocator allocator;
  Probe* source = NewOn<Probe>(allocator);
  source->Retain();
  // The retain word describes one object's storage and owners, so a copy starts its own: the
  // source has count 1 here, the copy has 0 and the marker.
  Probe copy(*source);
  EXPECT_FALSE(copy.IsOnHeap());
  EXPECT_EQ(copy.GetRetainWord(), 0xFF000000u);

  Probe* heapCopy = NewOn<Probe>(allocator, *source);
  EXPECT_TRUE(heapCopy->IsOnHeap());
  EXPECT_EQ(heapCopy->GetRetainCount(), 0u);
  heapCopy->Retain();
  heapCopy->Release();
  source->Release();
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Object, SetOnHeapLetsStaticObjectReachZero) {
  struct Counted : Object {
    // Replaces deletion with a counter, which allows an object that was never allocated to reach
    // zero and go on being used.
    void OnDelete() const override { ++deletes; }
    mutable int deletes = 0;
  };
  CountingAllocator allocator;
  Counted counted;
  // Clears the marker, so the word can now reach zero and trigger OnDelete.
  counted.SetOnHeap(allocator);
  EXPECT_EQ(counted.GetRetainWord(), 0u);
  counted.Retain();
  counted.Release();
  EXPECT_EQ(counted.deletes, 1);
  counted.Retain();
  counted.SetOnStack();
  // The marker returns and the existing count of 1 is kept.
  EXPECT_EQ(counted.GetRetainWord(), 0xFF000001u);
  // Takes the word to 0xFF000000, which is not zero, so OnDelete is not called a second time.
  counted.Release();
  EXPECT_EQ(counted.deletes, 1);
}

TEST(Object, ClassTestFollowsParentChain) {
  DerivedProbe derived;
  Unrelated unrelated;
  // The test climbs from DerivedProbe to Probe to Object and succeeds at the first match.
  EXPECT_TRUE(derived.IsA<Probe>());
  EXPECT_TRUE(derived.IsA<Object>());
  EXPECT_FALSE(unrelated.IsA<Probe>());
  EXPECT_EQ(Cast<Probe>(&derived), &derived);
  EXPECT_EQ(Cast<Object>(&unrelated), &unrelated);
}

TEST(Object, FailedCastYieldsTheClassNullInstance) {
  // Set for this test only and cleared at the end, because the pointer is shared by all casts to
  // Probe.
  Detail::NullInstance<Probe>::instance = &gNullProbe;
  Unrelated unrelated;
  EXPECT_EQ(Cast<Probe>(&unrelated), &gNullProbe);
  // A null input also gives the null instance, so the caller gets a valid object to use.
  EXPECT_EQ(Cast<Probe>(static_cast<Object*>(nullptr)), &gNullProbe);
  EXPECT_EQ(&Cast<Probe>(unrelated), &gNullProbe);
  Detail::NullInstance<Probe>::instance = nullptr;
}

TEST(Object, ClassRecordsCarryNameKeyParentAndTypeIndex) {
  const ObjectClass& record = DerivedProbe::kObjectType;
  EXPECT_STREQ(record.GetName(), "Test::DerivedProbe");
  // The key is computed from the full qualified name, so renaming a class changes its key.
  EXPECT_EQ(record.GetKey(), Key32("Test::DerivedProbe"));
  EXPECT_EQ(record.GetParent(), &Probe::kObjectType);
  // A null parent ends the chain that class tests climb.
  EXPECT_EQ(Object::kObjectType.GetParent(), nullptr);
  EXPECT_STREQ(Object::kObjectType.GetName(), "Vantor::Object");
  EXPECT_NE(record.GetTypeIndex(), Probe::kObjectType.GetTypeIndex());
  EXPECT_EQ(record.GetTypeIndex(), RunTimeTypeIndex<DerivedProbe>::value);
  // The temporary ends with this expression; the address stays valid because the record belongs to
  // the class.
  EXPECT_EQ(&DerivedProbe().GetClass(), &record);
}

TEST(Object, DefaultOperationsDoNothing) {
  Probe probe;
  Object argument;
  EXPECT_EQ(&probe(Key32("command"), argument), &Detail::gNullObject);
  // Nonzero, so the check can tell an untouched value from one that was cleared by a property
  // nobody answers.
  int value = 42;
  probe.OnGetProperty2(Address::Of<int>(Key32("x")), &value);
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(probe.OnReleaseData(nullptr));
}

TEST(NullObject, SurvivesReleasesAndIsStatic) {
  EXPECT_FALSE(Detail::gNullObject.IsOnHeap());
  Detail::gNullObject.Retain();
  Detail::gNullObject.Release();
  Detail::gNullObject.Release();  // an unbalanced release must not delete it
  // Makes up for the extra release, so this shared object's count ends where it began.
  Detail::gNullObject.Retain();
  EXPECT_FALSE(Detail::gNullObject.IsOnHeap());
}

}  // namespace
}  // namespace Vantor
