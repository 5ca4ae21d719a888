/*
 * Answers and changes which optional features are on, from a byte array in the global settings or
 * from a small list of defaults in memory. Queries go through StoredSet, and the defaults are
 * consulted only when it finds no whole array. A change copies the set in force, edits the copy
 * and stores it whole, so from then on the stored array decides and the defaults no longer count.
 */
#include "instrument/app/CheckFeature.h"

#include "framework/core/Array.h"
#include "instrument/app/Folders.h"
#include "shell/GlobalSettings.h"

#include <algorithm>
#include <cstdint>

namespace Plexa {

namespace {

constexpr unsigned int kWordBytes = 4;

Vantor::Key32 st_defaults[kMaxDefaultFeatures];
unsigned int st_defaultCount = 0;

// Reads without a bounds check, so at + 4 must lie within bytes. The bytes 01 02 00 00 give 513 on
// any machine.
std::uint32_t WordAt(const Vantor::Array<unsigned char>& bytes, unsigned int at) noexcept {
  std::uint32_t word = 0;
  for (unsigned int i = 0; i < kWordBytes; ++i) word |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return word;
}

void AppendWord(Vantor::Array<unsigned char>& bytes, std::uint32_t word) {
  for (unsigned int i = 0; i < kWordBytes; ++i) bytes.Append(static_cast<unsigned char>(word >> (8 * i)));
}

/// The stored set when it is whole; null otherwise.
const Vantor::Array<unsigned char>* StoredSet() {
  const ORV::Bytes* stored = ORV::FindSetting(GetGlobalSettings(), kFeaturesKey);
  if (!stored || stored->GetValue().GetSize() < kWordBytes) return nullptr;
  const Vantor::Array<unsigned char>& bytes = stored->GetValue();
  // The settings file comes from disk: a count that overruns the bytes is no set.
  const std::uint64_t count = WordAt(bytes, 0);
  // A count of 2 needs 12 bytes. The product is taken in 64 bits so that it can't wrap: a lone
  // word of 0x40000000 needs 0x100000004 bytes, which in 32 bits would come to 4 and match.
  return bytes.GetSize() == kWordBytes * (count + 1) ? &bytes : nullptr;
}

/// The keys of the set in force.
Vantor::Array<Vantor::Key32> FeaturesInForce() {
  Vantor::Array<Vantor::Key32> keys;
  if (const Vantor::Array<unsigned char>* set = StoredSet()) {
    for (unsigned int at = kWordBytes; at < set->GetSize(); at += kWordBytes)
      keys.Append(Vantor::Key32(WordAt(*set, at)));
    return keys;
  }
  keys.Append(Vantor::ArrayViewOfType<const Vantor::Key32>(st_defaults, st_defaultCount));
  return keys;
}

}  // namespace

bool CheckFeature(Vantor::Key32 key) {
  const Vantor::Array<unsigned char>* set = StoredSet();
  if (!set) return std::find(st_defaults, st_defaults + st_defaultCount, key) != st_defaults + st_defaultCount;
  for (unsigned int at = kWordBytes; at < set->GetSize(); at += kWordBytes)
    if (WordAt(*set, at) == key.GetValue()) return true;
  return false;
}

void SetDefaultFeatures(Vantor::ArrayViewOfType<const Vantor::Key32> keys) noexcept {
  st_defaultCount = std::min(keys.GetSize(), kMaxDefaultFeatures);
  std::copy(keys.GetData(), keys.GetData() + st_defaultCount, st_defaults);
}

// Taking key out first keeps it from being stored twice when it is already on. Switching off the
// last feature stores a count of 0 in 4 bytes, which is still a whole set, so the defaults don't
// come back.
void SetFeature(Vantor::Key32 key, bool on) {
  Vantor::Array<Vantor::Key32> kept;
  for (const Vantor::Key32 feature : FeaturesInForce())
    if (feature != key) kept.Append(feature);
  if (on) kept.Append(key);
  Vantor::Array<unsigned char> set;
  AppendWord(set, kept.GetSize());
  for (const Vantor::Key32 feature : kept) AppendWord(set, feature.GetValue());
  ORV::StoreSetting(GetGlobalSettings(), kFeaturesKey, std::move(set));
}

}  // namespace Plexa
