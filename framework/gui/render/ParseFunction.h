#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/render/LayerProperties.h"

// A layer string: a name, "(", properties, and a last character taken to be
// ")" without looking.
//
//   Fill(indent: 8; size: 18,10; colour: 255)   key ":" value, up to ";"
//   Fill(colour='0,240,255', indent='8')        key "=" value in single quotes,
//                                               the older form
//
// Keys and values are trimmed of bytes up to the space at both ends; the name
// only at its start. Empty values are kept. A key written twice keeps its
// last value.

namespace Vantor::GLX::Detail {

/// The name of the layer string in text, its properties inserted into table
/// as views into text. Without a "(" the name is empty and the table is not
/// touched; a string that ends at its "(" has no properties.
CStringView ParseFunction(CStringView text, PropertyTable& table);

}  // namespace Vantor::GLX::Detail
