#pragma once

#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplay.h"
#include "audio/dsp/tests/SampleTesting.h"

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <cmath>
#include <string>
#include <vector>

namespace DSP::Testing {

/// A folder of the test's own, the GUI library over a recording renderer
/// and a display 400 x 200 pixels inside a parent that writes down every
/// message reaching it.
class SampleDisplayTest : public SampleTest {
 protected:
  void SetUp() override {
    SampleTest::SetUp();
    if (!Vantor::GLX::Core::Desktop::Exists()) Vantor::GLX::Core::Desktop::Aquire(*mPool, renderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
    parent = new (Vantor::Heap{}) Vantor::GLX::Object();
    display = new (Vantor::Heap{}) SampleDisplay();
    display->SetParent(*parent);
    parent->SetDelegate(Vantor::Key32(), [this](Vantor::GLX::Object&, Vantor::GLX::Msg& msg) {
      heard.push_back(msg.GetID().GetValue());
      last = msg.Clone().Get();
      return take;
    });
  }
  void TearDown() override {
    last = nullptr;
    display = nullptr;
    parent = nullptr;
    mLibrary = nullptr;
    SampleTest::TearDown();
  }

  /// A sample of frames frames per channel, each frame its index / frames.
  static Vantor::Reference<Sample> MakeSample(const wchar_t* name, unsigned int channels, unsigned int frames,
                                              float rate = 44100.0f) {
    Vantor::Reference<Sample> sample(new (Vantor::Heap{}) Sample(Vantor::WString(name), rate, channels, frames));
    for (unsigned int c = 0; c < channels; ++c)
      for (unsigned int i = 0; i < frames; ++i) sample->GetPlane(c)[i] = static_cast<float>(i) / frames;
    return sample;
  }

  /// Runs the update and layout the next frame would, the display sized
  /// 400 x 200 with its body over all of it.
  void Layout() {
    display->SetSize({400, 200});
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
    display->GetBody().SetSize(display->GetSize());
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
  }

  /// The ids heard with id, in order.
  unsigned int Heard(Vantor::Key32 id) const {
    unsigned int count = 0;
    for (unsigned int value : heard) count += value == id.GetValue();
    return count;
  }

  Vantor::Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object, false> mFiles{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  Vantor::Reference<Vantor::File::ResourcePool> mPool{
      Vantor::File::ResourcePool::Create("Sample display tests", *Vantor::File::FileSystem::Create(true))};
  /// Outlives the desktop.
  Vantor::GLX::Testing::RecordingRenderer renderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  Vantor::Reference<Vantor::GLX::Object, false> parent;
  Vantor::Reference<SampleDisplay, false> display;
  /// What the parent heard; whether it takes what it hears.
  std::vector<unsigned int> heard;
  Vantor::Reference<Vantor::GLX::Msg, false> last;
  bool take = true;
};

}  // namespace DSP::Testing
