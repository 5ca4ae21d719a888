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

bool Inside(CStringView part, const char* begin, const char* end) {
  return part.Empty() || (part.begin() >= begin && part.end() <= end);
}

/// Every value parser over one text, each from a target it may leave as it was.
void ReadValues(CStringView text) {
  Margin margin;
  Detail::ParseMargin(text, margin);
  Detail::ParseMargin(1.5f, text, margin);
  Detail::ParseSize(text, Size{});
  Detail::ParseSize(2.0f, text, Size{});
  Colour colour;
  Detail::ParseColour(text, colour);
  Detail::ParsePoint(text, Point{});
  Detail::ParseBool(text);
  Detail::ParseAxis(text);
  Detail::ParseInt(text);
  Detail::ParseOrientation(text, kOrientNear);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // A buffer of exactly the input's bytes: one byte read past it is a fault.
  const std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const CStringView text(bytes.get(), static_cast<unsigned int>(size));
  const char* end = bytes.get() + size;

  Detail::PropertyTable table;
  const CStringView name = Detail::ParseFunction(text, table);
  Fuzz::Check(Inside(name, bytes.get(), end), "the name is part of the text");
  // The last character closes the arguments and belongs to none of them.
  for (const Detail::PropertyTable::Item& item : table) {
    Fuzz::Check(Inside(item.value, name.end(), end - 1), "a value lies inside the argument text");
    ReadValues(item.value);
  }
  Detail::LayerProperties properties;
  Detail::ParseSize(table, properties, Detail::kAlignmentKeys);
  Detail::ParseIndent(table, properties);
  Detail::ParseColour(table, properties);
  Fuzz::Check(properties.flags < 16, "only the four layer flags are set");
  ReadValues(text);
  return 0;
}
