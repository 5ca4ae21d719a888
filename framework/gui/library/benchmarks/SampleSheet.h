#pragma once

#include "framework/core/ArrayView.h"

#include <string>

namespace Vantor::GLX {

/// Styles in the shape of the product's sheets, about bytes long: values,
/// layer lists, state blocks and inheritance.
inline std::string MakeSheet(std::size_t bytes) {
  std::string sheet = "#propertysheet\nid: Bench;\nBase:\n{\n\tsize: 28;\n\topacity: 0.35;\n};\n";
  for (int i = 0; sheet.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    sheet += "Button" + n + ":\n{\n\tinherit: Base;\n\tmargin: 8,0;\n\tmax: \"@" + n + ",@24\";\n\trender: x8;\n";
    sheet += "\tbg:\n\t[\n\t\t\"Fill(colour: 232; corner: 4)\",\n\t\t\"Line(axis: y; colour: 0,32)\"\n\t];\n";
    sheet += "\t@State hover:\n\t{\n\t\topacity: 0.5;\n\t};\n\t@State selected:\n\t{\n\t\topacity: 0.75;\n\t};\n};\n";
  }
  return sheet;
}

inline ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}

}  // namespace Vantor::GLX
