/*
 * Opens real editor windows on hosted instances and checks the layout, dialogs and stored records
 * of their main view. A test first opens an instance and then usually its editor, changes state
 * through the view or the instance, and runs frames where the effect comes from layout or timers.
 * Two stores matter: an instance's own settings hold its session record, while the global settings
 * hold the start values for an instance that has no record. Closing an editor or encoding a
 * plug-in chunk writes the session record, so tests look it up after that step.
 */
#include "audio/dsp/Sample.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/Callback.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/PresetMenuImpl.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/engine/Engine.h"
#include "product/engine/Product.h"
#include "services/nimbus/Local.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

// The main view of the product's editor windows: where it puts the editor,
// the browser pane and the dialogs, and what its session and global records
// bring back.

namespace Kerf::Testing {
namespace {

using Plexa::MainView;
using Plexa::MainViewImpl;
using Vantor::GLX::Object;

// Passes the size along, so the copy doesn't rely on a terminator; the wide string lets gtest
// compare contents and print both sides.
std::wstring Text(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

// GetParent returns a reference even for an object without a parent, in which case it refers to
// the shared null instance; the test is therefore one of address, not of a null pointer.
bool IsAttached(const Vantor::GLX::Core::Object& object) {
  return &object.GetParent() != Vantor::Detail::NullInstance<Vantor::GLX::Core::Object>::instance;
}

TEST_F(MainViewTest, AFreshStoreShowsTheBrowserPaneOnTheContentPaneWithTheFilesAtTheFactoryFolder) {
  Plexa::Instance& kerf = OpenKerf();
  MainViewImpl& view = OpenEditor();
  EXPECT_EQ(view.GetLayoutFlags(), MainViewImpl::kBrowserShown);
  EXPECT_EQ(view.GetSelectedPane(), 0u);
  EXPECT_EQ(&view.GetBrowserPane().GetParent(), &view);
  EXPECT_EQ(&view.GetEditor().GetParent(), &view);
  EXPECT_FALSE(IsAttached(view.GetHeaderBrowserButton())) << "the pane's own button shows it";
  EXPECT_EQ(view.GetPaneSelector().GetItemCount(), 4u);
  EXPECT_EQ(view.GetPaneSelector().GetIndex(), 0u);
  // Pages are compared by address: the selector must hold the view's own database view, not an
  // equal one.
  EXPECT_EQ(&view.GetPaneSelector().GetItem(0), &view.GetDatabaseView());
  EXPECT_EQ(Text(view.GetFileBrowser().GetPath()),
            Text(Plexa::GetFactoryPresetsFolder(kerf.GetEngine().GetEngineClass())));
  EXPECT_TRUE(view.GetPrefsDialog().IsA<ORV::PrefsDialog>());
}

TEST_F(MainViewTest, TheEditorsTypesListAsFilesTheSampleFormatsAsSamplesAndTheLocalLibraryKeepsTheTypes) {
  OpenKerf();
  MainViewImpl& view = OpenEditor();
  const Plexa::FileBrowser::FileTypes& types = view.GetFileBrowser().GetFileTypes();
  // Gives null for an extension that isn't listed, so a missing type fails the comparison instead
  // of indexing the list with kNotFound.
  const auto styleOf = [&types](const wchar_t* extension) -> const Vantor::GLX::Style* {
    const unsigned int at = types.Search(Vantor::WString(extension));
    return at == Plexa::FileBrowser::FileTypes::kNotFound ? nullptr : types[at].value.Get();
  };
  EXPECT_EQ(styleOf(L"kf"), &Plexa::styles->Get(Plexa::StyleID::kBrowserFileItem));
  for (const Vantor::WString& format : DSP::Sample::GetFormats())
    EXPECT_EQ(styleOf(format.GetData()), &Plexa::styles->Get(Plexa::StyleID::kBrowserSampleItem)) << Text(format);
  // The product's page opens its sample formats and "kf".
  const Vantor::Array<Vantor::WString> local = Plexa::Nimbus::GetLocalTypes();
  const Vantor::Array<Vantor::WString> opened = view.GetEditor().GetSupportedFileTypes();
  // Both sizes are asserted before the loop, which indexes the two arrays together up to local's
  // size. The extra one is "kf", which has to come last, after the sample formats.
  ASSERT_EQ(local.GetSize(), DSP::Sample::GetFormats().GetSize() + 1);
  ASSERT_EQ(local.GetSize(), opened.GetSize());
  for (unsigned int i = 0; i < local.GetSize(); ++i) EXPECT_EQ(Text(local[i]), Text(opened[i]));
  EXPECT_EQ(Text(local.GetLast()), L"kf");
}

TEST_F(MainViewTest, BuildLayoutPlacesTheBrowserPaneTheEditorAloneAndThePlayerView) {
  OpenKerf();
  // Replaces the whole feature set: for one key the stored value is 4 * (1 + 1) = 8 bytes, the
  // count 1 followed by the key's hash.
  EnableFeatures({"Player"});
  MainViewImpl& view = OpenEditor();
  // Page 0 is where a fresh view starts, so choosing page 2 lets the later check notice a layout
  // change that resets the selection.
  view.SelectSidePane(2);
  struct Case {
    std::uint8_t flags;
    bool browser;
    bool editor;
    bool player;
  };
  // The last row repeats the first, so the browser and editor must also come back after the player
  // view has taken them away.
  const Case cases[] = {{MainViewImpl::kBrowserShown, true, true, false},
                        {0, false, true, false},
                        {MainViewImpl::kPlayerView, false, false, true},
                        {MainViewImpl::kBrowserShown, true, true, false}};
  for (const Case& layout : cases) {
    SCOPED_TRACE(static_cast<int>(layout.flags));
    view.SetLayoutFlags(layout.flags);
    {
      // The inner block ends this scope right after BuildLayout, before the frame runs.
      const Vantor::GLX::AnimationScope still;
      view.BuildLayout();
    }
    Frame();
    EXPECT_EQ(IsAttached(view.GetBrowserPane()), layout.browser);
    EXPECT_EQ(IsAttached(view.GetEditor()), layout.editor);
    // The database view is a direct child of the main view just in the player layout; in the
    // others it must have some other parent.
    EXPECT_EQ(&view.GetDatabaseView().GetParent() == &view, layout.player);
    EXPECT_EQ(view.GetDatabaseView().BigViewEnabled(), layout.player);
    // The checks below concern the browser button and the pane selector, which this test doesn't
    // examine in the player layout.
    if (layout.player) continue;
    EXPECT_EQ(view.GetPaneSelector().GetIndex(), 2u) << "the assignments stay selected";
    EXPECT_EQ(IsAttached(view.GetHeaderBrowserButton()), !layout.browser);
    if (!layout.browser) {
      EXPECT_EQ(&view.GetHeaderBrowserButton().GetParent(), &view.GetEditor().EnableHeader());
    }
  }
}

TEST_F(MainViewTest, ThePlayerViewNeedsThePlayerFeature) {
  OpenKerf();
  MainViewImpl& view = OpenEditor();
  // This test enables no feature, so the toggle must leave both the flag and the attached editor
  // as they were.
  view.TogglePlayerView();
  EXPECT_EQ(view.GetLayoutFlags() & MainViewImpl::kPlayerView, 0);
  EXPECT_TRUE(IsAttached(view.GetEditor()));
}

TEST_F(MainViewTest, ThePreferencesCommandOpensAndClosesSetup) {
  Plexa::Instance& kerf = OpenKerf();
  MainViewImpl& view = OpenEditor();
  // The application shows Setup on its first start; the command turns it over either way.
  const bool first = view.GetPrefsDialog().IsVisible();
  // With Setup visible at first the expected states are false, then true; with it hidden, true,
  // then false. Two commands thus end where the test began.
  for (const bool open : {!first, first}) {
    kerf.Notify(Vantor::Key32("Preferences"));
    Frame();
    EXPECT_EQ(view.GetPrefsDialog().IsVisible(), open);
  }
}

// Setup left open at quit used to be stored as closed: the window had let the dialog go before the
// view stored its session.
TEST_F(MainViewTest, SetupIsStoredAsTheEditorClosedOnItAndReopensSo) {
  Plexa::Instance& kerf = OpenKerf();
  // Both rounds use the same instance, so the second opens its editor on the record the first
  // left. Each calls Show first and so doesn't depend on what that record restored.
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "left open on its second page" : "closed on its second page");
    MainViewImpl& view = OpenEditor();
    ORV::PrefsDialog& prefs = view.GetPrefsDialog();
    prefs.Show();
    prefs.SetIndex(1);
    // Hiding comes after the page is chosen: the page must survive in the record though the dialog
    // is closed, giving the bytes 0 and 1.
    if (!open) prefs.Hide();
    Frame();
    CloseEditor();
    // Looked up after CloseEditor, since closing is what stores the session. Byte 0 tells whether
    // Setup was open, byte 1 its page.
    const ORV::Bytes* record = ORV::FindSetting(kerf.GetSettings(), MainView::kMainViewStateKey);
    ASSERT_NE(record, nullptr);
    ASSERT_GE(record->GetValue().GetSize(), 2u);
    EXPECT_EQ(record->GetValue()[0], open ? 1 : 0);
    EXPECT_EQ(record->GetValue()[1], 1);
    MainViewImpl& again = OpenEditor();
    Frame();
    EXPECT_EQ(again.GetPrefsDialog().IsVisible(), open);
    EXPECT_EQ(again.GetPrefsDialog().GetPageIndex(), 1u);
    CloseEditor();
  }
}

/// The preset menu in the editor's header.
const Plexa::PresetMenuImpl* FindPresetMenu(const Vantor::GLX::Core::Object& object) {
  // Searches depth first, visiting children from the last to the first, and returns the first
  // match, or null when the subtree holds none.
  if (object.IsA<Plexa::PresetMenuImpl>()) return &static_cast<const Plexa::PresetMenuImpl&>(object);
  for (const Vantor::GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
    if (const Plexa::PresetMenuImpl* found = FindPresetMenu(*child)) return found;
  return nullptr;
}

// A window that cannot be resized takes the page's natural size at every
// start: the header's embed indicator, shown for the factory preset of a first
// start and not for a loop dropped since, made the next start 24 px narrower.
TEST_F(MainViewTest, TheEmbedIndicatorTakesItsRoomFromTheNameSoThePageKeepsItsWidth) {
  const std::string loop = mHome + "/loop.wav";
  // Writes half a second of a 440 Hz mono tone, 22050 samples at 44100 Hz. A status other than 0,
  // such as when sox isn't installed, ends the test here.
  ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + loop + "' synth 0.5 sine 440").c_str()), 0);
  OpenKerf();
  MainViewImpl& view = OpenEditor();
  const Plexa::PresetMenuImpl* menu = FindPresetMenu(view);
  ASSERT_NE(menu, nullptr);
  const auto shown = [&] { return IsAttached(menu->GetEmbedIndicator()); };
  // Being attached isn't enough: the indicator has to be laid out too, or its width of 0 would
  // make the sum at the end meaningless.
  ASSERT_TRUE(FrameUntil([&] { return shown() && menu->GetEmbedIndicator().GetSize().width > 0; }))
      << "the factory preset embeds its loop";
  const float page = view.GetLayoutData().measured_size.width;
  const float name = menu->GetDropDown().GetSize().width;
  const float indicator = menu->GetEmbedIndicator().GetSize().width;
  ASSERT_TRUE(view.GetEditor().Open(Wide(loop).GetView()));
  // Waits for the name's new width as well as the indicator's removal, because the widths are read
  // next and need the new layout. If the name never changes width, the wait fails the test.
  ASSERT_TRUE(FrameUntil([&] { return !shown() && menu->GetDropDown().GetSize().width != name; }));
  EXPECT_EQ(view.GetLayoutData().measured_size.width, page);
  // With a name 200 wide and an indicator of 24, the name must become 224 while the page's
  // measured width stays equal.
  EXPECT_EQ(menu->GetDropDown().GetSize().width, name + indicator) << "the name takes the indicator's room";
}

TEST_F(MainViewTest, AMissingSampleOpensMissingSamplesOverTheEditor) {
  const std::string loop = mHome + "/loop.wav";
  ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + loop + "' synth 0.5 sine 440").c_str()), 0);
  // Declared outside the block so that the state outlives the instance that wrote it.
  Vantor::Array<unsigned char> chunk;
  {
    Plexa::Instance& kerf = OpenKerf();
    static_cast<Engine&>(kerf.GetEngine()).SetSample(*DSP::Sample::Retrieve(Wide(loop).GetView()), false);
    kerf.OnGetPluginChunk(chunk);
  }
  // The pool goes with the last instance, so nothing holds the loop once it is gone.
  mHosts.clear();
  // The file must exist until the chunk has been taken, and be gone before the chunk is loaded
  // again below.
  std::filesystem::remove(loop);

  Plexa::Instance& kerf = OpenKerf();
  MainViewImpl& view = OpenEditor();
  // Confirms the dialog starts hidden, so its later appearance comes from loading the chunk.
  EXPECT_FALSE(view.GetMissingSamplesDialog().IsVisible());
  kerf.OnSetPluginChunk(chunk.GetView());
  ASSERT_TRUE(FrameUntil([&] { return view.GetMissingSamplesDialog().IsVisible(); }));
  Vantor::GLX::Core::Window& window = view.GetWindow();
  // Checked before the cast below, which is valid only for this window type.
  ASSERT_TRUE(window.IsA<Vantor::GLX::Window>());
  EXPECT_EQ(&view.GetMissingSamplesDialog().GetParent(), &static_cast<Vantor::GLX::Window&>(window).GetForeground());
  ASSERT_EQ(view.GetMissingSamplesDialog().GetFiles().GetSize(), 1u);
  EXPECT_EQ(Text(view.GetMissingSamplesDialog().GetFiles()[0]), Text(Wide(loop)));
}

// A view that never met a window (a start without a display) used to store
// Setup as closed, and the next start with a window did not show it.
TEST_F(MainViewTest, AViewWithoutAWindowKeepsSetupAsItFoundIt) {
  Plexa::Instance& kerf = OpenKerf();
  MainViewImpl& shown = OpenEditor();
  shown.GetPrefsDialog().Hide();
  // A record encoded by a real view serves as the template. Only its first two bytes are changed,
  // so the remaining fields still decode.
  Vantor::Array<unsigned char> closedOnPage3 = shown.EncodeSession();
  ASSERT_GE(closedOnPage3.GetSize(), 2u);
  closedOnPage3[0] = 0;
  closedOnPage3[1] = 3;
  // A null decoded stands for a start without any record, where Setup counts as open on page 0.
  const struct {
    const char* name;
    const Vantor::Array<unsigned char>* decoded;
    std::uint8_t open;
    std::uint8_t page;
  } cases[] = {{"a first start", nullptr, 1, 0}, {"a record of Setup closed on page 3", &closedOnPage3, 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built directly instead of through OpenEditor, so it isn't put into a window; each case gets
    // a new view and carries nothing over from the one before.
    const Vantor::Reference<MainViewImpl> windowless(*new (Vantor::Heap{}) MainViewImpl(kerf, kerf.GetEngine()));
    if (c.decoded) {
      ASSERT_TRUE(windowless->DecodeSession(c.decoded->GetView()));
    }
    const Vantor::Array<unsigned char> record = windowless->EncodeSession();
    ASSERT_GE(record.GetSize(), 2u);
    EXPECT_EQ(record[0], c.open);
    EXPECT_EQ(record[1], c.page);
  }
}

TEST_F(MainViewTest, TheSessionRecordInTheSettingsReadsFieldByField) {
  Plexa::Instance& kerf = OpenKerf();
  MainViewImpl& view = OpenEditor();
  view.SelectSidePane(2);
  Vantor::Array<unsigned char> chunk;
  // Called for its side effect: encoding the plug-in state also stores the session record. The
  // chunk itself isn't read.
  kerf.OnGetPluginChunk(chunk);
  const ORV::Bytes* record = ORV::FindSetting(kerf.GetSettings(), MainView::kMainViewStateKey);
  ASSERT_NE(record, nullptr) << "stored as the settings were encoded";
  Vantor::Data::Decoder decoder(record->GetValue().GetView());
  // Starts at 9, a value neither check accepts, so a decode that writes nothing can't pass. The
  // 99, 9 and -1 further down serve the same end.
  std::uint8_t prefs[2] = {9, 9};
  Vantor::Data::Decode(decoder, prefs);
  EXPECT_EQ(prefs[0], view.GetPrefsDialog().IsVisible() ? 1 : 0);
  EXPECT_EQ(prefs[1], 0) << "on its first page";
  Quarry::View::Repository repository;
  Quarry::View::States states;
  ASSERT_TRUE(Quarry::View::ReadState(decoder, repository, states)) << "the content pane's state";
  EXPECT_EQ(repository, view.GetDatabaseView().GetRepository());
  Vantor::Array<Plexa::FileBrowser::DirState> levels;
  Vantor::Data::Decode(decoder, levels);
  std::uint32_t level = 99;
  Vantor::Data::Decode(decoder, level);
  ASSERT_FALSE(levels.Empty());
  // The level is an index into the folder states just read, hence the check that there is at least
  // one.
  EXPECT_LT(level, levels.GetSize());
  std::uint8_t assignments = 0, flags = 0, pane = 0, reserved = 9;
  float split = -1.0f;
  // The order of this list is the order of the bytes in the record. The assignments byte is read
  // to move the decoder on, and its value isn't checked.
  for (std::uint8_t* field : {&assignments, &flags, &pane, &reserved}) Vantor::Data::Decode(decoder, *field);
  Vantor::Data::Decode(decoder, split);
  EXPECT_EQ(flags, MainViewImpl::kBrowserShown);
  EXPECT_EQ(pane, 2);
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(split, view.GetSplitSize(view.GetBrowserPane()));
  EXPECT_FALSE(decoder.IsFailed());
  // Nothing may follow the split size, which makes it the last four bytes of the record; the split
  // size test below patches it there.
  EXPECT_TRUE(decoder.AtEnd());
}

TEST_F(MainViewTest, ClosingOnFilesStartsAnotherInstanceWithoutARecordOnFilesAtThatFolder) {
  const std::string folder = mHome + "/loops/";
  std::filesystem::create_directories(folder);
  OpenKerf();
  MainViewImpl& first = OpenEditor(0);
  // Page 1 is the file browser; the page and the folder are both set before closing, which writes
  // them to the global record.
  first.SelectSidePane(1);
  first.GetFileBrowser().Open(Wide(folder).GetView(), false);
  CloseEditor(0);

  const ORV::Bytes* global = ORV::FindSetting(ORV::global->GetSettings(), MainView::kMainViewPrefsKey);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->GetValue()[0], 1) << "the pane byte";

  // The second instance has no session record of its own, so its pane and folder must come from
  // the global one.
  OpenKerf();
  MainViewImpl& second = OpenEditor(1);
  EXPECT_EQ(second.GetSelectedPane(), 1u);
  EXPECT_EQ(second.GetPaneSelector().GetIndex(), 1u);
  EXPECT_EQ(Text(second.GetFileBrowser().GetPath()), Text(Wide(folder)));
}

// The pane used to stay at the root when the folder it was to open had gone, as the factory folder has
// before the content is installed.
TEST_F(MainViewTest, AStartFolderThatIsGoneOpensTheFilesAtTheHomeFolder) {
  const std::string home = mHome + "/home/";
  std::filesystem::create_directories(home);
  const char* previous = std::getenv("HOME");
  // Copies the value, because the pointer from getenv may no longer hold it once setenv has
  // changed HOME.
  const std::string kept = previous ? previous : "";
  setenv("HOME", home.c_str(), 1);
  const std::string folder = mHome + "/loops/";
  std::filesystem::create_directories(folder);
  OpenKerf();
  OpenEditor(0).GetFileBrowser().Open(Wide(folder).GetView(), false);
  CloseEditor(0);
  // Removed after the editor has closed, so the folder still existed when it was stored and is
  // missing when the next editor opens.
  std::filesystem::remove_all(folder);
  OpenKerf();
  // The path is copied and HOME put back before the comparison, so the changed HOME doesn't reach
  // past this test whichever way it ends.
  const std::wstring path = Text(OpenEditor(1).GetFileBrowser().GetPath());
  if (previous)
    setenv("HOME", kept.c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_EQ(path, Text(Wide(home)));
}

/// The product's answers, but for an editor page that may be resized.
Vantor::Array<unsigned char> ResizableEditorPage(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument) {
  // Answers the request for the editor page itself and hands every other key to the product's own
  // callback.
  if (key != MainView::kEditorPageRequest) return Callback(key, argument);
  auto& instance = *static_cast<Plexa::Instance*>(Plexa::ReadAddress(argument));
  auto* page = new (Vantor::Heap{}) Plexa::Editor(instance.GetEngine());
  Vantor::GLX::SetFlag(*page, Vantor::GLX::kResizeX, true);
  // The cast comes before the address is taken, so that what is written is the address of the
  // Object base, which can differ from that of the Editor.
  return Plexa::WriteAddress(static_cast<Object*>(page));
}

TEST_F(MainViewTest, TheStoredSplitSizeIsTakenOnlyWhileTheEditorMayBeResized) {
  constexpr float kStored = 400.0f;
  for (const bool resizable : {false, true}) {
    SCOPED_TRACE(resizable);
    // RegisterCallback returns the table it replaces. That one is put back as soon as the editor
    // has its page, ahead of the assertion that could leave the test early.
    const Plexa::CallbackTable product = Plexa::RegisterCallback(resizable ? &ResizableEditorPage : &Callback);
    OpenKerf();
    // Hosts from earlier rounds stay in the list, so the new instance is the last: index 0 in the
    // first round, 1 in the second.
    MainViewImpl& view = OpenEditor(static_cast<unsigned int>(mHosts.size() - 1));
    Plexa::RegisterCallback(product);
    ASSERT_EQ(view.IsResizable(), resizable);
    EXPECT_EQ(view.GetBrowserPane().CheckState(MainViewImpl::kResizableState), resizable);
    const float before = view.GetSplitSize(view.GetBrowserPane());
    Vantor::Array<unsigned char> record = view.EncodeSession();
    // Overwrites the final four bytes, where the split size lies. memcpy is used since that
    // position needn't be aligned for a float.
    std::memcpy(record.GetData() + record.GetSize() - sizeof kStored, &kStored, sizeof kStored);
    // Decoding has to succeed in both rounds: a page of fixed size ignores the stored 400 and
    // keeps its split, but doesn't reject the record.
    ASSERT_TRUE(view.DecodeSession(record.GetView()));
    EXPECT_EQ(view.GetSplitSize(view.GetBrowserPane()), resizable ? kStored : before);
  }
}

// Each field used to be applied as it was read, so a record that ended early
// changed what came before its end.
TEST_F(MainViewTest, ARecordCutShortAnywhereChangesNothing) {
  OpenKerf();
  MainViewImpl& view = OpenEditor();
  const std::string folder = mHome + "/kept/";
  std::filesystem::create_directories(folder);
  view.GetFileBrowser().Open(Wide(folder).GetView(), false);
  view.SetLayoutFlags(0);
  view.SelectSidePane(3);
  const Vantor::Array<unsigned char> record = view.EncodeSession();
  // Flags, pane and folder are all moved away from what the record holds, so any one of them
  // applied from a cut record would show.
  view.SetLayoutFlags(MainViewImpl::kBrowserShown);
  view.SelectSidePane(1);
  view.GetFileBrowser().Open(Wide(mHome + "/").GetView(), false);
  // Runs from an empty record to one a single byte short. The view isn't reset between sizes, so a
  // change made by one would also fail those after it.
  for (unsigned int size = 0; size < record.GetSize(); ++size) {
    SCOPED_TRACE(size);
    // A copy of exactly that size, so that a read past it is a sanitizer's error.
    const Vantor::Array<unsigned char> cut(Vantor::ArrayViewOfType<const unsigned char>(record.GetData(), size));
    EXPECT_FALSE(view.DecodeSession(cut.GetView()));
    EXPECT_EQ(view.GetLayoutFlags(), MainViewImpl::kBrowserShown);
    EXPECT_EQ(view.GetSelectedPane(), 1u);
    EXPECT_EQ(Text(view.GetFileBrowser().GetPath()), Text(Wide(mHome + "/")));
  }
  // The full record must still be accepted and bring back all three values, which shows that the
  // refusals came from the missing bytes.
  EXPECT_TRUE(view.DecodeSession(record.GetView()));
  EXPECT_EQ(view.GetLayoutFlags(), 0);
  EXPECT_EQ(view.GetSelectedPane(), 3u);
  EXPECT_EQ(Text(view.GetFileBrowser().GetPath()), Text(Wide(folder)));
}

}  // namespace
}  // namespace Kerf::Testing
