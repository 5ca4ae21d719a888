#include "instrument/ui/AbstractSelection.h"
#include "instrument/ui/Selection.h"

#include "framework/core/Library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Plexa {
namespace {

using Vantor::Reference;

/// An object that can be told to stop validating.
class Item final : public Vantor::Object {
 public:
  explicit Item(char name) : name(name) {}
  char name;
  bool valid = true;
};

/// Selects Items; OnClear may select a default item, and every hook is logged.
class ItemSelection final : public Selection<Vantor::Object, Item> {
 public:
  bool OnValidate(const Vantor::Object& object) const override { return static_cast<const Item&>(object).valid; }
  void OnClear() override {
    log += "clear ";
    if (fallback) Select(*fallback);
  }
  Vantor::Object* OnGetComponent(Vantor::Object&, const Vantor::ObjectClass&) override { return nullptr; }

  std::string Names() const {
    std::string names;
    for (const Reference<Vantor::Object>& object : GetSelection()) names += static_cast<Item&>(*object).name;
    return names;
  }

  mutable std::string log;
  Item* fallback = nullptr;
};

class SelectionTest : public ::testing::Test {
 protected:
  SelectionTest() {
    for (char name : {'a', 'b', 'c'}) items.push_back(Reference<Item>(new (Vantor::Heap{}) Item(name)));
  }
  Item& operator[](unsigned int i) { return *items[i]; }

  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  std::vector<Reference<Item>> items;
  Reference<ItemSelection> selection{new (Vantor::Heap{}) ItemSelection()};
  Vantor::SignalListener<Vantor::Flags<std::uint32_t>> listener{
      selection->GetSignal(), [this](Vantor::Flags<std::uint32_t> flags) {
        selection->log += "notify " + std::to_string(flags.GetBits()) + " ";
      }};
};

TEST_F(SelectionTest, SelectAppendsAndMovesToTheEndTheFocusIsTheLast) {
  EXPECT_TRUE(selection->Select((*this)[0]));
  EXPECT_TRUE(selection->Select((*this)[1]));
  EXPECT_FALSE(selection->Select((*this)[1])) << "already the focus";
  EXPECT_EQ(selection->log, "notify 1 notify 1 ");
  EXPECT_TRUE(selection->Select((*this)[0]));
  EXPECT_EQ(selection->Names(), "ba");
  EXPECT_EQ(selection->GetFocusItem(), &(*this)[0]);
  EXPECT_EQ(&selection->GetItem(0), &(*this)[1]);
  (*this)[2].valid = false;
  selection->log.clear();
  EXPECT_FALSE(selection->Select((*this)[2]));
  EXPECT_EQ(selection->log, "") << "a rejected object changes nothing";
  EXPECT_EQ(selection->GetChangeCount(), 3u);
}

TEST_F(SelectionTest, SetFocusOfAnUnselectedObjectSelectsItAlone) {
  selection->Select((*this)[0]);
  selection->Select((*this)[1]);
  EXPECT_TRUE(selection->SetFocus((*this)[2]));
  EXPECT_EQ(selection->Names(), "c");
  EXPECT_FALSE(selection->SetFocus((*this)[2]));
  selection->Select((*this)[0]);
  EXPECT_TRUE(selection->SetFocus((*this)[2]));
  EXPECT_EQ(selection->Names(), "ac");
  EXPECT_EQ(selection->log, "notify 1 notify 1 notify 1 notify 1 notify 1 ");
}

TEST_F(SelectionTest, DeselectingTheLastCallsOnClearBeforeItNotifies) {
  selection->Deselect((*this)[0]);
  EXPECT_EQ(selection->log, "") << "not selected";
  selection->Select((*this)[0]);
  selection->Select((*this)[1]);
  selection->Deselect((*this)[1]);
  EXPECT_EQ(selection->GetFocus(), &(*this)[0]);
  selection->log.clear();
  selection->Deselect((*this)[0]);
  EXPECT_EQ(selection->log, "clear notify 1 ");
  EXPECT_EQ(selection->GetFocus(), nullptr);
  selection->log.clear();
  selection->SelectNone();
  EXPECT_EQ(selection->log, "") << "empty: no OnClear";
}

TEST_F(SelectionTest, ADefaultSelectedInOnClearNotifiesFirst) {
  selection->fallback = &(*this)[2];
  selection->Select((*this)[0]);
  selection->log.clear();
  selection->SelectNone();
  EXPECT_EQ(selection->log, "clear notify 1 notify 1 ");
  EXPECT_EQ(selection->Names(), "c");
}

TEST_F(SelectionTest, AQueryAfterInvalidateDropsTheInvalidWithOneNotification) {
  for (unsigned int i = 0; i < 3; ++i) selection->Select((*this)[i]);
  EXPECT_EQ(selection->GetSize(), 3u);
  (*this)[1].valid = false;
  (*this)[2].valid = false;
  selection->log.clear();
  EXPECT_EQ(selection->GetSize(), 3u) << "nothing until Invalidate";
  selection->Invalidate();
  EXPECT_EQ(selection->GetSize(), 1u);
  EXPECT_EQ(selection->GetFocus(), &(*this)[0]);
  EXPECT_EQ(selection->log, "notify 1 ");
  EXPECT_TRUE(static_cast<bool>(*selection));
  EXPECT_EQ(selection->log, "notify 1 ") << "a second query notifies nothing";
}

TEST_F(SelectionTest, NestedBulkActionsNotifyOnceWithEveryFlag) {
  {
    AbstractSelection::BulkAction outer(*selection);
    {
      AbstractSelection::BulkAction inner(*selection);
      selection->Select((*this)[0]);
      selection->Notify(Vantor::Flags<std::uint32_t>(4));
    }
    EXPECT_EQ(selection->log, "");
    selection->Select((*this)[1]);
  }
  EXPECT_EQ(selection->log, "notify 5 ");
  selection->log.clear();
  { AbstractSelection::BulkAction idle(*selection); }
  EXPECT_EQ(selection->log, "") << "nothing changed";
  {
    AbstractSelection::BulkAction forced(*selection);
    forced.ForceNotification();
  }
  EXPECT_EQ(selection->log, "notify 0 ");
}

/// Says when it dies.
class DyingSelection final : public Selection<Vantor::Object, Item> {
 public:
  explicit DyingSelection(bool& dead) : mDead(dead) {}
  ~DyingSelection() override { mDead = true; }
  bool OnValidate(const Vantor::Object&) const override { return true; }
  void OnClear() override {}
  Vantor::Object* OnGetComponent(Vantor::Object&, const Vantor::ObjectClass&) override { return nullptr; }

 private:
  bool& mDead;
};

TEST_F(SelectionTest, ASelectionReleasedDuringABulkActionDiesWhenItCloses) {
  bool dead = false;
  Reference<DyingSelection> held(new (Vantor::Heap{}) DyingSelection(dead));
  {
    AbstractSelection::BulkAction bulk(*held);
    held = nullptr;
    EXPECT_FALSE(dead);
  }
  EXPECT_TRUE(dead);
}

}  // namespace
}  // namespace Plexa
