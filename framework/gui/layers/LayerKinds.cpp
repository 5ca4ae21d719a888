#include "framework/gui/layers/LayerKinds.h"

#include "framework/gui/layers/BarGraphLayer.h"
#include "framework/gui/layers/BorderLayer.h"
#include "framework/gui/layers/BoxGridLayer.h"
#include "framework/gui/layers/CircleLayer.h"
#include "framework/gui/layers/FillLayer.h"
#include "framework/gui/layers/GradientLayer.h"
#include "framework/gui/layers/GraphicLayer.h"
#include "framework/gui/layers/GridLayer.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/InnerShadowLayer.h"
#include "framework/gui/layers/LineLayer.h"
#include "framework/gui/layers/PotiLayer.h"
#include "framework/gui/layers/ShadowGlowLayer.h"
#include "framework/gui/layers/SliderLayer.h"
#include "framework/gui/layers/TextEditLayer.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/layers/TriangleLayer.h"

// The kinds of the catalogue by the names layer strings give them. The
// records refer to every kind's creation function, so linking this file
// links the kinds; they are listed when appended, in the toolkit's order.

namespace Vantor::GLX::Detail {

namespace {

constinit Layer::Class gLine("Line", &LineLayer::Create);
constinit Layer::Class gFill("Fill", &FillLayer::Create);
constinit Layer::Class gGradient("Gradient", &GradientLayer::Create);
constinit Layer::Class gBorder("Border", &BorderLayer::Create);
constinit Layer::Class gCircle("Circle", &CircleLayer::Create<false>);
constinit Layer::Class gCircleFill("CircleFill", &CircleLayer::Create<true>);
constinit Layer::Class gTriFill("TriFill", &TriangleLayer::Create);
constinit Layer::Class gShadow("Shadow", &ShadowGlowLayer::CreateShadow);
constinit Layer::Class gGlow("Glow", &ShadowGlowLayer::CreateGlow);
constinit Layer::Class gInnerShadow("InnerShadow", &InnerShadowLayer::CreateShadow);
constinit Layer::Class gInnerGlow("InnerGlow", &InnerShadowLayer::CreateGlow);
constinit Layer::Class gBarGraph("BarGraph", &BarGraphLayer::Create);
constinit Layer::Class gBoxGrid("BoxGrid", &BoxGridLayer::Create);
constinit Layer::Class gGraphic("Graphic", &GraphicLayer::Create);
constinit Layer::Class gGrid("Grid", &Grid::Layer::Create);
constinit Layer::Class gSlider("Slider", &SliderLayer::Create);
constinit Layer::Class gPoti("Poti", &PotiLayer::Create);
constinit Layer::Class gImage("Image", &ImageLayer::Create);
constinit Layer::Class gText("Text", &TextLayer::Create);
constinit Layer::Class gTextEdit("TextEdit", &TextEditLayer::Create);

Layer::Class* const kToolkitKinds[] = {
    &gLine,        &gFill,      &gGradient, &gBorder,  &gCircle, &gCircleFill, &gTriFill, &gImage, &gShadow, &gGlow,
    &gInnerShadow, &gInnerGlow, &gBarGraph, &gBoxGrid, &gText,   &gTextEdit,   &gGraphic, &gGrid,  &gSlider, &gPoti};

/// Lets the first GUI library append the kinds when the program has not.
struct Installation {
  Installation() noexcept { gAppendToolkitLayerKinds = &AppendLayerKinds; }
};

const Installation gInstallation;

}  // namespace

void AppendLayerKinds() noexcept {
  for (Layer::Class* kind : kToolkitKinds) kind->Append();
}

}  // namespace Vantor::GLX::Detail

// Nothing refers to the installation; every program that links this group
// asks the linker for this symbol (kerf_unit_registrations), which brings it in.
extern "C" {
extern const unsigned char kerf_glx_layer_kinds;
const unsigned char kerf_glx_layer_kinds = 1;
}
