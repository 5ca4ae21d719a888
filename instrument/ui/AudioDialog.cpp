/*
 * Shows the audio settings of the instance's host and passes the user's choices on. OnUpdate
 * copies the host's current device, rate, buffer size and channels into the widgets; OnMessage
 * takes the way back, turning menu picks, channel clicks and the control panel button into calls
 * on the shell instance or the host. The host is looked up anew for each of these, and without an
 * AudioPlugin host the rows keep their values and their menus stay empty. Menu entries are
 * identified by index alone, so FillMenu and Choose must read the same host lists.
 */
#include "instrument/ui/AudioDialog.h"

#include "framework/core/Address.h"
#include "framework/core/Conversions.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "shell/Instance.h"

namespace Plexa {

namespace {

using Vantor::Array;
using Vantor::WString;
using Vantor::WStringView;
using Vantor::System::AudioPlugin;
namespace GLX = Vantor::GLX;

constexpr WStringView kTitle{L"Audio", 5};

/// The instance's host as an AudioPlugin; null for a host that is none,
/// which has nothing to show or choose.
AudioPlugin* AudioHost(ORV::Instance& instance) {
  Vantor::System::Instance& host = instance.GetHost();
  return host.IsA<AudioPlugin>() ? static_cast<AudioPlugin*>(&host) : nullptr;
}

void PlaceIn(GLX::Object& child, GLX::Object& parent) {
  child.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  child.SetParent(parent);
}

// The host writes its reply through the pointer; a property it leaves unanswered reads as false.
bool AskBool(AudioPlugin& host, Vantor::Key32 property) {
  bool answer = false;
  host.OnGetProperty2(Vantor::Address::Of<bool>(property), &answer);
  return answer;
}

void SetValue(AudioDialog::Chooser& row, WString&& text) { GLX::SetText(row.value, std::move(text), Vantor::Key32()); }

}  // namespace

// Members are initialised in the order the class declares them, so mGraphics is held before the
// section, rows and lists that are built from it.
AudioDialog::AudioDialog(ORV::PrefsDialog& owner)
    : Page(owner, kTitle),
      mGraphics(&ORV::Graphics::Aquire()),
      mDeviceSection(*mGraphics, L"Device"),
      mDevice(*mGraphics, L"Device", WStringView()),
      mSampleRate(*mGraphics, L"SampleRate", WStringView()),
      mLatency(*mGraphics, L"Latency", WStringView()),
      mControlPanel(*mGraphics, WString(L"Control Panel")),
      mChannels(*mGraphics) {
  // The callbacks hand over the name arrays by reference and look at them only when an item is
  // made, so they see whatever the last refresh stored.
  mChannels.GetList(false).SetCreateCallback(
      [this](unsigned int index) -> GLX::Object& { return OnCreateItem(mInputNames, index); });
  mChannels.GetList(true).SetCreateCallback(
      [this](unsigned int index) -> GLX::Object& { return OnCreateItem(mOutputNames, index); });
}

AudioDialog::~AudioDialog() = default;

void AudioDialog::OnAttachWindow() {
  EnableOnAttachDetachWindow(false);
  for (Chooser* row : {&mDevice, &mSampleRate, &mLatency}) PlaceIn(*row, mDeviceSection.GetBody());
  AudioPlugin* host = AudioHost(GetOwner().GetInstance());
  // Without a control panel the button is never given a parent, so it doesn't appear. This is
  // asked once, while the page is laid out, and not on later refreshes.
  if (host && AskBool(*host, kHasControlPanel)) PlaceIn(mControlPanel, mDeviceSection.GetBody());
  PlaceIn(mDeviceSection, *this);
  mChannels.Arrange(*this, ChannelLists::kOutputs);
  Update();
}

void AudioDialog::OnUpdate() {
  AudioPlugin* host = AudioHost(GetOwner().GetInstance());
  if (!host) return;
  SetValue(mDevice, host->GetAudioDevice());
  SetValue(mSampleRate, RateText(host->GetSampleRate()));
  SetValue(mLatency, Vantor::ToWString(host->GetBufferSize()));
  // Showing the channels selects items, which can come back through OnMessage as requests. The
  // flag keeps those from being sent to the instance as if the user had clicked, so both Show
  // calls must stay between raising and lowering it.
  mRefreshing = true;
  // The names are stored before Show, because the items it creates take their text from this
  // array.
  mInputNames = host->GetAudioChannels(false);
  mChannels.Show(false, mInputNames.GetSize(), [host](unsigned int i) { return host->AudioChannelEnabled(false, i); });
  mOutputNames = host->GetAudioChannels(true);
  mChannels.Show(true, mOutputNames.GetSize(), [host](unsigned int i) { return host->AudioChannelEnabled(true, i); });
  mRefreshing = false;
}

bool AudioDialog::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) {
    // The source is the row whose popup is opening; its address tells FillMenu now, and Choose
    // later, which setting is meant.
    FillMenu(source, *menu);
    // The handler outlives neither the page nor the row: the menu goes
    // first, when it closes.
    GLX::SetOnMenuSelect(*menu, [this, &source](GLX::Object&, unsigned int index) { Choose(source, index); });
    return true;
  }
  // A request counts as handled even during a refresh, so it doesn't travel on to Page::OnMessage.
  if (ChannelLists::Request request; mChannels.ReadRequest(source, msg, request)) {
    // The refresh's own selections only show what the host has.
    if (!mRefreshing) GetOwner().GetInstance().EnableAudioChannel(request.output, request.index, request.state);
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kMouseDown && &source == &mControlPanel) {
    if (AudioPlugin* host = AudioHost(GetOwner().GetInstance())) {
      const bool show = true;
      host->OnSetProperty2(Vantor::Address::Of<bool>(kShowControlPanel), &show);
    }
    return true;
  }
  return Page::OnMessage(source, msg);
}

// Used for both the row's value and its menu entries, so a rate such as 44100.0f reads the same in
// both places.
WString AudioDialog::RateText(float rate) { return Vantor::ToWString(rate, 0); }

// Entries are added in the host's own order and none is skipped, since the position in the menu is
// all that Choose gets back.
void AudioDialog::FillMenu(const GLX::Object& row, GLX::Menu& menu) {
  AudioPlugin* host = AudioHost(GetOwner().GetInstance());
  if (!host) return;
  if (&row == &mDevice)
    for (const WString& name : host->GetAudioDevices()) menu.AddItem(name.GetView(), GLX::Text::kClipNone);
  if (&row == &mSampleRate)
    for (const float rate : host->GetSampleRates()) menu.AddItem(RateText(rate).GetView(), GLX::Text::kClipNone);
  if (&row == &mLatency)
    for (const unsigned int frames : host->GetBufferSizes())
      menu.AddItem(Vantor::ToWString(frames).GetView(), GLX::Text::kClipNone);
}

void AudioDialog::Choose(const GLX::Object& row, unsigned int index) {
  ORV::Instance& instance = GetOwner().GetInstance();
  AudioPlugin* host = AudioHost(instance);
  if (!host) return;
  // Asked again: the host's lists may have changed while the menu was open.
  if (&row == &mDevice) {
    // The index is checked against the fresh list: if three devices were offered and one has gone
    // since, picking the last gives index 2, which fails 2 < 2, and nothing is set. If the list
    // changed but is still long enough, the entry now at that position is taken.
    const Array<WString> devices = host->GetAudioDevices();
    if (index < devices.GetSize()) instance.SetAudioDevice(devices[index].GetView());
  } else if (&row == &mSampleRate) {
    const Array<float> rates = host->GetSampleRates();
    if (index < rates.GetSize()) instance.SetSampleRate(rates[index]);
  } else if (&row == &mLatency) {
    const Array<unsigned int> sizes = host->GetBufferSizes();
    if (index < sizes.GetSize()) instance.SetBufferSize(sizes[index]);
  }
}

// An index past the stored names gives an item with empty text instead of reading beyond the
// array.
GLX::Object& AudioDialog::OnCreateItem(const Array<WString>& names, unsigned int index) {
  return ChannelLists::MakeItem(*mGraphics, index < names.GetSize() ? names[index].GetView() : WStringView());
}

// The page is allocated on the heap and not deleted here; the caller gets a reference, not
// ownership.
AudioDialog& CreateAudioDialog(ORV::PrefsDialog& dialog) { return *new (Vantor::Heap{}) AudioDialog(dialog); }

}  // namespace Plexa
