/*
 * Keeps a group's settings as small byte arrays in a property set, one array per key. Getters
 * decode the stored bytes on each call, since nothing is cached here, and setters replace the
 * whole array even for a change of one field. Three layouts are in use: five bytes for the sends,
 * a 32-bit word of envelope switches held as four bytes, and one sync mode byte per LFO.
 */
#include "audio/sampler/GroupImpl.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "framework/core/Assert.h"
#include "framework/core/ObjectOf.h"

#include <algorithm>
#include <cstring>

// The keyed settings of a group (the table in Group.h): each setter reads
// the setting (the defaults where nothing is stored), changes one field and
// stores the new bytes as one edit of the settings property set, whose
// change the next refresh turns into the group's switches and bits.

namespace Sampler {

namespace {

using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// Master on; send 1 off to bus 6; send 2 off to bus 7.
constexpr std::array<std::uint8_t, 5> kAuxDefaults = {1, 0, 6, 0, 7};
constexpr std::array<std::uint8_t, 4> kNoSyncModes = {};
// Bits of the switch word. Modulation envelope e has its sustain switch at bit 2 + e, so the word
// has room for 30 of them.
constexpr unsigned int kAmpEnvBit = 0;
constexpr unsigned int kSustainBit = 1;
constexpr unsigned int kModEnvSustainBit = 2;

// Copies the word in the machine's own byte order, so it must be read back by the same kind of
// copy, as GetEnvelopeSwitches does.
std::array<std::uint8_t, 4> ToBytes(std::uint32_t word) noexcept {
  std::array<std::uint8_t, 4> bytes;
  std::memcpy(bytes.data(), &word, 4);
  return bytes;
}

/// Every switch on when the class has its envelopes on by default, else the amplitude sustain alone.
std::array<std::uint8_t, 4> EnvelopeDefaults(const Config& config) noexcept {
  return ToBytes(config.envelopesOnByDefault ? 0xFFFFFFFFu : 1u << kSustainBit);
}

}  // namespace

// Lays the stored bytes over the defaults. A short array leaves the tail at its defaults, and a
// longer one is cut to N: stored {1, 1, 4} for the sends reads as {1, 1, 4, 0, 7}.
template <std::size_t N>
std::array<std::uint8_t, N> GroupImpl::ReadSetting(Vantor::Key32 key, const std::array<std::uint8_t, N>& defaults) const {
  std::array<std::uint8_t, N> bytes = defaults;
  Vantor::Object* stored = nullptr;
  GetSettings().GetProperties().OnQueryObject(Vantor::Address::Of<Bytes>(key), stored);
  // A missing value and one of another type are treated alike: the defaults stand.
  if (!stored || !stored->IsA<Bytes>()) return bytes;
  const Vantor::Array<unsigned char>& value = static_cast<Bytes&>(*stored).GetValue();
  std::copy_n(value.GetData(), std::min<std::size_t>(N, value.GetSize()), bytes.begin());
  return bytes;
}

// The change works on the complete array, so the first edit also stores the defaults of the fields
// it leaves alone. From then on those fields come from the stored bytes.
template <std::size_t N, class Change>
void GroupImpl::EditSetting(Vantor::Key32 key, const std::array<std::uint8_t, N>& defaults, Change&& change) {
  // Opened before the read and held until return, so the read and the store both lie within this
  // one record.
  const Nodal::Component::Record record(GetSettings());
  std::array<std::uint8_t, N> bytes = ReadSetting(key, defaults);
  change(bytes);
  Vantor::Reference<Vantor::Object> stored(
      new (Vantor::Heap{}) Bytes(Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), N)));
  GetSettings().GetProperties().OnStoreObject(Vantor::Address::Of<Bytes>(key), stored);
}

GroupImpl::AuxBytes GroupImpl::GetAuxBytes() const { return ReadSetting(kAuxSends, kAuxDefaults); }

std::uint32_t GroupImpl::GetEnvelopeSwitches() const {
  const WordBytes bytes = ReadSetting(kEnvelopeSwitches, EnvelopeDefaults(GetComponent().GetEngineClass().GetConfig()));
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data(), 4);
  return word;
}

void GroupImpl::SetEnvelopeSwitch(unsigned int bit, bool on) {
  EditSetting(kEnvelopeSwitches, EnvelopeDefaults(GetComponent().GetEngineClass().GetConfig()), [&](WordBytes& bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data(), 4);
    // Shifts bind tighter than | and &. From the word 2 (sustain alone), switching bit 0 on gives
    // 3, and switching bit 1 off then gives 1.
    word = on ? word | 1u << bit : word & ~(1u << bit);
    bytes = ToBytes(word);
  });
}

void GroupImpl::EnableAuxes(bool on) {
  EditSetting(kAuxSends, kAuxDefaults, [on](AuxBytes& bytes) { bytes[0] = on; });
}

bool GroupImpl::AuxesEnabled() const { return GetAuxBytes()[0] != 0; }

void GroupImpl::SetAux(std::uint8_t send, bool on, std::uint8_t bus) {
  VANTOR_ASSERT(send < 2);
  EditSetting(kAuxSends, kAuxDefaults, [&](AuxBytes& bytes) {
    bytes[1 + 2 * send] = on;
    bytes[2 + 2 * send] = bus;
  });
}

std::uint16_t GroupImpl::GetAux(std::uint8_t send) const {
  VANTOR_ASSERT(send < 2);
  const AuxBytes bytes = GetAuxBytes();
  // The switch is the low byte and the bus the high one: send 0 at its defaults gives 0x0600. The
  // master switch is not included.
  return static_cast<std::uint16_t>(bytes[1 + 2 * send] | bytes[2 + 2 * send] << 8);
}

void GroupImpl::EnableAmpEnv(bool on) { SetEnvelopeSwitch(kAmpEnvBit, on); }

bool GroupImpl::AmpEnvEnabled() const { return (GetEnvelopeSwitches() >> kAmpEnvBit & 1u) != 0; }

void GroupImpl::EnableSustain(bool on) { SetEnvelopeSwitch(kSustainBit, on); }

bool GroupImpl::SustainEnabled() const { return (GetEnvelopeSwitches() >> kSustainBit & 1u) != 0; }

void GroupImpl::EnableModEnvSustain(std::uint32_t envelope, bool on) {
  VANTOR_ASSERT(envelope < 32 - kModEnvSustainBit);
  SetEnvelopeSwitch(kModEnvSustainBit + envelope, on);
}

bool GroupImpl::ModEnvSustainEnabled(std::uint32_t envelope) const {
  VANTOR_ASSERT(envelope < 32 - kModEnvSustainBit);
  return (GetEnvelopeSwitches() >> (kModEnvSustainBit + envelope) & 1u) != 0;
}

void GroupImpl::SetLfoSyncMode(std::uint32_t lfo, std::uint32_t mode) {
  VANTOR_ASSERT(lfo < 4);
  // Only the low eight bits of the mode are kept.
  EditSetting(kLfoSyncModes, kNoSyncModes, [&](WordBytes& bytes) { bytes[lfo] = static_cast<std::uint8_t>(mode); });
}

std::uint32_t GroupImpl::GetLfoSyncMode(std::uint32_t lfo) const {
  VANTOR_ASSERT(lfo < 4);
  return ReadSetting(kLfoSyncModes, kNoSyncModes)[lfo];
}

}  // namespace Sampler
