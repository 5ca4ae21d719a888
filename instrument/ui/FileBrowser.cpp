/*
 * Assembles the browser's header, pane and footer and routes their messages to the helpers in
 * Private. The place shown is held in mLevels and mLevel; GetPath joins them, and the favourite
 * button and the desktop's file manager both work from that path. A settings change asks for an
 * update, which refreshes the favourites and starts the folder monitor if a window is there.
 * Attaching to a window shows the current level, and detaching removes the monitor again.
 */
#include "instrument/ui/FileBrowser.h"

#include "framework/core/Dynamic.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/system/Services.h"
#include "instrument/app/Folders.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/app/Instance.h"
#include "instrument/app/SoundPack.h"
#include "instrument/ui/DragManager.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"
#include "shell/Library.h"

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::WStringView;

namespace {

void PlaceChild(GLX::Object& child, GLX::Object& parent, GLX::Orientation along, GLX::Orientation across) {
  child.SetAlignment(GLX::kPositioningInline, along, across);
  child.SetParent(parent);
}

// StyleOrNull yields a const style, while the file type table refers to non-const ones, hence the
// cast.
GLX::Style& StyleOf(StyleID id) { return const_cast<GLX::Style&>(StyleOrNull(id)); }

}  // namespace

FileBrowser::FileBrowser(Instance& instance, const HintFile& hints) : FileBrowser(instance.GetAudition(), hints) {}

// The level list starts with two unnamed levels, the volume and the empty one after the deepest
// folder, so GetPath gives a single stroke until a folder is opened.
FileBrowser::FileBrowser(Engine::Audition& audition, const HintFile& hints)
    : mAudition(audition),
      mSettings(&ORV::global->GetSettings()),
      mSettingsListener(*mSettings, [this](unsigned int) { Update(); }),
      mDrags(&DragManager::Aquire()),
      mLevels(2),
      mAuditionBar(audition, hints) {
  SetFlow(GLX::kFlowY);
  mHeader.SetStyle(StyleOrNull(StyleID::kBrowserHeader));
  mHeader.EnableAutoFit(false, true);
  mUp.SetStyle(StyleOrNull(StyleID::kBrowserUp));
  mPathPopup.SetStyle(StyleOrNull(StyleID::kBrowserPopup));
  mPathPopup.EnableClip(true);
  GLX::SetTextClip(mPathPopup, GLX::Text::kClipPath, Key32());
  mFavourite.SetStyle(StyleOrNull(StyleID::kBrowserFavourite));
  SetHint(mUp, hints, Key32("Back"));
  SetHint(mFavourite, hints, Key32("Favourite"));
  PlaceChild(mUp, mHeader, GLX::kOrientationNear, GLX::kOrientationFit);
  PlaceChild(mPathPopup, mHeader, GLX::kOrientationFit, GLX::kOrientationFit);
  PlaceChild(mFavourite, mHeader, GLX::kOrientationNear, GLX::kOrientationFit);

  mFooter.SetStyle(StyleOrNull(StyleID::kBrowserFooter));
  mPrev.SetStyle(StyleOrNull(StyleID::kBrowserFooterPrev));
  mNext.SetStyle(StyleOrNull(StyleID::kBrowserFooterNext));
  mOptions.SetStyle(StyleOrNull(StyleID::kBrowserFooterOptions));
  PlaceChild(mAuditionBar, mFooter, GLX::kOrientationNear, GLX::kOrientationFit);
  PlaceChild(mSpacer, mFooter, GLX::kOrientationFit, GLX::kOrientationFit);
  PlaceChild(mPrev, mFooter, GLX::kOrientationNear, GLX::kOrientationFit);
  PlaceChild(mNext, mFooter, GLX::kOrientationNear, GLX::kOrientationFit);
  PlaceChild(mOptions, mFooter, GLX::kOrientationNear, GLX::kOrientationFit);

  PlaceChild(mHeader, *this, GLX::kOrientationNear, GLX::kOrientationFit);
  PlaceChild(mPane, *this, GLX::kOrientationFit, GLX::kOrientationFit);
  PlaceChild(mFooter, *this, GLX::kOrientationNear, GLX::kOrientationFit);

  RegisterFileType(kSndPak, StyleOf(StyleID::kBrowserSndpakItem));
  // GetDirectory and the focus branch of OnMessage dereference mDirectory without a check, so a
  // list has to exist before the first attach. Its constructor reads mLevels[0], which the
  // initialiser list has already made.
  mDirectory = new (Vantor::Heap{}) Directory(*this);
  EnableOnAttachDetachWindow(true);
}

FileBrowser::~FileBrowser() {
  // The lists refer to this browser: they go first, with their slots.
  Private::RemoveMonitor(*this);
  // The pane and mDirectory may both hold the list, so both let go here. The list's destructor
  // then cancels a listing still being read, whose completion would fill rows through this
  // browser.
  mPane.Clear();
  mDirectory = nullptr;
}

void FileBrowser::RegisterFileType(WStringView extension, GLX::Style& style) {
  // Extensions compare without case, so L"WAV" replaces the style set for L"wav". Populate looks
  // here when a folder's rows land, so a type added later shows from the next listing on.
  mFileTypes.Retrieve(extension) = &style;
}

void FileBrowser::RegisterFileType(WStringView extension) {
  // Retrieve below would overwrite the entry, so a style registered earlier is kept by leaving
  // first.
  if (mFileTypes.Search(extension) != decltype(mFileTypes)::kNotFound) return;
  mFileTypes.Retrieve(extension) = &StyleOf(StyleID::kBrowserFileItem);
}

// With the levels "", "home", "me", "" and mLevel 2 this gives "/home/me/"; with mLevel 1 it gives
// "/home/". Callers rely on the final stroke when they append a file name directly.
Vantor::WString FileBrowser::GetPath() const {
  Vantor::WString path;
  for (unsigned int i = 0; i <= mLevel && i < mLevels.GetSize(); ++i) {
    path.Append(mLevels[i].name.GetView());
    path.Append(Private::kStroke);
  }
  return path;
}

bool FileBrowser::OpenSoundPack(WStringView path) {
  if (!Vantor::File::CheckExtension(path, kSndPak)) return false;
  const Vantor::WString installed = InstallSoundPack(path);
  if (installed.Empty()) return false;
  Open(installed, false);
  return true;
}

void FileBrowser::OpenFile(WStringView path) {
  // False also covers a pack that did not install, so that file goes on to the audition bar too.
  if (!OpenSoundPack(path)) mAuditionBar.Open(path);
}

void FileBrowser::OnOpenInOS() { Vantor::System::Launch(GetPath()); }

// Showing the level again replaces the constructor's empty list with one that reads the folder.
void FileBrowser::OnAttachWindow() { SetLevel(mLevel); }

void FileBrowser::OnDetachWindow() {
  Private::RemoveMonitor(*this);
  // 0 means no checksum, so none from before the detach is left for the monitor started after the
  // next attach.
  mFolderChecksum = 0;
}

void FileBrowser::OnUpdate() {
  mFavourites = GetUserFolders(*mSettings, false);
  mFavourite.Select(Private::SearchFavourites(*this, GetPath()) != kNotFound);
  // Updates can come repeatedly, so a monitor is started only when none is found, and not for a
  // detached browser, whose monitor OnDetachWindow has removed.
  if (HasWindow() && !Private::FindMonitor(*this)) Private::StartMonitor(*this);
}

bool FileBrowser::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == GLX::MsgID::kMouseDown) {
    if (&source == &mUp) Private::ClickUp(*this);
    if (&source == &mFavourite) Private::ClickFavourite(*this);
    if (&source == &mPrev || &source == &mNext) Private::ClickArrow(*this, &source == &mNext);
    return true;
  }
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) {
    if (&source == &mPathPopup) Private::PopulateMenu(*this, *menu);
    if (&source == &mOptions) Private::AddOpenLocation(*this, *menu);
    return true;
  }
  if (id == GLX::MsgID::kFocus && &source == &mPathPopup) {
    // The list's flag is up during SelectQuietly and while Rename sets up its text field; the
    // focus is left alone then.
    if (!mDirectory->IsRenameInProgress()) mDirectory->Focus();
    return true;
  }
  if (id == GLX::MsgID::kDragOver) return Private::AcceptsDrag(msg);
  if (id == GLX::MsgID::kDragDrop) return Private::OpenDropped(*this, msg);
  return false;
}

}  // namespace Plexa
