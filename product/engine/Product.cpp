/*
 * Answers the framework's keyed queries with byte arrays. Callback switches on the key and returns
 * constants as raw bytes and objects as addresses; two of the keys create an engine, one for an
 * instance and one, through OpenPreset, for a preset file. An empty array means there is no
 * answer. The table registers itself as the default during static initialization.
 */
#include "product/engine/Product.h"

#include "audio/dsp/Sample.h"
#include "framework/core/Compare.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/SampleLoaders.h"
#include "product/engine/Engine.h"

#include <cstdint>
#include <cstring>

namespace Kerf {

namespace {

constexpr std::uint32_t kPluginCode = 391;
constexpr std::uint32_t kHostParameters = 128;

/// value as its native bytes.
template <class T>
Vantor::Array<unsigned char> Bytes(const T& value) {
  Vantor::Array<unsigned char> bytes(sizeof(T));
  // The bytes are copied as they lie in memory, so T must be trivially copyable; 391 becomes 87 01
  // 00 00 on a little-endian machine.
  std::memcpy(bytes.GetData(), &value, sizeof(T));
  return bytes;
}

Vantor::Array<unsigned char> CreateEngine(Vantor::ArrayViewOfType<const unsigned char> argument) {
  auto& instance = *static_cast<Plexa::Instance*>(Plexa::ReadAddress(argument));
  // The loaders are registered before the engine exists, and again for each further engine made
  // this way. REX and RX2 share one loader.
  DSP::Sample::RegisterFormat(Plexa::kMP3, &Plexa::Engine::LoadMP3);
  DSP::Sample::RegisterFormat(Plexa::kREX, &Plexa::Engine::LoadREX);
  DSP::Sample::RegisterFormat(Plexa::kRX2, &Plexa::Engine::LoadREX);
  return Plexa::WriteAddress(&Engine::Create(instance.GetNetwork()));
}

/// Equal ignoring case below 256, as file extensions compare.
bool SameExtension(Vantor::WStringView a, Vantor::WStringView b) {
  const Vantor::CaseInsensitive less;
  // Two texts are equal when neither sorts before the other, so "KF" matches "kf".
  return !less(a, b) && !less(b, a);
}

// Programs with the engine alone (tools, the engine's tests) get its answers;
// the product's start-up registers the editor's table over them.
const bool kRegistered = (Plexa::RegisterDefaultCallback(&Callback), true);

}  // namespace

Vantor::Array<unsigned char> Callback(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument) {
  switch (key.GetValue()) {
    case 1:
      return Plexa::WriteAddress(&Engine::kClass);
    case 3:
      return Bytes(kPluginCode);
    case 4:
      // The explicit type keeps this answer to one byte; a plain 1 would be sent as an int.
      return Bytes(std::uint8_t{1});
    case 5:
      return Bytes(kHostParameters);
    case 7:
      return CreateEngine(argument);
    case 11: {
      // The key of "local" is 0x0FDFE6B0: its bytes are B0 E6 DF 0F.
      const std::uint32_t domain[2] = {kLocalDomain.GetValue(), 1};
      return Bytes(domain);
    }
    case Plexa::kOpenPresetRequest.GetValue(): {
      Vantor::Data::Decoder decoder(argument);
      Engine* engine = OpenPreset(decoder);
      return engine ? Plexa::WriteAddress(engine) : Vantor::Array<unsigned char>();
    }
    default:
      return {};
  }
}

Engine* OpenPreset(Vantor::Data::Decoder& decoder) {
  std::uint64_t address = 0;
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, address);
  Vantor::Data::Decode(decoder, count);
  Vantor::WString extension;
  // The units must be read in the order they were written: address, count, then that many 16-bit
  // units, at most 65535.
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t unit = 0;
    Vantor::Data::Decode(decoder, unit);
    extension.Append(static_cast<wchar_t>(unit));
  }
  // One check after all reads covers a short argument. The address becomes a reference only below,
  // so a failed decode or another extension leaves the network untouched.
  if (decoder.IsFailed() || !SameExtension(extension.GetView(), Engine::kClass.GetExtension())) return nullptr;
  return &Engine::Create(*reinterpret_cast<Nodal::Network*>(static_cast<std::uintptr_t>(address)));
}

}  // namespace Kerf
