/*
 * Checks how a client keeps its files, answers GetError and renames its group, and how the null
 * client behaves while the IDE is off. The fixture switches the IDE on over a fresh pool and
 * creates one client, whose reference keeps the Global alive; dropping it in TearDown switches the
 * IDE off again. Files() turns the visitor call into a vector that tests can compare. Reporter
 * scripts the answer to GetError, and Counted shows when the last reference to an object goes.
 */
#include "framework/ide/client/Client.h"

#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Global.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::IDE {
namespace {

/// An object that answers the keyed call GetError with what it is given.
class Reporter final : public Object {
 public:
  explicit Reporter(Object& answer) : mAnswer(answer) {}
  Object& operator()(Key32 key, Object& argument) override {
    return key == Key32("GetError") ? *mAnswer : Object::operator()(key, argument);
  }

 private:
  // Retained, so an answer passed in as a temporary is still there when GetError asks for it
  // later.
  Reference<Object> mAnswer;
};

/// Counts its own destruction.
class Counted final : public Object {
 public:
  explicit Counted(int& destroyed) : mDestroyed(destroyed) {}
  ~Counted() override { ++mDestroyed; }

 private:
  int& mDestroyed;
};

template <class T, class... Arguments>
Reference<T> Make(Arguments&&... arguments) {
  return new (Vantor::Heap{}) T(std::forward<Arguments>(arguments)...);
}

class ClientTest : public System::Linux::AppTest {
 protected:
  /// The paths and objects of the client, in visiting order.
  std::vector<std::pair<std::wstring, const Object*>> Files() const {
    std::vector<std::pair<std::wstring, const Object*>> files;
    mClient->EnumerateFiles([&](const WString& path, const Object& object) {
      // Stores the bare address without a reference: enough to compare, but usable only while
      // something else holds the object.
      files.emplace_back(std::wstring(path.GetData(), path.GetSize()), &object);
    });
    return files;
  }

  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Test", *File::FileSystem::Create(true))};
  Data::Dynamic mSettings;
  Reference<Client> mClient;

  void SetUp() override {
    AppTest::SetUp();
    // Enable hands out no reference, so the client made in the same expression is what keeps the
    // Global alive.
    mClient = Client::Create(Global::Enable(mSettings, *mPool, WStringView()), WStringView(L"Sheets"));
  }
  void TearDown() override {
    // Destroys the Global while mPool and mSettings, which it refers to, still exist and before
    // AppTest takes its own part down.
    mClient = Reference<Client>();
    AppTest::TearDown();
  }
};

TEST_F(ClientTest, AKnownPathTakesTheNewObjectAndKeepsOneEntry) {
  Reference<Object> first = Make<Object>();
  Reference<Object> second = Make<Object>();
  mClient->AddFile(WStringView(L"/a.txt"), *first);
  mClient->AddFile(WStringView(L"/a.txt"), *second);
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].second, second.Get());
  EXPECT_EQ(first->GetRetainCount(), 1u) << "the replaced object is released";
}

TEST_F(ClientTest, FilesAreVisitedInPathOrderAPrefixFirst) {
  for (const wchar_t* path : {L"/b", L"/ab", L"/a", L"/B"})
    mClient->AddFile(WStringView(path), Vantor::Detail::gNullObject);
  std::wstring order;
  for (const auto& file : Files()) order += file.first + L" ";
  // Character codes decide: B (66) sorts before a (97), and /a, a prefix of /ab, comes ahead of
  // it.
  EXPECT_EQ(order, L"/B /a /ab /b ");
}

TEST_F(ClientTest, RemovingAndClearingDropTheFiles) {
  mClient->AddFile(WStringView(L"/a"), Vantor::Detail::gNullObject);
  mClient->AddFile(WStringView(L"/b"), Vantor::Detail::gNullObject);
  mClient->RemoveFile(WStringView(L"/missing"));
  EXPECT_EQ(Files().size(), 2u);
  mClient->RemoveFile(WStringView(L"/a"));
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0].first, L"/b");
  mClient->ClearFiles();
  EXPECT_TRUE(Files().empty());
}

TEST_F(ClientTest, ReleasingDataLetsGoOfTheObjectsAndKeepsThePaths) {
  int destroyed = 0;
  // The temporary reference ends with this statement, so the count of 0 below shows that the
  // client holds its own.
  mClient->AddFile(WStringView(L"/a"), *Make<Counted>(destroyed));
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(mClient->OnReleaseData(nullptr));
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(Files().size(), 1u);
  // The emptied entry is still visited, and its null reference yields the shared null object.
  EXPECT_EQ(Files()[0].second, &Vantor::Detail::gNullObject);
}

TEST_F(ClientTest, GetErrorPassesOnErrorRecordsOnly) {
  Reference<ErrorRecord> error = Make<ErrorRecord>();
  error->GetValue().Get<1>() = 12;
  mClient->AddFile(WStringView(L"/broken"), *Make<Reporter>(*error));
  mClient->AddFile(WStringView(L"/plain"), *Make<Reporter>(*Make<Object>()));
  mClient->AddFile(WStringView(L"/silent"), Vantor::Detail::gNullObject);

  EXPECT_EQ(mClient->GetError(WStringView(L"/broken")), error.Get());
  EXPECT_EQ(mClient->GetError(WStringView(L"/plain")), nullptr);
  EXPECT_EQ(mClient->GetError(WStringView(L"/silent")), nullptr);
  EXPECT_EQ(mClient->GetError(WStringView(L"/unknown")), nullptr);
}

// The null error record designates the Global's empty record, which a
// loader answers for a file that read cleanly: that is no error.
TEST_F(ClientTest, TheNullErrorRecordIsTheGlobalsEmptyOneAndNoError) {
  // Points at a member of the Global, so the address may be compared but not followed once the
  // Global is gone.
  ErrorRecord* empty = Vantor::Detail::NullInstance<ErrorRecord>::instance;
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Reference<ErrorRecord>().Get(), empty);
  mClient->AddFile(WStringView(L"/clean"), *Make<Reporter>(*empty));
  EXPECT_EQ(mClient->GetError(WStringView(L"/clean")), nullptr);
  // Releasing the only client runs the Global's destructor, which sets the instance back to null.
  mClient = Reference<Client>();
  EXPECT_EQ(Vantor::Detail::NullInstance<ErrorRecord>::instance, nullptr) << "gone with the Global";
}

TEST_F(ClientTest, TheGroupCanBeRenamed) {
  mClient->SetGroup(WStringView(L"Scripts"));
  const WStringView group = mClient->GetGroup();
  EXPECT_EQ(std::wstring(group.GetData(), group.GetSize()), L"Scripts");
}

TEST(NullClient, DoesNothingAndFreesATemporaryObject) {
  // There is no fixture here: the test holds the core library itself and never calls Enable.
  Reference<Library, false> core(&Vantor::AquireLibrary());
  Client& null = *Reference<Client>();
  int destroyed = 0;
  // The object arrives with no reference taken, so AddFile itself has to free it although it keeps
  // nothing.
  null.AddFile(WStringView(L"/a"), *new (Vantor::Heap{}) Counted(destroyed));
  EXPECT_EQ(destroyed, 1);
  null.SetGroup(WStringView(L"Group"));
  EXPECT_TRUE(null.GetGroup().Empty());
  int visits = 0;
  null.EnumerateFiles([&](const WString&, const Object&) { ++visits; });
  EXPECT_EQ(visits, 0);
  EXPECT_EQ(null.GetError(WStringView(L"/a")), nullptr);
  EXPECT_FALSE(Global::IsEnabled()) << "the null client needs no IDE";
}

}  // namespace
}  // namespace Vantor::IDE
