/*
 * Feeds messages by hand to the main view of an open editor and checks two things: what OnMessage
 * returns, and what is left behind in layout flags, selected pane, browser path, installed packs
 * or the engine's sample. SetUp opens the product and its editor; Offer and OfferPaths then build
 * a message and pass it straight to the view, with no pointer or window input between. Loops are
 * made by sox and packs by a python builder, under mHome. Where a file dialog would open, a
 * scripted zenity gives the answer and keeps the arguments it was run with.
 */
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplayMessages.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "instrument/app/Folders.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/ui/AuditionBar.h"
#include "instrument/ui/FileBrowser.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/engine/Engine.h"
#include "shell/Notifications.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

// The messages other views send up to the main view of the product's editor
// windows, and the sound packs dragged onto it or chosen in a file dialog
// (zenity a script of the test's own).

namespace Kerf::Testing {
namespace {

using Plexa::MainViewImpl;
namespace GLX = Vantor::GLX;
using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;

// Copies by pointer and length into a type that gtest can compare and print.
std::wstring Str(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }
// Converts character by character with no encoding step, so it suits ASCII paths only.
std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }

using Zenity = Vantor::System::Testing::ScriptedProgram;

/// The documents folder moved into folder while this lives.
struct Documents {
  // The 1 replaces a value already set. The destructor unsets the variable and does not bring that
  // value back, so two of these must not nest.
  explicit Documents(const std::string& folder) { setenv("KERF_FOLDER_DOCUMENTS", folder.c_str(), 1); }
  ~Documents() { unsetenv("KERF_FOLDER_DOCUMENTS"); }
};

/// Whether some argument of run starts with prefix.
bool HasPrefix(const Zenity::Arguments& run, const std::string& prefix) {
  // rfind from position 0 can match only at the start, so "--file-filter=wav |" is found whatever
  // patterns follow it.
  for (const std::string& argument : run)
    if (argument.rfind(prefix, 0) == 0) return true;
  return false;
}

// The side pane index that a drop, a locate request and an install end on. The tests start from
// another pane, 3 or 0, so that arriving here shows.
constexpr unsigned int kFilesPane = 1;

class MainViewMessagesTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here
    // before anything is opened.
    if (IsSkipped()) return;
    mKerf = &OpenKerf();
    mView = &OpenEditor();
  }

  /// A drag message of id whose source carries paths.
  bool OfferPaths(Vantor::Key32 id, const std::vector<std::string>& paths) {
    // The list is stored on the dragged object under the type index of Paths, and the message
    // names that object as its drag source. Both references live until OnMessage has returned.
    Vantor::Reference<Paths> payload(*new (Vantor::Heap{}) Paths());
    for (const std::string& path : paths) payload->GetValue().Append(Wide(path));
    Vantor::Reference<GLX::Object> dragged(*new (Vantor::Heap{}) GLX::Object());
    GLX::Detail::StoreDragData(*dragged, Vantor::Key32(Vantor::RunTimeTypeIndex<Paths>::value), *payload);
    GLX::Event msg(id);
    Vantor::Data::Detail::Setter<GLX::Object>::Set(msg, GLX::Property::kDragSource, *dragged);
    return mView->OnMessage(*dragged, msg);
  }
  // A message of id with text as its one property, under field; returns whether the view took it.
  bool Offer(Vantor::Key32 id, Vantor::Key32 field, const std::wstring& text) {
    GLX::Event msg(id);
    Vantor::Data::Detail::Setter<Vantor::WString>::Set(
        msg, field, Vantor::WString(Vantor::WStringView(text.data(), static_cast<unsigned int>(text.size()))));
    return mView->OnMessage(*mView, msg);
  }
  /// A sound pack made by the content tests' builder, at path.
  static void MakeSoundPack(const std::string& path) {
    // The quoted 'EOF' keeps the shell from expanding anything in the JSON, and the newline before
    // the last EOF puts the terminator on a line of its own. The path stands in single quotes, so
    // it must hold none itself.
    ORV::Testing::RunTool(std::string("python3 ") + PLEXA_SOUNDPACK_BUILDER + " '" + path + "' /dev/stdin <<'EOF'\n" +
                          R"({"meta": [[3633349597, "wide", "[Drum Kit]/"], [2089386022, "wide", "Drum Kit"]],)" +
                          R"( "index": {"name": "[Drum Kit]/", "files": ["readme.txt"]},)" +
                          R"( "files": {"[Drum Kit]/readme.txt": "text:Read me"}})" + "\nEOF");
  }

  // Both are borrowed from the base fixture, and stay null when the test is skipped.
  Plexa::Instance* mKerf = nullptr;
  MainViewImpl* mView = nullptr;
};

TEST_F(MainViewMessagesTest, ThePaneBrowserButtonTogglesThePaneAndOtherClicksGoOn) {
  const GLX::AnimationScope still;
  GLX::Event click(GLX::MsgID::kMouseDown);
  EXPECT_TRUE(mView->OnMessage(mView->GetPaneBrowserButton(), click));
  EXPECT_EQ(mView->GetLayoutFlags(), 0);
  // Had this click toggled the pane too, the flags would go from 0 to shown here and back to 0 at
  // the next click, and the last check would fail.
  EXPECT_FALSE(mView->OnMessage(mView->GetUndoButton(), click));
  EXPECT_TRUE(mView->OnMessage(mView->GetPaneBrowserButton(), click));
  EXPECT_EQ(mView->GetLayoutFlags(), MainViewImpl::kBrowserShown);
}

TEST_F(MainViewMessagesTest, ADragOfPathsIsAcceptedWhenOneIsASoundPack) {
  struct Case {
    std::vector<std::string> paths;
    bool accepted;
  };
  // The test creates none of these files, so the name alone decides. One pack among other files is
  // enough, the extension counts in capitals too, and "/x/sndpak" fails for want of a dot.
  const Case cases[] = {
      {{"/x/a.wav", "/x/b/"}, false},
      {{}, false},
      {{"/x/a.wav", "/x/Kit.SNDPAK", "/x/c.txt"}, true},
      {{"/x/kit.sndpak"}, true},
      {{"/x/sndpak"}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.paths.empty() ? std::string("none") : test.paths[0]);
    EXPECT_EQ(OfferPaths(GLX::MsgID::kDragOver, test.paths), test.accepted);
  }
}

TEST_F(MainViewMessagesTest, ADropInstallsOnlyTheSoundPacksAndShowsTheFiles) {
  const GLX::AnimationScope still;
  const std::string pack = mHome + "/kit.sndpak";
  MakeSoundPack(pack);
  const std::string wav = mHome + "/a.wav";
  ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + wav + "' synth 0.1 sine 440").c_str()), 0);
  // Hides the browser and leaves the files pane, so that the drop has both to bring back.
  mView->SetLayoutFlags(0);
  mView->SelectSidePane(3);
  mView->BuildLayout();
  // Of the three paths only the last is both a pack and on disk, hence one installed pack below.
  EXPECT_TRUE(OfferPaths(GLX::MsgID::kDragDrop, {wav, mHome + "/missing.sndpak", pack}));
  const Plexa::InstalledSoundPacks installed = Plexa::GetInstalledSoundPacks();
  ASSERT_EQ(installed.GetSize(), 1u);
  EXPECT_EQ(Str(installed[0].value), Str(Wide(pack)));
  EXPECT_EQ(mView->GetLayoutFlags(), MainViewImpl::kBrowserShown);
  EXPECT_EQ(mView->GetSelectedPane(), kFilesPane);

  // The first drop left the files pane selected; without moving off it, the check below could not
  // tell whether this drop showed it again.
  mView->SelectSidePane(3);
  EXPECT_TRUE(OfferPaths(GLX::MsgID::kDragDrop, {wav})) << "a drop is always taken";
  EXPECT_EQ(mView->GetSelectedPane(), 3u) << "nothing installed, nothing shown";
}

TEST_F(MainViewMessagesTest, ALocateRequestShowsTheFilesAtThePathAndAnEmptyOneNothing) {
  const GLX::AnimationScope still;
  const std::string folder = mHome + "/loops/";
  std::filesystem::create_directories(folder);
  // The empty request comes first, while pane 0 is still selected; after the other one the files
  // pane would be showing anyway.
  EXPECT_TRUE(Offer(DSP::kLocateEvent, DSP::Property::kPath, L""));
  EXPECT_EQ(mView->GetSelectedPane(), 0u);
  EXPECT_TRUE(Offer(DSP::kLocateEvent, DSP::Property::kPath, Str(Wide(folder))));
  EXPECT_EQ(mView->GetSelectedPane(), kFilesPane);
  EXPECT_EQ(Str(mView->GetFileBrowser().GetPath()), Str(Wide(folder)));
}

TEST_F(MainViewMessagesTest, AutoFitIsSwallowedOnlyWhereTheWindowMayBeResized) {
  // Covers the window that may not be resized: there the view must hand the request back as not
  // taken.
  ASSERT_FALSE(mView->IsResizable());
  GLX::Event fit(GLX::MsgID::kRequestAutoFit);
  EXPECT_FALSE(mView->OnMessage(*mView, fit));
}

TEST_F(MainViewMessagesTest, ANotificationShowsOnTheEditor) {
  EXPECT_TRUE(Offer(ORV::kNotification, Vantor::Key32(), L"Hello"));
  bool shown = false;
  for (GLX::Core::Object* child = mView->GetEditor().GetFirst(); child; child = child->GetNext())
    shown = shown || child->IsA<ORV::Notifications>();
  EXPECT_TRUE(shown);
}

TEST_F(MainViewMessagesTest, AnOpenFileEventOpensTheFileInTheEditor) {
  const std::string wav = mHome + "/loop.wav";
  ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + wav + "' synth 0.5 sine 440").c_str()), 0);
  EXPECT_TRUE(Offer(Plexa::kOpenFileEvent, Plexa::kPathProperty, Str(Wide(wav))));
  EXPECT_EQ(Str(static_cast<Engine&>(mKerf->GetEngine()).GetSample().GetName()), Str(Wide(wav)));
}

TEST_F(MainViewMessagesTest, AMissingFileIsSoughtByItsTypeInItsFolderAndTheChoiceGoesToThePool) {
  // The file has gone from a folder that is still there.
  const std::string missing = mHome + "/gone/loop.wav";
  const std::string found = mHome + "/found/loop.wav";
  std::filesystem::create_directories(mHome + "/gone");
  std::filesystem::create_directories(mHome + "/found");
  // Held for the whole test, so the missing sample is still in use when its file is chosen.
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(Wide(missing).GetView());
  ASSERT_TRUE(sample->IsMissing());
  ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + found + "' synth 0.1 sine 440").c_str()), 0);
  std::vector<std::pair<std::wstring, std::wstring>> located;
  const Vantor::File::ResourcePool::Listener listener(
      ORV::global->GetResourcePool(),
      [&located](Vantor::File::ResourcePoolNotification kind, Vantor::WStringView first, Vantor::WStringView second) {
        if (kind == Vantor::File::kLocated)
          located.emplace_back(std::wstring(first.begin(), first.end()), std::wstring(second.begin(), second.end()));
      });
  Zenity zenity(mHome, "zenity");
  struct Case {
    const char* name;
    std::string answer;
    bool located;
  };
  // The cancelled dialog goes first, while nothing has been located yet.
  const Case cases[] = {{"cancelled", "exit 1", false}, {"chosen", found, true}};
  const std::pair<std::wstring, std::wstring> move(Str(Wide(missing)), Str(Wide(found)));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    zenity.Script({test.answer});
    located.clear();
    EXPECT_TRUE(Offer(DSP::MissingPathMsg::kID, DSP::Property::kPath, Str(Wide(missing))));
    // One run is expected in each turn, not a running total. The assert also guards the [0] below.
    ASSERT_EQ(zenity.Runs().size(), 1u);
    const Zenity::Arguments run = zenity.Runs()[0];
    EXPECT_TRUE(Zenity::Has(run, "--title=Locate 'loop.wav'"));
    EXPECT_TRUE(HasPrefix(run, "--file-filter=wav |")) << "the file's own type only";
    EXPECT_TRUE(Zenity::Has(run, "--filename=" + mHome + "/gone/")) << "starting where it was: " << zenity.Log();
    // The pool tells of the file, then of its folder's missing files found in the new one.
    EXPECT_EQ(located.empty(), !test.located);
    // The same move may be told more than once, so each entry is compared and their number left
    // open. After a cancel the list is empty and nothing is compared.
    for (const auto& told : located) EXPECT_EQ(told, move);
  }
}

TEST_F(MainViewMessagesTest, InstallSoundPackAsksForAPackInTheSoundPacksFolderAndInstallsOnlyAPack) {
  const GLX::AnimationScope still;
  const std::string pack = mHome + "/kit.sndpak";
  MakeSoundPack(pack);
  const std::string fake = mHome + "/notes.sndpak";
  // The name passes the dialog's filter, so only the content can get this file refused. The
  // temporary stream closes at the end of the statement, so the text is written before the
  // dialog's answer is used.
  std::ofstream(fake) << "not a pack";
  // Has to come before GetSoundPacksFolder, so that the folder is asked for with the variable
  // already set.
  const Documents documents(mHome + "/documents");
  std::string folder = Narrow(Plexa::GetSoundPacksFolder());
  // The dialog's --filename is expected to end in a slash. The empty check comes first because
  // back() needs a character.
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::filesystem::create_directories(folder);
  Zenity zenity(mHome, "zenity");
  struct Case {
    const char* name;
    std::string answer;
    unsigned int installed;
    unsigned int pane;
  };
  // The installed counts are totals, 0, 0, then 1, so the real pack has to come last.
  const Case cases[] = {
      {"cancelled", "exit 1", 0, 3},
      {"not a sound pack", fake, 0, 3},
      {"a sound pack", pack, 1, kFilesPane},
  };
  mView->SetLayoutFlags(0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Set again in each turn, so that a pane of 3 afterwards means this turn showed nothing.
    mView->SelectSidePane(3);
    zenity.Script({test.answer});
    mView->InstallSoundpack();
    ASSERT_EQ(zenity.Runs().size(), 1u);
    const Zenity::Arguments run = zenity.Runs()[0];
    EXPECT_TRUE(Zenity::Has(run, "--title=Select SoundPack"));
    EXPECT_TRUE(HasPrefix(run, "--file-filter=sndpak |"));
    EXPECT_TRUE(Zenity::Has(run, "--filename=" + folder)) << zenity.Log();
    const Plexa::InstalledSoundPacks installed = Plexa::GetInstalledSoundPacks();
    ASSERT_EQ(installed.GetSize(), test.installed);
    if (test.installed) {
      EXPECT_EQ(Str(installed[0].value), Str(Wide(pack)));
    }
    EXPECT_EQ(mView->GetSelectedPane(), test.pane);
  }
  EXPECT_EQ(mView->GetLayoutFlags(), MainViewImpl::kBrowserShown) << "the pack's files shown";
}

}  // namespace
}  // namespace Kerf::Testing
