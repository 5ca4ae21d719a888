#include "instrument/engine/Transport.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ExtIn.h"
#include "audio/network/Transaction.h"
#include "framework/core/Array.h"
#include "framework/core/Encoder.h"
#include "framework/system/Platform.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace Plexa::Engine {

namespace {

using Vantor::File::PropertySet;

/// The flags when none are stored.
constexpr unsigned char DefaultFlags(bool standalone) noexcept {
  return standalone ? Transport::kPlayingBit : Transport::kExternalSyncBit;
}

/// Decoding restores the transport only while a document is opened, an
/// edit or undo replays, or nothing in particular runs on the thread; not
/// while the offline renderer loads its copy (3), nor on a thread that is
/// in no known context.
bool RestoresHere() noexcept {
  const std::uint32_t* context = Nodal::TransactionContext::GetCurrent();
  return context && *context <= Nodal::kContextTransaction;
}

/// The stored flags byte, or none.
std::optional<unsigned char> ReadFlags(Vantor::Data::Dynamic& store) {
  const ORV::Bytes* stored = ORV::FindSetting(store, Transport::kTransportFlagsKey);
  if (!stored || stored->GetValue().Empty()) return std::nullopt;
  return stored->GetValue()[0];
}

/// The stored tempo to apply: the default when none is stored (or it is
/// shorter than a float), none when the stored one is no tempo the
/// transport view could have set. A negative tempo used to run the clock's
/// tick loop forever, a huge one to flood the block with ticks.
std::optional<double> ReadTempo(Vantor::Data::Dynamic& store) {
  const ORV::Bytes* stored = ORV::FindSetting(store, Transport::kTransportTempoKey);
  if (!stored || stored->GetValue().GetSize() < sizeof(float)) return Transport::kDefaultTempo;
  float tempo;
  std::memcpy(&tempo, stored->GetValue().GetData(), sizeof tempo);
  if (!(tempo >= static_cast<float>(Transport::kMinTempo) && tempo <= static_cast<float>(Transport::kMaxTempo)))
    return std::nullopt;
  return tempo;
}

/// Where the flags live: the standalone application shares them across its
/// runs through the global settings (the module's own set stands in while
/// no shell library runs); the plug-ins keep them with the module.
template <bool kStandalone>
Vantor::Data::Dynamic& FlagsStore(Nodal::Module& module) {
  if constexpr (kStandalone)
    if (ORV::Library::Exists()) return ORV::global->GetSettings();
  return module.GetPropertySet();
}

}  // namespace

Transport::Transport(Nodal::Module& module)
    : mModule(module),
      mHostInput(Nodal::RetrieveModule<Nodal::ExtIn>(module.GetNetwork())),
      mHandler(Vantor::System::kApplicationType == Vantor::System::kApplicationStandalone
                   ? &Transport::OnRegistryNotification<true>
                   : &Transport::OnRegistryNotification<false>),
      mListener(module.GetPropertySet(), [this](unsigned int code) { mHandler(*this, code); }) {
  mHandler(*this, PropertySet::kPropertiesDecoded);
}

Transport::~Transport() = default;

Nodal::ExtIn* Transport::GetHostInput() const noexcept {
  Nodal::Module* module = mHostInput.Get();
  return module->IsA<Nodal::ExtIn>() ? static_cast<Nodal::ExtIn*>(module) : nullptr;
}

void Transport::Play(bool playing) {
  Nodal::ExtIn* in = GetHostInput();
  if (!in) return;
  in->Play(playing);
  mHandler(*this, PropertySet::kPropertiesEncoding);
}

void Transport::EnableExternalSync(bool on) {
  Nodal::ExtIn* in = GetHostInput();
  if (!in) return;
  in->EnableExternalSync(on);
  mHandler(*this, PropertySet::kPropertiesEncoding);
}

void Transport::SetTempo(double beatsPerSecond) {
  Nodal::ExtIn* in = GetHostInput();
  if (!in) return;
  in->SetBPS(beatsPerSecond);
  mHandler(*this, PropertySet::kPropertiesEncoding);
}

void Transport::Restart() {
  if (Nodal::ExtIn* in = GetHostInput()) in->Restart();
}

bool Transport::IsPlaying() const noexcept {
  const Nodal::ExtIn* in = GetHostInput();
  return in && in->GetTransport().playing;
}

float Transport::GetTempo() const noexcept {
  const Nodal::ExtIn* in = GetHostInput();
  return in ? in->GetTransport().tempo : kDefaultTempo;
}

bool Transport::ExternalSyncEnabled() const noexcept {
  const Nodal::ExtIn* in = GetHostInput();
  return in && in->ExternalSyncEnabled();
}

void Transport::AttachTransportListener(Vantor::SignalListener<bool, float>& listener) {
  if (Nodal::ExtIn* in = GetHostInput()) in->AttachTransportListener(listener);
}

template <bool kStandalone>
void Transport::OnRegistryNotification(Transport& transport, unsigned int code) {
  Nodal::ExtIn* in = transport.GetHostInput();
  if (!in) return;
  switch (code) {
    case PropertySet::kPropertiesEncoding:
      transport.Store<kStandalone>(*in);
      break;
    case PropertySet::kPropertiesDecoded:
      if (RestoresHere()) transport.Restore<kStandalone>(*in);
      break;
    case PropertySet::kPropertiesReset:
      in->SetBPS(kDefaultTempo);
      break;
    default:
      break;
  }
}

template <bool kStandalone>
void Transport::Store(const Nodal::ExtIn& in) {
  const auto flags = static_cast<unsigned char>((in.GetTransport().playing ? kPlayingBit : 0) |
                                                (in.ExternalSyncEnabled() ? kExternalSyncBit : 0));
  ORV::StoreSetting(FlagsStore<kStandalone>(mModule), kTransportFlagsKey, Vantor::Array<unsigned char>{flags});
  Vantor::Array<unsigned char> tempo;
  Vantor::Data::Encoder encoder(tempo);
  Vantor::Data::Encode(encoder, in.GetTransport().tempo);
  ORV::StoreSetting(mModule.GetPropertySet(), kTransportTempoKey, std::move(tempo));
}

template <bool kStandalone>
void Transport::Restore(Nodal::ExtIn& in) {
  const unsigned char flags = ReadFlags(FlagsStore<kStandalone>(mModule)).value_or(DefaultFlags(kStandalone));
  // The clock's state before the sync: the host input ignores Play and
  // SetBPS while it follows, so a stored 3 (playing, following the host)
  // read back as 2, and a tempo stored with the sync on as the tempo the
  // instance had.
  if (in.ExternalSyncEnabled()) in.EnableExternalSync(false);
  in.Play((flags & kPlayingBit) != 0);
  if (const std::optional<double> tempo = ReadTempo(mModule.GetPropertySet())) in.SetBPS(*tempo);
  in.EnableExternalSync((flags & kExternalSyncBit) != 0);
}

}  // namespace Plexa::Engine
