#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/Selector.h"
#include "instrument/app/Instance.h"
#include "instrument/ui/AssignmentEditor.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/HintPane.h"
#include "instrument/ui/HistoryView.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/MissingSamplesDialog.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/ValueDisplay.h"
#include "services/quarry/View.h"
#include "shell/PrefsDialog.h"
#include "shell/recorder/ScreenRecorder.h"

#include <cstdint>

// The session record, a byte array under kMainViewStateKey in the instance's
// settings (little-endian, in this order):
//
//   field              width      content
//   -----------------  ---------  ----------------------------------------------
//   preferences        2          the preferences dialog's state (PrefsDialog)
//   content pane       variable   the record-store view's state (Quarry::View)
//   browser levels     4 + ...    the file browser's level list and, 4 bytes,
//                                 its current level (FileBrowser::Encode)
//   assignments        1          the assignment editor's state
//   layout flags       1          bit 0 browser pane shown, bit 1 player view
//   selected pane      1          index of the side pane shown
//   reserved           1          0, skipped on reading
//   split size         4          float: the browser pane's width
//
// A record is read whole before any of it is applied, so one that ends
// early or runs over changes nothing.
//
// The global record, a byte array under kMainViewPrefsKey in the shell's
// global settings: 1 byte selected pane, 16-bit count n, n 16-bit units of
// the file browser's path. The last editor closed writes it; an instance
// without a session record starts from it.

namespace Plexa {

/// The main view's one implementation; its sources are split by concept:
/// construction (MainViewImpl.cpp), layout, records, drops, update,
/// messages, keys, the main menu and the commands both run.
class MainViewImpl final : public MainView {
 public:
  /// Layout-flag bits.
  static constexpr std::uint8_t kBrowserShown = 1;
  static constexpr std::uint8_t kPlayerView = 2;
  /// The fixed tail of the session record: flags, pane, reserved, split size.
  static constexpr unsigned int kRecordTail = 7;
  /// The browser pane's state while the editor may be resized.
  static constexpr Vantor::Key32 kResizableState{"resizable"};
  /// The feature that offers the window sizes and the screen recorder.
  static constexpr Vantor::Key32 kScreenCaptureFeature{"ScreenCapture"};
  /// The window sizes offered: width by width x 0.5625.
  static constexpr int kWindowWidths[] = {1920, 1366, 1280, 1152, 1024};
  /// width x 0.5625 to the nearest integer (16:9).
  static constexpr int HeightOf(int width) noexcept { return (width * 9 + 8) / 16; }

  MainViewImpl(Instance& instance, Engine::Module& module);
  ~MainViewImpl() override;

  Engine::Module& GetModule() const override { return *mModule; }
  const HintFile& GetHints() const override { return *mHints; }
  void AddSidePane(Vantor::GLX::Style& style, Vantor::GLX::Object& pane, HintFile& hints,
                   Vantor::CStringView name) override;
  Quarry::View& GetDatabaseView() override { return *mNimbus; }
  FileBrowser& GetFileBrowser() override { return *mFileBrowser; }
  AssignmentEditor& GetAssignmentEditor() override { return *mAssignments; }
  ValueDisplay& GetValueDisplay() override { return mValueDisplay; }
  /// From the first attach to a window on, which makes the dialogs.
  ORV::PrefsDialog& GetPrefsDialog() override { return *mPrefs; }
  void ShowSidePane(Vantor::GLX::Object& pane) override;

  /// Shows the side pane at index in the browser pane.
  void SelectSidePane(unsigned int index);
  /// Places everything for the current layout flags.
  void BuildLayout();
  /// Shows or hides the browser pane.
  void OnClickBrowserButton();
  void TogglePlayerView();
  void OnClickInfo();

  /// The screen recorder stored on the view since its last start, or null.
  ORV::ScreenRecorder* GetScreenRecorder();
  /// A new recorder, stored in place of any earlier one, recording the window.
  void StartScreenRecorder();
  /// Ctrl+R: the stored recording, while it records, stopped into its video;
  /// while it makes its video, nothing; otherwise a new recording started.
  void ToggleScreenRecorder();
  /// The window at width by width x 0.5625 (rounded), kept on the screen
  /// that shows most of it: moved in only as far as it must, and no larger
  /// than the screen, which a notification then says.
  void SetWindowSize(int width);
  /// window moved onto screen as little as it can be, and on an axis where
  /// it is longer than the screen, as long as the screen from its near edge.
  static Vantor::GLX::Rect KeepOnScreen(const Vantor::GLX::Rect& window, const Vantor::GLX::Rect& screen) noexcept;
  /// Asks for a sound pack and installs it, showing the file browser.
  void InstallSoundpack();
  /// Fills the main menu; it is rebuilt at every opening.
  void PopulateMainMenu(Vantor::GLX::Menu& menu);
  /// The quick-start guide over the view on hints, then the view's own
  /// hints; unforced only while the guide should still be shown.
  void CreateTutorial(const HintFile& hints, bool force);
  /// Space on the first transport view of editor's header: play or stop,
  /// with command restart; false when the header holds none.
  static bool PressSpace(Editor& editor, bool command);

  std::uint8_t GetLayoutFlags() const noexcept { return mLayoutFlags; }
  void SetLayoutFlags(std::uint8_t flags) noexcept { mLayoutFlags = flags; }
  unsigned int GetSelectedPane() const noexcept { return mSelectedPane; }
  bool IsResizable() const noexcept { return mResizable; }
  Editor& GetEditor() const noexcept { return *mEditor; }
  HintPane& GetHintPane() noexcept { return mHintPane; }
  MissingSamplesDialog& GetMissingSamplesDialog() const noexcept { return *mMissing; }
  Vantor::GLX::Selector& GetPaneSelector() noexcept { return mPaneSelector; }
  Vantor::GLX::Object& GetBrowserPane() noexcept { return mBrowserPane; }
  HistoryView& GetHistoryView() noexcept { return *mHistory; }
  Vantor::GLX::Button& GetUndoButton() noexcept { return mUndo; }
  Vantor::GLX::Button& GetRedoButton() noexcept { return mRedo; }
  Vantor::GLX::Button& GetInfoButton() noexcept { return mInfo; }
  Vantor::GLX::Button& GetHeaderBrowserButton() noexcept { return mHeaderBrowserButton; }
  Vantor::GLX::Button& GetPaneBrowserButton() noexcept { return mPaneBrowserButton; }
  Vantor::GLX::Popup& GetMainMenuButton() noexcept { return mMainMenu; }

  /// The session record of the current state.
  Vantor::Array<unsigned char> EncodeSession() const;
  /// Applies a whole session record; false, changing nothing, for one that
  /// is not whole.
  bool DecodeSession(Vantor::ArrayViewOfType<const unsigned char> record);

  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  /// Grows a window of the user's size to the editor's where it is smaller
  /// (BuildNormalView), and turns on the player view a start was restored
  /// in (OnAttachWindow).
  void OnClock(float seconds) override;
  bool OnDropExternal(const Vantor::Object& data) override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  /// The commands' side of OnMessage; false for what the base takes.
  bool OnCommandMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);
  bool OnKeyDown(Vantor::GLX::Msg& msg);
  /// The shortcuts of unrepeated presses; kNotInTable for the other codes.
  enum class KeyResult { kHandled, kNotHandled, kNotInTable };
  KeyResult OnFirstPress(std::int16_t code);
  bool OnAnyPress(std::int16_t code);
  /// A dragged list of paths holding a sound pack is accepted; its drop installs them.
  bool AcceptsSoundPacks(Vantor::GLX::Msg& msg);
  void InstallDroppedSoundPacks(Vantor::GLX::Msg& msg);
  /// The pane browser button's and F8's toggle, animated while animations are on and the window may be resized.
  void ToggleBrowserPane();
  /// Ctrl+W: the window's own size (what the view measures), then 1280 x
  /// 720, then 1920 x 1080, then its own size again; from any other size,
  /// its own.
  void ToggleWindowSize();
  /// The window sized to what the view measures.
  void FitWindow();
  /// The window grown, on a side where it is smaller than what the view
  /// measures, to the view's size; a larger side is kept.
  void GrowWindowToView();
  /// Whether the window is width by height, to the pixel.
  bool WindowIs(float width, float height) const;
  /// Whether the window is at what the view measures: no size of the user's.
  bool WindowHasOwnSize() const;
  void AddScreenCaptureItems(Vantor::GLX::Menu& menu);
  void AddPlayerModeItem(Vantor::GLX::Menu& menu);
  void OnSessionNotification(unsigned int code);
  /// Stores the session record under kMainViewStateKey.
  void StoreSession();
  /// Applies the stored session record; false when there is none or it is not whole.
  bool RestoreSession();
  /// Whether record reads to its end with every field in place.
  bool IsWholeSession(Vantor::ArrayViewOfType<const unsigned char> record) const;
  /// The global record's pane and folder, else pane 0 at the factory folder.
  void OpenGlobalPlace();
  void StoreGlobalPlace() const;
  void BuildDialogs();

  void BuildHeader();
  void AddPanes();
  void ApplyResizable();
  void ListenToCommands();
  void ConnectButtons();
  void SetStyles();
  void AddPlayerButton();
  void RegisterFileTypes();
  void ArrangeBrowserPane();
  /// The player button, made plain when there is none.
  Vantor::GLX::Button& GetPlayerButton();
  void BuildPlayerView(Vantor::GLX::Button& player);
  void BuildNormalView(Vantor::GLX::Button& player);
  /// The window after a normal view's layout: fitted to the view, or, when
  /// keepsSize, kept at its size and grown to the view's where that is larger.
  void FollowLayout(bool keepsSize);
  void HideBrowserPane(Vantor::GLX::Object& header);
  void ShowBrowserPane();
  /// The name stored on pane, made empty when it has none.
  Vantor::CString& GetPaneName(Vantor::GLX::Object& pane);

  Vantor::Reference<Instance> mInstance;
  Vantor::Reference<Engine::Module> mModule;
  Vantor::SignalListener<unsigned int> mSessionListener;
  Vantor::SignalListener<unsigned int> mNetworkListener;
  Vantor::Reference<HintFile> mHints;
  Vantor::Reference<Styles> mStyles;
  bool mResizable = false;
  std::uint8_t mLayoutFlags = kBrowserShown;
  /// Restored in the player view, not yet turned on (OnClock).
  bool mPlayerViewPending = false;
  /// A layout of the user's size kept, not yet grown to the editor's (OnClock).
  bool mWindowGrowPending = false;
  /// The window took the editor's size once since it was attached: a size
  /// it has from then on is the user's (Ctrl+W).
  bool mWindowSized = false;
  std::uint8_t mSelectedPane = 0;
  Vantor::Array<Vantor::Reference<Vantor::GLX::Object>> mPanes;
  Vantor::GLX::Object mBrowserPane;
  Vantor::GLX::Object mBrowserHeader;
  Vantor::GLX::Object mTabBar;
  Vantor::GLX::Button mPaneBrowserButton;
  Vantor::GLX::Popup mMainMenu;
  Vantor::GLX::Selector mPaneSelector;
  Vantor::GLX::Button mHeaderBrowserButton;
  ValueDisplay mValueDisplay;
  Vantor::GLX::Button mUndo;
  Vantor::GLX::Button mRedo;
  Vantor::GLX::Button mInfo;
  Vantor::GLX::Object mPaneSeparator;
  Vantor::GLX::Object mGroupSeparator;
  Vantor::GLX::Object mValueSeparator;
  Vantor::GLX::Object mInfoSeparator;
  Vantor::Reference<Quarry::View> mNimbus;
  // Held, not embedded, like every pane: the selector keeps the page it
  // shows for as long as it lives.
  Vantor::Reference<FileBrowser> mFileBrowser;
  Vantor::Reference<AssignmentEditor> mAssignments;
  Vantor::Reference<HistoryView> mHistory;
  Vantor::Reference<Editor> mEditor;
  HintPane mHintPane;
  /// Made at the first attach to a window, over its foreground.
  Vantor::Reference<ORV::PrefsDialog, false> mPrefs;
  Vantor::Reference<MissingSamplesDialog, false> mMissing;
  bool mDialogsBuilt = false;
  /// The Setup dialog's part of the session record while the dialogs are not
  /// built (no window yet), as read; unread, what a new dialog starts with.
  std::uint8_t mPrefsRecord[2] = {0, 0};
  bool mPrefsRecordRead = false;
};

}  // namespace Plexa
