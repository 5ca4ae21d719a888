// libFuzzer target: any bytes as the event player's saved state. Reading
// must stay inside the input (AddressSanitizer) and leave a player that can
// play: one to 255 patterns, each of some length, the selection inside the
// list, a grid and a signature; what it read must save, read back and save
// again as the same bytes.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/EventPlayer.h"
#include "instrument/engine/EventPlayerComponent.h"
#include "instrument/engine/tests/EngineNetwork.h"

#include <cstddef>

namespace {

using Plexa::Engine::EventPlayer;
using Vantor::Fuzz::Check;

Vantor::Array<unsigned char> Save(const EventPlayer& player) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  player.GetSequencer().OnEncode(encoder);
  return bytes;
}

void Read(EventPlayer& player, Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Vantor::Data::Decoder decoder(bytes);
  player.GetSequencer().OnDecode(1, decoder, false);
  const unsigned int count = player.GetNumPattern();
  Check(count >= 1 && count <= EventPlayer::kMaxPatterns, "one to 255 patterns");
  Check(player.GetCurrent() < count, "the selection names a pattern");
  for (unsigned int i = 0; i < count; ++i) Check(player.GetPattern(i).GetLength() >= 1, "every pattern has a length");
  Check(player.GetGrid() >= 1, "a grid of at least one tick");
  Check((player.GetSignature() & 0xFF) != 0 && (player.GetSignature() >> 8) != 0, "a signature of two non-zero bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Plexa::Engine::Testing::EngineNetwork world;
  static EventPlayer& player = world.Add<EventPlayer>();
  Read(player, {data, static_cast<unsigned int>(size)});
  const Vantor::Array<unsigned char> saved = Save(player);
  Read(player, saved.GetView());
  Check(Save(player) == saved, "what was read saves as it reads back");
  return 0;
}
