/*
 * Builds the main view around the product's editor page, wires its controls and takes it down
 * again. The constructor asks the product for the content repository and the editor page, then
 * fills the header, adds the side panes, connects the buttons and arranges the browser pane.
 * Button handlers mostly change a bit of mLayoutFlags and leave the placing to BuildLayout, so the
 * flags are the one state that layout follows. The dialogs do not exist yet during construction,
 * and code that reaches for them tests mDialogsBuilt first.
 */
#include "instrument/ui/MainViewImpl.h"

#include "audio/dsp/Sample.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/engine/Callback.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/EditorStyles.h"
#include "instrument/ui/FrameworkStyle.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/Local.h"
#include "instrument/ui/ViewTexts.h"
#include "services/nimbus/Client.h"

#include <cstring>

namespace Plexa {

namespace {

using Vantor::GLX::Object;
namespace GLX = Vantor::GLX;

using ButtonSetter = Vantor::Data::Detail::Setter<GLX::Button>;

/// The framework sheet's block of the view itself.
constexpr Vantor::Key32 kMainViewStyle{"MainView"};
using NameSetter = Vantor::Data::Detail::Setter<Vantor::CString>;
using CommandListener = Vantor::SignalListener<Vantor::Key32>;

// One key with three uses: the feature asked for, the header style's child, and the place on the
// view where the button is stored.
constexpr Vantor::Key32 kPlayer{"Player"};

void PlaceInline(Object& object, GLX::Orientation x, GLX::Orientation y = GLX::kOrientationFit) {
  object.SetAlignment(GLX::kPositioningInline, x, y);
}

void Float(Object& object, GLX::Orientation x, GLX::Orientation y) {
  object.SetAlignment(GLX::kPositioningFloat, x, y);
}

/// A framework style for the calls that take one unqualified; none changes it.
GLX::Style& StyleOf(StyleID id) { return const_cast<GLX::Style&>(styles->Get(id)); }

/// The header style's child name; the null style without the framework styles.
const GLX::Style& HeaderChild(Vantor::Key32 name) { return Detail::GetEditorStyle(StyleID::kHeader, name); }

/// The repository the product's content pane opens: answer 11, else no keys.
Quarry::View::Repository AskRepository() {
  const Vantor::Array<unsigned char> answer = Callback(MainView::kRepositoryRequest, {});
  // An answer shorter than the two 4-byte keys counts as none; bytes after the first eight are
  // ignored.
  if (answer.GetSize() < 2 * sizeof(std::uint32_t)) return {Vantor::Key32(), Vantor::Key32()};
  std::uint32_t keys[2];
  // Copied rather than cast, since a byte array promises no alignment for 32-bit reads. The keys
  // are taken in the machine's own byte order.
  std::memcpy(keys, answer.GetData(), sizeof keys);
  return {Vantor::Key32(keys[0]), Vantor::Key32(keys[1])};
}

/// The product's editor page for module (answer 9), else a bare editor.
Vantor::Reference<Editor> AskEditor(Instance& instance, MainView& view, Engine::Module& module) {
  // The order is fixed by the request: the instance's address first, then the view's. The view is
  // still under construction at this point, so the product may keep its address, but members
  // declared after mEditor, such as the hint pane and the dialogs, are not constructed yet.
  Vantor::Array<unsigned char> argument = WriteAddress(&instance);
  const Vantor::Array<unsigned char> second = WriteAddress(&view);
  for (const unsigned char byte : second) argument.Append(byte);
  auto* page = static_cast<Object*>(ReadAddress(Callback(MainView::kEditorPageRequest, argument)));
  // The type is checked before the downcast, so a null address or an object that is no Editor
  // leads to the bare editor below.
  if (page && page->IsA<Editor>()) return Vantor::Reference<Editor>(static_cast<Editor&>(*page));
  return Vantor::Reference<Editor>(*new (Vantor::Heap{}) Editor(module));
}

}  // namespace

Vantor::Reference<MainView> MainView::Create(Instance& instance, Engine::Module& module) {
  return Vantor::Reference<MainView>(*new (Vantor::Heap{}) MainViewImpl(instance, module));
}

// Members are initialised in the order the header declares them, whatever the order here. mHints
// has to precede the file browser and the assignment editor, which take it by reference, and
// mStyles is acquired before the record-store view looks up its style.
MainViewImpl::MainViewImpl(Instance& instance, Engine::Module& module)
    : mInstance(instance),
      mModule(module),
      mSessionListener(instance.GetSettings(), [this](unsigned int code) { OnSessionNotification(code); }),
      mNetworkListener(instance.GetNetwork().GetRoot().GetPropertySet(), [this](unsigned int) { Update(); }),
      mHints(HintFile::Retrieve(kPlexaHintsTxt)),
      mStyles(Styles::Aquire(module.GetEngineClass())),
      mNimbus(Quarry::View::Create(Nimbus::GetClient(), AskRepository(), styles->Get(StyleID::kNimbus))),
      mFileBrowser(*new (Vantor::Heap{}) FileBrowser(instance, *mHints)),
      mAssignments(AssignmentEditor::Create(instance.GetAssignmentManager(), *mHints)),
      mHistory(*new (Vantor::Heap{}) HistoryView(instance)),
      mEditor(AskEditor(instance, *this, module)) {
  mEditor->Initalise(0, 0);
  GLX::Detail::BeginForwarding(*this, *mEditor, GLX::MsgID::kKeyDown);
  BuildHeader();
  RegisterFileTypes();
  mEditor->SetParent(*this);
  AddPanes();
  {
    // The braces end the context right after the refresh; the rest of the constructor runs without
    // it.
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Refresh(*mEditor);
  }
  // Copies the editor's resize flag, so a change the editor makes to it later is not followed from
  // here.
  ApplyResizable();
  // Over everything, under the header, where it hides nothing the pointer is on.
  Float(mHintPane, GLX::kOrientationFar, GLX::kOrientationNear);
  mHintPane.SetParent(*this);
  ListenToCommands();
  ConnectButtons();
  SetStyles();
  AddPlayerButton();
  for (const Vantor::WString& format : DSP::Sample::GetFormats())
    mFileBrowser->RegisterFileType(format.GetView(), StyleOf(StyleID::kBrowserSampleItem));
  ArrangeBrowserPane();
  // The window takes the size the view measures: the browser pane beside the editor.
  EnableAutoFit(true, true);
  EnableOnAttachDetachWindow(true);
  Update();
}

MainViewImpl::~MainViewImpl() {
  // Comes first, while the dialogs, panes and editor whose state goes into the record still exist.
  StoreSession();
  // The window's foreground holds them too; they speak for this view's instance.
  if (mDialogsBuilt) {
    mMissing->Detach();
    mMissing = nullptr;
    mPrefs->Detach();
    mPrefs = nullptr;
  }
  // Runs in the body, before the embedded children and the held references are destroyed.
  Clear();
}

void MainViewImpl::BuildHeader() {
  Editor::Header& header = mEditor->EnableHeader();
  Object& group = *new (Vantor::Heap{}) Object();
  PlaceInline(group, GLX::kOrientationNear);
  group.InsertBefore(header.GetRightGroup());
  // The casts give the list a single pointer type, which the loop needs to deduce it. List order
  // is the order of parenting: separator, undo, redo, separator, value display.
  for (Object* item : {&mGroupSeparator, static_cast<Object*>(&mUndo), static_cast<Object*>(&mRedo),
                       &mValueSeparator, static_cast<Object*>(&mValueDisplay)}) {
    PlaceInline(*item, GLX::kOrientationNear);
    item->SetParent(group);
  }
  for (Object* item : {&mInfoSeparator, static_cast<Object*>(&mInfo)}) {
    PlaceInline(*item, GLX::kOrientationNear);
    item->SetParent(header);
  }
}

void MainViewImpl::RegisterFileTypes() {
  // The editor's types go to both the file browser and the local registration; the sample formats
  // are added later by the constructor, to the file browser alone and with a style of their own.
  const Vantor::Array<Vantor::WString> types = mEditor->GetSupportedFileTypes();
  for (const Vantor::WString& type : types) mFileBrowser->RegisterFileType(type.GetView());
  Nimbus::RegisterLocal(types);
}

void MainViewImpl::AddPanes() {
  // The order of these calls fixes the pane indices: with no pane added before, Nimbus is 0, Files
  // 1, AsgnMngr 2 and History 3. The session and global records store such an index, so reordering
  // the calls makes stored records open a different pane.
  AddSidePane(StyleOf(StyleID::kHeaderCloud), *mNimbus, *mHints, "Nimbus");
  AddSidePane(StyleOf(StyleID::kHeaderFiles), *mFileBrowser, *mHints, "Files");
  AddSidePane(StyleOf(StyleID::kHeaderParams), *mAssignments, *mHints, "AsgnMngr");
  AddSidePane(StyleOf(StyleID::kHeaderHistory), *mHistory, *mHints, "History");
  mNimbus->Detach();
}

void MainViewImpl::AddSidePane(GLX::Style& style, Object& pane, HintFile& hints, Vantor::CStringView name) {
  // The new pane's index is the count before it is appended. The tab's handler captures it by
  // value, so entries of mPanes must not be moved or removed while the tab exists.
  const unsigned int index = mPanes.GetSize();
  GLX::Button& tab = *new (Vantor::Heap{}) GLX::Button();
  tab.SetStyle(style);
  GLX::SetEventHandlerVoid(tab, GLX::MsgID::kMouseDown, [this, index] { SelectSidePane(index); });
  // The tab button and, below, the name are stored on the pane itself, so whoever holds the pane
  // can find both. The pane gets no parent here.
  ButtonSetter::Set(pane, Vantor::Key32(), tab);
  mPanes.Append(Vantor::Reference<Object>(pane));
  SetHint(tab, hints, Vantor::Key32(name));
  NameSetter::Set(pane, Vantor::Key32(), Vantor::CString(name));
}

void MainViewImpl::ApplyResizable() {
  // The editor's horizontal flag alone decides for both directions of the view; the browser pane
  // takes over only the horizontal one. An editor without the flag counts as fixed in size.
  mResizable = GLX::GetFlag(*mEditor, GLX::kResizeX, false);
  if (mResizable)
    mBrowserPane.SetState(kResizableState, 0);
  else
    mBrowserPane.ClearState(kResizableState);
  GLX::SetFlag(*this, GLX::kResizeX, mResizable);
  GLX::SetFlag(*this, GLX::kResizeY, mResizable);
  GLX::SetFlag(mBrowserPane, GLX::kResizeX, mResizable);
}

void MainViewImpl::ListenToCommands() {
  // Whatever the command, it is the application menu's "Preferences".
  CommandListener& listener = *new (Vantor::Heap{}) CommandListener(*mInstance, [this](Vantor::Key32) {
    // mPrefs is null until the first attach to a window, so a command that arrives earlier is
    // dropped.
    if (!mDialogsBuilt) return;
    const GLX::Core::Context access;
    mPrefs->Toggle();
  });
  Vantor::Data::Detail::Setter<CommandListener>::Set(*this, Vantor::Key32(), listener);
}

void MainViewImpl::ConnectButtons() {
  // Of the two browser buttons only the header's gets a handler here; the pane's own button
  // receives just the shared hint.
  GLX::SetEventHandlerVoid(mHeaderBrowserButton, GLX::MsgID::kMouseDown, [this] { OnClickBrowserButton(); });
  GLX::SetEventHandlerVoid(mUndo, GLX::MsgID::kMouseDown, [this] { mInstance->Undo(); });
  GLX::SetEventHandlerVoid(mRedo, GLX::MsgID::kMouseDown, [this] { mInstance->Redo(); });
  GLX::SetEventHandlerVoid(mInfo, GLX::MsgID::kMouseDown, [this] { OnClickInfo(); });
  const Vantor::Key32 browser("Browser");
  SetHint(mPaneBrowserButton, *mHints, browser);
  SetHint(mHeaderBrowserButton, *mHints, browser);
  SetHint(mMainMenu, *mHints, Vantor::Key32("MainMenu"));
  SetHint(mUndo, *mHints, GetUndoHintID(false));
  SetHint(mRedo, *mHints, GetUndoHintID(true));
  SetHint(mInfo, *mHints, Vantor::Key32("Info"));
}

void MainViewImpl::SetStyles() {
  // Its background colour is the window's, around a view that cannot grow to the window's size.
  SetStyle(Detail::FrameworkStyle(kMainViewStyle));
  mBrowserPane.SetStyle(styles->Get(StyleID::kBrowser));
  mPaneSelector.SetStyle(styles->Get(StyleID::kBrowserSelector));
  mBrowserHeader.SetStyle(styles->Get(StyleID::kHeader));
  // Both browser buttons share one style, so the toggle looks the same in the pane's header and in
  // the editor's.
  mPaneBrowserButton.SetStyle(styles->Get(StyleID::kHeaderBrowser));
  mHeaderBrowserButton.SetStyle(styles->Get(StyleID::kHeaderBrowser));
  mMainMenu.SetStyle(styles->Get(StyleID::kHeaderPopup));
  mUndo.SetStyle(styles->Get(StyleID::kHeaderUndo));
  mRedo.SetStyle(styles->Get(StyleID::kHeaderRedo));
  mInfo.SetStyle(styles->Get(StyleID::kHeaderInfo));
  for (Object* separator : {&mPaneSeparator, &mGroupSeparator, &mValueSeparator, &mInfoSeparator})
    separator->SetStyle(styles->Get(StyleID::kHeaderSeparator));
}

void MainViewImpl::AddPlayerButton() {
  // Without the feature nothing is stored under kPlayer, and code that looks for the button has to
  // cope with that.
  if (!CheckFeature(kPlayer)) return;
  GLX::Button& player = *new (Vantor::Heap{}) GLX::Button();
  player.SetStyle(HeaderChild(kPlayer));
  GLX::SetEventHandlerVoid(player, GLX::MsgID::kMouseDown, [this] { TogglePlayerView(); });
  ButtonSetter::Set(*this, kPlayer, player);
}

void MainViewImpl::ArrangeBrowserPane() {
  mBrowserPane.SetAxis(true, false, false, false);
  PlaceInline(mBrowserHeader, GLX::kOrientationNear);
  mBrowserHeader.SetParent(mBrowserPane);
  PlaceInline(mPaneSelector, GLX::kOrientationFit);
  mPaneSelector.SetParent(mBrowserPane);
  mPaneSelector.EnableAutoSize(true, false);
  PlaceInline(mTabBar, GLX::kOrientationNear);
  mTabBar.SetParent(mBrowserHeader);
  PlaceInline(mPaneSeparator, GLX::kOrientationNear);
  mPaneSeparator.SetParent(mBrowserHeader);
  // Each SendBottom puts the newest child below the earlier ones, so the order from the bottom
  // becomes browser button, separator, tab bar, the reverse of the order in which they were added.
  mPaneSeparator.SendBottom();
  PlaceInline(mPaneBrowserButton, GLX::kOrientationNear);
  mPaneBrowserButton.SetParent(mBrowserHeader);
  mPaneBrowserButton.SendBottom();
  Float(mMainMenu, GLX::kOrientationFar, GLX::kOrientationCenter);
  mMainMenu.SetParent(mBrowserHeader);
  Float(*mEditor, GLX::kOrientationFar, GLX::kOrientationNear);
}

void MainViewImpl::OnClickBrowserButton() {
  const GLX::AnimationScope animations(mResizable);
  // Flips bit 0 and keeps the player bit: flags 3 become 2, and 3 again on the next click. The
  // animation scope above has to outlive BuildLayout for the layout to run under it.
  mLayoutFlags ^= kBrowserShown;
  BuildLayout();
}

void MainViewImpl::TogglePlayerView() {
  const GLX::AnimationScope still;
  // Leaving the player view is always possible; entering it takes the feature. Flags 1 become 3
  // with the feature and stay 1 without it, while 3 becomes 1 either way.
  const bool on = (mLayoutFlags & kPlayerView) == 0 && CheckFeature(kPlayer);
  mLayoutFlags = static_cast<std::uint8_t>((mLayoutFlags & ~kPlayerView) | (on ? kPlayerView : 0));
  BuildLayout();
}

void MainViewImpl::OnClickInfo() {
  // Enable is a static call, so the setting does not belong to this view's pane alone. The button
  // is then set from the state read back, not from the one requested.
  HintPane::Enable(!mHintPane.Enabled());
  mInfo.Select(mHintPane.Enabled());
}

}  // namespace Plexa
