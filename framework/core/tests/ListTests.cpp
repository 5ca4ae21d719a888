/*
 * Exercises the intrusive list and its items under three policies: plain, retaining and untracked.
 * Add links a new item at the first end, while indices count from the last end, so items added as
 * a, b, c have indices 0, 1, 2 and a walk by GetNext meets c, b, a. The tests compare name strings
 * in index order and, for retaining lists, follow retain counts and destruction flags. Most lists
 * are declared before their automatic items, so the items die first and unlink themselves from a
 * list that still exists.
 */
#include "framework/core/List.h"

#include "framework/core/Reference.h"
#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

using Testing::CountingAllocator;
using Plain = ListPolicy<false, true>;
using Retaining = ListPolicy<true, true>;
using Untracked = ListPolicy<false, false>;

// Passes itself to Item as the element type, so GetNext and GetPrevious return Element pointers
// without a cast.
template <class Policy>
class Element : public Item<Element<Policy>, Policy> {
 public:
  explicit Element(char name = '?', bool* destroyed = nullptr) : mName(name), mDestroyed(destroyed) {}
  // Writes the flag only if one was given; the flag must outlive the element.
  ~Element() override {
    if (mDestroyed) *mDestroyed = true;
  }
  char GetName() const { return mName; }

 private:
  char mName;
  bool* mDestroyed;
};

template <class Policy>
Element<Policy>* NewElement(Detail::Allocator& allocator, char name, bool* destroyed = nullptr) {
  // The element comes back with count 0. A retaining list that adds it then holds the only retain
  // and decides when it dies.
  return new (Heap(allocator)) Element<Policy>(name, destroyed);
}

// The names in index order, checked against the walk back from the first end.
template <class Policy>
std::string Names(const List<Element<Policy>, Policy>& list) {
  // The two walks use opposite directions, so a link repaired on one side only makes the strings
  // differ. For items added as a, b, c the second walk reads c, b, a and builds "c", "bc", "abc"
  // by inserting at the front.
  std::string names;
  for (const Element<Policy>& element : list) names += element.GetName();
  std::string backward;
  for (Element<Policy>* element = list.GetFirst(); element; element = element->GetNext())
    backward.insert(backward.begin(), element->GetName());
  EXPECT_EQ(names, backward);
  // Each name is one character, so the string length is the number of items visited.
  EXPECT_EQ(list.GetCount(), names.size());
  return names;
}

TEST(List, ItemsKeepTheirOrderOfAdditionFromIndexZero) {
  List<Element<Plain>, Plain> list;
  Element<Plain> a('a'), b('b'), c('c');
  list.Add(a);
  list.Add(b);
  list.Add(c);
  EXPECT_EQ(Names(list), "abc");
  EXPECT_EQ(list.GetLast(), &a);
  EXPECT_EQ(list.GetFirst(), &c);
  // Next leads toward the older item and previous toward the newer one.
  EXPECT_EQ(b.GetNext(), &a);
  EXPECT_EQ(b.GetPrevious(), &c);
  EXPECT_EQ(b.GetList(), &list);
}

TEST(List, RemoveUnlinksAnyPosition) {
  // Covers the last end (0, 'a'), the middle (1, 'b') and the first end (2, 'c'), since each
  // touches different end pointers.
  for (int removed = 0; removed < 3; ++removed) {
    List<Element<Plain>, Plain> list;
    Element<Plain> elements[3] = {Element<Plain>('a'), Element<Plain>('b'), Element<Plain>('c')};
    for (Element<Plain>& element : elements) list.Add(element);
    list.Remove(elements[removed]);
    std::string expected = "abc";
    expected.erase(removed, 1);
    EXPECT_EQ(Names(list), expected) << "removed " << removed;
    // All three links must be cleared, or the item would still appear to belong to the list and
    // could be unlinked a second time.
    EXPECT_EQ(elements[removed].GetList(), nullptr);
    EXPECT_EQ(elements[removed].GetNext(), nullptr);
    EXPECT_EQ(elements[removed].GetPrevious(), nullptr);
  }
}

TEST(List, RemoveIgnoresAnItemOfAnotherList) {
  List<Element<Plain>, Plain> list, other;
  Element<Plain> a('a');
  other.Add(a);
  // Membership is decided by the item's own list pointer, so a call on the wrong list must change
  // neither list.
  list.Remove(a);
  EXPECT_EQ(a.GetList(), &other);
  EXPECT_EQ(other.GetCount(), 1u);
}

TEST(List, AddingAnItemOfAListMovesIt) {
  List<Element<Plain>, Plain> first, second;
  Element<Plain> a('a'), b('b');
  first.Add(a);
  first.Add(b);
  // Adding an item already present takes it out and links it at the first end: "ab" becomes "ba",
  // with the count still 2.
  first.Add(a);
  EXPECT_EQ(Names(first), "ba");
  second.Add(b);
  EXPECT_EQ(Names(first), "a");
  EXPECT_EQ(Names(second), "b");
}

TEST(Item, SetIndexMovesItemWithinItsList) {
  // For each item of a list "abc" and each target index: the resulting order.
  for (unsigned int moved = 0; moved < 3; ++moved) {
    // Index 5 lies past the end and must act as the highest index.
    for (unsigned int index : {0u, 1u, 2u, 5u}) {
      List<Element<Plain>, Plain> list;
      Element<Plain> elements[3] = {Element<Plain>('a'), Element<Plain>('b'), Element<Plain>('c')};
      for (Element<Plain>& element : elements) list.Add(element);
      elements[moved].SetIndex(index);

      std::string expected = "abc";
      char name = expected[moved];
      // The index applies to the order without the moved item. Moving 'a' to 1 leaves "bc" and
      // gives "bac"; moving it to 5 is clamped to 2 and gives "bca".
      expected.erase(moved, 1);
      expected.insert(index < expected.size() ? index : expected.size(), 1, name);
      EXPECT_EQ(Names(list), expected) << "moved " << moved << " to " << index;
    }
  }
}

TEST(List, AddNextAndAddPreviousLinkBesideAnItem) {
  // Names are in index order (the last end first); "next" is toward the last end.
  struct Case {
    char moved;  // an item of "abc", or 'x' from no list
    char at;
    bool next;
    const char* order;
  };
  // In the first row x goes next to b, on the side of the last end, so it takes the lower index
  // and "abc" becomes "axbc". Rows such as b before a ask for the place the item already has and
  // must leave the order alone.
  const Case cases[] = {
      {'x', 'b', true, "axbc"},  {'x', 'b', false, "abxc"}, {'x', 'a', true, "xabc"},
      {'x', 'c', false, "abcx"}, {'c', 'a', true, "cab"},   {'a', 'c', false, "bca"},
      {'b', 'a', false, "abc"},  {'b', 'c', true, "abc"},   {'a', 'b', false, "bac"},
  };
  for (const Case& test : cases) {
    List<Element<Retaining>, Retaining> list;
    Element<Retaining> elements[4] = {Element<Retaining>('a'), Element<Retaining>('b'), Element<Retaining>('c'),
                                      Element<Retaining>('x')};
    for (int i = 0; i < 3; ++i) list.Add(elements[i]);
    // Letters map to slots by their distance from 'a', so 'c' is slot 2; x sits in slot 3 because
    // it is never added by the loop above.
    Element<Retaining>& moved = elements[test.moved == 'x' ? 3 : test.moved - 'a'];
    Element<Retaining>& at = elements[test.at - 'a'];
    // Takes the whole word, so a change to the not-on-heap marker would be noticed as well as a
    // change to the count.
    const unsigned int retains = moved.GetRetainWord();
    if (test.next)
      list.AddNext(moved, at);
    else
      list.AddPrevious(moved, at);
    EXPECT_EQ(Names(list), test.order) << test.moved << (test.next ? " next to " : " before ") << test.at;
    EXPECT_EQ(moved.GetRetainWord(), retains + (test.moved == 'x' ? 1u : 0u)) << "only a new item is retained";
    // In the rows that move a, b or c, x is in no list, so Remove must also accept an item without
    // one.
    list.Remove(elements[3]);
  }
}

TEST(Item, SetIndexOfItemInNoListDoesNothing) {
  Element<Plain> alone('a');
  alone.SetIndex(0);
  EXPECT_EQ(alone.GetList(), nullptr);
}

TEST(Item, DestroyingAnItemUnlinksIt) {
  List<Element<Plain>, Plain> list;
  Element<Plain> a('a'), c('c');
  list.Add(a);
  {
    Element<Plain> b('b');
    // Added between a and c so that its destruction has to join two neighbours, not just move an
    // end pointer.
    list.Add(b);
    list.Add(c);
  }
  EXPECT_EQ(Names(list), "ac");
}

TEST(Item, CopyIsInNoList) {
  List<Element<Plain>, Plain> list;
  Element<Plain> a('a');
  list.Add(a);
  // The copy must not take over the links: its destructor would then unlink neighbours it was
  // never joined to.
  Element<Plain> copy(a);
  EXPECT_EQ(copy.GetList(), nullptr);
  EXPECT_EQ(list.GetCount(), 1u);
}

TEST(List, RetainingListDeletesItemOnUnlinkWhenItHeldTheLastRetain) {
  CountingAllocator allocator;
  bool destroyed = false;
  List<Element<Retaining>, Retaining> list;
  Element<Retaining>* element = NewElement<Retaining>(allocator, 'a', &destroyed);
  list.Add(*element);
  EXPECT_EQ(element->GetRetainCount(), 1u);
  // The list's release takes the count from 1 to 0, so the element is gone after this call and its
  // pointer must not be used.
  list.Remove(*element);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(List, RetainingListKeepsAnItemOthersStillHold) {
  CountingAllocator allocator;
  List<Element<Retaining>, Retaining> list;
  Reference<Element<Retaining>, false> held(NewElement<Retaining>(allocator, 'a'));
  list.Add(*held);
  // One retain belongs to the reference and one to the list.
  EXPECT_EQ(held->GetRetainCount(), 2u);
  list.Remove(*held);
  EXPECT_EQ(held->GetRetainCount(), 1u);
}

TEST(List, MovingItemBetweenRetainingListsKeepsItAlive) {
  // The move used to release the item before relinking it, deleting an item
  // only the old list held and linking freed memory into the new one.
  CountingAllocator allocator;
  bool destroyed = false;
  List<Element<Retaining>, Retaining> from, to;
  Element<Retaining>* element = NewElement<Retaining>(allocator, 'a', &destroyed);
  from.Add(*element);
  // The element's only retain belongs to the old list, so the move has to carry that retain across
  // without letting the count touch zero.
  to.Add(*element);
  from.Add(*NewElement<Retaining>(allocator, 'b'));
  // Here b is the sole item and already at index 0, which checks that a reorder within one list
  // does not drop the last retain either.
  from.GetFirst()->SetIndex(0);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(element->GetRetainCount(), 1u);
  EXPECT_EQ(element->GetList(), &to);
  EXPECT_EQ(Names(to), "a");
  EXPECT_EQ(from.GetFirst()->GetRetainCount(), 1u);
}

TEST(List, DestroyingRetainingListReleasesEveryItem) {
  CountingAllocator allocator;
  // Declared before the list, so it is still alive when the list's destructor unlinks it.
  Element<Retaining> automatic('s');
  Reference<Element<Retaining>, false> held(NewElement<Retaining>(allocator, 'h'));
  bool destroyed[3] = {};
  {
    List<Element<Retaining>, Retaining> list;
    for (bool& flag : destroyed) list.Add(*NewElement<Retaining>(allocator, 'x', &flag));
    list.Add(automatic);
    list.Add(*held);
  }
  for (bool flag : destroyed) EXPECT_TRUE(flag);
  // The three 'x' elements were freed and 'h' is still held by its reference; 's' never came from
  // this allocator.
  EXPECT_EQ(allocator.live, 1u);
  EXPECT_EQ(held->GetRetainCount(), 1u);
  // Survivors must forget the list, or their own destructors would later unlink them from a
  // destroyed head.
  EXPECT_EQ(held->GetList(), nullptr);
  EXPECT_EQ(automatic.GetList(), nullptr);
}

TEST(List, AbandonEmptiesTheHeadWithoutTouchingItsItems) {
  // The items live in memory that goes with their owner, never destroyed.
  alignas(Element<Retaining>) unsigned char memory[3 * sizeof(Element<Retaining>)];
  bool destroyed[3] = {};
  List<Element<Retaining>, Retaining> list;
  for (unsigned int i = 0; i < 3; ++i)
    list.Add(*::new (memory + i * sizeof(Element<Retaining>)) Element<Retaining>('x', &destroyed[i]));
  // Still readable after Abandon, because the memory is a local array and the item in it is not
  // destroyed.
  const Element<Retaining>& first = *list.GetFirst();
  list.Abandon();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetLast(), nullptr);
  for (bool flag : destroyed) EXPECT_FALSE(flag);
  EXPECT_EQ(first.GetRetainCount(), 1u) << "not released";
  Element<Retaining> later('l');
  // The head must work as a new list after Abandon, with no stale end pointer or count.
  list.Add(later);
  EXPECT_EQ(Names(list), "l");
}

TEST(List, UntrackedListIsASingleFirstPointer) {
  // One pointer leaves no room for a last end or a count.
  static_assert(sizeof(List<Element<Untracked>, Untracked>) == sizeof(void*));
  List<Element<Untracked>, Untracked> list;
  Element<Untracked> a('a'), b('b'), c('c');
  list.Add(a);
  list.Add(b);
  list.Add(c);
  // Taking out the middle item must join c and a in both directions, as the last check on
  // GetPrevious confirms.
  list.Remove(b);
  std::string names;
  for (Element<Untracked>* element = list.GetFirst(); element; element = element->GetNext())
    names += element->GetName();
  // The walk starts at the first end, so the newest name comes first, the reverse of what Names
  // returns.
  EXPECT_EQ(names, "ca");
  EXPECT_EQ(a.GetPrevious(), &c);
}

}  // namespace
}  // namespace Vantor
