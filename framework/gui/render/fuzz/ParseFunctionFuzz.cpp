// Layer strings: the name and every property stay inside the text, and the
// layer settings read from any table without reading outside it.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/render/LayerProperties.h"
#include "framework/gui/render/ParseFunction.h"
#include "framework/gui/render/ValueParsers.h"

#include <cstring>
#include <memory>

namespace {

using namespace Vantor;
using namespace Vantor::GLX;
namespace Parse = Vantor::GLX::Detail;

bool Inside(CStringView part, const char* begin, const char* end) {
  return part.Empty() || (part.begin() >= begin && part.end() <= end);
}

/// Every value parser over one text, each from a target it may leave as it was.
void ReadValues(CStringView text) {
  Margin margin;
  Parse::ParseMargin(text, margin);
  Parse::ParseMargin(1.5f, text, margin);
  Parse::ParseSize(text, Size{});
  Parse::ParseSize(2.0f, text, Size{});
  Colour colour;
  Parse::ParseColour(text, colour);
  Parse::ParsePoint(text, Point{});
  Parse::ParseBool(text);
  Parse::ParseAxis(text);
  Parse::ParseInt(text);
  Parse::ParseOrientation(text, kOrientationNear);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // A buffer of exactly the input's bytes: one byte read past it is a fault.
  const std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const CStringView text(bytes.get(), static_cast<unsigned int>(size));
  const char* end = bytes.get() + size;

  Parse::PropertyTable table;
  const CStringView name = Parse::ParseFunction(text, table);
  Fuzz::Check(Inside(name, bytes.get(), end), "the name is part of the text");
  // The last character closes the arguments and belongs to none of them.
  for (const Parse::PropertyTable::Item& item : table) {
    Fuzz::Check(Inside(item.value, name.end(), end - 1), "a value lies inside the argument text");
    ReadValues(item.value);
  }
  Parse::LayerProperties properties;
  Parse::ParseSize(table, properties, Parse::kAlignmentKeys);
  Parse::ParseIndent(table, properties);
  Parse::ParseColour(table, properties);
  Fuzz::Check(properties.flags < 16, "only the four layer flags are set");
  ReadValues(text);
  return 0;
}
