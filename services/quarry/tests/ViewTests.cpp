#include "services/quarry/View.h"

#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/linux/App.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

// The record-store pane the main view shows: its client areas, its big-view
// flag, the database view of its repository and a state of no bytes.

namespace Quarry {
namespace {

using Vantor::GLX::Object;

Object& NullObject() { return *Vantor::Detail::NullInstance<Object>::instance; }

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mFiles = &Vantor::File::AquireLibrary(Vantor::AquireLibrary());
    mPool = Vantor::File::ResourcePool::Create("View tests", *Vantor::File::FileSystem::Create(true));
    Vantor::GLX::Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
    mView = View::Create(Vantor::Key32("Kerf"), {Vantor::Key32("local"), Vantor::Key32(1u)}, *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance);
  }
  void TearDown() override {
    mView = nullptr;
    mLibrary = nullptr;
    mPool = nullptr;
    mFiles = nullptr;
  }

  Vantor::Reference<Vantor::Object, false> mFiles;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  /// The main-thread ticks that purge the record store's databases.
  Vantor::Reference<Vantor::Object> mApp{&Vantor::System::Linux::App::Aquire()};
  Vantor::Reference<Session> session{&Session::Aquire(false)};
  Vantor::Reference<View> mView;
};

TEST_F(ViewTest, TheStoresViewsFindItByItsClassRecord) {
  EXPECT_STREQ(View::kObjectType.GetName(), "View");
  EXPECT_TRUE(mView->IsA<Object>());
  EXPECT_TRUE(mView->IsA<View>());
}

TEST_F(ViewTest, FourClientAreasLieInTheHeaderAndAnyOtherIndexIsTheNullObject) {
  for (unsigned int index = 0; index < View::kClientAreas; ++index) {
    SCOPED_TRACE(index);
    Object& area = mView->GetClientArea(index);
    ASSERT_NE(&area, &NullObject());
    EXPECT_EQ(&area.GetParent().GetParent(), mView.Get()) << "inside the header, inside the view";
    for (unsigned int other = 0; other < index; ++other) EXPECT_NE(&mView->GetClientArea(other), &area);
  }
  EXPECT_EQ(&mView->GetClientArea(View::kClientAreas), &NullObject());
}

TEST_F(ViewTest, TheDatabaseViewShowsTheRepositorysDatabaseBelowTheHeaderMadeOnceAsked) {
  EXPECT_EQ(mView->GetFirst()->GetNext(), nullptr) << "the header alone until asked";
  DatabaseView& shown = mView->GetDatabaseView();
  EXPECT_TRUE(shown.GetDatabase().IsA<NullDB>()) << "no namespace is registered";
  EXPECT_EQ(&shown.GetParent(), mView.Get());
  EXPECT_EQ(shown.GetNext(), &mView->GetClientArea(0).GetParent()) << "below the header";
  EXPECT_EQ(&mView->GetDatabaseView(), &shown);

  session->RegisterNamespace(Vantor::CStringView("local", 5), [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
    return new (Vantor::Heap{}) Testing::WaitingDatabase(domain, cls);
  });
  const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> old(shown);
  DatabaseView& opened = mView->GetDatabaseView();
  EXPECT_EQ(&opened.GetDatabase(), &session->Retrieve(Vantor::Key32("local"), Vantor::Key32(1u)));
  EXPECT_EQ(&opened.GetParent(), mView.Get());
  EXPECT_EQ(old.Get(), Vantor::Detail::NullInstance<Vantor::GLX::Core::Object>::instance)
      << "the null database's view was let go";
  EXPECT_EQ(mView->GetFirst()->GetNext()->GetNext(), nullptr) << "one database view";
}

TEST_F(ViewTest, TheBigViewIsSwitchedOnAndOff) {
  EXPECT_FALSE(mView->BigViewEnabled());
  mView->EnableBigView(true);
  EXPECT_TRUE(mView->BigViewEnabled());
  mView->EnableBigView(false);
  EXPECT_FALSE(mView->BigViewEnabled());
}

TEST_F(ViewTest, ItsStateIsNoBytesSoARecordAroundItReadsOn) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  mView->Encode(encoder);
  EXPECT_TRUE(bytes.Empty());
  const unsigned char after[] = {7, 8};
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(after, 2));
  mView->Decode(decoder);
  EXPECT_EQ(decoder.GetRemaining(), 2u);
  EXPECT_FALSE(decoder.IsFailed());
}

}  // namespace
}  // namespace Quarry
