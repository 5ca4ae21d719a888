#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

// The database view without its query and result list: its rows and client
// areas, the "Results" panel's quick-search bar, and the box taking the
// keyboard focus.

namespace Quarry {
namespace {

using Vantor::GLX::Object;
namespace Core = Vantor::GLX::Core;

Object& NullObject() { return *Vantor::Detail::NullInstance<Object>::instance; }
bool Detached(const Core::Object& object) {
  return &object.GetParent() == Vantor::Detail::NullInstance<Core::Object>::instance;
}

class DatabaseViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mFiles = &Vantor::File::AquireLibrary(Vantor::AquireLibrary());
    mPool = Vantor::File::ResourcePool::Create("Database view tests", *Vantor::File::FileSystem::Create(true));
    Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
    mDatabase = new (Vantor::Heap{}) Testing::WaitingDatabase(Vantor::Key32("local"), Vantor::Key32(1u));
    mView = DatabaseView::Create(*mDatabase);
  }
  void TearDown() override {
    Core::desktop->ResetFocus();
    mView = nullptr;
    mDatabase = nullptr;
    mLibrary = nullptr;
    mPool = nullptr;
    mFiles = nullptr;
  }

  DatabaseViewImpl& Impl() { return static_cast<DatabaseViewImpl&>(*mView); }
  Vantor::GLX::TextEdit& SearchBox() { return Impl().GetResultsPane().GetSearchBox(); }

  Vantor::Reference<Vantor::Object, false> mFiles;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  Vantor::Reference<Database> mDatabase;
  Vantor::Reference<DatabaseView> mView;
};

TEST_F(DatabaseViewTest, ItKeepsItsDatabaseAndShowsTheResultsPanelWithItsQuickSearchBar) {
  EXPECT_TRUE(mView->IsA<Vantor::GLX::Split>());
  EXPECT_EQ(&mView->GetDatabase(), mDatabase.Get());
  DatabaseViewImpl::ResultsPane& results = Impl().GetResultsPane();
  EXPECT_EQ(&Impl().GetCurrentPanel(), &results);
  EXPECT_EQ(&results.GetParent().GetParent(), mView.Get()) << "in the content area";
  Object& bar = results.GetQuickSearchBar();
  EXPECT_EQ(&bar.GetParent(), &results);
  for (Object* part :
       {static_cast<Object*>(&results.GetClearButton()), static_cast<Object*>(&SearchBox()), &results.GetCountLabel()})
    EXPECT_EQ(&part->GetParent(), &bar);
  EXPECT_TRUE(mView->GetSelection().Empty());
}

TEST_F(DatabaseViewTest, TheClientAreasAreTheHeadersTheFootersTwoAndTheInfoBarAndAnyOtherIsTheNullObject) {
  Object& header = mView->GetClientArea(DatabaseView::kHeaderArea);
  Object& footer = mView->GetClientArea(DatabaseView::kFooterArea);
  Object& buttons = mView->GetClientArea(DatabaseView::kFooterButtons);
  Object& info = mView->GetClientArea(DatabaseView::kInfoBar);
  EXPECT_EQ(&header.GetParent(), mView.Get());
  EXPECT_EQ(&info.GetParent(), mView.Get());
  EXPECT_EQ(&footer.GetParent(), &buttons.GetParent()) << "both in the footer";
  EXPECT_EQ(&footer.GetParent().GetParent(), mView.Get());
  EXPECT_EQ(footer.GetNext(), nullptr) << "the footer's first child";
  EXPECT_EQ(buttons.GetNext(), &footer);
  EXPECT_NE(&header, &info);
  EXPECT_EQ(&mView->GetClientArea(static_cast<DatabaseView::ClientArea>(4)), &NullObject());
}

TEST_F(DatabaseViewTest, StartQuickSearchGivesTheSearchBoxTheKeyboardFocus) {
  Object elsewhere;
  Core::desktop->SetFocus(elsewhere);
  mView->StartQuickSearch();
  EXPECT_EQ(&Core::desktop->GetFocus(), &static_cast<Core::Object&>(SearchBox().GetContent()));

  // The bar passes a focus it is given on to the box.
  Core::desktop->SetFocus(elsewhere);
  Vantor::GLX::Event focus(Vantor::GLX::MsgID::kFocus);
  EXPECT_EQ(&Impl().GetResultsPane().GetQuickSearchBar().Emit(focus), &NullObject()) << "not taken";
  EXPECT_EQ(&Core::desktop->GetFocus(), &static_cast<Core::Object&>(SearchBox().GetContent()));
}

TEST_F(DatabaseViewTest, WhatTheSearchBoxSendsStopsAtTheViewWhileOtherMessagesGoOn) {
  Object root;
  mView->SetParent(root);
  Vantor::GLX::Event plus(Vantor::GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(plus, Vantor::GLX::Property::kKeycode,
                                                             static_cast<Vantor::System::KeyCode>(31));
  EXPECT_EQ(&SearchBox().GetContent().Emit(plus), mView.Get());
  Object widget;
  widget.SetParent(mView->GetClientArea(DatabaseView::kFooterArea));
  EXPECT_EQ(&widget.Emit(plus), &NullObject()) << "the add-record key needs the record editor";
  widget.Detach();
  mView->Detach();
}

TEST_F(DatabaseViewTest, TheNewestPanelIsShownAndTheOthersWait) {
  Object panel;
  mView->AddPanel(L"Mine", panel);
  EXPECT_EQ(&Impl().GetCurrentPanel(), &panel);
  EXPECT_EQ(&panel.GetParent().GetParent(), mView.Get());
  EXPECT_TRUE(Detached(Impl().GetResultsPane())) << "the results pane was taken out";
  mView->RemovePanel(Vantor::Key32("Elsewhere"));
  EXPECT_EQ(&Impl().GetCurrentPanel(), &panel);
  mView = nullptr;
  EXPECT_TRUE(Detached(panel)) << "the view lets its panel go";
}

TEST_F(DatabaseViewTest, ExtensionsWidgetsOutliveTheViewDetached) {
  const Vantor::Reference<Object> widgets[] = {*new (Vantor::Heap{}) Object(), *new (Vantor::Heap{}) Object(),
                                               *new (Vantor::Heap{}) Object(), *new (Vantor::Heap{}) Object()};
  for (unsigned int area = 0; area < 4; ++area)
    widgets[area]->SetParent(mView->GetClientArea(static_cast<DatabaseView::ClientArea>(area)));
  mView = nullptr;
  for (const auto& widget : widgets) EXPECT_TRUE(Detached(*widget));
}

TEST_F(DatabaseViewTest, ItsStateIsNoBytesUntilTheQueryAndTheListCome) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  mView->Encode(encoder);
  EXPECT_TRUE(bytes.Empty());
  const unsigned char after[] = {7};
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(after, 1));
  mView->Decode(decoder);
  EXPECT_EQ(decoder.GetRemaining(), 1u);
}

}  // namespace
}  // namespace Quarry
