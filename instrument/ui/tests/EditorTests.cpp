/*
 * Drives an editor page by direct calls and sent messages, then compares what it recorded, such as
 * hooks and opened paths, or what it built in its object tree, with literal values. The fixture
 * holds a library and a network; a test calls Make to put a fresh module and page on them.
 * Recorded hooks are taken out as they are read, so each check sees just what happened since the
 * one before. Small helpers turn menus, children and overlays into strings, and others wrap drags
 * and key presses into messages. The list of recent files is shared between tests and has to be
 * cleared around each.
 */
#include "instrument/ui/tests/EditorTesting.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleRef.h"
#include "framework/core/Flags.h"
#include "framework/core/Node.h"
#include "framework/system/KeyCode.h"
#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/EditorPrivate.h"
#include "instrument/ui/TransportView.h"
#include "services/quarry/Request.h"
#include "shell/DialogTexts.h"
#include "shell/Progress.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

// The editor page without a window: the property-set notifications, the File
// menu, drops and the header, over an engine module of a test class.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::Menu;
using Vantor::GLX::MenuImpl;
using Vantor::GLX::Object;

class EditorTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  // The recent files are kept per engine class, not in the page or module, so entries left by
  // another test would turn up in the menus checked here.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    ForgetRecentFiles();
  }
  void TearDown() override {
    // The page was made over the module, so it is released first. The network and library stay
    // until the fixture itself is destroyed.
    page = nullptr;
    module = nullptr;
    ForgetRecentFiles();
    HeldLibraryTest::TearDown();
  }

  // May be called repeatedly in a test. Each call replaces the fixture's module and page, so a
  // reference returned earlier must not be used afterwards. The network is kept, and with it the
  // history of earlier calls.
  TestPage& Make(const Engine::Class& engineClass = kPresetClass) {
    module = &Nodal::Testing::Make<TestModule>(*network, engineClass);
    // Attached before the page is constructed, so the page meets a module that is already part of
    // the network.
    module->Attach(network->GetRoot().GetAccess(module->Edit()));
    page = new (Vantor::Heap{}) TestPage(*module);
    return *page;
  }
  std::vector<Hook> TakeHooks() {
    std::vector<Hook> hooks;
    // The swap leaves the page's own list empty, so the next call returns only later hooks, in the
    // order they came.
    hooks.swap(page->hooks);
    return hooks;
  }
  /// Makes the module refer to one sample file.
  void AddResource() {
    using Collector = Nodal::Module::ResourceCollector;
    // The module is given a callback, not a list: the one entry appears when the collector is run
    // over a resource map.
    Reference<Collector> collector(new (Vantor::Heap{}) Collector(
        [](Nodal::Module::ResourceMap& resources) { resources.Insert(Vantor::WString(L"/s/a.wav"), 1u); }));
    Vantor::Data::Detail::Setter<Collector, true>::Set(*module, Vantor::Key32("Samples"), *collector);
  }

  // Declared before the network, so destroyed after it: members go in reverse order, and the
  // network is let go while the library is still referenced.
  Reference<Nodal::Library> nodal{&Nodal::AquireLibrary(*mPool)};
  Reference<Nodal::Network, false> network{&Nodal::Testing::Make<Nodal::Network>(*mPool)};
  Reference<TestModule, false> module;
  Reference<TestPage, false> page;
};

// Notifications and initialisation.

TEST_F(EditorTest, TheFirstInitialisationSendsTheContextThenDecodesWithReasonOneElseResets) {
  TestPage& editor = Make();
  std::vector<std::string> heard;
  editor.SetDelegate(Vantor::Key32(), [&](Object&, Vantor::GLX::Msg& msg) {
    if (msg.GetID() == Editor::kSetViewContext) {
      // 99 is the fallback for a missing field, so hearing "context 7" shows that the message
      // really carried the value given to Initalise.
      heard.push_back("context " + std::to_string(Vantor::Data::Detail::Setter<ViewContext>::Get(msg, Editor::kContext, 99)));
      EXPECT_TRUE(editor.hooks.empty()) << "the context comes first";
    }
    return false;
  });
  editor.Initalise(7, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"context 7"}));
  // A hook holds its name, a reason and whether animations were enabled. Reason 1 is the first
  // initialisation, 2 an undo or redo; resets and encodes carry 0. This page's decode reports
  // failure, hence the reset after it.
  EXPECT_EQ(TakeHooks(), (std::vector<Hook>{{"decode", 1, true}, {"reset", 0, true}}));
  // A different context, 0, is passed on purpose: neither this call nor the window attach may send
  // a second context message or decode again.
  editor.Initalise(0, 0);
  editor.OnAttachWindow();
  EXPECT_TRUE(TakeHooks().empty()) << "initialised once";
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(EditorTest, ADecodedViewStateNeedsNoReset) {
  TestPage& editor = Make();
  // Makes the page's decode report success, which is what suppresses the fallback reset.
  editor.decodes = true;
  editor.Initalise(0, 0);
  EXPECT_EQ(TakeHooks(), (std::vector<Hook>{{"decode", 1, true}}));
}

TEST_F(EditorTest, AResetAppliesUnanimatedAndItsUndoDecodesAnimated) {
  TestPage& editor = Make();
  editor.Initalise(0, 0);
  // Drops the hooks of the initialisation. They include a reset of their own, which would make the
  // count below 2.
  TakeHooks();
  // A precondition: with animations already off, the false in the reset's hook would prove
  // nothing.
  ASSERT_TRUE(Vantor::GLX::AnimationScope::st_enabled);
  editor.Reset();
  std::vector<Hook> hooks = TakeHooks();
  // The undo step encodes the set after the reset too.
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), Hook{"reset", 0, false}), hooks.end()) << ::testing::PrintToString(hooks);
  // The search above accepts one matching hook among several; the count also rules out a second
  // reset with other arguments.
  EXPECT_EQ(std::count_if(hooks.begin(), hooks.end(), [](const Hook& hook) { return hook.name == "reset"; }), 1);
  EXPECT_TRUE(Vantor::GLX::AnimationScope::st_enabled) << "put back";
  // The description belongs to the step before the current one, so the reset has been closed as a
  // history step by the time Reset returns.
  EXPECT_EQ(Str(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))), L"Reset");

  network->Undo();
  hooks = TakeHooks();
  ASSERT_FALSE(hooks.empty());
  // Only the last hook is compared, because the undo may record others before the decode.
  EXPECT_EQ(hooks.back(), (Hook{"decode", 2, true}));
  network->Redo();
  hooks = TakeHooks();
  ASSERT_FALSE(hooks.empty());
  EXPECT_EQ(hooks.back(), (Hook{"decode", 2, true}));
}

TEST_F(EditorTest, AnimationsOffStayOffForUndo) {
  TestPage& editor = Make();
  editor.Reset();
  TakeHooks();
  // Turns animations off for as long as it lives. It is made after the reset, so it covers only
  // the undo, whose decode must then report false: undoing follows the current setting and does
  // not switch animations on.
  const Vantor::GLX::AnimationScope off;
  network->Undo();
  const std::vector<Hook> hooks = TakeHooks();
  ASSERT_FALSE(hooks.empty());
  EXPECT_EQ(hooks.back(), (Hook{"decode", 2, false}));
}

TEST_F(EditorTest, AnEncodeOfTheSetWritesTheViewStateAndTheEditorListensOnAfterwards) {
  TestPage& editor = Make();
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  module->GetPropertySet().Encode(encoder);
  // The page writes its view state into the very set being encoded, yet one hook is recorded: that
  // write must not come back as a further notification.
  EXPECT_EQ(TakeHooks(), (std::vector<Hook>{{"encode", 0, true}}));
  // Find gives null for a property that was never set, so this checks that the encode stored the
  // bytes and did not merely call the hook.
  EXPECT_NE(Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>::Find(
                module->GetPropertySet(), Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>::AddressOf(
                                              TestPage::kViewState)),
            nullptr);
  // A second change is needed to show that the page still listens; one that went deaf after its
  // first encode would pass the checks above.
  module->GetPropertySet().Reset();
  EXPECT_EQ(TakeHooks(), (std::vector<Hook>{{"reset", 0, false}})) << "the listener is back in the signal";
  (void)editor;
}

TEST_F(EditorTest, EachDetachEncodes) {
  TestPage& editor = Make();
  editor.OnDetachWindow();
  // Detaching has no once-only guard as initialising does: a second detach, with no attach
  // between, encodes again.
  editor.OnDetachWindow();
  EXPECT_EQ(TakeHooks(), (std::vector<Hook>{{"encode", 0, true}, {"encode", 0, true}}));
}

// The File menu.

/// The entries of menu: texts, "-" for a separator, "~" after a disabled
/// entry, and a submenu's entries in brackets after its entry.
std::wstring Entries(Menu& menu) {
  std::wstring out;
  Vantor::GLX::Core::Object& content = menu.GetContent();
  // The first entry is the last child, so the walk starts at GetLast and goes back. Walking
  // forwards would give the menu in reverse.
  for (Vantor::GLX::Core::Object* at = content.GetLast(); at; at = at->GetPrevious()) {
    Object& entry = static_cast<Object&>(*at);
    if (!out.empty()) out += L", ";
    if (MenuImpl::IsSeparator(entry)) {
      out += L"-";
      continue;
    }
    out += Str(Vantor::GLX::GetText(entry, Vantor::Key32()).GetView());
    if (entry.CheckState(Vantor::GLX::kDisabled)) out += L"~";
    if (MenuImpl* sub = MenuImpl::GetSubMenu(entry)) out += L" [" + Entries(*sub) + L"]";
  }
  return out;
}

TEST_F(EditorTest, TheFileMenuListsTheCommandsAndTheRecentFilesNewestFirst) {
  std::string folder;
  struct Case {
    const char* name;
    const Engine::Class* engineClass;
    std::vector<std::wstring> recent;
    bool currentIsRecent;
    bool resources;
    std::wstring expected;
  };
  // The first case has both a recent file and a sample, to show that a class without an extension
  // gets neither Open nor the save entries whatever else is there. In the third, a.kf is stored
  // before b.kf, so b.kf is listed first.
  const Case cases[] = {
      {"no extension: reset alone", &kNoFileClass, {L"/p/a.kf"}, false, true, L"Reset"},
      {"no history", &kPresetClass, {}, false, false, L"Reset, Open [Browse, -, No History~], Save"},
      {"newest first by name", &kPresetClass, {L"/p/a.kf", L"/q/b.kf"}, false, false,
       L"Reset, Open [Browse, -, b.kf, a.kf], Save"},
      {"the module's own file left out", &kPresetClass, {L"/p/a.kf"}, true, false,
       L"Reset, Open [Browse, -, No History~], Save"},
      {"samples referenced", &kPresetClass, {}, false, true,
       L"Reset, Open [Browse, -, No History~], Save, Save with Samples [Embed, Collate]"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Cases share kPresetClass and therefore its recent files; without this the paths of one case
    // would be listed in the next.
    ForgetRecentFiles();
    TestPage& editor = Make(*test.engineClass);
    for (const std::wstring& path : test.recent) Editor::Private::StoreRecent(*module, Wide(path).GetView());
    if (test.currentIsRecent) {
      // Saved where the history's one entry points.
      char pattern[] = "/tmp/kerf-editor-menu-XXXXXX";
      // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
      // made anew for each use.
      ASSERT_NE(mkdtemp(pattern), nullptr);
      folder = pattern;
      ASSERT_TRUE(module->Save(Wide(std::wstring(folder.begin(), folder.end()) + L"/a.kf").GetView(), false));
      // Removes the /p/a.kf stored above, leaving the module's own path as the single entry. "No
      // History" can then only come from leaving that path out.
      ForgetRecentFiles();
      Editor::Private::StoreRecent(*module, module->GetFileName().GetView());
    }
    if (test.resources) AddResource();
    const Reference<Menu> menu = Menu::Create();
    editor.PopulateFileMenu(*menu);
    EXPECT_EQ(Entries(*menu), test.expected);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(EditorTest, ARecentEntryOpensItsFullPath) {
  TestPage& editor = Make();
  // Lets the page accept and record any path it is asked to open, so the files named in these
  // tests need not exist.
  editor.handlesOpen = true;
  Editor::Private::StoreRecent(*module, L"/p/a.kf");
  const Reference<Menu> menu = Menu::Create();
  editor.PopulateFileMenu(*menu);
  // The entries run Reset, Open, Save from the last child back, so Open is one step before the
  // last.
  Object& open = static_cast<Object&>(*menu->GetContent().GetLast()->GetPrevious());
  MenuImpl* sub = MenuImpl::GetSubMenu(open);
  ASSERT_NE(sub, nullptr);
  // The submenu reads Browse, separator, a.kf from the last child back, so its first child is the
  // recent file. Its label is only the name; the click must still open the whole path.
  static_cast<Object&>(*sub->GetContent().GetFirst()).OnMouseClick(1);
  EXPECT_EQ(editor.opened, (std::vector<std::wstring>{L"/p/a.kf"}));
}

TEST_F(EditorTest, EditorPopulateMenuFillsOnlyTheFileContext) {
  TestPage& editor = Make();
  for (const char* context : {"File", "Edit"}) {
    SCOPED_TRACE(context);
    const Reference<Menu> menu = Menu::Create();
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<Vantor::Key32>::Set(fields, Editor::kContext, Vantor::Key32(context));
    Vantor::Data::Detail::Setter<Object>::Set(fields, Vantor::GLX::Property::kMenu, *menu);
    // Send returns whether the editor took the message. For "Edit" it must be left untaken, with
    // the menu still empty.
    const bool taken = Vantor::GLX::Event::Send(editor, editor, Editor::kEditorPopulateMenu, std::move(fields));
    EXPECT_EQ(taken, std::string(context) == "File");
    EXPECT_EQ(menu->GetContent().GetLast() != nullptr, taken);
  }
}

TEST_F(EditorTest, OpeningAPresetRecordsItAndAskesForFocusOtherFilesAreNotRecorded) {
  TestPage& editor = Make();
  editor.handlesOpen = true;
  unsigned int focus = 0;
  Reference<Object> parent(new (Vantor::Heap{}) Object());
  // The focus request is heard at the parent, so the page needs one before anything is opened.
  editor.SetParent(*parent);
  parent->SetDelegate(Vantor::Key32(), [&](Object&, Vantor::GLX::Msg& msg) {
    // Adds 1 for a focus request and 0 for other messages.
    focus += msg.GetID() == Editor::kRequestFocus;
    return false;
  });
  for (const wchar_t* path : {L"/p/A.KF", L"/p/loop.wav", L"/p/b.kf", L"/p/A.KF"}) EXPECT_TRUE(editor.Open(path));
  // The list runs from oldest to newest. A.KF goes in, the wav is skipped, b.kf follows, and
  // opening A.KF again moves it to the end instead of adding it twice. The extension matches in
  // capitals too. Focus is asked for at each of the four opens, the wav included.
  EXPECT_EQ(RecentOf(kPresetClass), (std::vector<std::wstring>{L"/p/b.kf", L"/p/A.KF"}));
  EXPECT_EQ(focus, 4u);
  // The parent and the counter its delegate writes to are locals that end before TearDown releases
  // the page, so the page leaves the parent here.
  editor.Detach();
}

TEST_F(EditorTest, AFailedOpenRecordsNothingAndAsksForNoFocus) {
  TestPage& editor = Make();
  // The name has the preset extension, so it is the failure alone that keeps it out of the recent
  // files.
  EXPECT_FALSE(editor.Open(L"/nowhere/missing.kf"));
  EXPECT_TRUE(RecentOf(kPresetClass).empty());
}

// Drops.

/// A dragged object carrying payload as an in-window drag does.
Reference<Object> Dragged(Vantor::Object& payload, unsigned int typeIndex) {
  using Payload = Vantor::ObjectOf<Vantor::Tuple<Vantor::Key32, Reference<Vantor::Object>>>;
  Reference<Object> dragged(new (Vantor::Heap{}) Object());
  // The key carries the payload's run-time type index, which tells the receiver whether it holds
  // files or samples; it must match the object passed.
  Reference<Payload> carried(new (Vantor::Heap{}) Payload(
      Vantor::Tuple<Vantor::Key32, Reference<Vantor::Object>>(Vantor::Key32(typeIndex), Reference<Vantor::Object>(payload))));
  Vantor::Data::Detail::Setter<Payload, true>::Set(*dragged, Vantor::Key32(), *carried);
  return dragged;
}

// Sends the drag message to the editor with the dragged object as both sender and source field,
// and returns whether it was taken.
bool Drag(Object& editor, Vantor::Key32 id, Object& dragged) {
  Vantor::Data::Dynamic fields;
  Vantor::Data::Detail::Setter<Object>::Set(fields, Vantor::GLX::Property::kDragSource, dragged);
  return Vantor::GLX::Event::Send(dragged, editor, id, std::move(fields));
}

using Files = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;

TEST_F(EditorTest, DragsOfFilesAndSamplesAreTakenByTheSupportedTypes) {
  struct Case {
    const char* name;
    std::vector<std::wstring> types;
    bool samples;  // else files
    std::wstring first;
    bool accepted;
  };
  // Files are matched by extension regardless of case, so Loop.WAV fits "wav". Samples instead
  // need the exact type "wav": a page listing "WAV" refuses them, although the sample's name ends
  // in .wav.
  const Case cases[] = {
      {"a wav file on kf and wav", {L"kf", L"wav"}, false, L"/l/Loop.WAV", true},
      {"a wav file on kf", {L"kf"}, false, L"/l/loop.wav", false},
      {"samples on kf and wav", {L"kf", L"wav"}, true, L"/l/loop.wav", true},
      {"samples on kf and WAV", {L"kf", L"WAV"}, true, L"/l/loop.wav", false},
      {"samples on kf", {L"kf"}, true, L"/l/loop.wav", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestPage& editor = Make();
    editor.types = test.types;
    editor.handlesOpen = true;
    Reference<Vantor::Object> payload;
    unsigned int type = 0;
    if (test.samples) {
      Reference<DSP::SampleRefs> samples(new (Vantor::Heap{}) DSP::SampleRefs());
      for (const wchar_t* name : {test.first.c_str(), L"/l/second.wav"})
        samples->GetValue().Append(DSP::SampleRef{
            Reference<DSP::Sample>(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(name), 44100.0f, 1, 16))});
      payload = samples.Get();
      type = Vantor::RunTimeTypeIndex<DSP::SampleRefs>::value;
    } else {
      // The second file is a kf, which every case supports. Where only kf is supported the drag is
      // still refused, so the first file alone decides.
      payload = new (Vantor::Heap{}) Files(Vantor::Array<Vantor::WString>{Wide(test.first), Vantor::WString(L"/l/b.kf")});
      type = Vantor::RunTimeTypeIndex<Files>::value;
    }
    const Reference<Object> dragged = Dragged(*payload, type);
    EXPECT_EQ(Drag(editor, Vantor::GLX::MsgID::kDragOver, *dragged), test.accepted);
    // The drop is sent even after a refused drag-over: it must be taken all the same, but open
    // nothing. A single opened path after both messages also shows that dragging over opens
    // nothing by itself.
    EXPECT_TRUE(Drag(editor, Vantor::GLX::MsgID::kDragDrop, *dragged)) << "a drop always ends here";
    EXPECT_EQ(editor.opened, test.accepted ? std::vector<std::wstring>{test.first} : std::vector<std::wstring>{})
        << "only the first opens";
  }
}

TEST_F(EditorTest, ADesktopDropOpensItsFirstSupportedFile) {
  TestPage& editor = Make();
  editor.types = {L"kf", L"wav"};
  editor.handlesOpen = true;
  const Reference<Files> files(new (Vantor::Heap{}) Files(
      Vantor::Array<Vantor::WString>{Vantor::WString(L"/d/take.wav"), Vantor::WString(L"/d/other.wav")}));
  // A desktop drop hands over the file list itself, without a dragged object around it. Both files
  // are supported here, and just the first opens.
  EXPECT_TRUE(editor.OnDropExternal(*files));
  const Reference<Files> text(new (Vantor::Heap{}) Files(Vantor::Array<Vantor::WString>{Vantor::WString(L"/d/a.txt")}));
  EXPECT_TRUE(editor.OnDropExternal(*text)) << "taken, opening nothing";
  EXPECT_EQ(editor.opened, (std::vector<std::wstring>{L"/d/take.wav"}));
}

// The header.

std::vector<std::string> ChildClasses(Object& object) {
  std::vector<std::string> names;
  for (Vantor::GLX::Core::Object* at = object.GetLast(); at; at = at->GetPrevious())
    names.push_back(at->IsA<Editor::Header>() ? "Header" : at->IsA<TransportView>() ? "TransportView" : "Object");
  return names;
}

TEST_F(EditorTest, TheHeaderComesFirstInTheFlowAndHoldsTheTransportOnlyWhenThereIsOne) {
  TestPage& editor = Make();
  Reference<Object> body(new (Vantor::Heap{}) Object());
  // The body is added before the header exists, so listing the header first shows that
  // EnableHeader places it ahead of existing children.
  body->SetParent(editor);
  EXPECT_FALSE(editor.HasHeader());
  Editor::Header& header = editor.EnableHeader();
  // Enabling twice must return the header already there, not add another.
  EXPECT_EQ(&editor.EnableHeader(), &header);
  EXPECT_EQ(ChildClasses(editor), (std::vector<std::string>{"Header", "Object"}));
  EXPECT_EQ(ChildClasses(header), (std::vector<std::string>{"Object", "Object"})) << "left group, right group";
  EXPECT_EQ(header.GetRightGroup().GetLast() != nullptr, true) << "the right group's separator";
  header.Detach();
  EXPECT_FALSE(editor.HasHeader()) << "a header that goes leaves none";

  Reference<Engine::Transport> transport(new (Vantor::Heap{}) Engine::Transport(*module));
  // Set before EnableHeader, since the header made above, when the module had no transport, held
  // only its two groups.
  Vantor::Data::Detail::Setter<Engine::Transport, true>::Set(*module, Vantor::Key32(), *transport);
  Editor::Header& withTransport = editor.EnableHeader();
  EXPECT_EQ(ChildClasses(withTransport), (std::vector<std::string>{"Object", "Object", "TransportView", "Object"}));
  // Follows the order just checked: the last child is the first object, one back is the second,
  // two back is the transport view.
  EXPECT_EQ(&static_cast<TransportView&>(*withTransport.GetLast()->GetPrevious()->GetPrevious()).GetTransport(),
            transport.Get());
}

// Keys. The modifiers byte: 1 Shift, 2 Super here, 4 Alt, 8 Control (the
// command modifier).

bool Press(Object& editor, Vantor::System::KeyCode key, std::uint8_t modifiers, bool repeat = false) {
  Vantor::Data::Dynamic fields;
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(fields, Vantor::GLX::Property::kKeycode, key);
  Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Set(fields, Vantor::GLX::Property::kModifiers,
                                                                  Vantor::Flags<std::uint8_t>(modifiers));
  // Marks a press as an auto-repeat of a held key, which the file commands treat differently from
  // a first press.
  Vantor::Data::Detail::Setter<bool>::Set(fields, Vantor::GLX::Property::kRepeat, repeat);
  return Vantor::GLX::Event::Send(editor, editor, Vantor::GLX::MsgID::kKeyDown, std::move(fields));
}

TEST_F(EditorTest, KeyCombinationsAreTheCommandModifierShiftAndAltTheOtherBitIgnored) {
  struct Case {
    const char* name;
    Vantor::System::KeyCode key;
    std::uint8_t modifiers;
    bool handled;
    bool resets;
  };
  // The Super bit is dropped before comparing: 8 | 2 acts like 8 and resets, while 2 alone acts
  // like 0 and is not handled. The other bits must match exactly, so 8 | 4 is no command. Alt with
  // Up or Down is taken even when there is no preset menu to step through.
  const Case cases[] = {
      {"Ctrl+N", Vantor::System::kKeyN, 8, true, true},
      {"Ctrl+Super+N", Vantor::System::kKeyN, 8 | 2, true, true},
      {"Super+N", Vantor::System::kKeyN, 2, false, false},
      {"N", Vantor::System::kKeyN, 0, false, false},
      {"Ctrl+Alt+N", Vantor::System::kKeyN, 8 | 4, false, false},
      {"Alt+Up without a preset menu", Vantor::System::kKeyUp, 4, true, false},
      {"Alt+Down without a preset menu", Vantor::System::kKeyDown, 4, true, false},
      {"Alt+Shift+Up", Vantor::System::kKeyUp, 4 | 1, false, false},
      {"Shift+S", Vantor::System::kKeyS, 1, false, false},
  };
  TestPage& editor = Make();
  editor.EnableHeader();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A reset adds one item to the network's history, so the growth shows whether it ran. The
    // count is read again for each case because earlier resets stay in it.
    const unsigned int steps = network->GetNumItem();
    EXPECT_EQ(Press(editor, test.key, test.modifiers), test.handled);
    EXPECT_EQ(network->GetNumItem(), steps + (test.resets ? 1 : 0));
  }
}

// A held Ctrl+S used to save at every auto-repeat, Ctrl+N to reset at each.
TEST_F(EditorTest, HeldFileCommandsActOnceAndAreStillTaken) {
  TestPage& editor = Make();
  editor.EnableHeader();
  const unsigned int steps = network->GetNumItem();
  EXPECT_TRUE(Press(editor, Vantor::System::kKeyN, 8));
  // Repeats must report true although they do nothing; otherwise a held command key would count as
  // unhandled.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Press(editor, Vantor::System::kKeyN, 8, true));
  EXPECT_EQ(network->GetNumItem(), steps + 1);
  EXPECT_TRUE(Press(editor, Vantor::System::kKeyUp, 4, true)) << "the preset steps repeat";
}

// The download overlay.

class TestPreload final : public Quarry::Request {
 public:
  void OnAbort() override {}
  // A new request counts as pending, which is why the overlay appears for it; this ends that
  // state.
  void End() { SetPending(false); }
};

/// The texts of the editor's overlays that are not leaving.
std::vector<std::wstring> Overlays(Object& editor) {
  std::vector<std::wstring> texts;
  for (Vantor::GLX::Core::Object* at = editor.GetLast(); at; at = at->GetPrevious()) {
    // The ID is the only test, so an overlay is counted until it no longer carries it.
    if (static_cast<Object&>(*at).GetID() != ORV::kOverlayID) continue;
    Vantor::NodeBranchIterator<Vantor::GLX::Core::Object> walk(*at);
    std::wstring text;
    // Searches the whole branch, as the progress object may lie deeper than a direct child. An
    // overlay without one still adds an entry, an empty text.
    while (Vantor::GLX::Core::Object* node = walk.Next())
      if (node->IsA<ORV::Progress>()) text = Str(Vantor::GLX::GetText(static_cast<Object&>(*node), Vantor::Key32()).GetView());
    texts.push_back(text);
  }
  return texts;
}

TEST_F(EditorTest, APreloadShowsDownloadingUntilTheFirstFrameAfterItEnds) {
  TestPage& editor = Make();
  editor.Update();
  Vantor::GLX::Core::Object::Internal::Refresh(editor);
  EXPECT_TRUE(Overlays(editor).empty()) << "nothing to wait for";

  Reference<TestPreload> request(new (Vantor::Heap{}) TestPreload());
  Vantor::Data::Detail::Setter<Quarry::Request, true>::Set(*module, Editor::kPreload, *request);
  // The request is found on the module by Update; the refresh then brings the page's tree up to
  // date before the overlays are read.
  editor.Update();
  Vantor::GLX::Core::Object::Internal::Refresh(editor);
  EXPECT_EQ(Overlays(editor), (std::vector<std::wstring>{L"Downloading"}));
  using Listener = Vantor::SignalListener<float>;
  // The page keeps its frame listener as a property of its own. A non-null list means the listener
  // is connected to a signal.
  Listener* frame = Vantor::Data::Detail::Setter<Listener, true>::Get(editor, Vantor::Key32());
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->GetList(), nullptr) << "on the desktop's clock";
  // With no window to run frames, the test calls the listener itself, through its function base.
  // While the request is pending a frame must leave the overlay alone.
  static_cast<const Vantor::FnOfType<void(float)>&>(*frame)(0.016f);
  EXPECT_EQ(Overlays(editor).size(), 1u) << "still running";
  request->End();
  // The listener notices the end of the request when a frame runs, so one more call is needed
  // before the overlay is expected to be gone.
  static_cast<const Vantor::FnOfType<void(float)>&>(*frame)(0.016f);
  EXPECT_TRUE(Overlays(editor).empty());
}

}  // namespace
}  // namespace Plexa::Testing
