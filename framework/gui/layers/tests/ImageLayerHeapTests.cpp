/*
 * Runs five image layers over one 100 x 50 object through four frames of align and draw, and
 * expects neither heap nor framework calls in that span. The layers, their states and a first
 * align are made before the counter starts, so that their one-time work is not counted. Layers
 * without state share the null object and skip the align pass.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/ImageLayerTesting.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::GLX::Testing {
namespace {

TEST_F(ImageDrawTest, AligningWithTheColourStoredAndDrawingTouchNoHeap) {
  const char* const texts[] = {
      "Image(id: icons; frame: play)",
      "Image(id: icons; frame: play; indent: 2; autofit: true)",
      "Image(image: &pic; colour: &tint; align: center)",
      "Image(id: icons; frame: wide; fit: cover; indent: 10; colour: &tint; align: center)",
      "Image(id: icons; frame: wide; fit: contain)",
  };
  Reference<GLX::Object> object = NewObject({100, 50});
  Data::Detail::Setter<Detail::Image>::Set(*object, "pic", Icon("play"));
  std::vector<Reference<const Detail::Layer>> layers;
  std::vector<Reference<Vantor::Object>> states;
  float unused = 0;
  for (const char* text : texts) {
    layers.emplace_back(MakeLayer(text, *mStyle));
    states.emplace_back(layers.back()->NeedsState() ? &layers.back()->CreateState(*object)
                                                    : &Vantor::Detail::gNullObject);
    // The first align stores the missing colour.
    if (layers.back()->NeedsState()) layers.back()->OnAlign(*object, states.back(), unused);
  }
  // The recorders grow vectors of their own, which would count as heap calls here. Four frames of
  // five layers make 20 renders, well inside the 64 reserved.
  draws.reserve(64);
  canvas.clips.reserve(64);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int frame = 0; frame < 4; ++frame) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
      if (layers[i]->NeedsState()) layers[i]->OnAlign(*object, states[i], unused);
      layers[i]->OnDraw(matrix, object->GetSize(), *states[i], false);
    }
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(draws.size(), 4u * layers.size()) << "one render per layer and draw";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
