#pragma once

#include "framework/gui/library/ClipFrame.h"

namespace Vantor::GLX::Detail {

/// The clip frame's 16 alignment variants, by variant; the layout group
/// installs them in the library's slot (LayoutTables.cpp).
extern const ClipFrame::AlignFn* const kClipFrameAlignTable;

}  // namespace Vantor::GLX::Detail
