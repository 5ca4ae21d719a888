#include "shell/LoginTerms.h"

#include "framework/core/UTF8.h"
#include "framework/core/resources/Extract.h"

namespace ORV {

using namespace Vantor;

namespace {

/// The line without its "\r" end.
CStringView Line(const unsigned char* start, unsigned int size) {
  if (size > 0 && start[size - 1] == '\r') --size;
  return CStringView(reinterpret_cast<const char*>(start), size);
}

/// The line without a leading "[...]" marker and the blanks after it: a
/// paragraph used to begin with the space that followed "[1]".
CStringView WithoutMarker(CStringView line) {
  if (line.GetSize() == 0 || line[0] != '[') return line;
  for (unsigned int i = 1; i < line.GetSize(); ++i) {
    if (line[i] != ']') continue;
    unsigned int start = i + 1;
    while (start < line.GetSize() && line[start] == ' ') ++start;
    return CStringView(line.GetData() + start, line.GetSize() - start);
  }
  return line;
}

WString Wide(CStringView text) {
  WString wide;
  DecodeUTF8(text, wide);
  return wide;
}

}  // namespace

Terms ReadTerms(ArrayViewOfType<const unsigned char> text) {
  Terms terms;
  terms.version = Key32(CStringView(reinterpret_cast<const char*>(text.GetData()), text.GetSize()));
  bool first = true;
  unsigned int start = 0;
  for (unsigned int i = 0; i <= text.GetSize(); ++i) {
    if (i < text.GetSize() && text[i] != '\n') continue;
    const CStringView line = Line(text.GetData() + start, i - start);
    start = i + 1;
    if (first) {
      terms.title = Wide(line);
      first = false;
    } else if (line.GetSize() > 0) {
      terms.paragraphs.Append(Wide(WithoutMarker(line)));
    }
  }
  return terms;
}

Terms ReadTerms(const Resources::Item& item) {
  const Array<unsigned char> text = Resources::Extract(item);
  return ReadTerms(text.GetView());
}

}  // namespace ORV
