#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/library/Object.h"

// Product texts as GUI objects. The markup is the framework's XML subset
// (framework/core/file/ParseXml.h); every object is styled by the sub-style
// of its parent's style named like its element:
//
//   item                             makes
//   -------------------------------  -----------------------------------------
//   <name ...>  (open)               a plain object, the parent until closed
//   <name a="v" .../>                a label with the text v
//   <name/>  (no attribute)          nothing
//   #name text LF                    a label with the text, trimmed
//   #name LF                         nothing
//   </...>  #/...                    closes the innermost open element
//
// Labels named "p" wrap; the others are not clipped. Nothing reacts to
// the mouse. Malformed markup keeps the objects made before the fault.

namespace Plexa::Nimbus {

/// Removes root's children, lays root out as a fitting column and fills it
/// from markup.
void ParseMarkup(Vantor::ArrayViewOfType<const unsigned char> markup, Vantor::GLX::Object& root);

}  // namespace Plexa::Nimbus
