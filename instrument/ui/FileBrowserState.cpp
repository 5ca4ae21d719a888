#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "instrument/ui/FileBrowser.h"

#include <cstdint>
#include <utility>

// The browser's place in a session: the level list with the scroll origin
// of each level, and the level shown.

namespace Plexa {

namespace {

/// The fewest bytes one level takes: an empty name's count and the origin.
constexpr std::size_t kMinLevelBytes = 2 + 4;
/// More levels than any folder path has; a count above it is damage.
constexpr unsigned int kMaxLevels = 4096;

}  // namespace

void FileBrowser::DirState::Encode(Vantor::Data::Encoder& encoder) const {
  // Units, not UTF-16: the stored form holds one 16-bit unit per character.
  const auto count = static_cast<std::uint16_t>(name.GetSize());
  Vantor::Data::Encode(encoder, count);
  for (unsigned int i = 0; i < count; ++i)
    Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(static_cast<std::uint32_t>(name[i]) & 0xFFFFu));
  Vantor::Data::Encode(encoder, scroll);
}

void FileBrowser::DirState::Decode(Vantor::Data::Decoder& decoder) {
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, count);
  const unsigned char* units = decoder.Take(std::size_t{count} * 2);
  name = Vantor::WString(decoder.IsFailed() ? 0u : count);
  for (unsigned int i = 0; i < name.GetSize(); ++i)
    name[i] = static_cast<wchar_t>(units[2 * i] | units[2 * i + 1] << 8);
  Vantor::Data::Decode(decoder, scroll);
}

void FileBrowser::Encode(Vantor::Data::Encoder& encoder) const {
  Vantor::Data::Encode(encoder, mLevels);
  Vantor::Data::Encode(encoder, static_cast<std::uint32_t>(mLevel));
}

void FileBrowser::Decode(Vantor::Data::Decoder& decoder) {
  const unsigned int count = Vantor::Data::Detail::DecodeCount(decoder, kMinLevelBytes, kMaxLevels);
  Vantor::Array<DirState> levels(decoder.IsFailed() ? 0u : count);
  for (DirState& level : levels) level.Decode(decoder);
  std::uint32_t current = 0;
  Vantor::Data::Decode(decoder, current);
  // The level shown must name a folder: one of the levels before the
  // trailing empty one.
  if (decoder.IsFailed() || count < 2 || current >= count - 1) return;
  mLevels = std::move(levels);
  mLevel = current;
  SetLevel(current);
}

}  // namespace Plexa
