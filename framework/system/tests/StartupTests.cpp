/*
 * Compares what the system layer holds during static initialization with what it holds once the
 * tests run. Constants at namespace scope record the null instance pointers, the plug-in instance
 * list's emptiness and the first element of the plug-in host while this unit's static objects are
 * being built. The tests only read those records, so the snapshots must stay outside the test
 * bodies; taken inside one, they would say nothing about start-up.
 */
#include "framework/core/Dynamic.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/CriticalSection.h"
#include "framework/system/Directory.h"
#include "framework/system/DynamicLibrary.h"
#include "framework/system/File.h"
#include "framework/system/HTTP.h"
#include "framework/system/Log.h"
#include "framework/system/Renderer.h"
#include "framework/system/Task.h"
#include "framework/system/Volumes.h"
#include "framework/system/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Vantor::System {
namespace {

/// The system layer's twelve null instances in the order it sets them up,
/// as this unit saw them.
struct NullInstances {
  // The length is repeated by the loop in the first test. An initializer too few would leave a
  // null pointer at the end, which that loop reports.
  Object* objects[12];
};

// Reads the pointers afresh on each call and in a fixed order, so two results can be compared
// index by index. The index in a failure message is the position here: 5 means File.
NullInstances Take() {
  return {{Detail::NullInstance<Volumes>::instance, Detail::NullInstance<Directory>::instance,
           Detail::NullInstance<DynamicLibrary>::instance, Detail::NullInstance<Task>::instance,
           Detail::NullInstance<CriticalSection>::instance, Detail::NullInstance<File>::instance,
           Detail::NullInstance<HTTP>::instance, Detail::NullInstance<Window::Client>::instance,
           Detail::NullInstance<Window>::instance, Detail::NullInstance<Renderer>::instance,
           Detail::NullInstance<Graphic>::instance, Detail::NullInstance<Canvas>::instance}};
}

// Taken while the program's static objects are still being built: code that
// runs then, in any unit, already finds every null instance in place.
const NullInstances gDuringStartUp = Take();
const bool gInstanceListEmptyAtStartUp = AudioPlugin::Instance::GetList().IsEmpty();
const bool gPluginHostEmptyAtStartUp = kPluginHost[0] == 0;

TEST(SystemStartUp, EveryNullInstanceIsInPlaceBeforeAnyStaticObjectIsBuilt) {
  const NullInstances now = Take();
  for (unsigned int i = 0; i < 12; ++i) {
    Object* object = gDuringStartUp.objects[i];
    // Stops the test at a null pointer, because the lines below call through it.
    ASSERT_NE(object, nullptr) << "null instance " << i;
    EXPECT_EQ(object, now.objects[i]) << "null instance " << i;
    EXPECT_FALSE(object->IsOnHeap()) << "null instance " << i << " belongs to no allocator";
    // A balanced pair on an object that no allocator owns must leave the instance in place, which
    // the fresh Take() after it checks.
    object->Retain();
    object->Release();
    EXPECT_EQ(now.objects[i], Take().objects[i]);
  }
}

TEST(SystemStartUp, ClassRecordsNameTheirClassesAndParents) {
  struct Case {
    // Both records are held by reference, so that the parent check compares the address of the
    // real record and not that of a copy.
    const ObjectClass& record;
    const char* name;
    const ObjectClass& parent;
  };
  const Case cases[] = {
      {Task::kObjectType, "System::Task", Object::kObjectType},
      {Canvas::kObjectType, "System::Canvas", Object::kObjectType},
      {Graphic::kObjectType, "System::Graphic", Object::kObjectType},
      {Data::Dynamic::kObjectType, "Data::Dynamic", Object::kObjectType},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.record.GetName(), c.name);
    EXPECT_EQ(c.record.GetParent(), &c.parent) << c.name;
    EXPECT_EQ(c.record.GetKey(), Key32(c.name)) << c.name;
    EXPECT_NE(c.record.GetTypeIndex(), 0u) << c.name;
  }
  EXPECT_STREQ(AudioPlugin::kObjectType.GetName(), "System::AudioPlugin");
}

TEST(SystemStartUp, DebugNamespaceAndInstanceListStartAsTheLayerSetsThemUp) {
  const CStringView name = System::log.GetName();
  // Built from pointer and size, so the comparison does not rely on a terminating zero in the
  // view.
  EXPECT_EQ(std::string(name.GetData(), name.GetSize()), "System");
  EXPECT_EQ(System::log.GetMask(), 255);
  EXPECT_TRUE(gInstanceListEmptyAtStartUp);
  EXPECT_TRUE(gPluginHostEmptyAtStartUp);
}

}  // namespace
}  // namespace Vantor::System
