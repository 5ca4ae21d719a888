#include "framework/core/Dynamic.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/app/Folders.h"
#include "instrument/ui/AudioDialog.h"
#include "instrument/ui/FeatureToggles.h"
#include "instrument/ui/FolderDialog.h"
#include "instrument/ui/InfoDialog.h"
#include "instrument/ui/MainViewImpl.h"
#include "instrument/ui/MidiDialog.h"
#include "shell/GlobalSettings.h"
#include "shell/GraphicsDialog.h"
#include "shell/Library.h"
#include "shell/Notifications.h"

// The session record and the global record (MainViewImpl.h has both
// layouts), and the attach and detach that read and write them.

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
namespace Data = Vantor::Data;

constexpr Vantor::Key32 kPlayer{"Player"};
/// The preferences dialog's part of the record.
constexpr unsigned int kPrefsBytes = 2;
/// The assignment editor's part of the record.
constexpr unsigned int kAssignmentBytes = 1;

using Levels = Vantor::Array<FileBrowser::DirState>;

Vantor::File::PropertySet& GlobalSettings() { return ORV::global->GetSettings(); }

}  // namespace

Vantor::Array<unsigned char> MainViewImpl::EncodeSession() const {
  Vantor::Array<unsigned char> record;
  Data::Encoder encoder(record);
  if (mDialogsBuilt) {
    mPrefs->Encode(encoder);
  } else {
    // A run without a window leaves Setup as it found it: a first start's Setup still opens at the
    // next start with one.
    const bool standalone = Vantor::System::kApplicationType == Vantor::System::kApplicationStandalone;
    const std::uint8_t unread[kPrefsBytes] = {static_cast<std::uint8_t>(standalone ? 1 : 0), 0};
    const std::uint8_t* bytes = mPrefsRecordRead ? mPrefsRecord : unread;
    for (unsigned int i = 0; i < kPrefsBytes; ++i) Data::Encode(encoder, bytes[i]);
  }
  mNimbus->Encode(encoder);
  mFileBrowser->Encode(encoder);
  mAssignments->Encode(encoder);
  Data::Encode(encoder, static_cast<std::uint8_t>(mLayoutFlags | (mPlayerViewPending ? kPlayerView : 0)));
  Data::Encode(encoder, mSelectedPane);
  Data::Encode(encoder, std::uint8_t{0});
  Data::Encode(encoder, GetSplitSize(mBrowserPane));
  return record;
}

bool MainViewImpl::IsWholeSession(Vantor::ArrayViewOfType<const unsigned char> record) const {
  Data::Decoder decoder(record);
  decoder.Skip(kPrefsBytes);
  // The content pane's state tells its length only to its reader. Read
  // without a view: a scratch one kept the repository it read in the
  // settings as it ended, a record that was then refused among them.
  Quarry::View::Repository repository;
  Quarry::View::States states;
  Quarry::View::ReadState(decoder, repository, states);
  Levels levels;
  Data::Decode(decoder, levels);
  std::uint32_t level = 0;
  Data::Decode(decoder, level);
  decoder.Skip(kAssignmentBytes + kRecordTail);
  return !decoder.IsFailed();
}

bool MainViewImpl::DecodeSession(Vantor::ArrayViewOfType<const unsigned char> record) {
  if (!IsWholeSession(record)) return false;
  Data::Decoder decoder(record);
  if (mDialogsBuilt) {
    mPrefs->Decode(decoder);
  } else {
    for (std::uint8_t& byte : mPrefsRecord) Data::Decode(decoder, byte);
    mPrefsRecordRead = true;
  }
  mNimbus->Decode(decoder);
  mFileBrowser->Decode(decoder);
  mAssignments->Decode(decoder);
  std::uint8_t flags = 0;
  std::uint8_t pane = 0;
  float split = 0.0f;
  Data::Decode(decoder, flags);
  Data::Decode(decoder, pane);
  decoder.Skip(1);
  Data::Decode(decoder, split);
  if (decoder.IsFailed()) return false;
  mLayoutFlags = flags;
  mSelectedPane = pane;
  if (mResizable) SetSplitSize(mBrowserPane, split);
  mBrowserPane.Realign();
  return true;
}

void MainViewImpl::StoreSession() {
  ORV::StoreSetting(mInstance->GetSettings(), kMainViewStateKey, EncodeSession());
  mBrowserPane.Realign();
}

bool MainViewImpl::RestoreSession() {
  const ORV::Bytes* record = ORV::FindSetting(mInstance->GetSettings(), kMainViewStateKey);
  return record && DecodeSession(record->GetValue().GetView());
}

void MainViewImpl::OnSessionNotification(unsigned int code) {
  if (code == Vantor::File::PropertySet::kPropertiesEncoding) {
    StoreSession();
  } else if (code == Vantor::File::PropertySet::kPropertiesDecoded) {
    RestoreSession();
    Update();
  }
}

void MainViewImpl::OpenGlobalPlace() {
  const ORV::Bytes* record = ORV::FindSetting(GlobalSettings(), kMainViewPrefsKey);
  std::uint8_t pane = 0;
  Vantor::WString path;
  if (record) {
    Data::Decoder decoder(record->GetValue().GetView());
    Data::Decode(decoder, pane);
    Data::Decode(decoder, path);
    // A damaged record is none.
    if (decoder.IsFailed()) pane = 0, path.Clear();
  }
  if (!record || path.Empty()) path = GetFactoryPresetsFolder(mModule->GetEngineClass());
  // Without its factory content, or with the folder gone, the pane would stay at the root.
  if (!Vantor::System::IsFolder(path.GetView())) path = Vantor::System::GetHomeFolder();
  mSelectedPane = pane;
  mFileBrowser->Open(path.GetView(), false);
}

void MainViewImpl::StoreGlobalPlace() const {
  Vantor::Array<unsigned char> record;
  Data::Encoder encoder(record);
  Data::Encode(encoder, mSelectedPane);
  Data::Encode(encoder, mFileBrowser->GetPath().GetView());
  ORV::StoreSetting(GlobalSettings(), kMainViewPrefsKey, std::move(record));
}

void MainViewImpl::BuildDialogs() {
  GLX::Object& foreground = GetWindow().IsA<GLX::Window>() ? static_cast<GLX::Window&>(GetWindow()).GetForeground()
                                                             : static_cast<GLX::Object&>(*this);
  mPrefs = new (Vantor::Heap{}) ORV::PrefsDialog(foreground, *mInstance);
  mMissing = new (Vantor::Heap{}) MissingSamplesDialog(*mInstance, foreground);
  CreateAudioDialog(*mPrefs);
  CreateMidiDialog(*mPrefs);
  new (Vantor::Heap{}) FolderDialog(*mPrefs, *mModule);
  AddFeatureToggles(ORV::AddGraphicsDialog(*mPrefs, mResizable));
  new (Vantor::Heap{}) InfoDialog(*mPrefs);
  // The shell's notifications from the pages reach the user through the queue OnUpdate drains.
  GLX::SetEventHandler(*mPrefs, ORV::kNotification, [this](GLX::Object&, GLX::Msg& msg) {
    mInstance->GetNetwork().PostMessage(Data::Detail::Setter<Vantor::WString>::Get(msg, Vantor::Key32(), {}).GetView());
    return true;
  });
  mDialogsBuilt = true;
}

void MainViewImpl::OnAttachWindow() {
  MainView::OnAttachWindow();
  if (!mDialogsBuilt) BuildDialogs();
  if (!RestoreSession()) OpenGlobalPlace();
  const GLX::AnimationScope still;
  // The player view holds the size the normal view measures, which the
  // window measures once it has attached its view: a start in the player
  // view turns it on at the first tick.
  mPlayerViewPending = (mLayoutFlags & kPlayerView) != 0 && CheckFeature(kPlayer);
  mLayoutFlags &= static_cast<std::uint8_t>(~kPlayerView);
  mWindowSized = false;
  BuildLayout();
  EnableOnClock(mPlayerViewPending);
}

void MainViewImpl::OnDetachWindow() {
  StoreGlobalPlace();
  MainView::OnDetachWindow();
}

}  // namespace Plexa
