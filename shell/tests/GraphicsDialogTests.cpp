/*
 * Builds the graphics page of a preferences dialog over an open editor and checks what its rows
 * show, what they store and how often the editor opens again. The fixture starts a host, opens the
 * editor and creates the dialog; a test then makes its page through Make and acts on it with
 * emitted messages. Results are read back from the settings and the graphics configuration in
 * global, not from the page alone. A restart shows up as one more editor opening after a tick, so
 * a test takes its baseline from Openings before it acts.
 */
#include "shell/GraphicsDialog.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/Platform.h"
#include "shell/GlobalSettings.h"
#include "shell/InterfaceSettings.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ORV::Testing {
namespace {

using namespace Vantor;
using Data::Detail::Setter;
using GLXObject = GLX::Object;
using Configuration = GraphicsDialog::Configuration;
using Chooser = GraphicsDialog::Chooser;

constexpr unsigned int kProduct = TestInstance::kProductID;

std::wstring Text(const GLXObject& object) {
  const WString& text = GLX::GetText(object, Key32());
  return std::wstring(text.begin(), text.end());
}

/// The key of the interface scale, worked out here from its definition.
std::uint32_t ScaleKey(unsigned int id, const char* kind) {
  // Two rounds of "times 33 plus the next part", in unsigned arithmetic that wraps on overflow.
  // With 2 and 5 as the two name hashes and id 3, the result is (2 * 33 + 3) * 33 + 5 = 2282.
  return (Key32("Scale").GetValue() * 33u + id) * 33u + Key32(kind).GetValue();
}

// A missing setting and one stored with no bytes both come back as an empty vector, so a test for
// emptiness can't tell them apart.
std::vector<unsigned char> Stored(std::uint32_t key) {
  const Bytes* bytes = FindSetting(global->GetSettings(), Key32(key));
  return bytes ? std::vector<unsigned char>(bytes->GetValue().begin(), bytes->GetValue().end())
               : std::vector<unsigned char>{};
}

void Store(std::uint32_t key, std::vector<unsigned char> bytes) {
  StoreSetting(global->GetSettings(), Key32(key), Array<unsigned char>({bytes.data(), unsigned(bytes.size())}));
}

// Copies the float's memory as it lies, so the bytes follow the machine's order. 1.25f is
// 0x3FA00000, which a little-endian machine lays out as 00 00 A0 3F.
std::vector<unsigned char> FloatBytes(float value) {
  std::vector<unsigned char> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

/// An open editor with a Setup dialog over it; the page is made by each test.
class GraphicsDialogTest : public EditorTest {
 protected:
  // The order matters: the dialog is built on the editor's foreground and the running instance, so
  // both must exist first.
  void SetUp() override {
    EditorTest::SetUp();
    mInstance = &StartHost();
    OpenEditor();
    mDialog = new (Heap{}) PrefsDialog(Editor().GetForeground(), *mInstance);
  }
  // The application type is a global that some tests switch to a plug-in kind; without the reset
  // the next test would start as that kind. The dialog reference is dropped before the base
  // fixture tears down.
  void TearDown() override {
    System::kApplicationType = System::kApplicationStandalone;
    mDialog = nullptr;
    EditorTest::TearDown();
  }

  // Updates the page at once, so its rows already show the stored values when the test gets it.
  // Settings stored after this call need another OnUpdate before they show.
  GraphicsDialog& Make(bool resizable, const Configuration& configuration) {
    GraphicsDialog& page = *new (Heap{}) GraphicsDialog(*mDialog, resizable, configuration);
    page.OnUpdate();
    return page;
  }
  static Configuration Options(std::initializer_list<std::pair<Key32, unsigned int>> options) {
    Configuration configuration;
    for (const auto& [key, value] : options) configuration.Insert(key, value);
    return configuration;
  }
  // Keeps the order in which the page lists its toggles, so comparing the result checks their
  // order as well as their texts.
  static std::vector<std::wstring> Labels(const GraphicsDialog& page) {
    std::vector<std::wstring> labels;
    for (const GraphicsDialog::Toggle* toggle : page.GetOptions()) labels.push_back(Text(*toggle));
    return labels;
  }
  static bool Press(GLXObject& target) {
    Data::Dynamic data;
    return GLX::Event::Emit(target, GLX::MsgID::kMouseDown, std::move(data));
  }
  /// Opens the row's menu through its popup, with the dialog shown; the menu.
  GLX::Menu& OpenMenu(Chooser& row) {
    // The dialog is shown and its first tab chosen before the popup opens; the menu is then picked
    // up from the row's kMenu property, not from a return value.
    mDialog->Show();
    mDialog->SetIndex(0);
    row.GetBehaviour().Open();
    GLXObject* menu = Setter<GLXObject>::Get(row, GLX::Property::kMenu);
    EXPECT_TRUE(menu && menu->IsA<GLX::Menu>()) << "the menu opened";
    // The fatal ASSERT macros return without a value, which a function returning a reference can't
    // do, so a missing menu ends the process here before it is dereferenced.
    if (!menu) std::abort();
    return static_cast<GLX::Menu&>(*menu);
  }
  /// The texts of the entries under object, depth first.
  static void Items(GLXObject& object, std::vector<GLXObject*>& items) {
    // Walks from the last child back through GetPrevious, which yields menu entries from top to
    // bottom. An object without text is left out, but its children are still visited; one with
    // text comes before its own descendants.
    for (GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious()) {
      GLXObject& entry = static_cast<GLXObject&>(*child);
      if (!GLX::GetText(entry, Key32()).Empty()) items.push_back(&entry);
      Items(entry, items);
    }
  }
  static std::vector<std::wstring> Items(GLX::Menu& menu) {
    std::vector<GLXObject*> entries;
    Items(menu, entries);
    std::vector<std::wstring> items;
    for (GLXObject* entry : entries) items.push_back(Text(*entry));
    return items;
  }
  /// The editor openings so far, after the pending tick.
  unsigned int Openings() {
    // The tick lets a requested restart happen before the count is read. The call therefore has an
    // effect of its own, and a test may make it for the tick alone.
    Tick();
    return mInstance->viewsMade;
  }

  TestInstance* mInstance = nullptr;
  Reference<PrefsDialog, false> mDialog;
};

TEST_F(GraphicsDialogTest, TheScaleKeysSeparateTheApplicationFromBothPlugIns) {
  EXPECT_EQ(StyleSheetScaleKey(kProduct).GetValue(), ScaleKey(kProduct, "Standalone"));
  // Both plug-in kinds must arrive at the same key, made with "Plugin" where the application has
  // "Standalone".
  for (unsigned char type : {System::kApplicationVST, System::kApplicationAudioUnit}) {
    System::kApplicationType = type;
    EXPECT_EQ(StyleSheetScaleKey(kProduct).GetValue(), ScaleKey(kProduct, "Plugin")) << int(type);
  }
}

TEST_F(GraphicsDialogTest, LargeInTheApplicationStoresItsFourBytesUnderItsKeyOnlyAndRestartsOnce) {
  const unsigned int before = Openings();
  SetStyleSheetScale(kProduct, 1.25f);
  // The expected bytes are 1.25f, 0x3FA00000, lowest byte first.
  EXPECT_EQ(Stored(ScaleKey(kProduct, "Standalone")), (std::vector<unsigned char>{0x00, 0x00, 0xA0, 0x3F}));
  EXPECT_TRUE(Stored(ScaleKey(kProduct, "Plugin")).empty());
  EXPECT_EQ(Openings(), before + 1);
  // The second argument is the default. It differs from the stored 1.25, so getting 1.25 back
  // shows that the setting was read.
  EXPECT_EQ(GetStyleSheetScale(kProduct, 1.125f), 1.25f);
  System::kApplicationType = System::kApplicationVST;
  EXPECT_EQ(GetStyleSheetScale(kProduct, 1.125f), 1.125f) << "a plug-in keeps its own";
  SetStyleSheetScale(kProduct, 1.5f);
  // Called for its tick: the restart asked for by the line above is handled while the type is
  // still VST.
  Openings();
  System::kApplicationType = System::kApplicationAudioUnit;
  EXPECT_EQ(GetStyleSheetScale(kProduct, 1.125f), 1.5f) << "both plug-in kinds share theirs";
}

TEST_F(GraphicsDialogTest, AStoredScaleThatIsNoSizeInRangeReadsAsTheDefault) {
  // Whatever lay in the settings file used to be read as a scale.
  const std::uint32_t key = ScaleKey(kProduct, "Standalone");
  // The first two entries have the wrong length. The five-byte one begins with the bytes of 1.25f,
  // so a reader that ignored the length would return 1.25 instead of the default. The others have
  // four bytes but are not finite or lie outside the range.
  const std::vector<std::vector<unsigned char>> bad = {{0x00, 0x00, 0xA0},
                                                       {0x00, 0x00, 0xA0, 0x3F, 0x00},
                                                       FloatBytes(std::numeric_limits<float>::quiet_NaN()),
                                                       FloatBytes(std::numeric_limits<float>::infinity()),
                                                       FloatBytes(0.5f),
                                                       FloatBytes(2.0f),
                                                       FloatBytes(0)};
  for (const auto& bytes : bad) {
    Store(key, bytes);
    EXPECT_EQ(GetStyleSheetScale(kProduct, 1.125f), 1.125f) << bytes.size();
  }
  // 1.3 matches none of the menu's sizes. It is still returned, so the check is on the range and
  // not on membership in the list.
  Store(key, FloatBytes(1.3f));
  EXPECT_EQ(GetStyleSheetScale(kProduct, 1.125f), 1.3f) << "in range, if no row";
}

TEST_F(GraphicsDialogTest, TheSizeRowShowsTheStoredSizeMediumWithoutOneAndNothingForAnOddScale) {
  GraphicsDialog& page = Make(false, Options({}));
  EXPECT_EQ(Text(page.GetSizeRow().value), L"Medium");
  Store(ScaleKey(kProduct, "Standalone"), FloatBytes(1.75f));
  page.OnUpdate();
  EXPECT_EQ(Text(page.GetSizeRow().value), L"Huge");
  // Made while 1.75 is still stored, so this page first shows Huge. Storing 1.3 and updating then
  // finds no matching size and leaves that text in place.
  GraphicsDialog& odd = Make(false, Options({}));
  Store(ScaleKey(kProduct, "Standalone"), FloatBytes(1.3f));
  odd.OnUpdate();
  EXPECT_EQ(Text(odd.GetSizeRow().value), L"Huge") << "no row matches: the text stays";
}

TEST_F(GraphicsDialogTest, TheSizeMenuListsTheFiveSizesAndAChoiceStoresItAndRestarts) {
  GraphicsDialog& page = Make(false, Options({}));
  GLX::Menu& menu = OpenMenu(page.GetSizeRow());
  EXPECT_EQ(Items(menu), (std::vector<std::wstring>{L"Compact", L"Medium", L"Large", L"Extra Large", L"Huge"}));
  const unsigned int before = Openings();
  Data::Dynamic choice;
  // Index 1 is the second entry, Medium, which stands for 1.125. It is already the size in use,
  // yet choosing it still stores the value and restarts.
  Setter<unsigned int>::Set(choice, GLX::Property::kIndex, 1);
  GLX::Event::Emit(menu, GLX::MsgID::kMenuSelect, std::move(choice));
  EXPECT_EQ(Stored(ScaleKey(kProduct, "Standalone")), FloatBytes(1.125f)) << "the size in use, stored again";
  EXPECT_EQ(Openings(), before + 1);
}

// The menu marked no size.
TEST_F(GraphicsDialogTest, TheSizeMenuMarksTheSizeInUseAlone) {
  // The scale must be stored before the page is made, since Make updates the page from the
  // settings. Both pairs deduce to float and const wchar_t*, so names of different lengths fit in
  // one list.
  for (const auto& [scale, name] : {std::pair{1.125f, L"Medium"}, std::pair{1.75f, L"Huge"}}) {
    Store(ScaleKey(kProduct, "Standalone"), FloatBytes(scale));
    GraphicsDialog& page = Make(false, Options({}));
    std::vector<GLXObject*> entries;
    Items(OpenMenu(page.GetSizeRow()), entries);
    // Collecting the marked entries, instead of testing the expected one, makes a second mark fail
    // the test too.
    std::vector<std::wstring> marked;
    for (GLXObject* entry : entries)
      if (entry->CheckState(GLX::kSelected)) marked.push_back(Text(*entry));
    EXPECT_EQ(marked, std::vector<std::wstring>{name});
  }
}

TEST_F(GraphicsDialogTest, AResizableWindowGetsFullscreenAndNoSizeRowAPlugInTheOpposite) {
  // kPG is reported as 0 and its toggle is expected all the same: a toggle appears because its key
  // is present, whatever the value.
  const Configuration reported = Options({{GraphicsDialog::kHD, 1},
                                          {GraphicsDialog::kAA, 1},
                                          {GraphicsDialog::kPG, 0},
                                          {GraphicsDialog::kTX, 1},
                                          {GraphicsDialog::kFS, 1}});
  GraphicsDialog& resizable = Make(true, reported);
  EXPECT_FALSE(resizable.GetSizeRow().HasWindow());
  // An object without a parent refers to the shared null instance, so a detached row is recognised
  // by that address and not by a null pointer.
  EXPECT_EQ(&resizable.GetSizeRow().GetParent(), Vantor::Detail::NullInstance<GLX::Core::Object>::instance);
  // The labels don't follow the order of insertion above: kHD went in first, but Anti-Aliasing
  // leads the list.
  EXPECT_EQ(Labels(resizable), (std::vector<std::wstring>{L"Anti-Aliasing", L"True Fullscreen", L"DPI Aware",
                                                          L"Shaders", L"Texture Rendering"}));
  GraphicsDialog& fixed = Make(false, reported);
  EXPECT_EQ(&fixed.GetSizeRow().GetParent(), &fixed.GetViewSection().GetBody());
  EXPECT_EQ(Labels(fixed),
            (std::vector<std::wstring>{L"Anti-Aliasing", L"DPI Aware", L"Shaders", L"Texture Rendering"}));
  EXPECT_EQ(&fixed.GetRendererRow().GetParent(), Vantor::Detail::NullInstance<GLX::Core::Object>::instance)
      << "GLX reports no renderer kind";
}

TEST_F(GraphicsDialogTest, ARendererOfTwoKindsShowsItsRowAndItsOwnTextureOption) {
  // Both kTX and kD3DTX are reported, but with Direct3D as the renderer just the second becomes a
  // toggle, labelled with "(D3D)".
  const Configuration reported = Options({{GraphicsDialog::kRenderer, GraphicsDialog::kDirect3D.GetValue()},
                                          {GraphicsDialog::kAA, 0},
                                          {GraphicsDialog::kTX, 1},
                                          {GraphicsDialog::kD3DTX, 1}});
  GraphicsDialog& page = Make(false, reported);
  EXPECT_EQ(&page.GetRendererRow().GetParent(), &page.GetEngineSection().GetBody());
  EXPECT_EQ(Text(page.GetRendererRow().value), L"Direct3D");
  std::vector<std::wstring> labels = Labels(page);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Anti-Aliasing", L"Texture Rendering (D3D)"}));
  GLX::Menu& menu = OpenMenu(page.GetRendererRow());
  EXPECT_EQ(Items(menu), (std::vector<std::wstring>{L"OpenGL", L"Direct3D"}));
  std::vector<GLXObject*> entries;
  Items(menu, entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0]->CheckState(GLX::kSelected));
  EXPECT_TRUE(entries[1]->CheckState(GLX::kSelected));
  const unsigned int before = Openings();
  Data::Dynamic click;
  // The press goes straight to the OpenGL entry, as the menu would receive it from the mouse, and
  // must change the stored renderer and restart once.
  GLX::Event::Send(*entries[0], *entries[0], GLX::MsgID::kMouseDown, std::move(click));
  const unsigned int off = 0;
  // off is what SearchValue points to if the key is missing, so the result can be dereferenced and
  // the comparison fails instead of crashing.
  EXPECT_EQ(*global->GetGraphicsConfiguration().SearchValue(GraphicsDialog::kRenderer, &off),
            GraphicsDialog::kOpenGL.GetValue());
  EXPECT_EQ(Openings(), before + 1);

  GraphicsDialog& opengl = Make(false, Options({{GraphicsDialog::kRenderer, GraphicsDialog::kOpenGL.GetValue()}}));
  EXPECT_EQ(Text(opengl.GetRendererRow().value), L"OpenGL");
}

TEST_F(GraphicsDialogTest, APressOnTheRendererRowIsNoOptionToggle) {
  // The row sits among the toggles; its popup takes the press.
  GraphicsDialog& page = Make(false, Options({{GraphicsDialog::kRenderer, GraphicsDialog::kOpenGL.GetValue()}}));
  const unsigned int before = Openings();
  Press(page.GetRendererRow());
  // A toggle's ID is the configuration key it writes. Had the row acted as a toggle, the press
  // would have left an entry under the row's own ID.
  EXPECT_EQ(global->GetGraphicsConfiguration().Search(page.GetRendererRow().GetID()), Configuration::kNotFound);
  EXPECT_EQ(Openings(), before);
}

TEST_F(GraphicsDialogTest, ToggleStatesFollowTheRunningConfiguration) {
  // The configuration passed in decides which toggles exist; whether one is selected comes from
  // the renderer's running configuration, so the 1 given here says nothing about the state.
  GraphicsDialog& page = Make(false, Options({{GraphicsDialog::kAA, 1}}));
  ASSERT_EQ(page.GetOptions().GetSize(), 1u);
  GraphicsDialog::Toggle& aa = *page.GetOptions()[0];
  EXPECT_EQ(aa.GetID(), GraphicsDialog::kAA);
  const unsigned int off = 0;
  EXPECT_EQ(aa.CheckState(GLX::kSelected),
            *GLX::Core::desktop->GetRenderer().GetConfiguration().SearchValue(GraphicsDialog::kAA, &off) != 0);
}

TEST_F(GraphicsDialogTest, AntiAliasingWritesTheWholeConfigurationWithOnlyItsValueFlippedAndRestartsOnce) {
  EXPECT_EQ(GraphicsDialog::kAA.GetValue(), 0x005972E7u);
  GraphicsDialog& page = Make(false, Options({{GraphicsDialog::kAA, 1}, {GraphicsDialog::kPG, 1}}));
  // Copied before the press, so that the expected result is built from the state the toggle
  // started from.
  const Configuration running = GLX::Core::desktop->GetRenderer().GetConfiguration();
  const unsigned int before = Openings();
  // Anti-Aliasing comes first in the page's list, so index 0 is its toggle even with kPG reported
  // as well.
  Press(*page.GetOptions()[0]);
  const Configuration stored = global->GetGraphicsConfiguration();
  Configuration expected = running;
  const unsigned int off = 0;
  // A running value of 1 becomes 0; a value of 0, or a missing key, becomes 1.
  expected.Retrieve(GraphicsDialog::kAA) = *running.SearchValue(GraphicsDialog::kAA, &off) != 0 ? 0u : 1u;
  ASSERT_EQ(stored.GetSize(), expected.GetSize());
  // Compares position by position, so the order of the entries has to survive along with their
  // values.
  for (unsigned int i = 0; i < stored.GetSize(); ++i) {
    EXPECT_EQ(stored[i].key, expected[i].key);
    EXPECT_EQ(stored[i].value, expected[i].value);
  }
  EXPECT_EQ(Openings(), before + 1);
  // The second call ticks again and would catch a restart that was queued twice.
  EXPECT_EQ(Openings(), before + 1) << "once";
}

TEST_F(GraphicsDialogTest, RelativeMouseAppliesAtOnceIsStoredAndRestartsNothing) {
  GraphicsDialog& page = Make(false, Options({}));
  if (!GLX::Core::Window::CanIncrementalMouse()) GTEST_SKIP() << "more than one screen";
  const bool was = GLX::Core::Window::IncrementalMouseEnabled();
  const unsigned int before = Openings();
  Press(page.GetRelativeMouse());
  EXPECT_EQ(GLX::Core::Window::IncrementalMouseEnabled(), !was);
  // The default handed in is the old state, so a setting that was never written would read as
  // unchanged and fail here.
  EXPECT_EQ(ReadBoolSetting(global->GetSettings(), kRelativeMouse, was), !was);
  page.OnUpdate();
  EXPECT_EQ(page.GetRelativeMouse().CheckState(GLX::kSelected), !was);
  EXPECT_EQ(Openings(), before);
  // The second press puts the mouse mode back. It belongs to the Window class and not to this
  // page, so it would otherwise carry over into later tests.
  Press(page.GetRelativeMouse());
  EXPECT_EQ(GLX::Core::Window::IncrementalMouseEnabled(), was);
}

TEST_F(GraphicsDialogTest, AnimatedTransitionsFlipTheSettingMissingCountingAsOnAndRestart) {
  GraphicsDialog& page = Make(false, Options({}));
  EXPECT_TRUE(page.GetAnimations().CheckState(GLX::kSelected));
  const unsigned int before = Openings();
  Press(page.GetAnimations());
  // With true as the default, false can come only from a value that the press stored.
  EXPECT_FALSE(ReadBoolSetting(global->GetSettings(), kAnimations, true));
  EXPECT_EQ(Openings(), before + 1);
}

TEST_F(GraphicsDialogTest, ThePageIsTitledUserInterfaceAndIsTheDialogsLastTab) {
  AddGraphicsDialog(*mDialog, false);
  GLX::TabGroup& tabs = mDialog->GetTabs();
  // The fixture's dialog starts without pages, so the added one is the single tab, and index 0 is
  // also the last.
  ASSERT_EQ(tabs.GetTabCount(), 1u);
  EXPECT_EQ(Text(tabs.GetTab(0)), L"User Interface");
}

}  // namespace
}  // namespace ORV::Testing
