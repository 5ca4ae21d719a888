// Style sheets: the reader stays inside the text, and a sheet that reads
// cleanly keeps everything it built when an error follows its text.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Vantor;
using namespace Vantor::GLX;

/// The tree below style as text: every value's address and class, every
/// child's id and kind, the error record left out.
void Describe(const Style& style, std::string& text) {
  for (const Data::Dynamic::Entries::Item& entry : style.GetEntries()) {
    if (entry.key.GetKey() == StyleSheet::kErrorKey) continue;
    text += std::to_string(entry.key.GetValue()) + ":" + entry.value->GetClass().GetName() + ";";
  }
  for (const Style& child : style) {
    text += "{" + std::to_string(child.GetID().GetValue()) + (child.IsState() ? "s" : "p");
    Describe(child, text);
    text += "}";
  }
}

std::string Describe(const StyleSheet& sheet) {
  std::string text = std::to_string(sheet.GetID().GetValue()) + "/" + std::to_string(sheet.GetIncludes().GetSize());
  Describe(sheet, text);
  return text;
}

constexpr wchar_t kName[] = L"fuzz.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // Kept for the whole run; the process ends with it.
  static Testing::HeadlessLibrary& headless = *new Testing::HeadlessLibrary();
  // Exactly the input's bytes: one byte read past them is a fault.
  const std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const Reference<StyleSheet> clean =
      Testing::HeadlessLibrary::Read({bytes.get(), static_cast<unsigned int>(size)}, kName);
  if (!clean->GetError()) {
    static constexpr char kBroken[] = "\n@@;";
    std::vector<unsigned char> extended(data, data + size);
    extended.insert(extended.end(), kBroken, kBroken + sizeof kBroken - 1);
    const Reference<StyleSheet> broken =
        Testing::HeadlessLibrary::Read({extended.data(), static_cast<unsigned int>(extended.size())}, kName);
    Fuzz::Check(broken->GetError() != nullptr, "an error after a clean text is recorded");
    Fuzz::Check(Describe(*broken) == Describe(*clean), "what was read before the error is kept");
  }
  headless.Forget();
  return 0;
}
