/*
 * Tests the Setup pages without a window: controls are pressed by emitting their messages, and
 * results are read from the global settings, the control states and the prefs file. OpenSetup
 * builds the instance, the libraries and the dialog, and MakePage adds a page to it. A page shows
 * what fits the application type, a global that has to be set before the page is made. Presses
 * write settings at once, but states and lists on the page follow with the next update, which
 * Frame or OnUpdate runs. FolderListTest adds a scripted folder chooser for the tests of the list.
 */
#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/Platform.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Folders.h"
#include "instrument/app/Instance.h"
#include "instrument/ui/FolderDialog.h"
#include "instrument/ui/InfoDialog.h"
#include "instrument/ui/VersionString.h"
#include "product/engine/Engine.h"
#include "services/nimbus/Client.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/PrefsDialog.h"
#include "shell/Vendor.h"
#include "shell/Library.h"
#include "shell/tests/ShellFixture.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The "File" and "Info" pages of Setup over a Kerf instance, the GUI drawing
// through a recording renderer; the folder chooser is a stand-in zenity.

namespace Kerf {
namespace {

using Plexa::FolderDialog;
using Vantor::Reference;
using Vantor::WString;
namespace GLX = Vantor::GLX;
using Bytes = std::vector<unsigned char>;
using PathType = FolderDialog::PathType;

class KerfInstance final : public Plexa::Instance {
 public:
  explicit KerfInstance(Vantor::System::Instance& host) : Instance(host, Engine::kClass, ORV::kOrvane) {}
};

std::wstring Text(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }
std::wstring Text(GLX::Object& object) { return Text(GLX::GetText(object, Vantor::Key32())); }
// UTF-8 form of a wide text, for comparing with the narrow strings used for paths and menu names.
std::string Narrow(const std::wstring& text) {
  Vantor::CString utf8;
  Vantor::EncodeUTF8(Vantor::WStringView(text.data(), static_cast<unsigned int>(text.size())), utf8);
  return std::string(utf8.GetData(), utf8.GetSize());
}
WString WideOf(const std::string& text) {
  WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
  return wide;
}

std::vector<std::wstring> Texts(const Vantor::Array<WString>& paths) {
  std::vector<std::wstring> texts;
  for (const WString& path : paths) texts.push_back(Text(path));
  return texts;
}

bool Disabled(GLX::Object& object) { return object.CheckState(GLX::kDisabled); }
bool Selected(GLX::Object& object) { return object.CheckState(GLX::kSelected); }

/// The children of parent in attach order.
std::vector<GLX::Object*> Children(GLX::Object& parent) {
  std::vector<GLX::Object*> children;
  // The walk from the last child through the previous ones is what gives attach order; the tests
  // compare whole lists and depend on it.
  for (GLX::Core::Object* child = parent.GetLast(); child; child = child->GetPrevious())
    children.push_back(static_cast<GLX::Object*>(child));
  return children;
}

// Skips hit testing and carries no position, so it also reaches a control that has no window. The
// result tells whether the message was handled.
bool Press(GLX::Object& target) {
  Vantor::Data::Dynamic data;
  return GLX::Event::Emit(target, GLX::MsgID::kMouseDown, std::move(data));
}

/// Runs the update pass of page, as the next frame would.
void Frame(GLX::Object& page) { GLX::Core::Object::Internal::Refresh(page); }

/// A local repository's database that keeps its folders in memory.
class StubLocal final : public Quarry::Local::Database {
 public:
  StubLocal(Vantor::Key32 domain, Vantor::Key32 cls) : Database(domain, cls) {}
  bool CheckAccess(Quarry::AccessLevel) const override { return true; }
  Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    // Reports failure before it returns, so a caller never waits for chunks from this stub.
    failed();
    return Reference<Quarry::Request>();
  }
  void SetPaths(Vantor::ArrayViewOfType<const WString> paths) override {
    // Replaces the list as a whole. The view passed in must not look into Stored itself, as that
    // is emptied first.
    Stored().Clear();
    for (const WString& path : paths) Stored().Append(path);
  }
  Vantor::Array<WString> GetPaths() const override { return Stored(); }

  // One list shared by all stub databases, whatever their domain, so a test can fill and read it
  // without holding one. It outlives a test, hence the Clear in SetUp.
  static Vantor::Array<WString>& Stored() {
    static Vantor::Array<WString> stored;
    return stored;
  }
};

// Gives each test its own root folder and puts the global application type and the environment
// back afterwards.
class FolderDialogTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    // The documents folder is taken when the program starts.
    char pattern[] = "/tmp/kerf-folderdialog-XXXXXX";
    // mkdtemp writes the final name into the pattern, which therefore has to be a writable array
    // and not a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    std::filesystem::create_directories(mRoot + "/documents");
    setenv("KERF_FOLDER_DOCUMENTS", (mRoot + "/documents").c_str(), 1);
    ShellTest::SetUp();
    DSP::Testing::LibraryEnvironment::LetGo();
    // mHome comes from the base fixture, so the paths under it can be set only after the base
    // SetUp.
    setenv("KERF_FOLDER_SHARED_DATA", (mHome + "/shared").c_str(), 1);
    std::filesystem::create_directories(mHome + "/desktop");
    // "a" and "A" have to be two folders, so the temporary folder needs a file system that tells
    // case apart.
    for (const char* folder : {"a", "A", "b", "c", "d"}) std::filesystem::create_directories(mRoot + "/t/" + folder);
    StubLocal::Stored().Clear();
  }
  void TearDown() override {
    // Released from the top down: the dialog before the object it sits on, then the look, the GUI
    // library and the session, and the instances last.
    mPrefs = nullptr;
    mHostObject = nullptr;
    mGraphics = nullptr;
    mGui = nullptr;
    mSession = nullptr;
    mHosts.clear();
    // Tests switch this global to a plug-in type; without the reset the next test would start as a
    // plug-in.
    Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
    unsetenv("KERF_FOLDER_SHARED_DATA");
    ShellTest::TearDown();
    DSP::Testing::LibraryEnvironment::Hold();
    unsetenv("KERF_FOLDER_DOCUMENTS");
    std::filesystem::remove_all(mRoot);
  }

  KerfInstance& OpenKerf() {
    // Each call adds another host, so one test can have several instances side by side. They last
    // until mHosts is cleared.
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    KerfInstance& instance = *new (Vantor::Heap{}) KerfInstance(mHosts.back()->Get());
    mHosts.back()->Attach(instance);
    return instance;
  }

  /// An instance, the GUI library, the shell's look and a Setup dialog.
  KerfInstance& OpenSetup() {
    KerfInstance& instance = OpenKerf();
    GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mGui = &GLX::AquireLibrary(ORV::global->GetResourcePool(), Vantor::System::Renderer::Configuration());
    mGraphics = &ORV::Graphics::Aquire();
    mHostObject = new (Vantor::Heap{}) GLX::Object();
    // The instance given here is the one the dialog later returns from GetInstance.
    mPrefs = new (Vantor::Heap{}) ORV::PrefsDialog(*mHostObject, instance);
    return instance;
  }

  /// A new page, refreshed as the update pass would.
  FolderDialog& MakePage(KerfInstance& instance) {
    FolderDialog& page = *new (Vantor::Heap{}) FolderDialog(*mPrefs, instance.GetEngine());
    // The controls take their state from the settings in this pass; before it they would not show
    // what is stored.
    page.OnUpdate();
    return page;
  }

  Vantor::Data::Dynamic& Settings() const { return ORV::global->GetSettings(); }
  Bytes Stored(Vantor::Key32 key) const {
    // A missing setting and an empty one both give no bytes here. Tests that must know a setting
    // is absent ask FindSetting instead.
    const ORV::Bytes* bytes = ORV::FindSetting(Settings(), key);
    return bytes ? Bytes(bytes->GetValue().begin(), bytes->GetValue().end()) : Bytes();
  }
  void Store(Vantor::Key32 key, const Bytes& bytes) const {
    ORV::StoreSetting(Settings(), key, Vantor::Array<unsigned char>({bytes.data(), unsigned(bytes.size())}));
  }

  /// Opens the "Max Size" menu as its popup would: the page fills it.
  Reference<GLX::Menu> OpenSizeMenu(FolderDialog& page) {
    Reference<GLX::Menu> menu = GLX::Menu::Create();
    Vantor::Data::Dynamic data;
    // The menu travels inside the message, and the page's handler puts the entries into it.
    Vantor::Data::Detail::Setter<GLX::Object>::Set(data, GLX::Property::kMenu, *menu);
    EXPECT_TRUE(GLX::Event::Emit(page.GetSizeRow(), GLX::MsgID::kMenuOpen, std::move(data)));
    return menu;
  }
  static void Choose(GLX::Menu& menu, GLX::Object& item) {
    Vantor::Data::Dynamic data;
    Vantor::Data::Detail::Setter<GLX::Object>::Set(data, GLX::Property::kItem, item);
    // The result is left unchecked, because a test also sends an item that is no entry of the
    // menu.
    GLX::Event::Emit(menu, GLX::MsgID::kMenuSelect, std::move(data));
  }
  /// The objects with a text under object, depth first.
  static void Entries(GLX::Object& object, std::vector<GLX::Object*>& entries) {
    // An object comes before its own children, so the result follows the order in which the menu
    // shows its entries.
    for (GLX::Object* child : Children(object)) {
      if (!GLX::GetText(*child, Vantor::Key32()).Empty()) entries.push_back(child);
      Entries(*child, entries);
    }
  }
  static std::vector<GLX::Object*> Entries(GLX::Menu& menu) {
    std::vector<GLX::Object*> entries;
    Entries(menu, entries);
    return entries;
  }

  // Ends in a slash because stored folders do, even when the chooser's answer had none.
  std::wstring Folder(const std::string& name) const { return Text(WideOf(mRoot + "/t/" + name + "/")); }

  std::string mRoot;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
  GLX::Testing::RecordingRenderer mRenderer;
  Reference<GLX::Library, false> mGui;
  Reference<ORV::Graphics, false> mGraphics;
  Reference<GLX::Object, false> mHostObject;
  Reference<ORV::PrefsDialog, false> mPrefs;
  Reference<Quarry::Session> mSession;
};

const Vantor::Key32 kEmbed = Plexa::Instance::kEmbedSamplesKey;
const Vantor::Key32 kRecall = Plexa::Instance::kRecallLastSessionKey;
const Vantor::Key32 kPatch = Plexa::Instance::kDefaultPatchKey;
constexpr unsigned char kApp = Vantor::System::kApplicationStandalone;
constexpr unsigned char kVST = Vantor::System::kApplicationVST;
constexpr unsigned char kAU = Vantor::System::kApplicationAudioUnit;

TEST_F(FolderDialogTest, TheApplicationShowsStartupAndTheFoldersButNoPatchOrEmbedding) {
  FolderDialog& page = MakePage(OpenSetup());
  EXPECT_EQ(Text(mPrefs->GetTabs().GetTab(0)), L"File");
  EXPECT_EQ(Text(page.GetSection().GetHeader()), L"Startup");
  EXPECT_EQ(Text(page.GetRecallToggle()), L"Recall Last Session");
  EXPECT_EQ(Children(page), (std::vector<GLX::Object*>{&page.GetSection(), &page.GetFoldersForm()}));
  EXPECT_EQ(Children(page.GetSection().GetBody()), (std::vector<GLX::Object*>{&page.GetRecallToggle()}));
  // One false result covers both conditions: the store button has no window and the embedding
  // section is not on the page.
  EXPECT_FALSE(page.GetStoreButton().HasWindow() || &page.GetEmbeddingSection().GetParent() == &page);
  EXPECT_EQ(Text(page.GetAddButton()), L"Add");
  EXPECT_EQ(Text(page.GetRemoveButton()), L"Remove");
  const std::vector<GLX::Object*> tabs = Children(page.GetFoldersForm().GetHeader());
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(Text(*tabs[0]), L"Favourites");
  EXPECT_TRUE(Selected(*tabs[0]));
}

TEST_F(FolderDialogTest, APlugInShowsDefaultPatchAndEmbeddingAndRestoresOnlyAStoredPatch) {
  // Has to come before the page is made, since the sections are chosen by the application type.
  Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
  KerfInstance& instance = OpenSetup();
  FolderDialog& page = MakePage(instance);
  EXPECT_EQ(Text(page.GetSection().GetHeader()), L"Default Patch");
  EXPECT_EQ(Text(page.GetEmbeddingSection().GetHeader()), L"Sample Embedding");
  EXPECT_EQ(Children(page),
            (std::vector<GLX::Object*>{&page.GetSection(), &page.GetEmbeddingSection(), &page.GetFoldersForm()}));
  EXPECT_EQ(Children(page.GetEmbeddingSection().GetBody()),
            (std::vector<GLX::Object*>{&page.GetEmbedToggle(), &page.GetSizeRow()}));
  EXPECT_EQ(Text(page.GetStoreButton()), L"Store Current");
  EXPECT_EQ(Text(page.GetRestoreButton()), L"Restore Factory");
  // The recall toggle still exists as an object in a plug-in; it is just not placed in the
  // section.
  EXPECT_NE(&page.GetRecallToggle().GetParent(), &page.GetSection().GetBody());
  // With no patch stored there is nothing to go back from, so Restore is greyed.
  EXPECT_TRUE(Disabled(page.GetRestoreButton()));
  EXPECT_FALSE(Disabled(page.GetStoreButton()));

  EXPECT_TRUE(Press(page.GetStoreButton()));
  Frame(page);
  // The engine is encoded a second time, directly, and must give the same bytes, so nothing is
  // added around the stored patch.
  Vantor::Array<unsigned char> encoded;
  Vantor::Data::Encoder encoder(encoded);
  instance.GetEngine().Encode(encoder);
  EXPECT_EQ(Stored(kPatch), Bytes(encoded.begin(), encoded.end())) << "the engine's own encoding";
  EXPECT_FALSE(Disabled(page.GetRestoreButton()));
  EXPECT_TRUE(Press(page.GetRestoreButton()));
  Frame(page);
  // Restoring removes the setting instead of storing a factory patch over it.
  EXPECT_EQ(ORV::FindSetting(Settings(), kPatch), nullptr);
  EXPECT_TRUE(Disabled(page.GetRestoreButton()));
}

TEST_F(FolderDialogTest, EachPressStoresItsBytesFromAFreshStore) {
  KerfInstance& instance = OpenSetup();
  // One press, or none, on a page with known settings. An EmbedSamples value has five bytes: the
  // switch, then the limit in bytes as a little-endian 32-bit number.
  struct Case {
    const char* name;
    unsigned char build;
    Bytes before;        ///< EmbedSamples before, none when empty
    const char* press;   ///< "embed", "recall" or a menu entry
    Vantor::Key32 key;   ///< the setting written
    Bytes after;
    std::wstring shown;  ///< the "Max Size" value afterwards
    bool greyed;
  };
  // {1, 0, 0, 0, 1} is on with 0x01000000 = 16 MiB, and 0x80 in the third limit byte is 0x00800000
  // = 8 MiB. All FF means unlimited. The last case holds 0x01400001, 20 MiB and one byte, and is
  // shown as 20 mb. With nothing stored, embedding is off and the limit is 16 MiB, which is why a
  // first press writes 16 MiB. Choosing a limit leaves the switch as it was.
  const Case cases[] = {
      {"first embed press", kVST, {}, "embed", kEmbed, {1, 0, 0, 0, 1}, L"16 mb", false},
      {"embed press keeps the limit", kVST, {1, 0, 0, 0x80, 0}, "embed", kEmbed, {0, 0, 0, 0x80, 0}, L"8 mb", true},
      {"Unlimited with nothing stored", kVST, {}, "Unlimited", kEmbed, {0, 0xFF, 0xFF, 0xFF, 0xFF}, L"Unlimited", true},
      {"8 mb keeps embedding on", kVST, {1, 0, 0, 0, 1}, "8 mb", kEmbed, {1, 0, 0, 0x80, 0}, L"8 mb", false},
      {"32 mb", kAU, {}, "32 mb", kEmbed, {0, 0, 0, 0, 2}, L"32 mb", true},
      {"first recall press", kApp, {}, "recall", kRecall, {0}, L"16 mb", true},
      {"20 MiB and a byte stored", kVST, {0, 1, 0, 0x40, 1}, "", kEmbed, {0, 1, 0, 0x40, 1}, L"20 mb", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one settings store, so both settings are removed to keep one case from
    // deciding the next.
    ORV::RemoveSetting(Settings(), kEmbed);
    ORV::RemoveSetting(Settings(), kRecall);
    if (!test.before.empty()) Store(kEmbed, test.before);
    // Set before MakePage, so that this case's page is built for this type.
    Vantor::System::kApplicationType = test.build;
    FolderDialog& page = MakePage(instance);
    const std::string press = test.press;
    if (press == "embed") {
      EXPECT_TRUE(Press(page.GetEmbedToggle()));
    } else if (press == "recall") {
      EXPECT_TRUE(Selected(page.GetRecallToggle())) << "on while nothing is stored";
      EXPECT_TRUE(Press(page.GetRecallToggle()));
    } else if (!press.empty()) {
      Reference<GLX::Menu> menu = OpenSizeMenu(page);
      // The entry is found by its text, so a case names a limit as the user reads it. If no text
      // matches, nothing is chosen and the byte check fails.
      for (GLX::Object* entry : Entries(*menu))
        if (Narrow(Text(*entry)) == press) Choose(*menu, *entry);
    }
    // Compared before the update, so the press itself must have stored the bytes.
    EXPECT_EQ(Stored(test.key), test.after);
    page.OnUpdate();
    EXPECT_EQ(Text(page.GetSizeRow().value), test.shown);
    EXPECT_EQ(Disabled(page.GetSizeRow().value), test.greyed);
    // The limit is greyed exactly while embedding is off, so one flag gives both expectations.
    EXPECT_EQ(Selected(page.GetEmbedToggle()), !test.greyed);
    if (press == "recall") {
      EXPECT_FALSE(Selected(page.GetRecallToggle()));
    }
  }
}

TEST_F(FolderDialogTest, TheSizeMenuOffersFourLimitsAndAChoiceThatNamesNoneStoresNothing) {
  Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
  FolderDialog& page = MakePage(OpenSetup());
  Reference<GLX::Menu> menu = OpenSizeMenu(page);
  std::vector<std::wstring> texts;
  for (GLX::Object* entry : Entries(*menu)) texts.push_back(Text(*entry));
  // The order counts as well: another test picks the 8 mb limit as entry 0.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"8 mb", L"16 mb", L"32 mb", L"Unlimited"}));
  // The entry a MenuSelect names used to be read as a limit whatever it was.
  Choose(*menu, *Vantor::Detail::NullInstance<GLX::Object>::instance);
  EXPECT_EQ(ORV::FindSetting(Settings(), kEmbed), nullptr);
}

TEST_F(FolderDialogTest, EmbeddingOnCarriesTheLoopInTheStateAndEightMegabytesDoNotHoldNine) {
  Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
  KerfInstance& instance = OpenSetup();
  const std::string loop = mHome + "/loop.wav";
  // 110 s of 16-bit mono: about 9.3 MiB.
  ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + loop + "' synth 110 sine 200:2000 gain -6").c_str()), 0);
  const auto size = std::filesystem::file_size(loop);
  // 110 * 44100 * 2 = 9702000 bytes plus a header. The bounds keep the file over the 8 MiB limit
  // and well under the 16 MiB one, which the comparisons below rely on.
  ASSERT_GT(size, 9u << 20);
  ASSERT_LT(size, 10u << 20);
  static_cast<Engine&>(instance.GetEngine()).SetSample(*DSP::Sample::Retrieve(WideOf(loop).GetView()), false);
  // The size of the state the host would save. It is compared with the file size: smaller means
  // the audio was left out, larger that it is in.
  const auto stateSize = [&] {
    Vantor::Array<unsigned char> chunk;
    instance.OnGetPluginChunk(chunk);
    return chunk.GetSize();
  };
  EXPECT_LT(stateSize(), size) << "off while nothing is stored";
  FolderDialog& page = MakePage(instance);
  // Stores on with the 16 MiB limit, and the loop of about 9.3 MiB fits.
  Press(page.GetEmbedToggle());
  EXPECT_GT(stateSize(), size) << "the loop rides along";

  Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
  // A second instance with the same loop reads the same global settings, so the limit chosen on
  // the first one's page applies to it too.
  KerfInstance& second = OpenKerf();
  static_cast<Engine&>(second.GetEngine()).SetSample(*DSP::Sample::Retrieve(WideOf(loop).GetView()), false);
  Reference<GLX::Menu> menu = OpenSizeMenu(page);
  // Entry 0 is 8 mb. Embedding stays on, as the next line checks, so the smaller state comes from
  // the limit and not from the switch.
  Choose(*menu, *Entries(*menu)[0]);
  ASSERT_EQ(Stored(kEmbed), (Bytes{1, 0, 0, 0x80, 0}));
  Vantor::Array<unsigned char> chunk;
  second.OnGetPluginChunk(chunk);
  EXPECT_LT(chunk.GetSize(), size) << "a 9 MiB loop is over the 8 mb limit";
}

/// Prints, as hex, the blob of the top level of a binary property set
/// under each key given; "absent" for a key it does not hold.
constexpr const char* kReadBlobs = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
def level(at):
    assert data[at:at + 4] == bytes.fromhex('ec08902b'), 'magic'
    children, = struct.unpack_from('<H', data, at + 4)
    at += 6
    for _ in range(children):
        _, at = None, level(at + 4)[1]
    count, = struct.unpack_from('<H', data, at)
    at += 2
    blobs = {}
    for _ in range(count):
        key, length = struct.unpack_from('<II', data, at)
        blobs[key] = data[at + 8:at + 8 + length]
        at += 8 + length
    return blobs, at
blobs = level(0)[0]
for key in sys.argv[2:]:
    value = blobs.get(int(key, 16))
    print(value.hex() if value is not None else 'absent')
)";

TEST_F(FolderDialogTest, ThePressesReachThePrefsFileAsTheirBytes) {
  FolderDialog& application = MakePage(OpenSetup());
  // Pressed while the type is still the application's, whose page carries the recall toggle. The
  // page made after the switch to a plug-in has the other two controls.
  Press(application.GetRecallToggle());
  Vantor::System::kApplicationType = kVST;
  // The cast holds because OpenSetup gave the dialog a KerfInstance.
  FolderDialog& plugin = MakePage(*static_cast<KerfInstance*>(&mPrefs->GetInstance()));
  Press(plugin.GetEmbedToggle());
  Press(plugin.GetStoreButton());
  // Lets go of each user of the shell library in the order of TearDown, as the library writes the
  // prefs file when it ends. The page references above must not be used from here on.
  mPrefs = nullptr;
  mHostObject = nullptr;
  mGraphics = nullptr;
  mGui = nullptr;
  mHosts.clear();
  ASSERT_FALSE(ORV::Library::Exists()) << "the settings went to their file with the library";
  // The keys are given in hex, in the order recall, embedding, patch, and the script prints one
  // line for each in that order. The script starts by checking the magic bytes and skips nested
  // levels, so only values at the top level count.
  const std::string read = ORV::Testing::RunPython(kReadBlobs, PrefsPath() + " fbf3509c fce93217 7c86f919");
  std::vector<std::string> lines;
  // Takes the text before each newline. Python's print ends each line with one, so three keys give
  // three lines and no empty last one.
  for (std::size_t start = 0, end; (end = read.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(read.substr(start, end - start));
  ASSERT_EQ(lines.size(), 3u) << read;
  EXPECT_EQ(lines[0], "00") << "recall off";
  EXPECT_EQ(lines[1], "0100000001") << "embedding on, 16 MiB";
  EXPECT_NE(lines[2], "absent") << "the default patch";
}

class FolderListTest : public FolderDialogTest {
 protected:
  void SetUp() override {
    FolderDialogTest::SetUp();
    if (HasFailure()) return;
    zenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(mRoot, "zenity");
  }
  void TearDown() override {
    zenity.reset();
    FolderDialogTest::TearDown();
  }

  std::vector<std::wstring> Favourites() const { return Texts(Plexa::GetUserFolders(Settings(), false)); }
  // Row indices of the selection, counted from 0.
  std::vector<unsigned int> Selection(FolderDialog& page) const {
    GLX::AbstractList::Selection selection;
    page.GetList().OnGetSelection(selection);
    std::vector<unsigned int> indices;
    for (const auto& entry : selection) indices.push_back(entry.key);
    return indices;
  }
  // A press on Add with the chooser's answer ready. The script must be in place first, since the
  // press runs the chooser; the frame afterwards brings the list and the buttons up to date.
  void Add(FolderDialog& page, const std::string& answer) {
    zenity->Script({answer});
    EXPECT_TRUE(Press(page.GetAddButton()));
    Frame(page);
  }

  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> zenity;
};

TEST_F(FolderListTest, FreshFavouritesListTheDocumentsAndTheDesktopAndAnAddAppendsTheChoiceSelected) {
  FolderDialog& page = MakePage(OpenSetup());
  // With nothing stored, the list falls back to these two folders, each with a final slash.
  const std::vector<std::wstring> fresh{Text(WideOf(mRoot + "/documents/")), Text(WideOf(mHome + "/desktop/"))};
  EXPECT_EQ(Texts(page.GetCurrentPaths()), fresh);
  EXPECT_EQ(page.GetList().GetNumItem(), 2u);
  EXPECT_TRUE(Disabled(page.GetRemoveButton())) << "nothing selected";
  EXPECT_FALSE(Disabled(page.GetAddButton()));

  Add(page, mRoot + "/t/a");
  ASSERT_EQ(zenity->Runs().size(), 1u);
  EXPECT_TRUE(zenity->Has(zenity->Runs()[0], "--title=Select Folder"));
  EXPECT_EQ(Favourites(), (std::vector<std::wstring>{fresh[0], fresh[1], Folder("a")}));
  EXPECT_EQ(Texts(page.GetCurrentPaths()), Favourites());
  // The new row is selected, which in turn enables Remove.
  EXPECT_EQ(Selection(page), (std::vector<unsigned int>{2}));
  EXPECT_FALSE(Disabled(page.GetRemoveButton()));

  // Another folder on this file system, not the same one in other letters.
  Add(page, mRoot + "/t/A");
  EXPECT_EQ(Favourites(), (std::vector<std::wstring>{fresh[0], fresh[1], Folder("a"), Folder("A")}));
  // Adding "a" again drops its old place and appends it: documents, desktop, a, A becomes
  // documents, desktop, A, a. The list keeps four entries, and the selection is index 3.
  Add(page, mRoot + "/t/a");
  EXPECT_EQ(Favourites(), (std::vector<std::wstring>{fresh[0], fresh[1], Folder("A"), Folder("a")}))
      << "the same folder moves to the end";
  EXPECT_EQ(Selection(page), (std::vector<unsigned int>{3}));
}

TEST_F(FolderListTest, ACancelledChooserChangesNothing) {
  FolderDialog& page = MakePage(OpenSetup());
  Add(page, "exit 1");
  EXPECT_EQ(zenity->Runs().size(), 1u);
  // Stronger than an unchanged list: the setting is not written at all, so the two folders shown
  // still come from the fallback.
  EXPECT_EQ(ORV::FindSetting(Settings(), Plexa::kUserPaths[0]), nullptr);
  EXPECT_EQ(page.GetCurrentPaths().GetSize(), 2u);

  Vantor::Data::Dynamic data;
  // Index 1 is the desktop row. Cancelling the replacement must leave the setting unwritten too.
  Vantor::Data::Detail::Setter<unsigned int>::Set(data, GLX::Property::kIndex, 1);
  zenity->Script({"exit 1"});
  EXPECT_TRUE(GLX::Event::Emit(page.GetList(), GLX::MsgID::kListLoad, std::move(data)));
  EXPECT_EQ(ORV::FindSetting(Settings(), Plexa::kUserPaths[0]), nullptr);
}

TEST_F(FolderListTest, RemovingEntriesOneAndThreeKeepsTheRestInOrderAndSelectsNothing) {
  FolderDialog& page = MakePage(OpenSetup());
  for (const char* folder : {"a", "b", "c"}) Add(page, mRoot + "/t/" + folder);
  const std::vector<std::wstring> before = Favourites();
  ASSERT_EQ(before.size(), 5u);
  // The last add left row 4 selected, and it would be removed along with the others.
  page.GetList().SelectNone();
  page.GetList().OnSelect(1);
  page.GetList().OnSelect(3);
  EXPECT_TRUE(Press(page.GetRemoveButton()));
  Frame(page);
  // Both indices refer to the list before the press. Removing row 1 and then row 3 of the
  // shortened list would take the old row 4 instead, so the positions must not shift in between.
  EXPECT_EQ(Favourites(), (std::vector<std::wstring>{before[0], before[2], before[4]}));
  EXPECT_EQ(Texts(page.GetCurrentPaths()), Favourites());
  // The old positions used to stay selected over other folders, which a
  // second press removed.
  EXPECT_TRUE(Selection(page).empty());
  EXPECT_TRUE(Disabled(page.GetRemoveButton()));
}

TEST_F(FolderListTest, ADoubleClickReplacesThatEntryThroughTheChooser) {
  FolderDialog& page = MakePage(OpenSetup());
  const std::vector<std::wstring> before = Favourites();
  Vantor::Data::Dynamic data;
  // Names the row that was double-clicked, here the first.
  Vantor::Data::Detail::Setter<unsigned int>::Set(data, GLX::Property::kIndex, 0);
  zenity->Script({mRoot + "/t/d"});
  EXPECT_TRUE(GLX::Event::Emit(page.GetList(), GLX::MsgID::kListLoad, std::move(data)));
  ASSERT_EQ(zenity->Runs().size(), 1u);
  EXPECT_TRUE(zenity->Has(zenity->Runs()[0], "--title=Select Folder"));
  // The new folder takes the place of the old one instead of going to the end, as an added one
  // would.
  EXPECT_EQ(Favourites(), (std::vector<std::wstring>{Folder("d"), before[1]}));
}

TEST_F(FolderListTest, RelevantRepositoriesGetTabsNamedWithoutMyAndEditTheirDatabasesFolders) {
  mSession = &Quarry::Session::Aquire(false);
  // Builds a repository's description with its name and the products it is relevant to, separated
  // by semicolons.
  const auto record = [](const char* name, const std::string& relevance) {
    Reference<Vantor::Data::Dynamic, false> description(new (Vantor::Heap{}) Vantor::Data::Dynamic());
    Vantor::Data::Detail::Setter<Vantor::CString>::Set(*description, Quarry::kName, Vantor::CString(name));
    Vantor::Data::Detail::Setter<Vantor::CString>::Set(
        *description, Quarry::kRelevance,
        Vantor::CString(Vantor::CStringView(relevance.data(), static_cast<unsigned int>(relevance.size()))));
    return description;
  };
  const std::string kerf = Narrow(Text(WString(Engine::kClass.GetName())));
  EXPECT_EQ(Plexa::Nimbus::GetClient(), Vantor::Key32(Engine::kClass.GetName())) << "the product's class name";
  // Static so that the callback below, which captures nothing, can reach it. It outlives the test
  // and is therefore emptied at the start and at the end.
  static Vantor::Array<Quarry::Repository> listed;
  listed.Clear();
  // "Other;" and the product's name includes this product, so the repository gets a tab; the next
  // one lists "Other" alone and gets none.
  listed.Append(Quarry::Repository(Vantor::Key32("samples"), record("My Samples", "Other;" + kerf)));
  listed.Append(Quarry::Repository(Vantor::Key32("other"), record("My Other", "Other")));
  // The first callback answers with the list before it returns and hands back the null request;
  // the second makes the database for a repository.
  mSession->RegisterNamespace(
      Quarry::Local::kNamespace,
      [](Vantor::CStringView, Quarry::AccessLevel level, const Quarry::RepositoriesCallback& result,
         const Quarry::FailureCallback&) -> Quarry::Request& {
        EXPECT_EQ(level, Quarry::AccessLevel::kRead);
        result(listed.GetView());
        return *Vantor::Detail::NullInstance<Quarry::Request>::instance;
      },
      [](Quarry::Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
        return static_cast<Quarry::Database*>(new (Vantor::Heap{}) StubLocal(domain, cls));
      });
  // Put in place before the page is opened, so the repository's tab has a folder to show.
  StubLocal::Stored().Append(WString(WideOf(mRoot + "/t/b/")));

  FolderDialog& page = MakePage(OpenSetup());
  std::vector<std::wstring> tabs;
  for (GLX::Object* tab : Children(page.GetFoldersForm().GetHeader())) tabs.push_back(Text(*tab));
  // The leading "My " is dropped from "My Samples", and "My Other" is missing altogether.
  EXPECT_EQ(tabs, (std::vector<std::wstring>{L"Favourites", L"Samples"}));
  ASSERT_EQ(page.GetTabs().GetSize(), 2u);
  EXPECT_EQ(page.GetTabs()[1], (FolderDialog::Tab{PathType::kRepository, Vantor::Key32("samples")}));

  // Asking for a repository without a tab leaves the page on the favourites.
  page.ShowPaths(PathType::kRepository, Vantor::Key32("other"));
  EXPECT_EQ(page.GetCurrentTab(), 0u) << "no such tab";
  // No frame between the tab press and the add: the add used to store the
  // favourites, still the list last read, into the repository.
  EXPECT_TRUE(Press(*Children(page.GetFoldersForm().GetHeader())[1]));
  EXPECT_EQ(page.GetCurrentTab(), 1u);
  EXPECT_EQ(Texts(page.GetCurrentPaths()), (std::vector<std::wstring>{Folder("b")}));
  Add(page, mRoot + "/t/c");
  // The choice is added after the folder the database already had, and the database gets the whole
  // new list.
  EXPECT_EQ(Texts(StubLocal::Stored()), (std::vector<std::wstring>{Folder("b"), Folder("c")}));
  EXPECT_TRUE(zenity->Has(zenity->Runs()[0], "--filename=" + mRoot + "/documents/")) << "from the documents";
  EXPECT_EQ(Favourites().size(), 2u) << "the favourites are not touched";
  listed.Clear();
}

TEST_F(FolderDialogTest, TheInfoPageShowsTheBuildInThreeRowsAfterEveryUpdate) {
  OpenSetup();
  Plexa::InfoDialog& page = *new (Vantor::Heap{}) Plexa::InfoDialog(*mPrefs);
  EXPECT_EQ(Text(mPrefs->GetTabs().GetTab(0)), L"Info");
  // Two rounds, because an update that appended its rows instead of replacing them would show six
  // in the second.
  for (int update = 0; update < 2; ++update) {
    page.OnUpdate();
    EXPECT_EQ(Children(page), (std::vector<GLX::Object*>{&page.GetSection()}));
    EXPECT_EQ(Text(page.GetSection().GetHeader()), L"Build");
    const std::vector<GLX::Object*> rows = Children(page.GetSection().GetBody());
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::pair<std::wstring, std::wstring>> shown;
    for (GLX::Object* row : rows) {
      // The rows of this section are InfoItem objects, which is what lets the key and the value be
      // read apart.
      auto& item = static_cast<ORV::InfoItem&>(*row);
      shown.emplace_back(Text(item.key), Text(item.value));
    }
    const Vantor::CString version = ORV::GetVersionString(Engine::kClass.GetVersion());
    // Widens the version character by character, which is enough for plain ASCII.
    EXPECT_EQ(shown[0], (std::pair<std::wstring, std::wstring>{
                            L"Version", std::wstring(version.GetData(), version.GetData() + version.GetSize())}));
    // The date depends on the build, so only its label is checked.
    EXPECT_EQ(shown[1].first, L"Date");
    EXPECT_EQ(shown[2], (std::pair<std::wstring, std::wstring>{L"Architecture", L"64bit"}));
  }
}

}  // namespace
}  // namespace Kerf
