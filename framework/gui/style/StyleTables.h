#pragma once

#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/CStyleTransitionImpl.h"

// The three families of the style renderers, which this group installs in the
// GUI library's slots when the program starts (StyleTables.cpp).

namespace Vantor::GLX::Detail {

/// The 256 ApplyCreateRenderer routines.
extern const CStyleImpl::CreateRendererFn* const kCreateRendererTable;
/// The 256 ApplyModifyBy routines.
extern const CStyleImpl::ModifyByFn* const kModifyByTable;
/// The 256 ApplyMorph routines.
extern const CStyleTransitionImpl::MorphFn* const kMorphTable;

}  // namespace Vantor::GLX::Detail
