#pragma once

#include "framework/core/ArrayView.h"
#include "framework/system/Canvas.h"

namespace Vantor::GLX::Detail {

/// The renderer bitmap of the resource name (OpenBitmap of its bytes), opened
/// once and then kept by the desktop's resource pool under the name and the
/// canvas type alone: the first retrieval of a name fixes its density (0
/// reads as 1) and mipmapping, later ones get that bitmap whatever they ask.
/// The look-up runs under the lock of the pool's file system. The null
/// canvas for a name that is missing or does not decode, and when there is
/// no desktop. Not retained for the caller. Main thread.
System::Canvas* RetrieveBitmap(WStringView name, unsigned int density, bool mipmap);

}  // namespace Vantor::GLX::Detail
