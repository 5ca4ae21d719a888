#pragma once

#include "framework/testing/RunTool.h"

namespace Vantor::GLX::Testing {

using Vantor::Testing::CommandOutput;

}  // namespace Vantor::GLX::Testing
