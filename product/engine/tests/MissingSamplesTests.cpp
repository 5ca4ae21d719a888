/*
 * Each test stores an instance's state, moves the audio files on disk, restores the state into a
 * new instance and then works the missing-samples dialog by calling its handlers. StoreStateOn and
 * StoreSamplerStateOn close their instances before they return, which also ends the shared pool,
 * so the files can be renamed without a loaded copy surviving. After the restore come OpenGui and
 * OpenDialog, in that order, since a dialog needs the host object OpenGui makes. No window runs
 * here, so the tests call OnUpdate themselves and use Tick or TickUntil to let the pool's work
 * reach the instances.
 */
#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "instrument/ui/MissingSamplesDialog.h"
#include "instrument/ui/tests/SamplerInstanceTesting.h"
#include "product/engine/Engine.h"
#include "product/engine/tests/HeldKeyRender.h"
#include "shell/Vendor.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A loop that moved away while its preset was stored: the restored instance
// plays silence, the missing-samples dialog lists the loop, and locating it
// (through a stand-in zenity) or discarding it acts on the shared pool. A
// plain sampler instance brings zones in several folders.

namespace Kerf {
namespace {

using Plexa::MissingSamplesDialog;
using Testing::Correlation;
using Testing::RenderHeldKey;
using Vantor::Reference;

class KerfInstance final : public Plexa::Instance {
 public:
  explicit KerfInstance(Vantor::System::Instance& host) : Instance(host, Engine::kClass, ORV::kOrvane) {}
};

// The cast is unchecked and holds only for instances made with Engine::kClass, as KerfInstance is;
// the sampler instances have another engine.
Engine& EngineOf(Plexa::Instance& instance) { return static_cast<Engine&>(instance.GetEngine()); }

std::vector<std::int32_t> Starts(Plexa::Instance& instance) {
  std::vector<std::int32_t> starts;
  // A slice's key is its start in frames, so a slice added at 22050 shows up as 22050.
  for (const auto& slice : EngineOf(instance).GetSlices().slices) starts.push_back(slice.key);
  return starts;
}

std::wstring Text(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

class MissingSamples : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The instances' samples live in the shell's pool, as in the plug-in,
    // not in the program's own.
    DSP::Testing::LibraryEnvironment::LetGo();
    // The 1 replaces a value already in the environment. TearDown removes the variable instead of
    // putting an earlier value back.
    setenv("KERF_FOLDER_SHARED_DATA", (mHome + "/shared").c_str(), 1);
    std::filesystem::create_directories(mHome + "/loops");
    std::filesystem::create_directories(mHome + "/moved");
  }
  void TearDown() override {
    // The order matters: the dialogs refer to an instance and to the host object, so they go
    // first, then the GUI objects, then the hosts with their instances. The base fixture is taken
    // down after all of these, and Hold comes last as the counterpart of LetGo in SetUp.
    mDialogs.clear();
    mSamplers.reset();
    mHostObject = nullptr;
    mGraphics = nullptr;
    mGui = nullptr;
    mHosts.clear();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    ShellTest::TearDown();
    DSP::Testing::LibraryEnvironment::Hold();
  }

  KerfInstance& OpenKerf() {
    // The hosts sit behind unique_ptr, so opening another instance does not move the earlier ones.
    // The returned reference is good until mHosts is cleared, which StoreStateOn does; a test must
    // not keep an instance across that call.
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    KerfInstance& instance = *new (Vantor::Heap{}) KerfInstance(mHosts.back()->Get());
    mHosts.back()->Attach(instance);
    return instance;
  }

  /// A two-second sine sweep made by sox, in the loops folder.
  std::string MakeLoop(const std::string& name) {
    // The name may contain sub-folders, but they must exist already. The path goes to the shell in
    // single quotes, so it cannot contain one itself.
    const std::string path = mHome + "/loops/" + name;
    const std::string command = "sox -q -n -r 44100 -c 1 -b 16 '" + path + "' synth 2 sine 200:2000 gain -6";
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot be used in a
    // function that returns a value. The same holds for the other helpers that return something.
    EXPECT_EQ(std::system(command.c_str()), 0) << "sox makes " << name;
    return path;
  }

  /// The state of a fresh instance on the loop at path, cut at starts;
  /// every instance is gone afterwards, and the pool with the last.
  std::string StoreStateOn(const std::string& path, const std::vector<std::int32_t>& starts) {
    KerfInstance& instance = OpenKerf();
    EngineOf(instance).SetSample(*DSP::Sample::Retrieve(Wide(path).GetView()), false);
    // The slice at 0 comes with the sample, so starts lists only the further cuts: {22050, 44100}
    // makes three slices.
    for (const std::int32_t start : starts) EngineOf(instance).AddSlice(start, false);
    Vantor::Array<unsigned char> chunk;
    instance.OnGetPluginChunk(chunk);
    // Clearing all hosts also closes any instance the test opened before, and the check after it
    // would fail if the pool were still held. All states must therefore be stored before the first
    // one is restored.
    mHosts.clear();
    EXPECT_FALSE(ORV::Library::Exists()) << "the pool went with the last instance";
    return ORV::Testing::AsString(chunk);
  }

  /// The state of a fresh sampler instance with two more groups and a zone
  /// on each file; every instance is gone afterwards, and the pool with the last.
  std::string StoreSamplerStateOn(const std::vector<std::string>& files) {
    // mSamplers itself stays after Clear, emptied of instances, because RestoreSampler opens its
    // instance through it.
    mSamplers = std::make_unique<Plexa::Testing::SamplerInstances>();
    Plexa::Testing::SamplerInstance& instance = mSamplers->Open();
    std::vector<Vantor::WString> paths;
    for (const std::string& file : files) paths.push_back(Wide(file));
    Plexa::Testing::AddGroupsAndZones(instance.GetSampler(), 2, paths);
    Vantor::Array<unsigned char> chunk;
    instance.OnGetPluginChunk(chunk);
    mSamplers->Clear();
    EXPECT_FALSE(ORV::Library::Exists()) << "the pool went with the last instance";
    return ORV::Testing::AsString(chunk);
  }
  // Needs the mSamplers that StoreSamplerStateOn makes, so a test has to store a state before it
  // restores one.
  Plexa::Testing::SamplerInstance& RestoreSampler(const std::string& state) {
    Plexa::Testing::SamplerInstance& instance = mSamplers->Open();
    instance.OnSetPluginChunk(ORV::Testing::View(state));
    return instance;
  }
  /// Each zone's file, and whether it is missing.
  static std::vector<std::pair<std::wstring, bool>> Zones(Plexa::Testing::SamplerInstance& instance) {
    std::vector<std::pair<std::wstring, bool>> zones;
    for (const Sampler::Zone& zone : instance.GetSampler().GetComponent().GetZones())
      zones.emplace_back(Text(zone.GetSample().GetName()), zone.GetSample().IsMissing());
    return zones;
  }

  // To be called after the file was renamed: the sample is looked up while the state is set, and
  // only a file already gone gives a missing one.
  KerfInstance& Restore(const std::string& state) {
    KerfInstance& instance = OpenKerf();
    instance.OnSetPluginChunk(ORV::Testing::View(state));
    return instance;
  }

  /// The GUI library over a recording renderer, and the shell's look.
  void OpenGui() {
    // Takes the resource pool from the shell, and the pool exists only while some instance does,
    // so a test restores its instance first.
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mGui = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), Vantor::System::Renderer::Configuration());
    mGraphics = &ORV::Graphics::Aquire();
    mHostObject = new (Vantor::Heap{}) Vantor::GLX::Object();
  }

  MissingSamplesDialog& OpenDialog(Plexa::Instance& instance) {
    // mDialogs holds on to the dialog until TearDown, so the returned reference stays good for the
    // whole test.
    mDialogs.emplace_back(new (Vantor::Heap{}) MissingSamplesDialog(instance, *mHostObject));
    // The update pass of a window would run it.
    mDialogs.back()->OnUpdate();
    return *mDialogs.back();
  }

  bool IsMissingInPool(const std::string& path) {
    Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
    // The lock is held until the function returns because the token belongs to the pool and is
    // read after the query. False means either that the pool has no entry for the path or that the
    // entry is not missing, so a discarded sample gives false too.
    const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
    const auto* token = pool.Query(lock, Vantor::Detail::TypeIndexOf<DSP::Sample>(), Wide(path).GetView());
    return token && token->missing;
  }

  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Reference<Vantor::GLX::Library, false> mGui;
  Reference<ORV::Graphics, false> mGraphics;
  Reference<Vantor::GLX::Object, false> mHostObject;
  std::vector<Reference<MissingSamplesDialog, false>> mDialogs;
  /// Made by a test that needs sampler instances: while it lives, new
  /// instances are the plain sampler's.
  std::unique_ptr<Plexa::Testing::SamplerInstances> mSamplers;
};

TEST_F(MissingSamples, AMovedLoopIsListedByFileAndLocatedWithItsSlices) {
  const std::string loop = MakeLoop("loop.wav");
  const std::string state = StoreStateOn(loop, {22050, 44100});
  const std::string moved = mHome + "/moved/loop.wav";
  std::filesystem::rename(loop, moved);

  KerfInstance& instance = Restore(state);
  ASSERT_TRUE(EngineOf(instance).GetSample().IsMissing());
  {
    const std::vector<float> silence = RenderHeldKey(instance, 36, 4096);
    EXPECT_LT(*std::max_element(silence.begin(), silence.end()), 1e-6f) << "restored onto silence";
    EXPECT_GT(*std::max_element(silence.begin(), silence.end()), -1e-6f);
  }
  ASSERT_EQ(Starts(instance).size(), 3u) << "the slices wait on the one-frame stand-in";
  OpenGui();
  MissingSamplesDialog& dialog = OpenDialog(instance);
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_EQ(dialog.GetMode(), MissingSamplesDialog::kFiles) << "one file gives no folder";
  EXPECT_TRUE(Vantor::GLX::Detail::IsHidden(dialog.GetFoldersTab()));
  ASSERT_EQ(dialog.GetFiles().GetSize(), 1u);
  EXPECT_EQ(Text(dialog.GetFiles()[0]), Text(Wide(loop)));
  EXPECT_EQ(dialog.GetList().GetNumItem(), 1u);

  Vantor::System::Testing::ScriptedProgram zenity(mHome, "zenity");
  zenity.Script({"exit 1"});
  dialog.OnClickLocate();
  Tick(3);
  EXPECT_TRUE(EngineOf(instance).GetSample().IsMissing()) << "a cancelled chooser changes nothing";
  ASSERT_EQ(zenity.Runs().size(), 1u);
  const auto run = zenity.Runs()[0];
  EXPECT_TRUE(zenity.Has(run, "--title=Locate 'loop.wav'"));
  bool filtered = false;
  // rfind with position 0 matches at the start only, so this asks whether an argument begins with
  // the filter for wav.
  for (const std::string& argument : run) filtered |= argument.rfind("--file-filter=wav", 0) == 0;
  EXPECT_TRUE(filtered) << "the file's extension is the only filter";

  zenity.Script({moved});
  dialog.OnClickLocate();
  // Waits for the result instead of a fixed number of ticks, since locating and loading need not
  // end within the click.
  ASSERT_TRUE(TickUntil([&] { return !EngineOf(instance).GetSample().IsMissing(); }));
  EXPECT_EQ(Text(EngineOf(instance).GetSample().GetName()), Text(Wide(moved)));
  EXPECT_EQ(Starts(instance), (std::vector<std::int32_t>{0, 22050, 44100})) << "the slices are kept";
  // The first slice's key plays the located file again.
  constexpr unsigned int kFrames = 16384;
  const std::vector<float> played = RenderHeldKey(instance, 36, kFrames);
  const DSP::Sample& sample = EngineOf(instance).GetSample();
  // Fatal, because Correlation reads kFrames values from the plane and a shorter sample would be
  // read past its end.
  ASSERT_GE(sample.GetFrames(), kFrames);
  EXPECT_GT(Correlation(played.data(), sample.GetPlane(0), kFrames), 0.99);
  dialog.OnUpdate();
  EXPECT_FALSE(dialog.IsVisible()) << "nothing of this instance is missing";
  EXPECT_EQ(dialog.GetMode(), MissingSamplesDialog::kFolders);
}

TEST_F(MissingSamples, ALocatedLoopIsToldOfOnceAndLoadedOnce) {
  const std::string loop = MakeLoop("loop.wav");
  const std::string state = StoreStateOn(loop, {22050});
  const std::string moved = mHome + "/moved/loop.wav";
  std::filesystem::rename(loop, moved);
  KerfInstance& instance = Restore(state);
  ASSERT_TRUE(EngineOf(instance).GetSample().IsMissing());
  OpenGui();
  MissingSamplesDialog& dialog = OpenDialog(instance);

  // Declared before the listener, whose callback writes into it by reference, so it outlives the
  // listener.
  std::vector<std::pair<std::wstring, std::wstring>> told;
  const Vantor::File::ResourcePool::Listener listener(
      ORV::global->GetResourcePool(),
      [&told](Vantor::File::ResourcePoolNotification kind, Vantor::WStringView name, Vantor::WStringView path) {
        if (kind == Vantor::File::kLocated)
          told.emplace_back(std::wstring(name.GetData(), name.GetSize()), std::wstring(path.GetData(), path.GetSize()));
      });
  Vantor::System::Testing::ScriptedProgram zenity(mHome, "zenity");
  zenity.Script({moved});
  dialog.OnClickLocate();
  ASSERT_TRUE(TickUntil([&] { return !EngineOf(instance).GetSample().IsMissing(); }));
  // The folder's pass used to tell of the loop a second time.
  EXPECT_EQ(told, (std::vector<std::pair<std::wstring, std::wstring>>{{Text(Wide(loop)), Text(Wide(moved))}}));
  const DSP::Sample* loaded = &EngineOf(instance).GetSample();
  Tick(5);
  // Compares addresses: a further load would put another sample object in place of this one, even
  // with the same name and content.
  EXPECT_EQ(&EngineOf(instance).GetSample(), loaded) << "no second load replaces the first";
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(MissingSamples, AUsersTabChangeClearsTheSelectionAndTheDialogsOwnDoesNot) {
  const std::string loop = MakeLoop("loop.wav");
  const std::string state = StoreStateOn(loop, {});
  std::filesystem::rename(loop, mHome + "/moved/loop.wav");
  KerfInstance& instance = Restore(state);
  OpenGui();
  MissingSamplesDialog& dialog = OpenDialog(instance);
  ASSERT_EQ(dialog.GetMode(), MissingSamplesDialog::kFiles);
  // The list has a single entry, and it must be selected first, otherwise the later checks could
  // not tell a kept selection from one that never was.
  ASSERT_TRUE(dialog.GetList().Select(0));
  dialog.SetMode(MissingSamplesDialog::kFolders);
  EXPECT_EQ(dialog.GetTabs().GetPages().GetIndex(), 0u);
  EXPECT_TRUE(dialog.GetList().OnIsSelected(0)) << "the dialog's own change is no user's choice";
  // Back to the files page, so that the next step really changes the page. Setting the index to
  // the one already shown would prove nothing about the selection.
  dialog.SetMode(MissingSamplesDialog::kFiles);
  // As a click on the first tab shows its page.
  dialog.GetTabs().GetPages().SetIndex(MissingSamplesDialog::kFolders);
  EXPECT_EQ(dialog.GetMode(), MissingSamplesDialog::kFolders);
  EXPECT_FALSE(dialog.GetList().OnIsSelected(0));
  dialog.OnUpdate();
  EXPECT_EQ(dialog.GetMode(), MissingSamplesDialog::kFiles) << "without folders the files page is forced";
  EXPECT_EQ(dialog.GetTabs().GetPages().GetIndex(), 1u);
}

TEST_F(MissingSamples, DiscardWithNothingSelectedLeavesAnotherInstancesSampleMissing) {
  const std::string a = MakeLoop("a.wav");
  const std::string b = MakeLoop("b.wav");
  const std::string stateA = StoreStateOn(a, {});
  const std::string stateB = StoreStateOn(b, {});
  std::filesystem::rename(a, mHome + "/moved/a.wav");
  std::filesystem::rename(b, mHome + "/moved/b.wav");

  // Both instances share one pool, so both entries are there when the first instance's dialog
  // discards. With nothing selected, the discard covers the files this dialog lists, which is
  // a.wav alone.
  KerfInstance& first = Restore(stateA);
  KerfInstance& second = Restore(stateB);
  ASSERT_TRUE(IsMissingInPool(a));
  ASSERT_TRUE(IsMissingInPool(b));
  OpenGui();
  MissingSamplesDialog& dialog = OpenDialog(first);
  ASSERT_EQ(dialog.GetFiles().GetSize(), 1u) << "only this instance's file";
  // It used to give up every missing item of the pool, the other
  // instance's among them.
  dialog.OnClickDiscard();
  Tick(3);
  EXPECT_FALSE(IsMissingInPool(a));
  EXPECT_TRUE(IsMissingInPool(b));
  EXPECT_TRUE(EngineOf(second).GetSample().IsMissing());
  EXPECT_EQ(Text(EngineOf(second).GetSample().GetName()), Text(Wide(b)));
}

TEST_F(MissingSamples, ZonesInTwoFoldersOfAMovedFolderOpenOnFoldersAndComeBackThroughOneChoice) {
  // The slash at the end is part of the expected text: the dialog lists folders with it, and the
  // entry is compared with this very string.
  const std::string kit = mHome + "/loops/Samples/";
  // The sub-folders have to be there before MakeLoop runs, since sox does not create them.
  std::filesystem::create_directories(kit + "Kicks");
  std::filesystem::create_directories(kit + "Snares");
  // In ascending order, because the names found are sorted before they are compared with the list
  // made from these.
  const std::vector<std::string> names = {"Kicks/k1.wav", "Kicks/k2.wav", "Snares/s.wav"};
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(MakeLoop("Samples/" + name));
  const std::string state = StoreSamplerStateOn(files);
  std::filesystem::rename(kit, mHome + "/moved/Samples");

  Plexa::Testing::SamplerInstance& instance = RestoreSampler(state);
  // The count is checked first, as the loop after it would pass without looking at anything if no
  // zone had been restored.
  ASSERT_EQ(Zones(instance).size(), 3u);
  for (const auto& zone : Zones(instance)) EXPECT_TRUE(zone.second) << "restored missing";
  OpenGui();
  MissingSamplesDialog& dialog = OpenDialog(instance);
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_EQ(dialog.GetMode(), MissingSamplesDialog::kFolders);
  EXPECT_FALSE(Vantor::GLX::Detail::IsHidden(dialog.GetFoldersTab()));
  ASSERT_EQ(dialog.GetFolders().GetSize(), 1u) << "the moved folder, not its two sub-folders";
  EXPECT_EQ(Text(dialog.GetFolders()[0]), Text(Wide(kit)));

  Vantor::System::Testing::ScriptedProgram zenity(mHome, "zenity");
  zenity.Script({mHome + "/moved/Samples"});
  dialog.OnClickLocate();
  ASSERT_EQ(zenity.Runs().size(), 1u);
  EXPECT_TRUE(zenity.Has(zenity.Runs()[0], "--title=Locate 'Samples'"));
  // Fetches the zones anew on each try, since Zones returns a copy that would not follow the
  // loading.
  ASSERT_TRUE(TickUntil([&] {
    const auto zones = Zones(instance);
    return std::none_of(zones.begin(), zones.end(), [](const auto& zone) { return zone.second; });
  }));
  std::vector<std::wstring> found;
  for (const auto& zone : Zones(instance)) found.push_back(zone.first);
  std::sort(found.begin(), found.end());
  std::vector<std::wstring> expected;
  for (const std::string& name : names) expected.push_back(Text(Wide(mHome + "/moved/Samples/" + name)));
  EXPECT_EQ(found, expected) << "every zone on its file in the chosen folder";
  dialog.OnUpdate();
  EXPECT_FALSE(dialog.IsVisible());
}

TEST_F(MissingSamples, LocateWithTwoFilesSelectedLocatesTheLower) {
  const std::string a = MakeLoop("a.wav");
  const std::string b = MakeLoop("b.wav");
  // The files are given as b, a, while the dialog is expected to list a first. The order of the
  // list is thus its own and not that of the zones.
  const std::string state = StoreSamplerStateOn({b, a});
  std::filesystem::rename(a, mHome + "/moved/a.wav");
  std::filesystem::rename(b, mHome + "/moved/b.wav");
  Plexa::Testing::SamplerInstance& instance = RestoreSampler(state);
  OpenGui();
  MissingSamplesDialog& dialog = OpenDialog(instance);
  ASSERT_EQ(dialog.GetMode(), MissingSamplesDialog::kFolders) << "two files of one folder";
  // As a click on the files tab shows its page.
  dialog.GetTabs().GetPages().SetIndex(MissingSamplesDialog::kFiles);
  // An update pass may choose the page itself, as it does when there are no folders. Here both
  // pages have entries, so the files page must still be shown afterwards.
  dialog.OnUpdate();
  ASSERT_EQ(dialog.GetMode(), MissingSamplesDialog::kFiles);
  ASSERT_EQ(dialog.GetFiles().GetSize(), 2u);
  EXPECT_EQ(Text(dialog.GetFiles()[0]), Text(Wide(a)));
  dialog.GetList().SelectAll();
  Vantor::GLX::AbstractList::Selection selection;
  dialog.GetList().OnGetSelection(selection);
  // Makes sure that both rows are selected, so that the single chooser checked below results from
  // a choice between two.
  ASSERT_EQ(selection.GetSize(), 2u);

  Vantor::System::Testing::ScriptedProgram zenity(mHome, "zenity");
  zenity.Script({mHome + "/moved/a.wav"});
  dialog.OnClickLocate();
  ASSERT_EQ(zenity.Runs().size(), 1u) << "one chooser, for one file";
  EXPECT_TRUE(zenity.Has(zenity.Runs()[0], "--title=Locate 'a.wav'"));
  // Keeps waiting while no zone bears the new path, and ends once the zone that does is no longer
  // missing. The zone on b.wav is left out of the condition, so the test claims nothing about it.
  ASSERT_TRUE(TickUntil([&] {
    for (const auto& zone : Zones(instance))
      if (zone.first == Text(Wide(mHome + "/moved/a.wav"))) return !zone.second;
    return false;
  }));
}

}  // namespace
}  // namespace Kerf
