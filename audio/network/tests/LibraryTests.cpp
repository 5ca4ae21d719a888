/*
 * Checks how the network library's shared state follows the library's references: taking the first
 * reference fills the null instances and formatters, and dropping the last one clears them. Each
 * test takes its own reference through AquireLibrary and reads the NullInstance globals while
 * holding it. The fixture supplies the core library and a resource pool, which must both exist
 * before that call. Since the globals are shared by the whole process, a reference that outlived
 * its test would break the null checks of the first test.
 */
#include "audio/network/Library.h"

#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamTransaction.h"
#include "audio/network/Stream.h"
#include "audio/network/Transaction.h"
#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"

#include <gtest/gtest.h>

namespace Nodal {
namespace {

using Vantor::Reference;
using Vantor::Detail::NullInstance;

class LibraryTest : public ::testing::Test {
 protected:
  static Reference<Vantor::File::ResourcePool> MakePool() {
    return Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *Vantor::File::FileSystem::Create(true));
  }

  // Declared before pool because members are built in order and destroyed in reverse: the core
  // library is there when MakePool runs and still there when the pool is released.
  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Reference<Vantor::File::ResourcePool> pool = MakePool();
};

TEST_F(LibraryTest, NullInstancesAndFormattersExistExactlyWhileTheLibraryLives) {
  ASSERT_EQ(NullInstance<Module>::instance, nullptr) << "no library yet";
  // Taken before the library exists, so the comparison after the inner scope can show that the
  // release puts back the very same context pointer and not merely some other one.
  const std::uint32_t* outside = TransactionContext::GetCurrent();
  {
    const Reference<Library> library(&AquireLibrary(*pool));
    EXPECT_NE(kAsReal, nullptr);
    EXPECT_NE(kAsPercent, nullptr);
    EXPECT_NE(NullInstance<Internal::TransactionArchive>::instance, nullptr);
    EXPECT_EQ(&Internal::TransactionArchive::GetNull(), NullInstance<Internal::TransactionArchive>::instance);
    EXPECT_NE(NullInstance<Core::Stream>::instance, nullptr);
    EXPECT_NE(NullInstance<Param::Properties>::instance, nullptr);
    EXPECT_NE(NullInstance<Param::Component::View>::instance, nullptr);
    // The null module component and the null parameter component have to be one object, as do the
    // two record types below. Code that reaches the null through either type then compares equal.
    EXPECT_EQ(NullInstance<Component>::instance, NullInstance<Param::Component>::instance);
    EXPECT_EQ(NullInstance<Component::Record>::instance, NullInstance<Param::Component::Transaction>::instance);

    Network& network = *NullInstance<Network>::instance;
    Module& module = *NullInstance<Module>::instance;
    EXPECT_EQ(&network.GetResourcePool(), pool.Get());
    EXPECT_EQ(&module.GetNetwork(), &network);
    EXPECT_TRUE(module.OnGetClassID().IsEmpty());
    EXPECT_TRUE(module.OnGetFileExtension().Empty());
    EXPECT_EQ(module.GetList(), nullptr) << "in no tree, so nothing done to it is recorded";
    EXPECT_NE(network.GetOpenTransaction(), nullptr) << "the null transaction stays open";

    Param::Component& component = *NullInstance<Param::Component>::instance;
    Param::Allocation& allocation = *NullInstance<Param::Allocation>::instance;
    EXPECT_EQ(&component.GetModule(), &module);
    EXPECT_EQ(&component.GetAllocation(), &allocation);
    EXPECT_EQ(&allocation.GetOwner(), &component);
    // An assertion that ends the test, because the lines below read entry 0. The null allocation
    // has one blank entry instead of none, so index 0 can be read on it.
    ASSERT_EQ(allocation.GetCount(), 1u);
    EXPECT_TRUE(allocation.GetKey(0).IsEmpty());
    EXPECT_EQ(&allocation.GetDescription(0), NullInstance<Param::Properties>::instance);
    EXPECT_EQ(allocation.GetValue(0).GetBits(), 0u);
    EXPECT_EQ(allocation.GetPageMask(0), 0u);

    ASSERT_NE(TransactionContext::GetCurrent(), nullptr);
    EXPECT_EQ(*TransactionContext::GetCurrent(), kContextLibrary) << "outside every transaction";
  }
  EXPECT_EQ(TransactionContext::GetCurrent(), outside);
  EXPECT_EQ(kAsReal, nullptr);
  EXPECT_EQ(NullInstance<Module>::instance, nullptr);
  EXPECT_EQ(NullInstance<Param::Allocation>::instance, nullptr);
}

TEST_F(LibraryTest, LaterCallsReturnTheSameLibraryUntilTheLastReleaseThenItIsBuiltAgain) {
  const Reference<Vantor::File::ResourcePool> other = MakePool();
  {
    // Two references to one library: leaving this scope drops both, and only then can the call
    // below build a new library that takes the other pool.
    const Reference<Library> first(&AquireLibrary(*pool));
    const Reference<Library> second(&AquireLibrary(*other));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(&NullInstance<Network>::instance->GetResourcePool(), pool.Get()) << "the second pool is ignored";
  }
  const Reference<Library> again(&AquireLibrary(*other));
  EXPECT_EQ(&NullInstance<Network>::instance->GetResourcePool(), other.Get()) << "built again, on the new pool";
}

TEST_F(LibraryTest, NullParameterComponentKeepsTheNullAllocationWhateverItIsGiven) {
  const Reference<Library> library(&AquireLibrary(*pool));
  Param::Component& component = *NullInstance<Param::Component>::instance;
  const Reference<Param::Allocation> real(new (Vantor::Heap{}) Param::Allocation(1));
  // Populate is handed a real allocation, but the null component must go on pointing at the null
  // one. It is shared by the whole process, so a change here would show up wherever the null
  // component is used.
  component.Populate(component.GetAccess(), *real);
  EXPECT_EQ(&component.GetAllocation(), NullInstance<Param::Allocation>::instance);
  EXPECT_EQ(&real->GetOwner(), &component) << "an unbound allocation's owner is the null component";
}

}  // namespace
}  // namespace Nodal
