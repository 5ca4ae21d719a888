// libFuzzer target: one input read as a sound-pack download's client data.
// The reader must stay inside the input and read no more units than it
// holds; the texts it reads must write back to bytes that read the same.
// The first input bytes, read as an address, name a file that stays inside
// its folder.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/ui/SoundPack.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x4000) return 0;
  using Plexa::Nimbus::SoundPackData;
  const SoundPackData read = Plexa::Nimbus::ReadSoundPackData({data, static_cast<unsigned int>(size)});
  Vantor::Fuzz::Check(2 * (read.name.GetSize() + read.folder.GetSize()) <= size, "no unit past the end");

  Vantor::Array<unsigned char> bytes;
  Plexa::Nimbus::AppendSoundPackText(bytes, read.name.GetView());
  Plexa::Nimbus::AppendSoundPackText(bytes, read.folder.GetView());
  const SoundPackData again = Plexa::Nimbus::ReadSoundPackData(bytes.GetView());
  Vantor::Fuzz::Check(again.name == read.name && again.folder == read.folder, "written texts read back");

  const Vantor::WString name = Plexa::Nimbus::GetSoundPackFileName(
      Vantor::CStringView(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size)));
  bool dots = true;
  for (const wchar_t c : name) {
    Vantor::Fuzz::Check(c != L'/' && c >= 0x20 && c != 0x7F, "a name holds no separator or control character");
    dots = dots && c == L'.';
  }
  Vantor::Fuzz::Check(name.Empty() || !dots || name.GetSize() > 2, "a name is never empty, \".\" or \"..\"");
  return 0;
}
