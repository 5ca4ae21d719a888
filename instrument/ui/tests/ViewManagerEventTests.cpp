/*
 * Sends item events through a database view and checks what the view manager makes of them: a
 * preview, an open or nothing. The fixture puts the view under a main view that belongs to a real
 * instance, and the manager finds its way to the instance through that parent chain. Opens are
 * recorded by the main view, previews are seen in the instance's audition module, and messages are
 * read from its network. PathManager supplies the two file paths, which tests may change between
 * events.
 */
#include "instrument/ui/ViewManager.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/engine/Audition.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "instrument/ui/tests/SamplerInstanceTesting.h"
#include "services/quarry/tests/DatabaseViewTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The view manager's item events on a view inside a main view of a real
// plug-in instance (the sampler's test engine on a standalone host): its
// audition bar auditions through the instance's audition module, opens go
// to the main view, and an open drops the next message of the instance's
// network.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Record = ORV::Database::Table::RecordType;
using ItemEvent = Quarry::DatabaseView::ItemEvent;

/// A main view of the instance's engine that takes every open and keeps its path.
class InstanceView final : public MainView {
 public:
  // The delegate reads the path from the message, falling back to an empty one, and returns true
  // to mark the open as handled. The hints are kept as a plain reference, so they must outlive
  // this view; the module is held by a counted reference.
  InstanceView(Engine::Module& module, const HintFile& hints) : mModule(&module), mHints(hints) {
    SetDelegate(kOpenFileEvent, [this](GLX::Object&, GLX::Msg& msg) {
      const Vantor::WString path =
          Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, kPathProperty, Vantor::WString());
      opened.emplace_back(path.begin(), path.end());
      return true;
    });
  }
  Engine::Module& GetModule() const override { return *mModule; }
  const HintFile& GetHints() const override { return mHints; }
  // The accessors from here on are not needed by these tests. Aborting makes an unexpected use
  // stop the run instead of handing out a wrong object.
  void AddSidePane(GLX::Style&, GLX::Object&, HintFile&, Vantor::CStringView) override { std::abort(); }
  Quarry::View& GetDatabaseView() override { std::abort(); }
  FileBrowser& GetFileBrowser() override { std::abort(); }
  AssignmentEditor& GetAssignmentEditor() override { std::abort(); }
  ValueDisplay& GetValueDisplay() override { std::abort(); }
  ORV::PrefsDialog& GetPrefsDialog() override { std::abort(); }
  void ShowSidePane(GLX::Object&) override { std::abort(); }

  std::vector<std::string> opened;

 private:
  Vantor::Reference<Engine::Module> mModule;
  const HintFile& mHints;
};

/// Items whose preview is a sample and whose content is no audio.
class PathManager final : public ViewManager {
 public:
  using ViewManager::ViewManager;
  // Ignores the record: whichever item an event names, the flag alone picks between the two paths.
  Vantor::WString GetItemPath(const Record&, bool preview) const override {
    return preview ? previewPath : contentPath;
  }
  Vantor::WString previewPath;
  Vantor::WString contentPath;
};

class ViewManagerEventTest : public Plexa::Testing::AuditionViewTest<> {
 protected:
  // The order matters: the instance gives the main view its engine, the view needs its parent and
  // first layout before the manager decorates it, and the paths are set before any event is sent.
  void SetUp() override {
    AuditionViewTest::SetUp();
    instance = &instances.Open();
    // Half a second of a 440 Hz tone, 22050 mono samples, gives the audition module a real file to
    // play.
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 -t wav '" + mHome + "/preview.wav' synth 0.5 sine 440 2>&1");
    std::ofstream(mHome + "/content.kf") << "not audio";
    database = new (Vantor::Heap{}) Quarry::Testing::PlainDatabase();
    database->Add({1, "one", u"one", {}});
    main = new (Vantor::Heap{}) InstanceView(instance->GetEngine(), *hints);
    view = Quarry::DatabaseView::Create(*database).Get();
    view->SetParent(*main);
    // The view's first update builds its layout, emptying its client
    // areas: its extensions decorate it after that.
    {
      // The context exists for this block alone, around the visit that does the first update.
      const GLX::Core::Context access;
      GLX::Core::Object::Internal::Visit(*main);
    }
    extension = new (Vantor::Heap{}) Quarry::Extension();
    manager = new (Vantor::Heap{}) PathManager(*extension, *view);
    manager->SetParent(view->GetClientArea(Quarry::DatabaseView::kHeaderArea));
    manager->previewPath = Wide(mHome + "/preview.wav");
    manager->contentPath = Wide(mHome + "/content.kf");
    // As the first attach to a window does; the bar reads its mode then.
    manager->GetAuditionBarWrapper().OnAttachWindow();
    // The bar is asked for after its wrapper was attached. A missing bar is passed over here, so
    // that the test which asserts it reports the failure.
    if (AuditionBar* bar = manager->GetAuditionBarWrapper().GetBar()) bar->OnAttachWindow();
  }
  // Goes from the inside out: the manager, its extension and the view go before the main view and
  // the database. The instances are cleared last of these, since the main view holds a reference
  // to the engine of one.
  void TearDown() override {
    manager = nullptr;
    extension = nullptr;
    view = nullptr;
    main = nullptr;
    database = nullptr;
    instances.Clear();
    AuditionViewTest::TearDown();
  }

  Nodal::Network& Network() const { return static_cast<Nodal::Network&>(instance->GetNetwork()); }
  /// The network's unread messages, taken.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    // An empty text marks the end of the queue. Tests also call this for its effect alone, to
    // throw away what is waiting.
    for (Vantor::WString text = Network().GetNextMessage(); !text.Empty(); text = Network().GetNextMessage())
      texts.emplace_back(text.begin(), text.end());
    return texts;
  }

  Plexa::Testing::SamplerInstances instances;
  Plexa::Testing::SamplerInstance* instance = nullptr;
  Vantor::Reference<Quarry::Testing::PlainDatabase, false> database;
  Vantor::Reference<InstanceView, false> main;
  Vantor::Reference<Quarry::DatabaseView, false> view;
  Vantor::Reference<Quarry::Extension, false> extension;
  Vantor::Reference<PathManager, false> manager;
};

// The manager sits in the view's header area, yet its audition bar must end up in the footer,
// inside the wrapper. The parents are compared as pointers to the common base class.
TEST_F(ViewManagerEventTest, TheAuditionBarIsMadeForTheInstanceOfTheNearestMainView) {
  ViewManager::AuditionBarWrapper& wrapper = manager->GetAuditionBarWrapper();
  ASSERT_NE(wrapper.GetBar(), nullptr);
  EXPECT_EQ(wrapper.GetInstance(), instance);
  EXPECT_EQ(&wrapper.GetBar()->GetParent(), &static_cast<GLX::Core::Object&>(wrapper));
  EXPECT_EQ(&wrapper.GetParent(),
            &static_cast<GLX::Core::Object&>(view->GetClientArea(Quarry::DatabaseView::kFooterArea)));
  // Called on the bar directly, without an item event, to show that its open request travels up to
  // the main view's delegate.
  wrapper.GetBar()->Open(Vantor::WStringView(L"/x", 2));
  EXPECT_EQ(main->opened, std::vector<std::string>{"/x"}) << "the bar's opens reach the main view";
}

// The four event types are each run with cycle mode off and on. Cycle mode matters for a plain
// selection alone, which then opens the item where it would otherwise preview it.
TEST_F(ViewManagerEventTest, EachEventTypeAuditionsOpensOrDoesNothingAndAnOpenDropsTheNextMessage) {
  enum Action { kNothing, kAudition, kOpen };
  struct Case {
    Quarry::DatabaseView::ItemEventType type;
    bool cycle;
    Action action;
  };
  const Case cases[] = {
      {Quarry::DatabaseView::kItemSelected, false, kAudition},
      {Quarry::DatabaseView::kItemSelected, true, kOpen},
      {Quarry::DatabaseView::kItemAddedToSelection, false, kNothing},
      {Quarry::DatabaseView::kItemAddedToSelection, true, kNothing},
      {Quarry::DatabaseView::kItemDeselected, false, kNothing},
      {Quarry::DatabaseView::kItemDeselected, true, kNothing},
      {Quarry::DatabaseView::kItemActivated, false, kOpen},
      {Quarry::DatabaseView::kItemActivated, true, kOpen},
  };
  AuditionBar& bar = *manager->GetAuditionBarWrapper().GetBar();
  ASSERT_EQ(bar.GetMode(), AuditionBar::kPreview) << "a fresh settings store previews";
  // Row 0 is the single item that SetUp added.
  const Record record(database->GetTable(), 0);
  for (const Case& c : cases) {
    const std::string what = "type " + std::to_string(c.type) + (c.cycle ? ", cycle" : "");
    // The button toggles the mode, so it is pressed only when the bar is not yet in the mode the
    // case wants. The bar is shared by all cases and keeps its mode from one to the next.
    if (bar.CycleMode() != c.cycle) {
      GLX::Event down(GLX::MsgID::kMouseDown);
      ASSERT_TRUE(bar.OnMessage(bar.GetCycleButton(), down));
    }
    ASSERT_EQ(bar.CycleMode(), c.cycle);
    main->opened.clear();
    Messages();
    // Two messages show that an open drops exactly one, the oldest: "first" goes and "second"
    // stays. The other actions must leave both, in order.
    Network().PostMessage(Vantor::WStringView(L"first", 5));
    Network().PostMessage(Vantor::WStringView(L"second", 6));

    // The event counts as handled even for the types that do nothing. No row object takes part, so
    // the null object is passed.
    EXPECT_TRUE(ItemEvent::Emit(*view, c.type, record, *Vantor::Detail::NullOf<GLX::Object>())) << what;
    EXPECT_EQ(instance->GetAudition().Playing(), c.action == kAudition) << what << ": the preview path plays";
    const std::vector<std::string> opens =
        c.action == kOpen ? std::vector<std::string>{mHome + "/content.kf"} : std::vector<std::string>{};
    EXPECT_EQ(main->opened, opens) << what;
    const std::vector<std::string> left =
        c.action == kOpen ? std::vector<std::string>{"second"} : std::vector<std::string>{"first", "second"};
    EXPECT_EQ(Messages(), left) << what << ": an open drops the message its own open posted";
    // Ends this case's preview, which would otherwise still be playing when the next case checks
    // for silence.
    bar.StopAudition();
  }
}

// The event is still reported as handled, but without an open there is no message to drop, so the
// one waiting must survive.
TEST_F(ViewManagerEventTest, AnEmptyPathOpensNothingAndKeepsTheMessages) {
  manager->contentPath = Vantor::WString();
  Messages();
  Network().PostMessage(Vantor::WStringView(L"kept", 4));
  const Record record(database->GetTable(), 0);
  EXPECT_TRUE(
      ItemEvent::Emit(*view, Quarry::DatabaseView::kItemActivated, record, *Vantor::Detail::NullOf<GLX::Object>()));
  EXPECT_TRUE(main->opened.empty());
  EXPECT_EQ(Messages(), std::vector<std::string>{"kept"});
}

// The preview has to outlast the start of the drag and stop at its end, so Playing is checked on
// both sides of CancelDrag.
TEST_F(ViewManagerEventTest, TheEndOfAnItemDragStopsThePreview) {
  const Record record(database->GetTable(), 0);
  ASSERT_TRUE(
      ItemEvent::Emit(*view, Quarry::DatabaseView::kItemSelected, record, *Vantor::Detail::NullOf<GLX::Object>()));
  ASSERT_TRUE(instance->GetAudition().Playing());
  // A real object is needed here, unlike in the other events, because the drag is ended through it
  // afterwards.
  GLX::Object& row = *new (Vantor::Heap{}) GLX::Object();
  row.SetParent(*main);
  // Both paths now name the sound file, in place of the text file from SetUp.
  manager->contentPath = manager->previewPath;
  ASSERT_TRUE(ItemEvent::Emit(*view, Quarry::DatabaseView::kItemDragged, record, row));
  EXPECT_TRUE(instance->GetAudition().Playing()) << "a drag that starts leaves the preview";
  row.CancelDrag();
  EXPECT_FALSE(instance->GetAudition().Playing());
}

}  // namespace
}  // namespace Plexa::Nimbus
