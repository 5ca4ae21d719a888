/*
 * Moves an instrument's settings in and out of storage and keeps the standalone application's
 * devices in step with what the user chose. OnInit and OnDeinit read and write the stored last
 * state, while plug-in hosts go through the chunk calls; both ways of reading pass through
 * ApplyState, which undoes a state the product refuses. Device state is kept in pairs indexed by
 * the output flag, input first. OnChangeDevices matches the remembered MIDI names against the
 * host's current ports, so it has to run after those names are restored.
 */
#include "shell/Instance.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "shell/GlobalSettings.h"
#include "shell/LegacyRegistry.h"
#include "shell/tether/ProductPath.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ORV {

using namespace Vantor;
using System::AudioPlugin;

namespace {

/// Only the first 64 channels of a device have a bit.
constexpr unsigned int kMaskChannels = 64;
// Bits 0 and 1 set: 1 + 2 = 3.
constexpr std::uint64_t kFirstTwoChannels = 3;

using EnabledNames = Sequence<WString, Vantor::Detail::Null>;

// A device with 100 channels counts as 64 here, which keeps the shifts by channel number inside a
// 64-bit mask; shifting by 64 or more is undefined.
unsigned int MaskedChannels(AudioPlugin& host, bool output) {
  return std::min(host.GetAudioChannels(output).GetSize(), kMaskChannels);
}

void LogFailure(const char* message) { Debug::Detail::Print(File::log, Debug::kLogFailure, message); }

/// A plug-in's host shows the user no log of ours: the reason goes to
/// standard error as the product's line. The application's terminal report
/// says the logged failure already.
void SayToPluginUser(const char* reason) {
  if (System::kApplicationType != System::kApplicationStandalone) std::fprintf(stderr, "kerf: %s\n", reason);
}

}  // namespace

Instance::Instance(System::Instance& host, unsigned int productID, WStringView vendor, WStringView name, bool hasEditor)
    : mSettings(File::ibinary),
      mHost(host),
      mLibrary(&Library::Aquire(productID, vendor, name)),
      mDeviceListener(System::CreateListener(System::kNotifyDevicesChanged, this, &Instance::OnChangeDevices)),
      mHasEditor(hasEditor) {}

Instance::~Instance() = default;

AudioPlugin* Instance::GetAudioPlugin() const noexcept {
  return mHost.IsA<AudioPlugin>() ? static_cast<AudioPlugin*>(&mHost) : nullptr;
}

// Host calls.

void Instance::OnInit() {
  // Runs inside plug-ins too, before the standalone check: there the settings start out reset and
  // a saved state arrives through OnSetPluginChunk.
  mSettings.Reset();
  if (System::kApplicationType != System::kApplicationStandalone) return;
  AudioPlugin* host = GetAudioPlugin();
  const Bytes* state = FindSetting(mLibrary->GetSettings(), kInstanceState);
  // Nothing chosen yet, and no page to choose on: every MIDI input plays until a choice is stored.
  mOpenAllInputs = state == nullptr;
  if (state) {
    // Held: the restore may store into the global settings.
    const Reference<Bytes> stored(const_cast<Bytes*>(state));
    Data::Decoder decoder(stored->GetValue());
    if (!ApplyState([&] { return mSettings.Decode(decoder); })) {
      // A state the product refused used to leave the instance empty and
      // unreported, and the next OnDeinit stored that over the user's
      // session. The bytes go aside, and they stay stored until the
      // instance holds a state of the user's.
      KeepDamagedState(stored->GetValue());
      mKeptStoredState = true;
    } else if (host && !decoder.AtEnd()) {
      // The decoder now stands just behind the settings. A state stored while the host was no
      // AudioPlugin ends there, so it has no device section to read.
      RestoreDevices(*host, decoder);
    }
  }
  if (host) {
    // A device with no output enabled plays nothing: channels 1 and 2, as a device change gives.
    if (GetChannelFlags(*host, true) == 0) SetChannelFlags(*host, true, kFirstTwoChannels);
    // Called directly, without waiting for a device change: it fills the port maps and opens the
    // ports whose names RestoreDevices has just put back, or all inputs on a first run.
    OnChangeDevices(this);
  }
  if (!mKeptStoredState) return;
  // The snapshot comes after OnChangeDevices because that stores a marker in the settings. Taken
  // earlier, it would lack the marker, and OnDeinit would see a difference the user never made.
  Data::Encoder encoder(mStartedFrom);
  mSettings.Encode(encoder);
}

// The decode has three outcomes: it fails and returns false at once, it succeeds, or it succeeds
// while the product calls RefuseState from its listener, in which case the copy encoded beforehand
// is decoded again. mRefusedByProduct tells the first outcome from the last for SayRefusal.
template <class Decode>
bool Instance::ApplyState(Decode decode) {
  // What the instance holds now, to go back to: a state the product refused
  // used to stay applied as far as its restore had got.
  Array<unsigned char> kept;
  Data::Encoder keeper(kept);
  mSettings.Encode(keeper);
  mStateRefused = false;
  // Settings that do not decode change nothing.
  mRefusedByProduct = false;
  if (!decode()) return false;
  // The exchange also clears the flag, so that it can report afresh whether the product refuses
  // the way back as well.
  if (!std::exchange(mStateRefused, false)) return true;
  mRefusedByProduct = true;
  Data::Decoder back(kept.GetView());
  if (!mSettings.Decode(back) || std::exchange(mStateRefused, false))
    LogFailure("ORV::Instance cannot go back to the state it had before a refused one");
  return false;
}

// The file name is fixed, so a later damaged state goes to the same path. The stored setting
// itself is not touched here, whether or not the save succeeds.
void Instance::KeepDamagedState(ArrayViewOfType<const unsigned char> bytes) {
  WString path = tether::Detail::InitalisePath(System::kFolderUserData, mLibrary->GetProduct());
  path.Append(WStringView(kDamagedStateName));
  if (File::Save(path, bytes)) {
    Debug::Detail::Print(File::log, Debug::kLogFailure,
                         "ORV::Instance last state does not decode, starting from the initial state; kept as", path);
    return;
  }
  Debug::Detail::Print(File::log, Debug::kLogFailure,
                       "ORV::Instance last state does not decode and cannot be kept as", path);
}

// Decodes the whole section into locals before the host is touched. The fields must stay in the
// order in which OnDeinit encodes them.
void Instance::RestoreDevices(AudioPlugin& host, Data::Decoder& decoder) {
  WString device;
  unsigned int bufferSize = 0;
  float sampleRate = 0;
  std::uint64_t masks[2] = {0, 0};
  EnabledNames enabled[2];
  Data::Detail::DecodeArgumentsR(decoder, device, bufferSize, sampleRate, masks[0], masks[1], enabled[0], enabled[1]);
  // Nothing of a section cut short is applied.
  if (decoder.IsFailed()) {
    LogFailure("ORV::Instance last device choice does not decode, not restored");
    return;
  }
  // The device comes first because SetChannelFlags goes by the channel count of the device that is
  // current when it runs.
  host.SetAudioDevice(device);
  host.SetBufferSize(bufferSize);
  host.SetSampleRate(sampleRate);
  for (bool output : {false, true}) {
    mChannelMasks[output] = masks[output];
    SetChannelFlags(host, output, masks[output]);
  }
  // This merely remembers the names; the ports are opened by the OnChangeDevices call that follows
  // in OnInit.
  for (bool output : {false, true}) mMidiPorts[output].enabled = std::move(enabled[output]);
}

void Instance::OnDeinit() {
  if (System::kApplicationType != System::kApplicationStandalone) return;
  Array<unsigned char> state;
  Data::Encoder encoder(state);
  mSettings.Encode(encoder);
  // The devices are left out: the host chooses one at every start.
  if (mKeptStoredState && state == mStartedFrom) {
    LogFailure("ORV::Instance state unchanged since the last one was kept aside; that one stays stored");
    return;
  }
  // Appends to the same buffer, right behind the settings. RestoreDevices reads these fields back
  // in this order.
  if (AudioPlugin* host = GetAudioPlugin())
    Data::Detail::EncodeArgumentsR(encoder, host->GetAudioDevice(), host->GetBufferSize(), host->GetSampleRate(),
                                   mChannelMasks[0], mChannelMasks[1], mMidiPorts[0].enabled, mMidiPorts[1].enabled);
  // A name too long for its count would leave a state that reads back wrong.
  if (encoder.IsFailed()) {
    LogFailure("ORV::Instance last state cannot be written, the previous one stays");
    return;
  }
  BytesSetter::Set(mLibrary->GetSettings(), kInstanceState, state);
}

void Instance::OnGetPluginChunk(Array<unsigned char>& chunk) {
  chunk.Clear();
  Data::Encoder encoder(chunk);
  Data::Detail::EncodeArgumentsR(encoder, mLibrary->GetProduct().GetID(), kMagic, kChunkFormat);
  mSettings.Encode(encoder);
  if (encoder.IsFailed()) LogFailure("ORV::Instance settings too large for the state chunk, not saved");
}

bool Instance::OnSetPluginChunk(ArrayViewOfType<const unsigned char> chunk) {
  // Guards the fixed reads below: 8 bytes skipped plus 4 bytes of format make the 12 of
  // kChunkHeaderSize.
  if (chunk.GetSize() < kChunkHeaderSize) {
    LogFailure("ORV::Instance state chunk shorter than its header, ignored");
    SayToPluginUser("the host's state is shorter than its header");
    return false;
  }
  Data::Decoder decoder(chunk);
  decoder.Skip(8);
  unsigned int format = 0;
  Data::Decode(decoder, format);
  if (format != 0) {
    if (ApplyState([&] { return mSettings.Decode(decoder); })) return true;
    LogFailure("ORV::Instance state chunk does not decode, ignored");
    SayRefusal();
    return false;
  }
  // The legacy path goes through ApplyState like the current one, so a refusal raised while the
  // imported settings are assigned is undone in the same way.
  const bool applied = ApplyState([&] {
    // Imported aside, so that damaged data changes nothing.
    File::PropertySet imported(mSettings.GetFormat());
    ImportLegacyRegistry(imported, decoder, true);
    if (decoder.IsFailed()) return false;
    mSettings = imported;
    return true;
  });
  if (applied) return true;
  LogFailure("ORV::Instance legacy state chunk does not decode, ignored");
  SayRefusal();
  return false;
}

// Depends on the flag left by the latest ApplyState, so call it right after that one failed.
void Instance::SayRefusal() const {
  SayToPluginUser(mRefusedByProduct ? "the host's state holds what the instrument cannot restore"
                                    : "the host's state is damaged and does not decode");
}

void Instance::OnSetIO(unsigned int, unsigned int) {}

void Instance::OnSetBufferSize(unsigned int) {}

void Instance::OnSetSampleRate(float) {}

void Instance::OnGetParameterInfo(unsigned int, CString&) const {}

float Instance::OnGetParameterValue(unsigned int) const { return 0; }

void Instance::OnSetParameterValue(unsigned int, float) {}

// Writes nothing to the output buffers; a product that makes sound overrides this.
void Instance::OnProcess(unsigned int, const AudioPlugin::EventBuffer&, AudioPlugin::EventBuffer&, const float* const*,
                         float* const*) noexcept {}

// Devices.

std::uint64_t Instance::GetChannelFlags(AudioPlugin& host, bool output) const {
  std::uint64_t mask = 0;
  for (unsigned int i = 0, count = MaskedChannels(host, output); i < count; ++i)
    if (host.AudioChannelEnabled(output, i)) mask |= std::uint64_t{1} << i;
  // Reflects what the host has enabled at this moment, not the remembered mChannelMasks. Channels
  // 0 and 2 enabled give 1 + 4 = 5.
  return mask;
}

// Sets or clears each of the device's first 64 channels and leaves later ones alone. The mask is
// remembered whole, even bits the device has no channel for: 12 on a two-channel device disables
// both channels and is still kept as 12.
void Instance::SetChannelFlags(AudioPlugin& host, bool output, std::uint64_t mask) {
  for (unsigned int i = 0, count = MaskedChannels(host, output); i < count; ++i)
    host.EnableAudioChannel(output, i, ((mask >> i) & 1) != 0);
  mChannelMasks[output] = mask;
}

void Instance::StoreDeviceMarker() { BytesSetter::Set(mSettings, kDevicesChanged, Array<unsigned char>()); }

void Instance::SetAudioDevice(WStringView name) {
  AudioPlugin* host = GetAudioPlugin();
  if (!host) return;
  // Read before the switch, since afterwards the host would answer for the new device.
  std::uint64_t masks[2];
  for (bool output : {false, true}) {
    masks[output] = GetChannelFlags(*host, output);
    if (masks[output] == 0) masks[output] = kFirstTwoChannels;
  }
  host->SetAudioDevice(name);
  for (bool output : {false, true}) SetChannelFlags(*host, output, masks[output]);
  StoreDeviceMarker();
}

void Instance::SetBufferSize(unsigned int frames) {
  AudioPlugin* host = GetAudioPlugin();
  if (!host) return;
  host->SetBufferSize(frames);
  StoreDeviceMarker();
}

void Instance::SetSampleRate(float rate) {
  AudioPlugin* host = GetAudioPlugin();
  if (!host) return;
  host->SetSampleRate(rate);
  StoreDeviceMarker();
}

void Instance::EnableAudioChannel(bool output, unsigned int channel, bool enable) {
  AudioPlugin* host = GetAudioPlugin();
  if (!host || channel >= host->GetAudioChannels(output).GetSize()) return;
  // A later channel, such as number 70, is still switched on the host below but has no bit to be
  // remembered by.
  if (channel < kMaskChannels) {
    const std::uint64_t bit = std::uint64_t{1} << channel;
    mChannelMasks[output] = enable ? mChannelMasks[output] | bit : mChannelMasks[output] & ~bit;
  }
  host->EnableAudioChannel(output, channel, enable);
}

// MIDI ports.

void Instance::EnableMidiPort(bool output, WStringView name, bool enable) {
  AudioPlugin* host = GetAudioPlugin();
  if (!host) return;
  MidiPorts& ports = mMidiPorts[output];
  // A name the host does not list right now skips this call and is just remembered.
  if (const unsigned int* index = ports.ports.SearchValue(name, nullptr)) host->EnableMidiPort(output, *index, enable);
  // The position decides both cases: a name already in the set is not inserted twice, and one that
  // is missing is not removed.
  const unsigned int at = ports.enabled.Search(name);
  if (enable && at == EnabledNames::kNotFound) ports.enabled.Insert(WString(name));
  if (!enable && at != EnabledNames::kNotFound) ports.enabled.Remove(at);
  StoreDeviceMarker();
}

// Answers from the remembered names, so it can be true for a port that is unplugged.
bool Instance::MidiPortEnabled(bool output, WStringView name) const {
  return mMidiPorts[output].enabled.Search(name) != EnabledNames::kNotFound;
}

void Instance::OnChangeDevices(void* context) {
  Instance& self = *static_cast<Instance*>(context);
  AudioPlugin* host = self.GetAudioPlugin();
  if (!host) return;
  for (bool output : {false, true}) {
    MidiPorts& ports = self.mMidiPorts[output];
    const Array<WString> names = host->GetMidiPorts(output);
    ports.ports.Clear();
    // The map has to be complete before any port is enabled, because EnableMidiPort looks up the
    // host's index in it.
    for (unsigned int i = 0; i < names.GetSize(); ++i) ports.ports.Insert(names[i], i);
    // The flag stays set while the host lists no inputs, so on a first run without any, the first
    // ones to be plugged in later are opened.
    if (!output && self.mOpenAllInputs && !names.Empty()) {
      self.mOpenAllInputs = false;
      for (const WString& name : names) self.EnableMidiPort(false, name, true);
    }
    // A copy: enabling a port stores into the set.
    const EnabledNames remembered(ports.enabled);
    for (const EnabledNames::Item& name : remembered) {
      const WString* found = std::find(names.begin(), names.end(), name.key);
      if (found == names.end()) continue;
      const unsigned int index = static_cast<unsigned int>(found - names.begin());
      // Ports that are already open are left alone, so a device change elsewhere does not enable
      // them again.
      if (!host->MidiPortEnabled(output, index)) self.EnableMidiPort(output, name.key, true);
    }
  }
  self.StoreDeviceMarker();
}

}  // namespace ORV
