#pragma once

#include "services/quarry/tests/CloudTesting.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "services/documentation/Documentation.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/DataType.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/MetaData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The documentation database of the browser's tests: the record store's own
// server on 127.0.0.1, one per test, holding repositories of the
// documentation schema in the namespace "documentation", the session signed
// in as the account that may write them, and records added as the
// documentation writer adds them.

namespace Creator::Testing {

using Quarry::Testing::HexName;
using Quarry::Testing::QuarryServer;
using Table = ORV::Database::Table;
using Row = ORV::Database::Table::RecordType;

/// One repository per opened database, keyed kFirstRepository + number; one
/// without the Group column; the console's "VantorVM".
inline constexpr std::uint32_t kFirstRepository = 0x0D0C0B00u;
inline constexpr std::uint32_t kRepositories = 12;
inline constexpr std::uint32_t kNoGroupRepository = kFirstRepository + 0xFF;

inline std::uint32_t Key(const char* name) { return Vantor::Key32(Vantor::CStringView(name)).GetValue(); }
/// The script symbol of name in space: the name's key high, the namespace's low.
inline std::uint64_t Symbol(const char* space, const char* name) {
  return static_cast<std::uint64_t>(Key(name)) << 32 | Key(space);
}
inline std::string Narrow(Vantor::WStringView text) { return std::string(text.begin(), text.end()); }

/// The documentation schema as the server keeps it, the account 9 writing;
/// without the Group column when not grouped.
inline std::string ServerSchema(bool grouped) {
  std::string schema(kDocumentationSchema);
  const std::string properties = "<Properties extensions=\"Documentation\"";
  schema.insert(schema.find(properties) + properties.size(), " title=\"Documentation\" write=\"9\" admin=\"9\"");
  if (!grouped) {
    const std::string group = "<Tags id=\"Group\"/>";
    schema.erase(schema.find(group), group.size());
  }
  return schema;
}

/// One record as the documentation writer lays it out.
struct Fixture {
  const char* space;   // first path level, "" for none
  const char* second;  // second path level, "" for none
  const char* name;
  unsigned char flags;
  const char* kind;
  std::vector<std::string> tags;
  std::uint64_t symbol = 0;  // 0: made from space and name
  std::string info{};        // the record as property-sheet text; none when empty
};

/// The session on the test's own server, signed in with write access, with
/// the documentation server started for Core, GLX and File (unless the test
/// starts it itself). A server per test, so that each starts from empty
/// repositories: with one for the suite every test opened the first one
/// again, onto the records of the tests before, and failed when run after
/// them.
class DocumentationTest : public Quarry::Testing::CloudTest {
 protected:
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}

  void SetUp() override {
    // The documentation writer saves its sheet in the caches folder; both
    // it and the documents folder, where nothing may appear, are the test's.
    char pattern[] = "/tmp/kerf-documentation-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolders = pattern;
    mCaches = mFolders + "/caches";
    mDocuments = mFolders + "/documents";
    std::filesystem::create_directory(mCaches);
    std::filesystem::create_directory(mDocuments);
    setenv("KERF_FOLDER_CACHES", mCaches.c_str(), 1);
    setenv("KERF_FOLDER_DOCUMENTS", mDocuments.c_str(), 1);
    QuarryServer::Repositories repositories;
    for (std::uint32_t i = 1; i <= kRepositories; ++i)
      repositories.emplace_back(kFirstRepository + i, ServerSchema(true));
    repositories.emplace_back(kNoGroupRepository, ServerSchema(false));
    repositories.emplace_back(Key("VantorVM"), ServerSchema(true));
    sServer = new QuarryServer(std::move(repositories), "documentation");
    CloudTest::SetUp();
    if (HasFatalFailure()) return;
    if (mStartsServer) {
      const Vantor::Key32 keys[] = {Vantor::Key32("Core"), Vantor::Key32("GLX"), Vantor::Key32("File")};
      mSession = StartDocumentationServer({keys, 3});
    }
    ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  }
  void TearDown() override {
    mDatabase = nullptr;
    CloudTest::TearDown();
    delete sServer;
    sServer = nullptr;
    unsetenv("KERF_FOLDER_CACHES");
    unsetenv("KERF_FOLDER_DOCUMENTS");
    if (!mFolders.empty()) std::filesystem::remove_all(mFolders);
  }

  /// The test's next repository's database (the one without Group when not
  /// grouped) once it holds records, each added as the writer adds it and
  /// brought back by the server's synchronisation; the server's ids count
  /// from 1 in the order of records.
  Quarry::Database& Open(const std::vector<Fixture>& records, bool grouped = true) {
    mRepository = grouped ? kFirstRepository + ++mNumber : kNoGroupRepository;
    EXPECT_LE(mNumber, kRepositories) << "the test's server has no more repositories";
    Quarry::Database& database = mSession->Retrieve(Vantor::Key32("documentation"), Vantor::Key32(mRepository));
    mDatabase = &database;
    EXPECT_TRUE(database.IsA<Quarry::Cloud::Database>());
    EXPECT_TRUE(Synchronised());
    for (const Fixture& fixture : records) {
      Quarry::Database::Fields fields;
      fields.Insert(Quarry::kMetaData, Quarry::EncodeMetaData(*MetaDataOf(fixture)));
      database.AddItem(fields);
    }
    EXPECT_TRUE(TickUntil([this, &records] { return GetTable().GetRecordCount() == records.size(); }));
    EXPECT_TRUE(Synchronised());
    return database;
  }

  static Vantor::Reference<Vantor::Data::Dynamic> MetaDataOf(const Fixture& fixture) {
    Vantor::Reference<Vantor::Data::Dynamic> record(new (Vantor::Heap{}) Vantor::Data::Dynamic());
    const std::uint64_t symbol =
        fixture.symbol ? fixture.symbol : Symbol(*fixture.space ? fixture.space : "Core", fixture.name);
    Quarry::SetMetaData(*record, Quarry::DataType::kUInt64, Vantor::Key32("Symbol"), symbol, false);
    Quarry::SetMetaData(*record, Quarry::DataType::kUInt8, Vantor::Key32("IndexFlags"), fixture.flags, false);
    SetText(*record, Quarry::DataType::kCString, "Name", fixture.name);
    SetText(*record, Quarry::DataType::kEnum, "Namespace", fixture.space);
    SetText(*record, Quarry::DataType::kEnum, "SubNamespace", fixture.second);
    SetText(*record, Quarry::DataType::kEnum, "Type", fixture.kind);
    if (!fixture.info.empty())
      Quarry::SetMetaData(
          *record, Quarry::DataType::kBinary, Vantor::Key32("Info"),
          Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(fixture.info.data()),
                                                       static_cast<unsigned int>(fixture.info.size())),
          false);
    Vantor::Array<Vantor::CStringView> tags;
    for (const std::string& tag : fixture.tags)
      tags.Append(Vantor::CStringView(tag.data(), static_cast<unsigned int>(tag.size())));
    Quarry::SetMetaData(*record, Quarry::DataType::kTags, Vantor::Key32("Group"), tags, false);
    return record;
  }

  static void SetText(Vantor::Data::Dynamic& record, Quarry::DataType type, const char* key, const char* text) {
    const Vantor::CStringView view(text);
    Quarry::SetMetaData(record, type, Vantor::Key32(Vantor::CStringView(key)), view, false);
  }

  Table& GetTable() const { return mDatabase->GetTable(); }
  Documentation& Extension() const { return static_cast<Documentation&>(*mDatabase->GetExtensions()[0]); }

  /// Ticks until the database's synchronisation has ended and the service
  /// client has nothing left to send.
  bool Synchronised() {
    auto& cloud = static_cast<Quarry::Cloud::CloudDB&>(*mDatabase);
    return TickUntil([&cloud] { return !cloud.IsSynchronisePending(); }) && Settle();
  }

  /// Ticks the main timer for milliseconds.
  static void TickFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      Vantor::System::TickMainTimer();
      Vantor::System::SuspendThread(2);
    }
  }

  /// How many writes to the open repository the server reports stored.
  std::size_t Stored() const {
    const std::string prefix = "Write " + HexName(mRepository) + " stored";
    std::size_t count = 0;
    for (const auto& line : Quarry::Testing::LogCapture::sLines) count += line.second.rfind(prefix, 0) == 0;
    return count;
  }
  /// Ticks until the server has stored writes more than before and the
  /// answer's synchronisation has ended.
  bool StoredAfter(std::size_t before, std::size_t writes = 1) {
    return TickUntil([this, before, writes] { return Stored() >= before + writes; }) && Synchronised();
  }

  /// The listed rows' full names, in content order.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    Table& table = GetTable();
    const ORV::Database::Column& symbol = *Quarry::Database::GetColumnByID(table, Vantor::Key32("Symbol"));
    for (const unsigned int position : table.GetContent().GetIndices()) {
      const Row row(table, position);
      std::uint64_t key = 0;
      std::memcpy(&key, row.GetField(symbol), sizeof key);
      names.push_back(Narrow(Extension().GetFullSymbol(key).GetView()));
    }
    return names;
  }

  /// The server's id of the record of symbol; 0 without one.
  std::uint32_t UniqueIDOf(std::uint64_t symbol) const {
    Table& table = GetTable();
    const ORV::Database::Column& key = *Quarry::Database::GetColumnByID(table, Vantor::Key32("Symbol"));
    const ORV::Database::Column& uid = *Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn);
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i) {
      const Row row(table, i);
      std::uint64_t value = 0;
      std::memcpy(&value, row.GetField(key), sizeof value);
      std::uint32_t id = 0;
      std::memcpy(&id, row.GetField(uid), sizeof id);
      if (value == symbol) return id;
    }
    return 0;
  }

  /// The tags of the record of symbol, joined by "|"; "none" without the record.
  std::string TagsOf(std::uint64_t symbol) const {
    Table& table = GetTable();
    const ORV::Database::Column& key = *Quarry::Database::GetColumnByID(table, Vantor::Key32("Symbol"));
    const ORV::Database::Column& group = *Quarry::Database::GetColumnByID(table, Vantor::Key32("Group"));
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i) {
      const Row row(table, i);
      std::uint64_t value = 0;
      std::memcpy(&value, row.GetField(key), sizeof value);
      if (value != symbol) continue;
      std::string joined;
      const auto tags = Quarry::GetTags(row, group);
      for (unsigned int t = 0; t < tags.GetSize(); ++t)
        joined += (t ? "|" : "") + std::string(tags[t].GetData(), tags[t].GetSize());
      return joined;
    }
    return "none";
  }

  /// Imports text as a tag file's bytes.
  void Import(const std::string& text) {
    Extension().ImportTagBytes(
        {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())});
  }

  /// A tag file's id of symbol: its 8 bytes in memory order as hex.
  static std::string Hex(std::uint64_t symbol) {
    std::string hex;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&symbol);
    for (unsigned int i = 0; i < 8; ++i) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
      hex += pair;
    }
    return hex;
  }

  const Quarry::Testing::LogCapture mCapture;
  bool mStartsServer = true;
  std::string mFolders;
  std::string mCaches;
  std::string mDocuments;
  Vantor::Reference<Quarry::Database> mDatabase;
  std::uint32_t mNumber = 0;
  std::uint32_t mRepository = 0;
};

/// The same database under the GUI library over a recording renderer, with
/// the embedded sheets found through a resource locator, for views of it.
class DocumentationViewTest : public DocumentationTest {
 protected:
  void SetUp() override {
    DocumentationTest::SetUp();
    if (HasFatalFailure()) return;
    mPool = Vantor::File::ResourcePool::Create("Documentation view tests", *Vantor::File::FileSystem::Create(true));
    {
      const Vantor::File::FileSystem::Lock lock(mPool->GetFileSystem());
      Vantor::File::CreateResourceLocator()->Attach(lock, true);
    }
    Vantor::GLX::Core::Desktop::Aquire(*mPool, DesktopRenderer());
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
  }
  void TearDown() override {
    // The pointer outlives the desktop of an earlier test; a skipped set-up made none.
    if (Vantor::GLX::Core::Desktop::Exists()) Vantor::GLX::Core::desktop->ResetFocus();
    if (mTree.Get()) mTree->Clear();
    mTree = nullptr;
    mLibrary = nullptr;
    mPool = nullptr;
    DocumentationTest::TearDown();
  }

  /// What the desktop draws with.
  virtual Vantor::System::Renderer& DesktopRenderer() { return mRenderer; }

  /// A view of the database under a root, laid out by one frame's passes.
  Vantor::Reference<Quarry::DatabaseView> MakeView() {
    Vantor::Reference<Quarry::DatabaseView> view = Quarry::DatabaseView::Create(*mDatabase);
    mTree = new (Vantor::Heap{}) Vantor::GLX::Object();
    view->SetParent(*mTree);
    Frame();
    return view;
  }
  /// One frame's update and refresh passes over the root.
  void Frame() {
    const Vantor::GLX::Core::Context access;
    Vantor::GLX::Core::Object::Internal::Visit(*mTree);
  }

  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Object, false> mTree;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
};

}  // namespace Creator::Testing
