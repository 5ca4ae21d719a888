#pragma once

#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/library/tests/StyleValues.h"

namespace Vantor::GLX::Testing {

/// The GUI library on the OpenGL renderer of the parameter's path, with a plain style for the layers.
class LayerPictureTest : public PictureLibraryTest {
 protected:
  Reference<Style> mStyle = MakeStyle();
};

}  // namespace Vantor::GLX::Testing
