/*
 * Runs module documents through real files on disk: saving, opening, embedding samples in a
 * monolith, collecting copies beside the document, pasting and presets. SampleDocument carries the
 * state the tests compare, a list of sample paths and a number. On save its collector hands the
 * paths to the module, and on decode it notes what the file system opens for each. Many tests
 * write with one document and read with another in the same network, so the history they count is
 * shared. The failure tests compare paths, file name, edit counter and history before and after
 * the call.
 */
#include "audio/network/Document.h"
#include "audio/network/PresetFile.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/file/tests/DiskTest.h"
#include "shell/LegacyMonolith.h"
#include "shell/tests/ShellTesting.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Opening, saving, collecting and pasting module documents, with sample
// files made by sox and checked by cmp and sha256sum.

namespace Nodal::Testing {
namespace {

using ORV::Testing::RunTool;
using Vantor::Reference;
using Vantor::WString;

/// The sample paths of a document. A collector it stores in its module adds
/// them; its decode notes what the file system opens for each, so a test
/// sees what a sampler would load.
class SampleList final : public Component {
  VANTOR_OBJECT_CLASS(SampleList, Component, "Nodal::Testing::SampleList")
 public:
  SampleList(Core::Access& access, Vantor::Key32 key) : Component(access, key, kPersistent) {
    // Captures this and is stored in the module under the component's key, so it must only be run
    // while this component lives. It reads paths at the time of the call, which lets tests assign
    // them directly.
    const auto collect = [this](Module::ResourceMap& map) {
      for (const std::wstring& path : paths) map.Retrieve(WString(path.c_str())) = 0;
    };
    Reference<Vantor::Object> collector(new (Vantor::Heap{}) Module::ResourceCollector(collect));
    GetModule().OnStoreObject(Vantor::Address::Of<Module::ResourceCollector>(key), collector);
  }

  void OnReset() override { paths.clear(); }
  void OnDecode(std::uint16_t, Vantor::Data::Decoder& decoder, bool) override {
    paths.clear();
    found.clear();
    std::uint16_t count = 0;
    Vantor::Data::Decode(decoder, count);
    // Also stops when the decoder fails, so a count larger than the data doesn't keep the loop
    // going.
    for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
      WString path;
      Vantor::Data::Decode(decoder, path);
      paths.push_back(Text(path));
      // Opened during the decode through the network's file system. This is what shows whether a
      // monolith's samples can already be reached while its document is being read.
      found.push_back(Opened(GetModule().GetNetwork().GetFileSystem(), paths.back()));
    }
  }
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override {
    // The count is stored in 16 bits, which limits the list to 65535 paths. OnDecode reads the
    // same order: count first, then the strings.
    Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(paths.size()));
    for (const std::wstring& path : paths) Vantor::Data::Encode(encoder, WString(path.c_str()).GetView());
    return 1;
  }

  std::vector<std::wstring> paths;
  std::vector<std::string> found;
};

/// A document whose samples follow relocations.
class SampleDocument : public Document {
  VANTOR_OBJECT_CLASS(SampleDocument, Document, "Nodal::Testing::SampleDocument")
 public:
  explicit SampleDocument(Network& network) : Document(network) {}

  void OnRelocateResources(const RelocationMap& relocations) override {
    Document::OnRelocateResources(relocations);
    // SearchValue gives null for a path that has no relocation, and that path stays as it is.
    for (std::wstring& path : samples.paths)
      if (const WString* moved = relocations.SearchValue(WString(path.c_str()), nullptr)) path = Text(*moved);
  }

  // Made by member initialisers, after the Document base is built, so Edit() and Make already have
  // a complete document to work on.
  SampleList& samples = Make<SampleList>(Edit(), Vantor::Key32("Samples"));
  Number& number = AddNumber(Vantor::Key32("Number"));
};

class ModuleFilesTest : public DiskDocumentTest {
 protected:
  SampleDocument& AddSamples() {
    SampleDocument& document = Make<SampleDocument>(*network);
    // Attached under the network's root like any other document, so its edits are filed in the
    // network's history.
    document.Attach(network->GetRoot().GetAccess(document.Edit()));
    return document;
  }

  /// A short mono sine at frequency made by sox at name (folders made).
  std::wstring MakeWave(const std::string& name, int frequency) {
    // sox doesn't create folders, so the parent folder has to exist before it writes.
    std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
    // 0.1 s of 16-bit mono at 44100 Hz is 4410 samples or 8820 bytes of audio. Different
    // frequencies give files whose contents can be told apart.
    RunTool("sox -n -r 44100 -c 1 -b 16 '" + Native(name) + "' synth 0.1 sine " + std::to_string(frequency));
    return Text(Path(name));
  }
  // sha256sum prints 64 hex digits followed by the file name. Only the digits are kept, so files
  // with different names can be compared.
  std::string Sha256(const std::string& name) { return RunTool("sha256sum '" + Native(name) + "'").substr(0, 64); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Native(name)); }
  /// The bytes of an archive's partitions by name.
  std::map<std::wstring, std::string> Partitions(const std::string& name) {
    const Reference<ORV::LegacyMonolith> archive(new (Vantor::Heap{}) ORV::LegacyMonolith(Path(name), false));
    EXPECT_TRUE(archive->Status()) << name;
    std::map<std::wstring, std::string> partitions;
    for (unsigned int i = 0; i < archive->GetNumPartition(); ++i) {
      Vantor::File::InStream stream = archive->OpenPartition(i);
      // The buffer is sized from stream.remaining before the read, so it holds the whole
      // partition.
      std::string bytes(static_cast<std::size_t>(stream.remaining), '\0');
      stream.Read(bytes.data(), static_cast<unsigned int>(bytes.size()));
      partitions[Text(archive->GetPartitionID(i))] = bytes;
    }
    return partitions;
  }
  std::wstring NextMessage() { return Text(network->GetNextMessage()); }
};

TEST_F(ModuleFilesTest, SaveToAPathWithoutExtensionAddsTheModulesAndAdoptsIt) {
  SampleDocument& document = AddSamples();
  document.number.Set(7);
  ASSERT_EQ(document.GetEditCounter(), 1u);
  const unsigned int items = network->GetNumItem();
  // The second argument of Save chooses the form: false writes a plain document, true a monolith
  // with its samples embedded.
  ASSERT_TRUE(document.Save(Path("song"), false));
  EXPECT_TRUE(Exists("song.test"));
  EXPECT_FALSE(Exists("song"));
  EXPECT_EQ(Text(document.GetFileName()), Text(Path("song.test")));
  EXPECT_FALSE(document.IsMonolith());
  // A successful save sets the counter of unsaved edits back from 1 to 0 and leaves the undo
  // history alone.
  EXPECT_EQ(document.GetEditCounter(), 0u);
  EXPECT_EQ(network->GetNumItem(), items) << "saving is no undo step";

  SampleDocument& reader = AddSamples();
  ASSERT_TRUE(reader.Open(Path("song.test")));
  EXPECT_EQ(reader.number.value_, 7);
}

// A save used to truncate the old file and then write, so a failing write
// lost the old document and the module still took the new name.
TEST_F(ModuleFilesTest, FailedSaveLeavesTheOldFileAndTheModuleAsTheyWere) {
  SampleDocument& document = AddSamples();
  document.samples.paths = {MakeWave("a.wav", 440)};
  // Both forms are tried on the same document, each with a file of its own.
  for (const bool monolith : {false, true}) {
    const std::string name = monolith ? "kit.test" : "song.test";
    ASSERT_TRUE(document.Save(Path(name), monolith)) << name;
    std::filesystem::copy_file(Native(name), Native(name + ".old"));
    // Changes the document after the good save, with another value in each round, so there is an
    // edit pending and the counter isn't zero when the save fails.
    document.number.Set(monolith ? 3 : 2);
    const unsigned int counter = document.GetEditCounter();
    {
      // Room for the old document, not for the new one.
      const Vantor::File::Testing::FileSizeLimit full(monolith ? 1500 : 20);
      // The limit ends with this scope, so the comparison below runs without it. A monolith with
      // the 8820 bytes of a.wav can't fit in 1500.
      EXPECT_FALSE(document.Save(Path(name), monolith)) << name;
    }
    RunTool("cmp '" + Native(name) + "' '" + Native(name + ".old") + "'");
    EXPECT_EQ(Text(document.GetFileName()), Text(Path(name)));
    EXPECT_EQ(document.IsMonolith(), monolith);
    // The edit is still unsaved, so the counter must keep its value; a zero here would make the
    // document look saved.
    EXPECT_EQ(document.GetEditCounter(), counter);
  }
  // Looks for leftovers in the folder itself: a name beginning with a dot would be a temporary
  // file that the failed save didn't remove.
  for (const auto& entry : std::filesystem::directory_iterator(mFolder))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "no hidden file is left behind";
}

TEST_F(ModuleFilesTest, MonolithSavedTwiceKeepsItsSamplesDropsUnusedOnesAndOpensWithoutTheSources) {
  SampleDocument& document = AddSamples();
  const std::wstring a = MakeWave("a.wav", 440);
  const std::wstring b = MakeWave("b.wav", 660);
  const std::string aBytes = Read("a.wav");
  // The third path names no file. The save still succeeds and leaves it out, with one trace line
  // in the log.
  document.samples.paths = {a, b, Text(Path("gone.wav"))};
  CapturedLog().clear();
  ASSERT_TRUE(document.Save(Path("kit"), true));
  EXPECT_TRUE(document.IsMonolith());
  EXPECT_EQ(CapturedLog(), (std::vector<LogLine>{{Vantor::Debug::kLogTrace, "Could not embed " + Native("gone.wav")}}));
  auto partitions = Partitions("kit.test");
  // The document's own partition <Data> plus one for each sample that exists. Sample partitions
  // are named by the full source path, which is why a and b serve as keys below.
  ASSERT_EQ(partitions.size(), 3u);
  EXPECT_EQ(partitions.count(L"<Data>"), 1u);
  EXPECT_EQ(partitions[a], aBytes);
  EXPECT_EQ(partitions[b], Read("b.wav"));

  document.samples.paths = {a};
  // Replaces the archive that is already there. The sample still in use has to come through with
  // the same bytes, while b's partition goes.
  ASSERT_TRUE(document.Save(Path("kit.test"), true));
  partitions = Partitions("kit.test");
  ASSERT_EQ(partitions.size(), 2u) << "b is no longer used";
  EXPECT_EQ(partitions[a], aBytes);

  // With the sources gone, the reader can get the sample from nowhere but the archive.
  std::filesystem::remove(Native("a.wav"));
  std::filesystem::remove(Native("b.wav"));
  SampleDocument& reader = AddSamples();
  ASSERT_TRUE(reader.Open(Path("kit.test")));
  EXPECT_TRUE(reader.IsMonolith());
  EXPECT_EQ(reader.samples.found, std::vector<std::string>{aBytes}) << "the sample comes from the archive";

  // The source was removed above, so the bytes for the copy have to be read out of the open
  // monolith.
  ASSERT_TRUE(reader.Save(Path("copy.test"), true)) << "the open document's samples embed again";
  EXPECT_EQ(Partitions("copy.test")[a], aBytes);
}

TEST_F(ModuleFilesTest, CollectedDocumentRefersToCopiesInSamplesAndNeverOverwritesOne) {
  SampleDocument& document = AddSamples();
  const std::wstring one = MakeWave("one/loop.wav", 440);
  const std::wstring two = MakeWave("two/loop.wav", 660);
  // Listed in reverse path order on purpose. Names are given in path order, so one/loop.wav gets
  // loop.wav and two/loop.wav gets loop 1.wav, while the document's list keeps its own order.
  document.samples.paths = {two, one};
  const unsigned int items = network->GetNumItem();
  ASSERT_TRUE(document.CollectAndSave(Path("out/song")));
  EXPECT_EQ(Sha256("out/Samples/loop.wav"), Sha256("one/loop.wav")) << "the first in path order keeps the name";
  // A number after the extension ("loop.wav 1") hid the copy from loaders chosen by extension.
  EXPECT_EQ(Sha256("out/Samples/loop 1.wav"), Sha256("two/loop.wav"));
  EXPECT_EQ(document.samples.paths,
            (std::vector<std::wstring>{Text(Path("out/Samples/loop 1.wav")), Text(Path("out/Samples/loop.wav"))}));
  EXPECT_EQ(Text(document.GetFileName()), Text(Path("out/song.test")));
  // The collect files one history step for all relocated paths together, so a single undo brings
  // back both.
  ASSERT_EQ(network->GetNumItem(), items + 1);
  EXPECT_EQ(Text(Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))), L"Relocate Files");
  const std::vector<std::wstring> copies = document.samples.paths;
  network->Undo();
  EXPECT_EQ(document.samples.paths, (std::vector<std::wstring>{two, one}));
  network->Redo();
  EXPECT_EQ(document.samples.paths, copies);

  SampleDocument& reader = AddSamples();
  ASSERT_TRUE(reader.Open(Path("out/song.test")));
  EXPECT_EQ(reader.samples.paths, document.samples.paths);

  // Hashes taken before another document collects into the same folder, to show afterwards that
  // neither copy was overwritten.
  const std::string first = Sha256("out/Samples/loop.wav");
  const std::string second = Sha256("out/Samples/loop 1.wav");
  SampleDocument& other = AddSamples();
  const std::wstring three = MakeWave("three/loop.wav", 880);
  // The file one has the same bytes as the loop.wav already there and shares it. For three, both
  // loop.wav and loop 1.wav hold other bytes, so it becomes loop 2.wav.
  other.samples.paths = {one, three};
  ASSERT_TRUE(other.CollectAndSave(Path("out/other")));
  EXPECT_EQ(other.samples.paths,
            (std::vector<std::wstring>{Text(Path("out/Samples/loop.wav")), Text(Path("out/Samples/loop 2.wav"))}))
      << "the same bytes are used where they are";
  EXPECT_EQ(Sha256("out/Samples/loop 2.wav"), Sha256("three/loop.wav"));
  EXPECT_EQ(Sha256("out/Samples/loop.wav"), first);
  EXPECT_EQ(Sha256("out/Samples/loop 1.wav"), second);

  ASSERT_TRUE(document.CollectAndSave(Path("out/song"))) << "collected again: every file is its own target";
  // Counts the folder's entries, a default iterator being the end. The three are loop.wav, loop
  // 1.wav and loop 2.wav, so collecting again made no further copies.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(Native("out/Samples")), std::filesystem::directory_iterator()),
      3);
}

// A copy that failed was not noticed: the document was saved referring to
// a file that did not exist.
TEST_F(ModuleFilesTest, CollectWithAMissingSourceRelocatesNothingAndSavesNothing) {
  SampleDocument& document = AddSamples();
  const std::wstring loop = MakeWave("loop.wav", 440);
  const std::wstring missing = Text(Path("missing.wav"));
  // In path order loop.wav comes before missing.wav, so one copy has been made by the time the
  // second fails, and there is something to clean up.
  document.samples.paths = {loop, missing};
  const unsigned int items = network->GetNumItem();
  EXPECT_FALSE(document.CollectAndSave(Path("out/song")));
  EXPECT_EQ(document.samples.paths, (std::vector<std::wstring>{loop, missing}));
  EXPECT_FALSE(Exists("out/song.test"));
  EXPECT_FALSE(Exists("out/Samples/loop.wav")) << "the copy made before the failure is removed";
  EXPECT_EQ(network->GetNumItem(), items);
  EXPECT_EQ(NextMessage(), L"Could not copy " + missing);
}

TEST_F(ModuleFilesTest, CollectWhoseSaveFailsPutsTheModuleBackAndRemovesItsCopies) {
  SampleDocument& document = AddSamples();
  const std::wstring loop = MakeWave("loop.wav", 440);
  document.samples.paths = {loop};
  std::filesystem::create_directories(Native("out/song.test"));  // no file can take its place
  const unsigned int items = network->GetNumItem();
  // The copies succeed here and the failure comes only with the save, so paths, file name and
  // history all have to be put back as well.
  EXPECT_FALSE(document.CollectAndSave(Path("out/song")));
  EXPECT_EQ(document.samples.paths, std::vector<std::wstring>{loop});
  EXPECT_TRUE(document.GetFileName().Empty());
  EXPECT_FALSE(Exists("out/Samples/loop.wav"));
  // A collect that succeeds files a step; after a failed one there must be none left to undo.
  EXPECT_EQ(network->GetNumItem(), items);
}

TEST_F(ModuleFilesTest, OpenOfAMissingFileLeavesTheModuleAndQueuesTheReason) {
  SampleDocument& document = AddSamples();
  document.number.Set(5);
  ASSERT_TRUE(document.Save(Path("song"), false));
  document.number.Set(6);
  const unsigned int items = network->GetNumItem();
  EXPECT_FALSE(document.Open(Path("missing.test")));
  // The message gives the file name without its folder, and the reason in brackets.
  EXPECT_EQ(NextMessage(), L"Could not open missing.test [File not found]");
  EXPECT_EQ(document.number.value_, 6);
  EXPECT_EQ(Text(document.GetFileName()), Text(Path("song.test")));
  // One edit since the last save, and a failed open must not reset the count.
  EXPECT_EQ(document.GetEditCounter(), 1u);
  EXPECT_EQ(network->GetNumItem(), items);
}

/// Decodes its components, then refuses the chunk: a document that fails halfway.
class HalfReader final : public SampleDocument {
 public:
  using SampleDocument::SampleDocument;
  bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override {
    // The base decodes first, so the components already hold the new values when the chunk is
    // refused. Session decodes return the base's own result; only the others are made to fail.
    const bool restored = SampleDocument::OnDecodeChunk(version, chunk, session, error);
    if (session) return restored;
    error = L"half";
    return false;
  }
};

// The half-decoded module used to stay as the failed read left it, with no
// step to undo it.
TEST_F(ModuleFilesTest, OpenThatFailsHalfwayPutsTheModuleBackAndFilesNoStep) {
  SampleDocument& writer = AddSamples();
  writer.number.Set(9);
  ASSERT_TRUE(writer.Save(Path("song"), false));
  HalfReader& reader = Make<HalfReader>(*network);
  reader.Attach(network->GetRoot().GetAccess(reader.Edit()));
  reader.number.Set(4);
  const unsigned int items = network->GetNumItem();
  EXPECT_FALSE(reader.Open(Path("song.test")));
  // The file holds 9 and the module held 4, so 4 shows that the decoded value was taken back.
  EXPECT_EQ(reader.number.value_, 4);
  EXPECT_TRUE(reader.GetFileName().Empty());
  EXPECT_EQ(network->GetNumItem(), items);
  EXPECT_EQ(NextMessage(), L"Could not open song.test [half]");
}

TEST_F(ModuleFilesTest, OpenIsOneUndoableStepWithTheContextValueZero) {
  SampleDocument& writer = AddSamples();
  writer.number.Set(9);
  ASSERT_TRUE(writer.Save(Path("song"), false));
  SampleDocument& document = AddSamples();
  document.number.Set(1);
  // Static, so the hook below can use it without a capture and it outlives this test's document.
  // It is cleared because its contents would survive a repeated run.
  static std::vector<std::uint32_t> contexts;
  contexts.clear();
  document.onUpdate = [](Document&) { contexts.push_back(*TransactionContext::GetCurrent()); };
  ASSERT_TRUE(document.Open(Path("song.test")));
  // The very first update during the open must already carry the reset context.
  EXPECT_EQ(contexts.front(), kContextReset);
  EXPECT_EQ(document.number.value_, 9);
  EXPECT_EQ(document.GetEditCounter(), 0u);
  EXPECT_EQ(Text(Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))), L"Open 'song.test'");
  network->Undo();
  EXPECT_EQ(document.number.value_, 1);
  // The file name belongs to the undone step too: the document had none before the open.
  EXPECT_TRUE(document.GetFileName().Empty());
  {
    // Held open for the rest of the scope. Open has to refuse here, since it files a step of its
    // own.
    const Module::Transaction open(document, L"Edit");
    EXPECT_FALSE(document.Open(Path("song.test"))) << "a module transaction is open";
  }
}

TEST_F(ModuleFilesTest, DecodeOfAnUnknownSessionVersionQueuesAnEmptyReason) {
  SampleDocument& document = AddSamples();
  // Saved as a monolith first, so the document has a file name and a flag that the failed decode
  // could disturb.
  ASSERT_TRUE(document.Save(Path("song"), true));
  // The length is given explicitly because the text contains a zero byte, at which a plain C
  // string would end.
  const std::string bytes("\x03\x00\x01\x01", 4);
  Vantor::Data::Decoder decoder(View(bytes));
  EXPECT_FALSE(document.Decode(decoder));
  EXPECT_EQ(NextMessage(), L"Could not restore state []");
  EXPECT_EQ(Text(document.GetFileName()), Text(Path("song.test")));
  EXPECT_TRUE(document.IsMonolith());
}

TEST_F(ModuleFilesTest, InitaliseReadsTheFirstDocumentOfADetachedModuleOnly) {
  SampleDocument& writer = AddSamples();
  writer.number.Set(9);
  ASSERT_TRUE(writer.Save(Path("song"), false));

  SampleDocument& fresh = Make<SampleDocument>(*network);
  // The module isn't attached yet, so the test holds a reference of its own while using it.
  const Reference<SampleDocument> held(&fresh);
  fresh.Initalise(Path("missing.test"));
  // The failed attempt leaves the module uninitialised, so the next call can still read a
  // document.
  EXPECT_FALSE(fresh.IsInitialised());
  EXPECT_EQ(NextMessage(), L"Could not open missing.test [File not found]");
  fresh.Initalise(Path("song.test"));
  EXPECT_TRUE(fresh.IsInitialised());
  EXPECT_EQ(fresh.number.value_, 9);
  EXPECT_EQ(Text(fresh.GetFileName()), Text(Path("song.test")));
  fresh.Attach(network->GetRoot().GetAccess(fresh.Edit()));
  EXPECT_EQ(fresh.number.value_, 9) << "an initialised module is not reset when attached";

  SampleDocument& attached = AddSamples();
  attached.Initalise(Path("song.test"));
  // Attaching had already initialised this module, so the call reads nothing and the number keeps
  // its default.
  EXPECT_EQ(attached.number.value_, 0);
  EXPECT_EQ(network->GetNumItem(), 1u) << "only the writer's edit";
}

TEST_F(ModuleFilesTest, PasteIsOneResetStepAndRelocatingNothingDoesNothing) {
  SampleDocument& source = AddSamples();
  source.number.Set(8);
  Vantor::Array<unsigned char> session;
  Vantor::Data::Encoder encoder(session);
  source.Encode(encoder);
  SampleDocument& target = AddSamples();
  target.Paste(session.GetView());
  EXPECT_EQ(target.number.value_, 8);
  EXPECT_EQ(Text(Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))), L"Reset");
  network->Undo();
  // One undo takes back the whole paste, to the 0 the target had before.
  EXPECT_EQ(target.number.value_, 0);

  const unsigned int updates = target.updates;
  const unsigned int items = network->GetNumItem();
  // An empty map must return early: no update is sent and no step is filed.
  target.RelocateResources(Module::RelocationMap());
  EXPECT_EQ(target.updates, updates);
  EXPECT_EQ(network->GetNumItem(), items);
}

/// A module that adds a file of its own after the collectors.
class Collecting final : public Document {
 public:
  using Document::Document;
  // The hook is const, so the order it records is kept in a mutable member.
  void OnCollectResources(ResourceMap& resources) const override {
    order.push_back(L"hook");
    resources.Retrieve(WString(L"/own.wav")) = 1;
  }
  mutable std::vector<std::wstring> order;
};

TEST_F(ModuleFilesTest, CollectorsRunInKeyOrderBeforeTheHookAndAnEmptyOneThrows) {
  Collecting& document = Make<Collecting>(*network);
  document.Attach(network->GetRoot().GetAccess(document.Edit()));
  // The collector keeps the path as a bare pointer, which works because the callers pass string
  // literals. The document is captured by reference and must outlive the call.
  const auto store = [&](unsigned int key, const wchar_t* path) {
    Reference<Vantor::Object> collector(
        new (Vantor::Heap{}) Module::ResourceCollector([&document, path](Module::ResourceMap& resources) {
          document.order.push_back(path);
          resources.Retrieve(WString(path)) = 0;
        }));
    document.OnStoreObject(Vantor::Address::Of<Module::ResourceCollector>(Vantor::Key32(key)), collector);
  };
  // Stored with the higher key first, so the order a, b checked below can come only from the keys
  // and not from the order of storing.
  store(20, L"/b.wav");
  store(10, L"/a.wav");
  Module::ResourceMap resources;
  document.CollectResources(resources);
  EXPECT_EQ(document.order, (std::vector<std::wstring>{L"/a.wav", L"/b.wav", L"hook"}));
  EXPECT_EQ(resources.GetSize(), 3u);

  Reference<Vantor::Object> empty(new (Vantor::Heap{}) Module::ResourceCollector());
  // An empty collector throws std::bad_function_call when it is called. Key 5 sorts before 10 and
  // 20, so it is reached before the other two.
  document.OnStoreObject(Vantor::Address::Of<Module::ResourceCollector>(Vantor::Key32(5u)), empty);
  EXPECT_THROW(document.CollectResources(resources), std::bad_function_call);
}

/// The encoding of a property set, to compare two.
std::string Encoded(const Vantor::File::PropertySet& properties) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  properties.Encode(encoder);
  return Bytes(bytes);
}

using Blob = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

TEST_F(ModuleFilesTest, PresetReopenedAndSavedKeepsChunkVersionClassAndProperties) {
  SampleDocument& document = AddSamples();
  document.number.Set(5);
  Blob::Set(document.GetPropertySet(), Vantor::Key32("name"), Vantor::Array<unsigned char>{'k', 'i', 't'});
  ASSERT_TRUE(document.Save(Path("song"), false));

  Detail::PresetFile preset;
  // The last argument asks Open to keep the chunk. Save needs it, as the preset writes the stored
  // bytes back without decoding them into a module.
  ASSERT_TRUE(preset.Open(*fileSystem, Path("song.test"), true));
  EXPECT_EQ(preset.OnGetClassID(), Document::kClass) << "taken over from the document";
  ASSERT_TRUE(preset.Save(Path("copy.test")));
  Detail::PresetFile copy;
  ASSERT_TRUE(copy.Open(*fileSystem, Path("copy.test"), true));
  // Compared as hex text, so a failure prints readable bytes.
  EXPECT_EQ(Hex(copy.GetChunk().GetView()), Hex(preset.GetChunk().GetView()));
  EXPECT_EQ(copy.GetChunkVersion(), Document::kChunkVersion);
  EXPECT_EQ(copy.OnGetClassID(), Document::kClass);
  EXPECT_EQ(Encoded(copy.GetProperties()), Encoded(document.GetPropertySet()));

  SampleDocument& reader = AddSamples();
  ASSERT_TRUE(reader.Open(Path("copy.test")));
  EXPECT_EQ(reader.number.value_, 5);
}

TEST_F(ModuleFilesTest, PresetCheckGivesTheStoredClassAndPresetsWithoutChunkDoNotSave) {
  Document& document = AddDocument(nullptr, Vantor::Key32(0x12345678u));
  ASSERT_TRUE(document.Save(Path("song"), false));
  // The class is stored at bytes 8 to 11 with the lowest byte first, so 0x12345678 reads 78 56 34
  // 12.
  EXPECT_EQ(Read("song.test").substr(8, 4), std::string("\x78\x56\x34\x12", 4));
  EXPECT_EQ(Detail::PresetFile::Check(*fileSystem, Path("song.test")), Vantor::Key32(0x12345678u));
  Write("noise.bin", "no document at all");
  // A file that isn't a document gives an empty key, which callers can test for.
  EXPECT_TRUE(Detail::PresetFile::Check(*fileSystem, Path("noise.bin")).IsEmpty());

  Detail::PresetFile unread;
  // Nothing has been opened, so there is no chunk to write and Save refuses. The same holds below
  // for a preset opened without keeping it.
  EXPECT_FALSE(unread.Save(Path("nothing.test")));
  Detail::PresetFile inspected;
  ASSERT_TRUE(inspected.Open(*fileSystem, Path("song.test"), false));
  EXPECT_FALSE(inspected.Save(Path("nothing.test"))) << "the chunk was not kept";
  EXPECT_FALSE(Exists("nothing.test"));
}

TEST_F(ModuleFilesTest, PresetOfAMonolithRewritesItsDocumentAndKeepsItsSamples) {
  SampleDocument& document = AddSamples();
  const std::wstring a = MakeWave("a.wav", 440);
  document.samples.paths = {a};
  ASSERT_TRUE(document.Save(Path("kit"), true));

  Detail::PresetFile preset;
  ASSERT_TRUE(preset.Open(*fileSystem, Path("kit.test"), true));
  EXPECT_TRUE(preset.IsMonolith());
  Blob::Set(preset.GetProperties(), Vantor::Key32("name"), Vantor::Array<unsigned char>{'n', 'e', 'w'});
  // Saves over the archive it was opened from, so the samples have to be carried from the old file
  // into the one that replaces it.
  ASSERT_TRUE(preset.Save(Path("kit.test")));
  EXPECT_EQ(Partitions("kit.test")[a], Read("a.wav"));

  // Removes the source so that the reader's sample can only come from the rewritten archive.
  std::filesystem::remove(Native("a.wav"));
  SampleDocument& reader = AddSamples();
  ASSERT_TRUE(reader.Open(Path("kit.test")));
  EXPECT_EQ(reader.samples.found.size(), 1u);
  EXPECT_NE(reader.samples.found[0], "missing");
  // The three bytes are the property set on the preset, which shows that the rewritten document
  // and the kept samples ended up in one file.
  EXPECT_EQ(Blob::Get(reader.GetPropertySet(), Vantor::Key32("name"), {}).GetSize(), 3u);
}

}  // namespace
}  // namespace Nodal::Testing
