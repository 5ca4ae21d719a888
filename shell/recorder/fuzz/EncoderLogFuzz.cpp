// The line the recorder takes from the encoder's errors: a part of the text
// that holds no line end and no blank at either end, after which only blanks
// and line ends follow.

#include "framework/core/fuzz/FuzzCheck.h"
#include "shell/recorder/VideoRender.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const Vantor::CStringView text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  const Vantor::CStringView line = ORV::LastLine(text);
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  const char* rest = text.GetData();
  if (!line.Empty()) {
    Vantor::Fuzz::Check(line.GetData() >= text.GetData() && line.GetData() + line.GetSize() <= rest + text.GetSize(),
                        "the line lies in the text");
    Vantor::Fuzz::Check(!blank(line[0]) && !blank(line[line.GetSize() - 1]), "the line is trimmed");
    for (char c : line) Vantor::Fuzz::Check(c != '\n' && c != '\r', "the line holds no line end");
    rest = line.GetData() + line.GetSize();
  }
  for (; rest != text.GetData() + text.GetSize(); ++rest) Vantor::Fuzz::Check(blank(*rest), "nothing follows it");
  return 0;
}
