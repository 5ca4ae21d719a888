// Monolith archives opened from arbitrary files. Opened for reading and for
// writing, an archive of this client gives the same partitions, each inside
// the file (another client's archive opened for writing starts empty); a
// file that is no archive (or whose index is damaged) is left untouched by
// the writing open, and so is an archive that nothing was written to.

#include "framework/core/Conversions.h"
#include "framework/core/file/Monolith.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/core/fuzz/InputFile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kClient = 0x4B45524632303234ull;
/// What a crash while making a new archive leaves: the writing open makes a new archive of it.
constexpr std::size_t kNewArchiveSize = 152;

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::uint64_t> Layout(const Vantor::File::Monolith& archive) {
  std::vector<std::uint64_t> layout;
  for (const auto& partition : archive.GetPartitions()) {
    // An empty partition holds no bytes, wherever its offset points.
    Vantor::Fuzz::Check(partition.value.size == 0 ||
                            std::uint64_t{partition.value.offset} + partition.value.size <= archive.GetSize(),
                        "a partition lies inside the file");
    layout.insert(layout.end(), {partition.key.GetValue(), partition.value.offset, partition.value.size});
  }
  return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  static const Fuzz::InputFile input("monolith", "");
  const std::string& path = input.Write(data, size);
  const WString widePath = ToWString(CStringView(path.data(), static_cast<unsigned int>(path.size())));
  std::vector<std::uint64_t> readLayout;
  {
    File::Monolith archive(widePath.GetView(), kClient, false);
    readLayout = Layout(archive);
  }
  std::uint64_t client = 0;
  if (size >= 16) std::memcpy(&client, data + 8, sizeof client);
  bool madeNew = size <= kNewArchiveSize;
  for (std::size_t i = 0; madeNew && i < size; ++i) madeNew = data[i] == 0;
  {
    File::Monolith archive(widePath.GetView(), kClient, true);
    const std::vector<std::uint64_t> writeLayout = Layout(archive);
    if (!madeNew && client == kClient) Fuzz::Check(writeLayout == readLayout, "reading and writing opens agree");
  }
  if (!madeNew) {
    const std::vector<unsigned char> after = ReadFile(path);
    Fuzz::Check(after == std::vector<unsigned char>(data, data + size), "an unwritten file stays as it was");
  }
  return 0;
}
