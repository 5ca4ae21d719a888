// The property editor's value texts over any bytes: the first byte picks the
// type (one value beyond the table too), the rest is the value. Every value
// shows as a bounded text, and an integral or short binary value that shows
// as a list or hex reads back as the same bytes.

#include "framework/core/UTF8.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/ide/PropertyEditorImpl.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using Editor = IDE::Detail::PropertyEditorImpl;
  using Interface = IDE::Detail::PropertyEditor::Interface;
  if (size == 0 || size > 4096) return 0;
  const unsigned int type = data[0] % (Interface::kNumTypes + 1);
  const ArrayViewOfType<const unsigned char> value(data + 1, static_cast<unsigned int>(size - 1));
  for (bool multiline : {false, true}) {
    const CString text = Editor::ValueToString(type, value, multiline);
    // The longest element text is 20 digits and a comma per byte at most.
    Fuzz::Check(text.GetSize() <= 21 * value.GetSize() + 16, "the text is bounded by the value");
    if (std::strcmp(text.GetData(), "[Invalid]") == 0) continue;
    const bool exact = type == Interface::kUInt8 || type == Interface::kUInt16 || type == Interface::kUInt32 ||
                       type == Interface::kUInt64 || type == Interface::kKey32 || type == Interface::kBinary;
    if (!exact || text.GetData()[0] == '[') continue;
    WString wide;
    DecodeUTF8(text.GetView(), wide);
    Fuzz::Check(Editor::StringToValue(wide.GetView(), type) == value, "a list or hex text reads back as its bytes");
  }
  // Any text parses into a bounded value of any type.
  WString typed;
  DecodeUTF8(CStringView(reinterpret_cast<const char*>(data + 1), static_cast<unsigned int>(size - 1)), typed);
  const Array<unsigned char> parsed = Editor::StringToValue(typed.GetView(), type);
  Fuzz::Check(parsed.GetSize() <= 8 * (typed.GetSize() + 1) * 4, "the value is bounded by the text");
  return 0;
}
