/*
 * Checks a selection by the trace it leaves: OnClear and a signal listener append to one log
 * string, so a test can compare the exact order of hooks and notifications as well as the objects
 * selected. The last object is the focus. A changed validity takes effect only at the first query
 * after Invalidate, and bulk actions hold notifications back until the outermost one closes.
 * Queries can therefore notify too, which is why several tests empty the log just before the step
 * they measure. Separate tests cover the frame clock and object lifetime.
 */
#include "instrument/ui/AbstractSelection.h"
#include "instrument/ui/Selection.h"

#include "framework/core/Library.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/primitives/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <chrono>
#include <thread>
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
  // The cast is unchecked, so only Items may be offered to this selection. Flipping valid does not
  // by itself make the selection ask again; that takes Invalidate.
  bool OnValidate(const Vantor::Object& object) const override { return static_cast<const Item&>(object).valid; }
  void OnClear() override {
    // Written before the fallback is selected, so that a notification caused by the nested Select
    // follows "clear " in the log.
    log += "clear ";
    if (fallback) Select(*fallback);
  }
  Vantor::Object* OnGetComponent(Vantor::Object&, const Vantor::ObjectClass&) override { return nullptr; }

  // Oldest first, focus last. It reads through GetSelection, so a pending Invalidate could drop
  // objects and notify here; the table test compares the log before it calls this.
  std::string Names() const {
    std::string names;
    for (const Reference<Vantor::Object>& object : GetSelection()) names += static_cast<Item&>(*object).name;
    return names;
  }

  mutable std::string log;
  // Not owned: whoever sets it keeps the item alive for as long as OnClear can run.
  Item* fallback = nullptr;
};

class SelectionTest : public ::testing::Test {
 protected:
  SelectionTest() {
    for (char name : {'a', 'b', 'c'}) items.push_back(Reference<Item>(new (Vantor::Heap{}) Item(name)));
  }
  Item& operator[](unsigned int i) { return *items[i]; }

  // Declared first, so the library exists before the first item is made and is released after the
  // items, the selection and the listener.
  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  std::vector<Reference<Item>> items;
  Reference<ItemSelection> selection{new (Vantor::Heap{}) ItemSelection()};
  // Declared last, so it is destroyed first: its callback writes to the log of the selection it
  // listens to.
  Vantor::SignalListener<Vantor::Flags<std::uint32_t>> listener{
      selection->GetSignal(), [this](Vantor::Flags<std::uint32_t> flags) {
        // The bits as one decimal number. A change of the selection appears as 1, and merged with
        // a flag of 4 it appears as 5.
        selection->log += "notify " + std::to_string(flags.GetBits()) + " ";
      }};
};

TEST_F(SelectionTest, SelectAppendsAndMovesToTheEndTheFocusIsTheLast) {
  EXPECT_TRUE(selection->Select((*this)[0]));
  EXPECT_TRUE(selection->Select((*this)[1]));
  EXPECT_FALSE(selection->Select((*this)[1])) << "already the focus";
  EXPECT_EQ(selection->log, "notify 1 notify 1 ");
  // Selecting an object that is already in the list moves it instead of adding it twice: "ab"
  // becomes "ba".
  EXPECT_TRUE(selection->Select((*this)[0]));
  EXPECT_EQ(selection->Names(), "ba");
  EXPECT_EQ(selection->GetFocusItem(), &(*this)[0]);
  EXPECT_EQ(&selection->GetItem(0), &(*this)[1]);
  (*this)[2].valid = false;
  selection->log.clear();
  EXPECT_FALSE(selection->Select((*this)[2]));
  EXPECT_EQ(selection->log, "") << "a rejected object changes nothing";
  // The three accepted calls count (a, b, then a again). The repeated focus and the rejected
  // object do not.
  EXPECT_EQ(selection->GetChangeCount(), 3u);
}

TEST_F(SelectionTest, SetFocusOfAnUnselectedObjectSelectsItAlone) {
  selection->Select((*this)[0]);
  selection->Select((*this)[1]);
  EXPECT_TRUE(selection->SetFocus((*this)[2]));
  EXPECT_EQ(selection->Names(), "c");
  EXPECT_FALSE(selection->SetFocus((*this)[2]));
  selection->Select((*this)[0]);
  // c is still selected here, so the others stay and only the order changes: "ca" becomes "ac".
  // Had it been unselected, a would have been dropped.
  EXPECT_TRUE(selection->SetFocus((*this)[2]));
  EXPECT_EQ(selection->Names(), "ac");
  // Five accepted calls, five notifications. The first SetFocus removes two objects and adds one,
  // yet notifies once; the refused one adds nothing.
  EXPECT_EQ(selection->log, "notify 1 notify 1 notify 1 notify 1 notify 1 ");
}

TEST_F(SelectionTest, DeselectingTheLastCallsOnClearBeforeItNotifies) {
  selection->Deselect((*this)[0]);
  EXPECT_EQ(selection->log, "") << "not selected";
  selection->Select((*this)[0]);
  selection->Select((*this)[1]);
  selection->Deselect((*this)[1]);
  // The focus is not stored apart from the order: with b gone, the new last object has it.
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
  // The first notification comes from the Select inside OnClear, the second from SelectNone
  // itself. Outside a bulk action the two are not merged.
  EXPECT_EQ(selection->log, "clear notify 1 notify 1 ");
  EXPECT_EQ(selection->Names(), "c");
}

TEST_F(SelectionTest, AQueryAfterInvalidateDropsTheInvalidWithOneNotification) {
  for (unsigned int i = 0; i < 3; ++i) selection->Select((*this)[i]);
  EXPECT_EQ(selection->GetSize(), 3u);
  (*this)[1].valid = false;
  (*this)[2].valid = false;
  selection->log.clear();
  // The selection still answers from its last validation, so the two flags changed above go
  // unnoticed.
  EXPECT_EQ(selection->GetSize(), 3u) << "nothing until Invalidate";
  selection->Invalidate();
  EXPECT_EQ(selection->GetSize(), 1u);
  EXPECT_EQ(selection->GetFocus(), &(*this)[0]);
  // Two objects were dropped in one pass, hence a single notification.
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
    // The inner close emits nothing, because the outer action is still open.
    EXPECT_EQ(selection->log, "");
    selection->Select((*this)[1]);
  }
  // The flags of the whole span are joined: 1 from the two Selects and 4 from Notify give 5.
  EXPECT_EQ(selection->log, "notify 5 ");
  selection->log.clear();
  { AbstractSelection::BulkAction idle(*selection); }
  EXPECT_EQ(selection->log, "") << "nothing changed";
  {
    AbstractSelection::BulkAction forced(*selection);
    forced.ForceNotification();
  }
  // A forced notification goes out even with no flag collected, hence the 0.
  EXPECT_EQ(selection->log, "notify 0 ");
}

/// Says when it dies.
class DyingSelection final : public Selection<Vantor::Object, Item> {
 public:
  // Keeps a reference to the caller's flag, which must outlive the selection: the destructor
  // writes to it.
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
    // Drops the test's only reference. The selection lives on because the open bulk action holds
    // it, and it still has to be there when that action closes.
    held = nullptr;
    EXPECT_FALSE(dead);
  }
  EXPECT_TRUE(dead);
}


/// One edge case: the selection before (items by name, in order), what is
/// done, and what comes of it.
struct EdgeCase {
  const char* what;
  // Selected one by one, so the last letter is the focus: "ab" starts with the focus on b.
  const char* before;
  /// Names of the items that no longer validate once the selection is made.
  const char* invalid;
  // Runs with the log empty. Items marked invalid are still selected at this point unless the
  // action calls Invalidate and then queries.
  std::function<bool(ItemSelection& selection, std::vector<Reference<Item>>& items)> act;
  // What act returns: the answer of Select or SetFocus, a check made on the spot, or plain true
  // where there is nothing to answer.
  bool result;
  const char* after;
  /// The hooks and notifications in the order they happened.
  const char* log;
};

// The letter is the index: 'c' - 'a' is 2. There is no range check, so the strings of a case may
// use only a, b and c.
Item& Named(std::vector<Reference<Item>>& items, char name) { return *items[static_cast<unsigned int>(name - 'a')]; }

TEST(SelectionEdgeCases, EachChangeNotifiesAsItsCaseSays) {
  using Items = std::vector<Reference<Item>>;
  using Flags = Vantor::Flags<std::uint32_t>;
  using Bulk = AbstractSelection::BulkAction;
  // Each action closes its own bulk actions on return, so what they emit is already in the log
  // when the loop compares it.
  const EdgeCase cases[] = {
      {"Select of a rejected object", "a", "c", [](auto& s, Items& i) { return s.Select(Named(i, 'c')); }, false,
       "a", ""},
      {"Select of the focus", "ab", "", [](auto& s, Items& i) { return s.Select(Named(i, 'b')); }, false, "ab", ""},
      {"Select of a selected object before the focus", "ab", "",
       [](auto& s, Items& i) { return s.Select(Named(i, 'a')); }, true, "ba", "notify 1 "},
      {"SetFocus of an unselected object", "ab", "", [](auto& s, Items& i) { return s.SetFocus(Named(i, 'c')); },
       true, "c", "notify 1 "},
      {"SetFocus of the focus", "ab", "", [](auto& s, Items& i) { return s.SetFocus(Named(i, 'b')); }, false, "ab",
       ""},
      {"SetFocus of a rejected object", "ab", "c", [](auto& s, Items& i) { return s.SetFocus(Named(i, 'c')); }, false,
       "ab", ""},
      {"Deselect of an unselected object", "ab", "",
       [](auto& s, Items& i) {
         s.Deselect(Named(i, 'c'));
         return true;
       },
       true, "ab", ""},
      {"Deselect before the focus", "abc", "",
       [](auto& s, Items& i) {
         s.Deselect(Named(i, 'b'));
         return s.GetFocus() == &Named(i, 'c');
       },
       true, "ac", "notify 1 "},
      {"Deselect of the focus", "abc", "",
       [](auto& s, Items& i) {
         s.Deselect(Named(i, 'c'));
         return s.GetFocus() == &Named(i, 'b');
       },
       true, "ab", "notify 1 "},
      {"Deselect of the only object", "a", "",
       [](auto& s, Items& i) {
         s.Deselect(Named(i, 'a'));
         return s.GetFocus() == nullptr;
       },
       true, "", "clear notify 1 "},
      {"Deselect of the only object, OnClear selecting a default", "a", "",
       [](auto& s, Items& i) {
         // Set just before the Deselect that empties the selection, since OnClear reads it during
         // that call.
         s.fallback = &Named(i, 'c');
         s.Deselect(Named(i, 'a'));
         return true;
       },
       true, "c", "clear notify 1 notify 1 "},
      {"the same inside a bulk action", "a", "",
       [](auto& s, Items& i) {
         // Holds back the notification of the default's Select as well, so the log has one "notify
         // 1" where the case above has two.
         const Bulk bulk(s);
         s.fallback = &Named(i, 'c');
         s.Deselect(Named(i, 'a'));
         return true;
       },
       true, "c", "clear notify 1 "},
      {"SelectNone of nothing", "", "",
       [](auto& s, Items&) {
         s.SelectNone();
         return true;
       },
       true, "", ""},
      {"SelectNone", "ab", "",
       [](auto& s, Items&) {
         s.SelectNone();
         return true;
       },
       true, "", "clear notify 1 "},
      {"a query after Invalidate drops the invalid ones at once", "abc", "bc",
       [](auto& s, Items&) {
         s.Invalidate();
         // Asked twice on purpose: the first query drops b and c, the second must find nothing
         // left to drop, and the log allows one notification for both.
         return s.GetSize() == 1 && s.GetSize() == 1;
       },
       true, "a", "notify 1 "},
      {"a query after Invalidate dropping all clears once", "ab", "ab",
       [](auto& s, Items&) {
         s.Invalidate();
         return !s;
       },
       true, "", "clear notify 1 "},
      {"queries inside a bulk action revalidate, and the bulk action notifies", "abc", "c",
       [](auto& s, Items& i) {
         const Bulk bulk(s);
         s.Invalidate();
         const bool dropped = !s.IsSelected(Named(i, 'c')) && s.GetFocus() == &Named(i, 'b');
         // A marker between the queries and the close. It shows that c was dropped by the query
         // while the notification waited for the bulk action.
         s.log += "closing ";
         return dropped;
       },
       true, "ab", "closing notify 1 "},
      {"nested bulk actions with three changes", "", "",
       [](auto& s, Items& i) {
         const Bulk outer(s);
         {
           const Bulk inner(s);
           s.Select(Named(i, 'a'));
           s.Notify(Flags(4));
         }
         s.Select(Named(i, 'b'));
         s.log += "closing ";
         return true;
       },
       true, "ab", "closing notify 5 "},
      {"a bulk action without changes", "ab", "",
       [](auto& s, Items& i) {
         const Bulk bulk(s);
         return !s.Select(Named(i, 'b'));
       },
       true, "ab", ""},
      {"ForceNotification without changes", "ab", "",
       [](auto& s, Items&) {
         Bulk bulk(s);
         // Destroyed before the outer action, so the force requested on the outer one while this
         // is open must survive the inner close and be emitted once.
         const Bulk inner(s);
         bulk.ForceNotification();
         return true;
       },
       true, "ab", "notify 0 "},
      {"ForceNotification keeps the flags notified", "", "",
       [](auto& s, Items&) {
         Bulk bulk(s);
         s.Notify(Flags(8));
         // Forcing neither replaces the flag 8 with 0 nor adds a second notification.
         bulk.ForceNotification();
         return true;
       },
       true, "", "notify 8 "},
  };
  const Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  for (const EdgeCase& c : cases) {
    Items items;
    for (char name : {'a', 'b', 'c'}) items.push_back(Reference<Item>(new (Vantor::Heap{}) Item(name)));
    const Reference<ItemSelection> selection(new (Vantor::Heap{}) ItemSelection());
    // Done before the listener exists, so building the starting selection leaves no notifications
    // in the log.
    for (const char* name = c.before; *name; ++name) selection->Select(Named(items, *name));
    // Must follow the selecting: Select refuses an object that does not validate.
    for (const char* name = c.invalid; *name; ++name) Named(items, *name).valid = false;
    const Vantor::SignalListener<Flags> listener(selection->GetSignal(), [&](Flags flags) {
      selection->log += "notify " + std::to_string(flags.GetBits()) + " ";
    });
    selection->log.clear();

    EXPECT_EQ(c.act(*selection, items), c.result) << c.what;
    EXPECT_EQ(selection->log, c.log) << c.what;
    // Emptied again so that the last check sees only what the query in Names adds.
    selection->log.clear();
    EXPECT_EQ(selection->Names(), c.after) << c.what;
    EXPECT_EQ(selection->log, "") << c.what << ": the query after it notifies nothing";
  }
}

/// A selection on a desktop, whose frame clock the bulk actions restart.
class SelectionOnDesktop : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  /// The seconds the next frame reports.
  static float ElapsedOfNextFrame() {
    // Gives the listener a signal to be constructed with; ConnectOnClock then connects it to the
    // desktop. The -1 would remain if the frame did not reach the listener.
    Vantor::Signal<float> scratch;
    float elapsed = -1;
    Vantor::SignalListener<float> listener(scratch, [&elapsed](float seconds) { elapsed = seconds; });
    Vantor::GLX::Core::desktop->ConnectOnClock(listener);
    Vantor::GLX::Core::Desktop::OnClock(nullptr);
    return elapsed;
  }

  Reference<ItemSelection> selection{new (Vantor::Heap{}) ItemSelection()};
};

TEST_F(SelectionOnDesktop, AnOutermostCloseRestartsTheFrameClockEvenWithoutANotification) {
  // Sets the starting point: each call runs a frame, and the next one measures from it unless the
  // clock is restarted in between.
  ElapsedOfNextFrame();
  {
    AbstractSelection::BulkAction outer(*selection);
    { AbstractSelection::BulkAction inner(*selection); }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(ElapsedOfNextFrame(), Vantor::GLX::Core::Desktop::kMaxFrameSeconds) << "an inner close does not";
    // Without a restart at the close, the next frame would count these 40 ms too and report the
    // maximum again.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    selection->log.clear();
  }
  // Read just after the close, so the restart lies slightly before it. The millisecond subtracted
  // below covers that gap, and reading after behind the frame makes the limit an upper bound.
  const double closed = Vantor::System::GetHighResTime();
  const float elapsed = ElapsedOfNextFrame();
  const double after = Vantor::System::GetHighResTime();
  EXPECT_EQ(selection->log, "") << "nothing was emitted";
  EXPECT_LE(elapsed, Vantor::GLX::Core::Desktop::GetFrameSeconds(after, closed - 0.001))
      << "measured from the close, not from the frame 40 ms before it";
}

/// Held by the selection alone, an object passed back in must live through the call.
TEST(SelectionRetention, AnObjectOnlyTheSelectionHoldsSurvivesBeingMovedToTheEnd) {
  const Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  const Reference<ItemSelection> selection(new (Vantor::Heap{}) ItemSelection());
  // Kept as a plain pointer on purpose: the selection has the only reference, so moving the item
  // must not release it between removal and append.
  Item* first = new (Vantor::Heap{}) Item('a');
  Item* second = new (Vantor::Heap{}) Item('b');
  selection->Select(*first);
  selection->Select(*second);
  EXPECT_TRUE(selection->Select(*first)) << "removed from its place, then appended";
  EXPECT_EQ(selection->Names(), "ba");
  EXPECT_TRUE(selection->SetFocus(*second));
  EXPECT_EQ(selection->Names(), "ab");
  // Releases the last reference to b, so second must not be used from here on.
  selection->Deselect(*second);
  EXPECT_EQ(selection->Names(), "a");
}

}  // namespace
}  // namespace Plexa
