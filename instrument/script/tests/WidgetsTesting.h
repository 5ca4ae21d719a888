#pragma once

// The script runtime declares a FAIL of its own: its headers go before gtest's.
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "framework/core/Array.h"
#include "framework/core/NullInstance.h"
#include "instrument/script/Widgets.h"

#include <vector>

// What the instrument widget tests share: the GUI script fixture, with the
// script type of samples registered as "Nodal::Sample" when the bindings
// have none, and natives that make samples and hold script values.

namespace PlexaVM::Testing {

using Vantor::GLXVM::Testing::Lines;

inline std::vector<Vantor::Reference<DSP::Sample>>* gSamples = nullptr;
inline std::vector<Vantor::Reference<Vantor::Object>>* gHeld = nullptr;

/// A new one-channel sample of 100 frames named name, remembered by the test.
inline DSP::Sample& MakeSample(Vantor::VM::String& name) {
  gSamples->emplace_back(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(name.GetText().GetView()), 44100.0f, 1, 100));
  return *gSamples->back();
}
inline void Hold(Vantor::Object& object) { gHeld->emplace_back(&object); }

class WidgetsTest : public Vantor::GLXVM::Testing::GLXScriptTest {
 protected:
  void SetUp() override {
    dsp = DSP::AquireLibrary(*mPool, &DSP::Sample::Create);
    GLXScriptTest::SetUp();
    gSamples = &samples;
    gHeld = &held;
    Vantor::VM::TBindings& environment = harness->GetEnvironment();
    Vantor::VM::Detail::Bindings& registry = environment;
    if (!registry.GetTypeByRTTID(Vantor::RunTimeTypeIndex<DSP::Sample>::value)) {
      const Vantor::Key32 nameSpace = environment.RegisterNamespace(Vantor::CString("Nodal"));
      const auto* type =
          registry.RegisterObjectType(DSP::Sample::kObjectType, nameSpace, "Sample", false, false, nullptr, {}, {});
      registry.StoreNullObject(type->id, *Vantor::Detail::NullInstance<DSP::Sample>::instance);
    }
    Vantor::VM::Bind<&MakeSample>(registry, Vantor::VM::kGlobal, "MakeSample");
    Vantor::VM::Bind<&Hold>(registry, Vantor::VM::kGlobal, "Hold");
  }
  void TearDown() override {
    held.clear();
    GLXScriptTest::TearDown();
    samples.clear();
    gHeld = nullptr;
    gSamples = nullptr;
    dsp = nullptr;
  }

  /// The sample library, whose null sample is the script type's null object.
  Vantor::Reference<Vantor::Object> dsp;

  std::vector<Vantor::Reference<DSP::Sample>> samples;
  std::vector<Vantor::Reference<Vantor::Object>> held;
};

}  // namespace PlexaVM::Testing
