#include "instrument/ui/SamplerSelection.h"

#include "audio/network/Log.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/PropertySet.h"
#include "audio/network/VoiceFXComponent.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

/// The lines the network's debug namespace printed, with their log types.
struct LoggedLine {
  Vantor::Debug::LogType type;
  std::string text;
  bool operator==(const LoggedLine&) const = default;
};

std::vector<LoggedLine>& Logged() {
  static std::vector<LoggedLine> lines;
  return lines;
}

void Capture(Vantor::Key32, Vantor::Debug::LogType type, Vantor::CStringView text) {
  Logged().push_back({type, std::string(text.GetData(), text.GetSize())});
}

class SamplerSelectionTest : public SamplerViewTest {
 protected:
  void SetUp() override {
    SamplerViewTest::SetUp();
    Logged().clear();
    Nodal::Core::log.SetOutput(&Capture);
  }
  void TearDown() override {
    Nodal::Core::log.SetOutput(&Vantor::Debug::Namespace::Discard);
    SamplerViewTest::TearDown();
  }

  /// Counts the notifications and keeps the flags of the last.
  void Listen() {
    listener.emplace(selection->GetSignal(), [this](Plexa::AbstractSelection::ChangeFlags flags) {
      ++notifications;
      lastFlags = flags.GetBits();
    });
  }

  std::optional<Vantor::SignalListener<Plexa::AbstractSelection::ChangeFlags>> listener;
  unsigned int notifications = 0;
  std::uint32_t lastFlags = 0;
};

TEST_F(SamplerSelectionTest, TakesTheGroupsOfItsOwnEngineOnly) {
  TestEngine& other = MakeEngine();
  Group& own = *engine.GetComponent().GetGroups().GetFirstGroup();
  Group& foreign = *other.GetComponent().GetGroups().GetFirstGroup();
  EXPECT_TRUE(selection->Select(own));
  EXPECT_FALSE(selection->Select(foreign));
  EXPECT_FALSE(selection->Select(engine)) << "the engine itself is no group";
  EXPECT_EQ(selection->GetSize(), 1u);
}

TEST_F(SamplerSelectionTest, ADiscardedGroupLeavesAtTheNextQuery) {
  const std::vector<Group*> groups = SelectGroups(3);
  groups[1]->Discard(false);
  ASSERT_EQ(selection->GetSize(), 2u);
  EXPECT_EQ(selection->GetSelection()[0].Get(), groups[0]);
  EXPECT_EQ(selection->GetFocus(), groups[2]);
}

TEST_F(SamplerSelectionTest, EngineChangesInvalidateAndSetEveryFlagButTheEncodingNoticeDoesNot) {
  Listen();
  Nodal::Module::Notify(engine, Nodal::Module::kPropertiesEncoding);
  EXPECT_EQ(notifications, 0u);
  const unsigned int codes[] = {Nodal::Module::kChanged, Nodal::Module::kPropertiesReset,
                                Nodal::Module::kPropertiesDecoded, 7};
  for (unsigned int code : codes) {
    notifications = 0;
    lastFlags = 0;
    Nodal::Module::Notify(engine, code);
    EXPECT_EQ(notifications, 1u) << "code " << code;
    EXPECT_EQ(lastFlags, 0xFFFFFFFFu) << "code " << code;
  }
}

TEST_F(SamplerSelectionTest, AGoneSelectionNoLongerHearsTheEngine) {
  Vantor::Reference<Selection> brief(new (Vantor::Heap{}) Selection(engine));
  brief->Select(*engine.GetComponent().GetGroups().GetFirstGroup());
  brief = nullptr;
  Listen();
  Nodal::Module::Notify(engine, Nodal::Module::kChanged);
  EXPECT_EQ(notifications, 1u) << "only the fixture's selection heard it";
}

TEST_F(SamplerSelectionTest, ClearingSelectsTheFirstGroup) {
  const std::vector<Group*> groups = SelectGroups(2);
  selection->SelectNone();
  ASSERT_EQ(selection->GetSize(), 1u);
  EXPECT_EQ(selection->GetFocus(), groups[0]);
  selection->Deselect(*groups[0]);
  EXPECT_EQ(selection->GetFocus(), groups[0]) << "the last one deselected comes straight back";
  EXPECT_TRUE(Logged().empty());
}

TEST_F(SamplerSelectionTest, WithoutGroupsClearingLogsAndStaysEmpty) {
  SelectGroups(2);
  engine.Clear();
  ASSERT_TRUE(engine.GetComponent().GetGroups().IsEmpty());
  EXPECT_EQ(selection->GetSize(), 0u);
  EXPECT_EQ(selection->GetFocus(), nullptr);
  EXPECT_EQ(Logged(), (std::vector<LoggedLine>{{Vantor::Debug::kLogFailure, "Sampler::Selection no groups"}}));
}

TEST_F(SamplerSelectionTest, AGroupHandsOutItsFourComponentsByClass) {
  Group& group = *engine.GetComponent().GetGroups().GetFirstGroup();
  const struct {
    const Vantor::ObjectClass& requested;
    const Vantor::Object* expected;
  } cases[] = {
      {Nodal::Param::Component::kObjectType, &group.GetParameters()},
      {Nodal::VoiceFX::Component::kObjectType, &group.GetVoiceFX()},
      {Nodal::Matrix::Component::kObjectType, &group.GetMatrix()},
      {Nodal::PropertySet::kObjectType, &group.GetSettings()},
      // Every component derives from the base: the first one tried answers.
      {Nodal::Component::kObjectType, &group.GetParameters()},
      {Plexa::AbstractSelection::kObjectType, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(selection->OnGetComponent(group, c.requested), c.expected) << c.requested.GetName();
  EXPECT_EQ(selection->OnGetComponent(engine, Nodal::Component::kObjectType), nullptr);
}

TEST_F(SamplerSelectionTest, SelectAllTakesEveryGroupInOrderAndKeepsTheFocus) {
  Group& first = *engine.GetComponent().GetGroups().GetFirstGroup();
  Group& second = Group::Create(engine);
  Group& third = Group::Create(engine);
  selection->Select(second);
  Listen();
  EXPECT_TRUE(selection->SelectAll());
  EXPECT_EQ(notifications, 1u) << "one notification for the whole change";
  ASSERT_EQ(selection->GetSize(), 3u);
  EXPECT_EQ(selection->GetSelection()[0].Get(), &first);
  EXPECT_EQ(selection->GetSelection()[1].Get(), &third);
  EXPECT_EQ(selection->GetFocus(), &second);
  EXPECT_FALSE(selection->SelectAll()) << "nothing left to change";
}

TEST_F(SamplerSelectionTest, PropertySetRecordsOfTheSelectionAreOneUndoStep) {
  const std::vector<Group*> groups = SelectGroups(2);
  const unsigned int steps = UndoSteps();
  {
    const Vantor::Reference<Records> records = BeginPropertySetTransaction(*selection, L"Rename Slices");
    EXPECT_EQ(records->GetValue().GetSize(), 2u);
    SetLabel(*groups[0], L"Kick");
    SetLabel(*groups[1], L"Snare");
  }
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Rename Slices");
  network->Undo();
  EXPECT_EQ(Wide(GetLabel(*groups[0])), L"Slice 01");
  EXPECT_EQ(Wide(GetLabel(*groups[1])), L"Slice 02");
}

}  // namespace
}  // namespace Sampler::Testing
