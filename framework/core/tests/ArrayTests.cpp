/*
 * Pins down the behaviour of Array and of the strings built on it: capacities, terminators,
 * element lifetime, and which allocator owns a buffer. Exact capacities are asserted, so a change
 * of growth policy shows up here even if the contents stay right. CountingAllocator tells how many
 * buffers were taken and, by its address, which allocator a string uses. Limit and assertion
 * checks run as death tests, because those failures end the process.
 */
#include "framework/core/Array.h"

#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor {
namespace {

using Testing::CountingAllocator;

TEST(Array, DefaultStringHasRoomForSixteenAndATerminator) {
  CString text;
  EXPECT_EQ(text.GetSize(), 0u);
  // The capacity leaves out the terminator, so sixteen characters fit before the first growth.
  EXPECT_EQ(text.GetCapacity(), 16u);
  ASSERT_NE(text.GetData(), nullptr);
  EXPECT_EQ(text.GetData()[0], '\0');
  WString wide;
  EXPECT_EQ(wide.GetCapacity(), 16u);
  EXPECT_EQ(wide.GetData()[0], L'\0');
}

TEST(Array, DefaultArrayTakesNoBuffer) {
  CountingAllocator allocator;
  Array<int> numbers(allocator);
  EXPECT_EQ(numbers.GetCapacity(), 0u);
  EXPECT_EQ(allocator.allocations, 0u);
}

// The new capacity is twice the size needed, with bit 2 (value 4) set. Needing 1 gives 2 | 4 = 6;
// needing 7 gives 14, which has the bit already.
TEST(Array, GrowthDoublesAndSetsBitTwo) {
  struct Step {
    unsigned int size, capacity;
  };
  // Arrays grown one element at a time from empty, strings from 16.
  const Step arraySteps[] = {{1, 6}, {6, 6}, {7, 14}, {15, 30}, {31, 62}, {63, 126}};
  // A string starts with room for 16, so 17 is the first size to grow: 34 | 4 = 38. The next
  // growth, at 39, gives 78.
  const Step stringSteps[] = {{16, 16}, {17, 38}, {38, 38}, {39, 78}, {79, 158}};

  Array<int> numbers;
  for (const Step& step : arraySteps) {
    while (numbers.GetSize() < step.size) numbers.Append(static_cast<int>(numbers.GetSize()));
    EXPECT_EQ(numbers.GetCapacity(), step.capacity) << step.size;
  }
  for (unsigned int i = 0; i < numbers.GetSize(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i));

  CString text;
  for (const Step& step : stringSteps) {
    while (text.GetSize() < step.size) text.Append('a' + static_cast<char>(text.GetSize() % 26));
    EXPECT_EQ(text.GetCapacity(), step.capacity) << step.size;
    EXPECT_EQ(text.GetData()[text.GetSize()], '\0');
  }
}

TEST(Array, SeventeenCharactersGrowADefaultStringOnce) {
  CountingAllocator allocator;
  CString text(allocator);
  for (int i = 0; i < 17; ++i) text.Insert(text.GetSize(), 'x');
  EXPECT_EQ(text.GetCapacity(), 38u);
  // One buffer for the initial 16 characters and one for the growth to 38.
  EXPECT_EQ(allocator.allocations, 2u);
  EXPECT_STREQ(text.GetData(), "xxxxxxxxxxxxxxxxx");
}

TEST(Array, MovedFromStringIsEmptyTerminatedOnItsAllocator) {
  CountingAllocator allocator;
  CString source("some text", allocator);
  CString target(std::move(source));
  EXPECT_STREQ(target.GetData(), "some text");
  EXPECT_EQ(&target.GetAllocator(), &allocator);
  EXPECT_EQ(source.GetSize(), 0u);
  // Unlike a default string, which has room for 16, a moved-from one has capacity 0; its
  // terminator must be readable all the same, and it can be appended to again.
  EXPECT_EQ(source.GetCapacity(), 0u);
  EXPECT_EQ(source.GetData()[0], '\0');
  EXPECT_EQ(&source.GetAllocator(), &allocator);
  source.Append('z');
  EXPECT_STREQ(source.GetData(), "z");
}

TEST(Array, AssignmentReusesABufferThatIsLargeEnough) {
  CString text;
  text = "0123456789012345678901234567890123456789";
  // Assigning to a buffer that is too small takes exactly the 40 characters needed, not the 84
  // that the growth rule would give.
  EXPECT_EQ(text.GetCapacity(), 40u);
  text = "0123456789";
  EXPECT_EQ(text.GetCapacity(), 40u);
  EXPECT_EQ(text.GetSize(), 10u);
  EXPECT_STREQ(text.GetData(), "0123456789");
}

// The copy takes the allocator passed in, not the source's, and three characters give a capacity
// of 3 instead of the default 16.
TEST(Array, CopyUsesTheGivenAllocatorAndExactCapacity) {
  CountingAllocator first;
  CountingAllocator second;
  CString source("abc", first);
  CString copy(source, second);
  EXPECT_EQ(&copy.GetAllocator(), &second);
  EXPECT_EQ(copy.GetCapacity(), 3u);
  EXPECT_EQ(second.allocations, 1u);
  EXPECT_TRUE(copy == source);
}

TEST(Array, CountConstructorMakesZeroedTerminatedString) {
  CString five(5u);
  EXPECT_EQ(five.GetSize(), 5u);
  EXPECT_EQ(five.GetCapacity(), 5u);
  EXPECT_EQ(five.GetData()[5], '\0');
  CString none(0u);
  // A count of zero still gets a capacity of 1.
  EXPECT_EQ(none.GetCapacity(), 1u);
  EXPECT_EQ(none.GetSize(), 0u);
}

TEST(Array, ComparesSignedElementByElementAndPrefixFirst) {
  // As a signed char 0xE9 is 233 - 256 = -23, which sorts before 'e' (101); an unsigned comparison
  // would reverse the order.
  EXPECT_TRUE(CString("\xE9") < CString("e"));
  EXPECT_FALSE(CString("e") < CString("\xE9"));
  EXPECT_TRUE(CString("ab") < CString("abc"));
  EXPECT_FALSE(CString("abc") < CString("ab"));
  EXPECT_FALSE(CString("ab") < CString("ab"));
  EXPECT_TRUE(WString(L"a") < WString(L"\U0001F600"));
  EXPECT_TRUE(CString("ab") == CStringView("ab"));
  EXPECT_FALSE(CString("ab") == CStringView("abc"));
}

TEST(Array, InsertAndRemoveKeepOrderAndTerminator) {
  CString text("ace");
  text.Insert(1, 'b');
  text.Insert(3, 'd');
  EXPECT_STREQ(text.GetData(), "abcde");
  // Insert without a value opens a zeroed element that counts towards the size, hence 6 below. Pop
  // then takes it off, Remove(0) leaves "bcde", and Remove(1, 2) leaves "be".
  EXPECT_EQ(*text.Insert(5), '\0');
  EXPECT_EQ(text.GetSize(), 6u);
  text.Pop();
  text.Remove(0);
  text.Remove(1, 2);
  EXPECT_STREQ(text.GetData(), "be");
  // The argument is how many elements to drop, and the result is the size that remains.
  EXPECT_EQ(text.Shrink(1), 1u);
  EXPECT_STREQ(text.GetData(), "b");
}

TEST(Array, RemoveEveryTakesAllEqualElementsAndKeepsTheOrder) {
  Array<int> numbers{3, 1, 3, 2, 3};
  // The argument refers to an element of the array itself. Once 1 has moved into slot 0, comparing
  // through that reference would look for 1 instead of 3, so the value has to survive the
  // compaction.
  EXPECT_EQ(numbers.RemoveEvery(numbers[0]), 3u);
  EXPECT_EQ(numbers, (Array<int>{1, 2}));
  EXPECT_EQ(numbers.RemoveEvery(7), 0u);
  EXPECT_EQ(numbers.GetSize(), 2u);
}

TEST(Array, SizeChangesBeyondTheElementsDoNotWrap) {
  // Pop, Shrink and Remove past the end used to wrap the 32-bit size.
  Array<int> numbers{1, 2, 3};
  // Dropping more than there is stops at 0, and Pop on the empty array stays there.
  EXPECT_EQ(numbers.Shrink(10), 0u);
  EXPECT_EQ(numbers.Pop(), 0u);
  EXPECT_EQ(numbers.GetSize(), 0u);
  numbers = {1, 2, 3};
  // The count is cut to the two elements after position 1, and a position past the end, as in
  // Remove(5), removes nothing.
  numbers.Remove(1, 100);
  EXPECT_EQ(numbers.GetSize(), 1u);
  numbers.Remove(5);
  EXPECT_EQ(numbers.GetSize(), 1u);
}

TEST(Array, GrowthPastTheSizeLimitEndsTheProgram) {
  // Twice this size no longer fits 32 bits and would wrap to 0, so growth has to stop the program
  // instead of returning a tiny capacity.
  EXPECT_DEATH(Array<char>::CalculateExpandedCapacity(0x80000000u), "limit");
  EXPECT_DEATH(
      {
        Array<char> bytes;
        bytes.SetSize(0x80000000u);
      },
      "limit");
}

#if defined(VANTOR_ASSERTIONS)
// Assertions are on in the sanitizer build only; the others compile the checks out.
TEST(Array, PositionOutsideTheElementsEndsTheProgram) {
  Array<int> numbers{1, 2, 3};
  CString text("ab");
  EXPECT_EQ(text[2], '\0') << "a string's terminator may be read";
  EXPECT_DEATH(static_cast<void>(numbers[3]), "assertion failed: index < mSize");
  EXPECT_DEATH(static_cast<void>(text[3]), "assertion failed");
  EXPECT_DEATH(static_cast<void>(Array<int>().GetLast()), "assertion failed");
  // A view taken from the array checks its index too.
  EXPECT_DEATH(static_cast<void>(numbers.GetView()[3]), "assertion failed: index < mSize");
}
#endif

TEST(Array, AppendingItsOwnElementSurvivesGrowth) {
  Array<CString> words;
  words.Append(CString("first"));
  // words[0] lies in the buffer that growth replaces, at sizes 7 and 15 here, so the element has
  // to be copied before the old buffer goes.
  for (int i = 0; i < 20; ++i) words.Append(words[0]);
  ASSERT_EQ(words.GetSize(), 21u);
  for (const CString& word : words) EXPECT_STREQ(word.GetData(), "first");
  // 22 elements fit the capacity of 30, so this covers the other case: the argument's slot is
  // shifted while the buffer stays.
  words.Insert(0, words[3]);
  EXPECT_STREQ(words[0].GetData(), "first");
}

TEST(Array, OwnsNonTrivialElements) {
  // The standard allocator's count shows every string buffer coming back.
  Detail::Allocator& standard = Detail::GetGlobalAllocator();
  // Taken before the inner scope, whose end destroys both arrays; the count has to be back at this
  // value afterwards.
  unsigned int before = standard.GetAllocationCount();
  {
    Array<CString> words;
    for (const char* word : {"one", "two", "three", "four", "five", "six", "seven"}) words.Append(CString(word));
    words.Remove(2, 2);
    words.Insert(1, CString("inserted"));
    std::vector<std::string> seen;
    for (const CString& word : words) seen.emplace_back(word.GetData());
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "inserted", "two", "five", "six", "seven"}));
    Array<CString> copy = words;
    words.Clear();
    // The copy holds strings of its own, so clearing the source leaves its six in place.
    EXPECT_EQ(copy.GetSize(), 6u);
    copy.SetSize(8);
    // Elements added by SetSize are default-constructed, so each is a proper string with room for
    // 16.
    EXPECT_EQ(copy[7].GetCapacity(), 16u);
    copy.Compact();
    EXPECT_EQ(copy.GetCapacity(), 8u);
  }
  EXPECT_EQ(standard.GetAllocationCount(), before);
}

TEST(Array, ReserveGrowsTheBufferExactlyAndKeepsTheElements) {
  Array<int> numbers{1, 2, 3};
  const int* before = numbers.GetData();
  numbers.Reserve(2);
  EXPECT_EQ(numbers.GetData(), before) << "a smaller capacity changes nothing";
  // Reserve takes the number as given, without doubling it or setting the extra bit.
  numbers.Reserve(100);
  EXPECT_EQ(numbers.GetCapacity(), 100u);
  EXPECT_EQ(numbers.GetSize(), 3u);
  EXPECT_EQ(numbers[2], 3);
  CString text("abc");
  text.Reserve(40);
  EXPECT_EQ(text.GetCapacity(), 40u);
  EXPECT_STREQ(text.GetData(), "abc") << "a string keeps its terminator";
}

TEST(Array, GrowingBySetSizeZeroesTheNewElementsOverOldBytes) {
  Array<unsigned char> bytes{1, 2, 3, 4};
  bytes.SetSize(1);
  bytes.SetSize(4);
  EXPECT_EQ(bytes, (Array<unsigned char>{1, 0, 0, 0})) << "the buffer still held 2, 3 and 4";
  Array<const char*> pointers{"a"};
  pointers.SetSize(0);
  pointers.SetSize(2);
  EXPECT_EQ(pointers[0], nullptr);
  EXPECT_EQ(pointers[1], nullptr);
}

TEST(Array, FillWipeAndViews) {
  Array<int> numbers{4, 5, 6};
  numbers.Fill(7);
  EXPECT_EQ(numbers[2], 7);
  // Zeroes the elements but keeps the size, as the view of three below shows.
  numbers.Wipe();
  EXPECT_EQ(numbers[1], 0);
  ArrayViewOfType<const int> view = numbers;
  EXPECT_EQ(view.GetSize(), 3u);
  EXPECT_EQ(view.GetData(), numbers.GetData());
  // Reverse iteration starts on the last element itself.
  EXPECT_EQ(numbers.rbegin(), numbers.GetData() + 2);
  EXPECT_EQ(numbers.rend(), numbers.GetData() - 1);
  EXPECT_EQ(&numbers.GetLast(), numbers.GetData() + 2);
}

TEST(Array, SwapExchangesAllocatorsToo) {
  CountingAllocator first;
  CountingAllocator second;
  CString a("a", first);
  CString b("bb", second);
  a.Swap(b);
  // The allocators travel with the buffers, so each buffer goes back to the allocator it came
  // from.
  EXPECT_EQ(&a.GetAllocator(), &second);
  EXPECT_STREQ(a.GetData(), "bb");
  EXPECT_EQ(&b.GetAllocator(), &first);
}

}  // namespace
}  // namespace Vantor
