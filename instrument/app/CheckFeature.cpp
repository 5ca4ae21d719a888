#include "instrument/app/CheckFeature.h"

#include "instrument/app/Folders.h"
#include "shell/GlobalSettings.h"

#include <cstdint>

namespace Plexa {

namespace {

constexpr unsigned int kWordBytes = 4;

std::uint32_t WordAt(const Vantor::Array<unsigned char>& bytes, unsigned int at) noexcept {
  std::uint32_t word = 0;
  for (unsigned int i = 0; i < kWordBytes; ++i) word |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return word;
}

}  // namespace

bool CheckFeature(Vantor::Key32 key) {
  const ORV::Bytes* stored = ORV::FindSetting(GetGlobalSettings(), kFeaturesKey);
  if (!stored || stored->GetValue().GetSize() < kWordBytes) return false;
  const Vantor::Array<unsigned char>& bytes = stored->GetValue();
  // The settings file comes from disk: a count that overruns the bytes is no set.
  const std::uint64_t count = WordAt(bytes, 0);
  if (bytes.GetSize() != kWordBytes * (count + 1)) return false;
  for (unsigned int at = kWordBytes; at < bytes.GetSize(); at += kWordBytes)
    if (WordAt(bytes, at) == key.GetValue()) return true;
  return false;
}

}  // namespace Plexa
