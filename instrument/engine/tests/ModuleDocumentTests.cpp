/*
 * Saves, opens and decodes a test engine and checks the component state, product ID, metadata and
 * content references that come out. The fixture fills one engine with known Part values; a test
 * then saves it and opens the file in a second engine on the same network, or reads the raw chunk
 * with a reader of its own. Metadata and content clients are registered globally, so a test that
 * needs one swaps it in through a guard that restores the previous one. The remaining tests feed
 * hand-made chunks straight to the module's decode and import methods.
 */
#include "instrument/engine/ModulePrivate.h"
#include "instrument/engine/iContentReference.h"
#include "instrument/engine/iModuleMetaData.h"
#include "instrument/engine/tests/EngineTesting.h"

#include "audio/network/Document.h"
#include "framework/core/ObjectOf.h"

#include <string>
#include <vector>

namespace Plexa::Engine::Testing {
namespace {

using Nodal::Testing::Bytes;
using Nodal::Testing::View;

// The class key that, together with an instance number, names a dynamic Part to EnableComponent2.
const Vantor::Key32 kPartKey = Part::kObjectType.GetKey();
using Block = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// Reads a document of the test class, noting its chunk's version and bytes.
class ChunkReader final : public Nodal::Detail::iFileFormat {
 public:
  // Class ID and extension are those of the engine under test, so its documents can be opened with
  // this reader in the module's place.
  Vantor::Key32 OnGetClassID() const override { return kTestClass.GetKey(); }
  Vantor::WStringView OnGetFileExtension() const override { return kTestClass.GetExtension(); }
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder&) const override { return 0; }
  void OnResetComponents() override {}
  bool OnDecodeChunk(std::uint32_t readVersion, Vantor::Data::Decoder& chunk, bool, Vantor::WString&) override {
    version = readVersion;
    // The copy has to come before the Skip, which moves the cursor past these bytes. Skipping
    // everything leaves the decoder at the chunk's end.
    bytes = Bytes({chunk.GetCursor(), static_cast<unsigned int>(chunk.GetRemaining())});
    chunk.Skip(chunk.GetRemaining());
    return true;
  }
  // Foreign chunks and imports are refused, so version and bytes are set by OnDecodeChunk and
  // nothing else.
  bool OnImportChunk(Vantor::Key32, std::uint32_t, Vantor::Data::Decoder&, bool, Vantor::WString&) override {
    return false;
  }
  bool OnImport(Vantor::WStringView, Vantor::WString&) override { return false; }

  std::uint32_t version = 0;
  std::string bytes;
};

/// What the content client would do before a save: store a marker block.
class MarkingMetaData final : public iModuleMetaData {
 public:
  static constexpr Vantor::Key32 kMarker{"Marker"};
  void OnFill(Module&, Vantor::Data::Dynamic&) override {}
  void OnPrepareForSave(Module& module) override {
    // Counted before the block is built, so the first save stores the byte 1 and the third the
    // byte 3. The stored byte thus tells which save a document came from.
    ++prepared;
    Vantor::Array<unsigned char> bytes;
    bytes.Append(static_cast<unsigned char>(prepared));
    Vantor::Reference<Vantor::Object> block(new (Vantor::Heap{}) Block(std::move(bytes)));
    module.GetPropertySet().OnStoreObject(Vantor::Address::Of<Block>(kMarker), block);
  }
  int prepared = 0;
};

/// Notes what it is asked to fetch; answers as registered.
class NotingContentReference final : public iContentReference {
 public:
  bool OnRequest(Module& module, Vantor::Key32 databaseClass, std::uint32_t recordId) override {
    asked.push_back({&module, databaseClass.GetValue(), recordId});
    return awake;
  }
  struct Asked {
    Module* module;
    std::uint32_t databaseClass;
    std::uint32_t recordId;
    // Lets a test compare the whole list of requests at once; the module is compared by its
    // address.
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;
  bool awake = true;
};

/// Registers an implementation for the test's length.
template <class Interface>
class Registered {
 public:
  // Register hands back the implementation it replaces, which the destructor puts in again.
  // Declare the implementation before this guard: locals end in reverse order, so the guard then
  // restores the old one while the new one still exists.
  explicit Registered(Interface& implementation) : mPrevious(Interface::Register(implementation)) {}
  ~Registered() { Interface::Register(mPrevious); }

 private:
  Interface& mPrevious;
};

/// A Part that, when it is read, reads "beside.txt" through its network's files.
class Prober final : public Part {
 public:
  using Part::Part;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override {
    // The base reads the Part's own data first; the file is then looked up while the document is
    // still being read, which is the moment the test is about.
    Part::OnDecode(version, decoder, undo);
    found = Nodal::Testing::Opened(GetModule().GetNetwork().GetFileSystem(), L"beside.txt");
  }
  std::string found;
};

/// An engine of two static Parts (1 and 2) and two dynamic ones (instances
/// 7 and 9), each holding its own number.
class ModuleDocumentTest : public DiskEngineTest {
 protected:
  ModuleDocumentTest() {
    engine.AddPart(1, 0).value = 11;
    engine.AddPart(2, 0).value = 22;
    // Instance 9 is enabled before 7, yet the tests expect 77 before 99, so the list order cannot
    // simply be the order of creation.
    Enable(engine, 9).value = 99;
    Enable(engine, 7).value = 77;
  }

  static Part& Enable(Module& module, std::uint32_t instance) {
    return static_cast<Part&>(module.EnableComponent2(kPartKey, Vantor::Key32(instance)));
  }
  /// The values of the module's Parts in component-list order.
  static std::vector<int> Values(const Module& module) {
    std::vector<int> values;
    // Components that are not Parts are passed over, so the result holds nothing but Part values.
    for (const Nodal::Component& component : module.GetComponents())
      if (component.IsA<Part>()) values.push_back(static_cast<const Part&>(component).value);
    return values;
  }
  /// A fresh engine attached beside the first, with the same static Parts.
  TestEngine& Fresh() {
    // The new Parts are given no values here. When a test finds 11 and 22 in this engine, they
    // came from the document.
    TestEngine& fresh = Make<TestEngine>(*network);
    fresh.Attach(network->GetRoot().GetAccess(fresh.Edit()));
    fresh.AddPart(1, 0);
    fresh.AddPart(2, 0);
    return fresh;
  }
  std::string Chunk(const std::string& name) {
    ChunkReader reader;
    bool monolith = false;
    Vantor::File::PropertySet properties;
    Vantor::WString error;
    // Opens the file with the raw reader instead of a module, so the bytes come back as stored and
    // no component interprets them.
    EXPECT_TRUE(Nodal::Detail::OpenPreset(*fileSystem, reader, Path(name), monolith, properties, error));
    EXPECT_EQ(reader.version, kTestClass.GetChunkVersion());
    return reader.bytes;
  }

  // Member initializers run before the constructor's body, so the factory is there when the body
  // enables instances 9 and 7.
  PartFactory factory{engine.log};
};

TEST_F(ModuleDocumentTest, ASavedChunkIsOneBlockPerComponentInListOrderAtTheClassVersion) {
  ASSERT_TRUE(engine.Save(Path("preset.tst"), false));
  std::string blocks;
  // Encodes each component by itself and joins the results. Equality with the file's chunk then
  // shows that nothing stands between the blocks, before them or after them.
  for (const Nodal::Component& component : engine.GetComponents()) {
    Vantor::Array<unsigned char> block;
    Vantor::Data::Encoder encoder(block);
    component.Encode(encoder);
    // An empty block would add nothing to the joined bytes, and the comparison below could not
    // tell that a component wrote nothing.
    EXPECT_FALSE(block.Empty());
    blocks += Bytes(block.GetView());
  }
  EXPECT_EQ(Chunk("preset.tst"), blocks);
  EXPECT_EQ(Values(engine), (std::vector<int>{11, 22, 77, 99}));

  // The standard block re-creates the dynamic components, which then read
  // the blocks after the static ones.
  TestEngine& fresh = Fresh();
  ASSERT_TRUE(fresh.Open(Path("preset.tst")));
  EXPECT_EQ(Values(fresh), (std::vector<int>{11, 22, 77, 99}));
  EXPECT_EQ(fresh.GetDynamicComponents().GetSize(), 2u);
}

TEST_F(ModuleDocumentTest, EveryTruncationOfAChunkReadsOnlyItsBytes) {
  Vantor::Array<unsigned char> saved;
  Vantor::Data::Encoder encoder(saved);
  engine.OnEncodeChunk(encoder);
  // The same bytes as a legacy chunk: the standard block's length then reads as one.
  for (const std::uint32_t version : {kTestClass.GetChunkVersion(), 0x2000000u}) {
    // Runs from the empty chunk to one byte short of the whole. The same engine takes every cut,
    // so each pass starts from whatever state the one before left.
    for (unsigned int length = 0; length < saved.GetSize(); ++length) {
      // A heap copy of exactly the prefix, so that the sanitizer sees any read past it.
      const std::vector<unsigned char> cut(saved.GetData(), saved.GetData() + length);
      Vantor::Data::Decoder decoder(cut.data(), cut.data() + cut.size());
      Vantor::WString error;
      // A chunk that ends early still counts as decoded; the call reports success and not an
      // error.
      EXPECT_TRUE(engine.OnDecodeChunk(version, decoder, false, error)) << length;
      // The decoding mark has to be cleared on the early end too, or the module would look busy
      // from then on.
      EXPECT_FALSE(engine.IsDecoding());
    }
  }
}

TEST_F(ModuleDocumentTest, OpenFindsFilesBesideThePresetAndEmptiesTheLabelOnlyOnSuccess) {
  Write("beside.txt", "found");
  Prober& prober = Make<Prober>(engine.Edit(), Vantor::Key32(3u), 0, &engine.log);
  // Registered before the save, so the document holds a block for it and its OnDecode runs when
  // the file is opened.
  engine.RegisterStaticComponent_(prober);
  engine.GetStandardComponent().SetLabel(L"Mine");
  ASSERT_TRUE(engine.Save(Path("preset.tst"), false));
  // Opened from elsewhere, the relative name reaches the preset's folder.
  EXPECT_EQ(Nodal::Testing::Opened(*fileSystem, L"beside.txt"), "missing");
  ASSERT_TRUE(engine.Open(Path("preset.tst")));
  EXPECT_EQ(prober.found, "found");
  EXPECT_TRUE(engine.GetStandardComponent().GetLabel().Empty());
  EXPECT_EQ(Nodal::Testing::Opened(*fileSystem, L"beside.txt"), "missing") << "only while it opens";

  engine.GetStandardComponent().SetLabel(L"Kept");
  // The open fails for want of a file, and the label set just before has to survive it.
  EXPECT_FALSE(engine.Open(Path("missing.tst")));
  EXPECT_EQ(Text(engine.GetStandardComponent().GetLabel().GetView()), L"Kept");
}

TEST_F(ModuleDocumentTest, SaveWithProductIDWritesItIntoTheSavedStateAndKeepsIt) {
  ASSERT_TRUE(engine.SaveWithProductID(Path("published.tst"), false, 7));
  EXPECT_EQ(engine.GetProductID(), 7u);
  TestEngine& fresh = Fresh();
  // A new engine reports 77 until it opens something, so the 7 read afterwards can only come from
  // the file.
  EXPECT_EQ(fresh.GetProductID(), 77u);
  ASSERT_TRUE(fresh.Open(Path("published.tst")));
  EXPECT_EQ(fresh.GetProductID(), 7u);
}

TEST_F(ModuleDocumentTest, ClearingThePresetProductIDResetsTheStandardComponent) {
  engine.SetProductID(7);
  engine.GetStandardComponent().SetLabel(L"Published");
  engine.ClearPresetProductID();
  // Back to the 77 that a new engine reports, not to zero.
  EXPECT_EQ(engine.GetProductID(), 77u);
  EXPECT_TRUE(engine.GetStandardComponent().GetLabel().Empty());
  // Instances 7 and 9, enabled by the fixture, are gone after the reset, while the static Parts
  // below stay.
  EXPECT_TRUE(engine.GetDynamicComponents().Empty());
  EXPECT_EQ(Values(engine), (std::vector<int>{11, 22})) << "the static components keep their state";
}

TEST_F(ModuleDocumentTest, EverySaveStoresTheMetadataFirstAndTheDocumentCarriesIt) {
  MarkingMetaData metadata;
  const Registered<iModuleMetaData> registered(metadata);
  ASSERT_TRUE(engine.Save(Path("a.tst"), false));
  ASSERT_TRUE(engine.CollectAndSave(Path("b.tst")));
  ASSERT_TRUE(engine.SaveWithProductID(Path("c.tst"), false, 5));
  // Three ways to save, each asking the metadata client exactly once.
  EXPECT_EQ(metadata.prepared, 3);
  TestEngine& fresh = Fresh();
  ASSERT_TRUE(fresh.Open(Path("c.tst")));
  const Block* marker = Vantor::Data::Detail::Setter<Block>::Get(fresh.GetPropertySet(), MarkingMetaData::kMarker);
  ASSERT_NE(marker, nullptr);
  // The third save wrote this file, so its marker is 3. Had the marker been stored after the
  // writing, the file would hold the 2 left by the save before.
  EXPECT_EQ(Bytes(marker->GetValue().GetView()), std::string(1, '\3'));
}

TEST_F(ModuleDocumentTest, AContentReferenceAsksForItsRecordAndHandsTheRestToTheModule) {
  NotingContentReference content;
  const Registered<iContentReference> registered(content);
  const std::string chunk = ContentReference(L"tst", 0x1234, 42, "rest");
  Vantor::Data::Decoder decoder(View(chunk));
  Vantor::WString error;
  EXPECT_TRUE(engine.OnImportChunk(kContentReferenceClass, 1, decoder, false, error));
  EXPECT_TRUE(decoder.AtEnd());
  // Class, record number and the asking module arrive unchanged, and in a single request.
  EXPECT_EQ(content.asked, (std::vector<NotingContentReference::Asked>{{&engine, 0x1234, 42}}));
  EXPECT_EQ(engine.contentRest, std::vector<std::string>{"rest"});

  // Through a document file, as the cloud locator hands it over.
  Write("reference.tst", ForeignDocument(kContentReferenceClass, ContentReference(L"tst", 5, 6)).Encode());
  EXPECT_TRUE(engine.Open(Path("reference.tst")));
  // Asserted and not just expected, since the next line reads the second entry. The first is still
  // the request made directly above.
  ASSERT_EQ(content.asked.size(), 2u);
  EXPECT_EQ(content.asked[1].recordId, 6u);
}

TEST_F(ModuleDocumentTest, WithoutARecordStoreAReferenceIsAcceptedAndNothingHandedOver) {
  const std::string chunk = ContentReference(L"tst", 1, 2, "rest");
  Vantor::Data::Decoder decoder(View(chunk));
  Vantor::WString error;
  // No client is registered here, so the default one answers. The reference is accepted all the
  // same, but its rest does not reach the module.
  EXPECT_TRUE(engine.OnImportChunk(kContentReferenceClass, 1, decoder, false, error));
  EXPECT_TRUE(engine.contentRest.empty());
}

TEST_F(ModuleDocumentTest, OtherClassesOtherExtensionsAndCutReferencesAreNotHandled) {
  NotingContentReference content;
  const Registered<iContentReference> registered(content);
  Vantor::WString error;
  const std::string good = ContentReference(L"tst", 1, 2);
  {
    Vantor::Data::Decoder decoder(View(good));
    EXPECT_FALSE(engine.OnImportChunk(Vantor::Key32("Other"), 1, decoder, false, error));
  }
  // One extension is quite different, one differs from "tst" in a single letter, and one merely
  // begins with it. The last would pass if only a prefix were compared.
  for (const std::wstring& extension : {std::wstring(L"kf"), std::wstring(L"tsx"), std::wstring(L"tstx")}) {
    const std::string other = ContentReference(extension, 1, 2);
    Vantor::Data::Decoder decoder(View(other));
    EXPECT_FALSE(engine.OnImportChunk(kContentReferenceClass, 1, decoder, false, error));
  }
  // A reference longer than its chunk used to be read past the chunk's end.
  for (std::size_t length = 0; length < good.size(); ++length) {
    // The reference was made without a rest, so each shorter copy cuts into the reference itself.
    // Unlike a cut chunk of the module's own class, it is refused.
    const std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    Vantor::Data::Decoder decoder(cut.data(), cut.data() + cut.size());
    EXPECT_FALSE(engine.OnImportChunk(kContentReferenceClass, 1, decoder, false, error)) << length;
  }
  // The refusals have to come before any request: not one of the calls above may have reached the
  // client.
  EXPECT_TRUE(content.asked.empty());
  // A document whose reference is for another extension stops the open.
  Write("other.tst", ForeignDocument(kContentReferenceClass, ContentReference(L"kf", 1, 2)).Encode());
  EXPECT_FALSE(engine.Open(Path("other.tst")));
  EXPECT_TRUE(content.asked.empty());
}

}  // namespace
}  // namespace Plexa::Engine::Testing
