// libFuzzer target: any bytes as a sound-pack file. Opening it, reading its
// partitions, its metadata and its whole content tree, and looking a path up
// in it must never read past the file's bytes or a partition's: no read
// gives more than the file holds, and the tree is no larger than its bytes.

#include "framework/core/Conversions.h"
#include "framework/core/Reference.h"
#include "framework/core/fuzz/InputFile.h"
#include "instrument/app/SoundPack.h"
#include "instrument/app/fuzz/PackFuzz.h"

#include <cstddef>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  Plexa::Fuzz::HoldLibraries();
  static const Fuzz::InputFile input("soundpack", ".sndpak");
  const std::string& path = input.Write(data, size);
  const WString widePath = ToWString(CStringView(path.data(), static_cast<unsigned int>(path.size())));
  const Reference<Plexa::SoundPack> pack(new (Heap{}) Plexa::SoundPack(widePath.GetView()));
  Fuzz::Check(pack->Status() || pack->GetNumPartition() == 0, "a refused file lists no partitions");
  for (unsigned int i = 0; i < pack->GetNumPartition(); ++i)
    Fuzz::Check(pack->ReadPartition(pack->GetPartitionID(i).GetView()).GetSize() <= size,
                "a partition reads no more than the file holds");
  const Array<unsigned char> index = pack->ReadPartition(Plexa::SoundPack::kIndexPartition);
  Plexa::Fuzz::CheckTree(*pack->CreateIndex(), index.GetSize());
  pack->GetVendor();
  pack->GetRelevantProducts();
  Plexa::CreateIndex(*pack, pack->GetVolumeName().GetView());
  Plexa::FindFolder(*pack, WStringView(L"[Drum Kit]/Kicks/Deep", 21));
  return 0;
}
