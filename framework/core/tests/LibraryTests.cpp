/*
 * Checks the lifetime of the library and the globals tied to it: its allocator, its initialised
 * flag and its empty strings. The tests share one process-wide library, so one that ends it
 * acquires it again before it returns. Acquiring adds no retain, which is why a Retain followed by
 * a Release is enough to end an otherwise unheld instance. The singleton tests apply the same
 * pattern to local types and count constructions and destructions.
 */
#include "framework/core/Library.h"

#include "framework/core/Constants.h"
#include "framework/core/Random.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/DebugHooks.h"
#include "framework/system/primitives/Thread.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace Vantor {
namespace {

// Lives at namespace scope because the debug handler gets only the text and has no argument for a
// destination.
std::string gLogged;

// Appends instead of assigning, so a second report in one teardown would show up in the
// comparison.
void CaptureLog(const char* text) { gLogged += text; }

// Holds the library for one scope; the library ends when the last holder goes.
void HoldAndReleaseLibrary() {
  // The reference carries no retain: the count goes 0, 1, 0, and the final step destroys the
  // library, so nothing may use the reference afterwards.
  Library& library = AquireLibrary();
  library.Retain();
  library.Release();
}

TEST(Library, StandardAllocatorLivesInTheLibrary) {
  Library& library = AquireLibrary();
  EXPECT_EQ(&Detail::GetGlobalAllocator(), &library.GetAllocator());
  EXPECT_EQ(Detail::kStandardAllocator, &library.GetAllocator());
  EXPECT_EQ(*IsInitalised(), 1);
  EXPECT_EQ(IsInitalised(), kIsInitalised);
}

TEST(Library, EmptyStringsAreTheStringNullInstances) {
  AquireLibrary();
  CString* narrow = Detail::NullInstance<CString>::instance;
  WString* wide = Detail::NullInstance<WString>::instance;
  ASSERT_NE(narrow, nullptr);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(narrow->GetSize(), 0u);
  EXPECT_EQ(narrow->GetCapacity(), 16u);
  EXPECT_EQ((*narrow)[0], '\0');
  EXPECT_EQ(wide->GetCapacity(), 16u);
  EXPECT_EQ(static_cast<CString*>(Detail::NullInstance<ObjectOf<CString>>::instance), narrow);
  EXPECT_EQ(static_cast<WString*>(Detail::NullInstance<ObjectOf<WString>>::instance), wide);
}

TEST(Library, EndsWithItsLastReferenceAndIsBuiltAgain) {
  AquireLibrary();
  HoldAndReleaseLibrary();
  EXPECT_FALSE(Detail::The<Library>::IsAwake());
  EXPECT_EQ(*IsInitalised(), 0);

  Library& again = AquireLibrary();
  EXPECT_TRUE(Detail::The<Library>::IsAwake());
  EXPECT_EQ(*IsInitalised(), 1);
  // The rebuilt library starts from a fresh count, with nothing carried over from the one that
  // ended.
  EXPECT_EQ(again.GetRetainCount(), 0u);
  EXPECT_EQ(Detail::NullInstance<CString>::instance->GetCapacity(), 16u);
}

TEST(Library, HeapObjectsOfTheStandardAllocatorAreCounted) {
  Detail::Allocator& standard = Detail::GetGlobalAllocator();
  unsigned int before = standard.GetAllocationCount();
  // A new object has count 0, so it takes a Retain and a Release to reach the point where the
  // block goes back.
  Object* object = new (standard) Object();
  EXPECT_EQ(standard.GetAllocationCount(), before + 1);
  object->Retain();
  object->Release();
  EXPECT_EQ(standard.GetAllocationCount(), before);
}

TEST(Library, TeardownReportsLeaks) {
  gLogged.clear();
  System::DebugHandler previous = System::SetDebugHandler(CaptureLog);
  HoldAndReleaseLibrary();
  // An empty log after this first teardown shows that the text expected below comes from the
  // 32-byte block alone.
  EXPECT_EQ(gLogged, "");

  void* leaked = Detail::AllocateOrDie(Detail::GetGlobalAllocator(), 32);
  HoldAndReleaseLibrary();
  EXPECT_EQ(gLogged, "*** MEMORY LEAKS DETECTED *** ");
  // The handler is process-wide, so it must be put back before other tests run.
  System::SetDebugHandler(previous);
  std::free(leaked);  // the allocator that made it is gone; the block came from the C heap
  AquireLibrary();
}

TEST(Singleton, LivesFromFirstAquireToLastRelease) {
  // Static because member functions of a local class cannot use the automatic variables of the
  // enclosing function.
  static int constructed = 0;
  static int destroyed = 0;
  struct Service : Singleton<Service> {
    Service() { ++constructed; }
    ~Service() override { ++destroyed; }
  };
  Service& first = Service::Aquire();
  EXPECT_TRUE(Service::IsAwake());
  EXPECT_EQ(&Service::Aquire(), &first);
  EXPECT_EQ(constructed, 1);
  first.Retain();
  first.Release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(Service::IsAwake());
  Service::Aquire();
  EXPECT_EQ(constructed, 2);
}

TEST(The, BuildsOnceAndDestroysInPlace) {
  static int destroyed = 0;
  struct Facility : Object {
    ~Facility() override { ++destroyed; }
  };
  Facility& facility = Detail::The<Facility>::Aquire();
  EXPECT_EQ(&Detail::The<Facility>::Aquire(), &facility);
  // Heap ownership is what lets the release to zero run the destructor.
  EXPECT_TRUE(facility.IsOnHeap());
  facility.Retain();
  facility.Release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(Detail::The<Facility>::IsAwake());
}

TEST(Random, SeedZeroGivesTheKnownSequence) {
  SetRandomSeed(0);
  EXPECT_EQ(Random(), -740551042);
  EXPECT_EQ(Random(), -698016724);
  // Setting the seed again restarts the sequence, so the first value returns and not the third.
  SetRandomSeed(0);
  EXPECT_EQ(Random(), -740551042);
}

TEST(StartupConstants, HoldTheirFixedValues) {
  // Compares bits because a NaN is unequal even to itself.
  EXPECT_EQ(std::bit_cast<unsigned int>(kNanFloat32), 0xFFFFFFFFu);
  // This is the float pattern widened to a double: 23 set mantissa bits move to the top of 52,
  // which leaves the low 29 bits zero.
  EXPECT_EQ(std::bit_cast<unsigned long long>(kNanFloat64), 0xFFFFFFFFE0000000ull);
  EXPECT_EQ(kMainThreadID, System::GetThreadID());
  EXPECT_LE(kStartupTime, System::GetTime());
  EXPECT_GT(kStartupTime, 1600000000);
  EXPECT_GT(kBuildTime, 1600000000);
}

}  // namespace
}  // namespace Vantor
