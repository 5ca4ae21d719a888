/*
 * Binds the core library into a fresh environment for each test and checks its natives from the
 * outside, mostly without running script code. A test looks up an overload by name and exact
 * parameter types, pushes the arguments in order and calls the binder pointer directly. Fast
 * natives get the value stack alone; the others also get their function and a context. Retain
 * counts are checked along the way: a native consumes one count per object argument, and an object
 * result arrives with one count that the caller must give back. Log lines and debug breaks land in
 * static storage, which is cleared before use.
 */
#include "framework/core/file/WholeFile.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/BuiltIns.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/tests/EmptyExecutable.h"
#include "framework/script/binder/tests/StackRoom.h"
#include "framework/system/primitives/DebugHooks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;

/// The lines "VM/Script" prints while it lives.
class ScriptLog {
 public:
  // The captured lines outlive each instance, so they are cleared before output is redirected. Two
  // overlapping instances would share one list, and the first to end would already send the output
  // to Discard.
  ScriptLog() noexcept {
    lines.clear();
    log_client.SetOutput(&Capture);
  }
  ~ScriptLog() { log_client.SetOutput(&Debug::Namespace::Discard); }

  static inline std::vector<std::string> lines;

 private:
  // Copies the text by its length, so a stored line doesn't depend on the view after the callback
  // returns. The callback is a plain function without an instance, which is why the list is
  // static.
  static void Capture(Key32, Debug::LogType, CStringView text) { lines.emplace_back(text.GetData(), text.GetSize()); }
};

/// An environment with the core library, and an executable over it whose
/// main file is scripts/main.txt.
class CoreLibraryTest : public ::testing::Test {
 protected:
  // The library is acquired before BindCore runs, and binding comes before the executable is
  // linked, so code in the executable can refer to the core natives.
  CoreLibraryTest() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) {
    BindCore(*mEnvironment);
    mExecutable = LinkEmptyExecutable(*(*mEnvironment), L"scripts/main.txt");
  }

  Bindings& Registry() const { return *(*mEnvironment); }

  // Gives null when no overload fits. Parameter types are compared by address, so they must come
  // from this fixture's registry. Template arguments and result type play no part, so overloads
  // that differ just in those need their own search, as the opCast tests do.
  const ExternalFunction* Find(const char* name, std::vector<const Type*> parameters) const {
    for (const auto& item : Registry().GetExternalFunctions({kGlobalNamespace, Key32(name)}, 1)) {
      const ExternalFunction& function = item.value;
      // The count check also keeps the index below within the function's parameters.
      if (function.parameters.GetSize() != parameters.size()) continue;
      bool same = true;
      for (unsigned int i = 0; i < parameters.size(); ++i) same &= function.parameters[i].type == parameters[i];
      if (same) return &function;
    }
    return nullptr;
  }

  /// Runs a main code of the instructions and a final "Quit".
  Context& Run(std::vector<Instruction> code) {
    // Quit ends the instruction list, so callers pass just the body of their code.
    code.push_back({0xFFFF, 0, Opcode::Quit, 0, 0});
    Code& main = mExecutable->GetMainCode();
    // Emptying the main code first lets a test call Run again without executing the earlier
    // instructions a second time.
    main.SetSize(0);
    for (const Instruction& instruction : code) main.Append(instruction);
    // The fixture keeps the context alive for the returned reference. Another Run puts a new
    // context in its place, so don't use the old reference after that.
    mContext = mExecutable->CreateContext();
    mContext->Run();
    return *mContext;
  }

  /// A new String holding the one count its stack slot owns.
  static String* NewString(const wchar_t* text) {
    auto* string = new (Heap{}) String(WStringView(text));
    // A new object starts with a count of zero. This Retain creates the count that the native
    // gives back when it consumes the argument.
    string->Retain();
    return string;
  }

  /// Calls a stack native on the arguments pushed by push; gives the String result.
  std::wstring CallForString(const ExternalFunction& function, ValueStack& stack) const {
    reinterpret_cast<FastBinderEntry>(function.binder)(stack);
    // The stack must have held nothing but the arguments before the call: once they are consumed,
    // the 8 bytes left are the result pointer.
    EXPECT_EQ(stack.GetSize(), 8u);
    // The Reference adds its own count before Release gives back the one that came from the stack.
    // In the other order the count would reach zero and the string would be gone before it is
    // read.
    Reference<String> result(Pop<String*>(stack));
    result->Release();
    return std::wstring(result->GetText().GetData(), result->GetText().GetSize());
  }

  // Members are destroyed in reverse order: context, executable, environment, then library. Keep
  // this order, so that what is built on something else goes first.
  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
  Reference<ExecutableImpl> mExecutable;
  Reference<Context> mContext;
};

TEST_F(CoreLibraryTest, ConstantsAndTheQuoteAreBound) {
  const TBindings::Constant* yes = mEnvironment->GetConstValue({kGlobalNamespace, Key32("true")});
  const TBindings::Constant* no = mEnvironment->GetConstValue({kGlobalNamespace, Key32("false")});
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(yes->type, Registry().GetUInt8());
  // Both constants are UInt8, so their value sits in the first byte.
  EXPECT_EQ(yes->value[0], 1);
  EXPECT_EQ(no->value[0], 0);
  const auto quotes = Registry().GetExternalObjects({kGlobalNamespace, Key32("kDoubleQuote")}, 1);
  ASSERT_EQ(quotes.GetSize(), 1u);
  const auto* quote = static_cast<const String*>(quotes[0].object);
  EXPECT_EQ(quotes[0].type, Registry().GetString());
  // A key starts at 5381 and takes key * 33 + character for each character. The quote is character
  // 34, so 5381 * 33 + 34 = 177607.
  EXPECT_EQ(quote->GetKey(), Key32(177607u));
  EXPECT_EQ(std::wstring(quote->GetText().GetData(), quote->GetText().GetSize()), L"\"");
}

TEST_F(CoreLibraryTest, AnEnvironmentGivesTheQuoteBackItsCountWhenItEnds) {
  // The quote was registered without its retain flag, so every environment
  // that bound the core library left one count on it.
  String& quote = static_cast<Library&>(*mLibrary).GetQuoteString();
  // Counts are compared with this starting value, not with fixed numbers, because the fixture's
  // own environment already holds a count on the same quote.
  const unsigned int count = quote.GetRetainCount();
  {
    Reference<TBindings> environment = TBindings::Create();
    BindCore(*environment);
    EXPECT_EQ(quote.GetRetainCount(), count + 1);
    // A clone takes a count of its own instead of sharing the one of its source. Both environments
    // end with this block, which must bring the count back to the start.
    Reference<TBindings> clone = environment->Clone();
    EXPECT_EQ(quote.GetRetainCount(), count + 2);
  }
  EXPECT_EQ(quote.GetRetainCount(), count);
}

TEST_F(CoreLibraryTest, TypeIdOfTheQuoteIsTheKeyOfTheStringClass) {
  String& quote = static_cast<Library&>(*mLibrary).GetQuoteString();
  const unsigned int count = quote.GetRetainCount();
  // Pays for the stack slot. The native gives this count back, so the final check finds the
  // starting value again.
  quote.Retain();
  ValueStack stack = StackWithRoom();
  Push(stack, static_cast<Object*>(&quote));
  reinterpret_cast<FastBinderEntry>(Find("typeid", {Registry().GetObject()})->binder)(stack);
  // The key is made from the full native class name with its namespace, not from the script type
  // name, which is plain String.
  EXPECT_EQ(Pop<Key32>(stack), Key32("VM::String"));
  EXPECT_EQ(quote.GetRetainCount(), count);
}

// Members are named a to h. With the key rule, a is 5381 * 33 + 97 = 177670 and the next letters
// follow by one each. The registry must also map each key back to its letter, or the names could
// not be shown as text.
TEST_F(CoreLibraryTest, TupleMemberNamesArePrintable) {
  for (unsigned int i = 0; i < 8; ++i) {
    EXPECT_EQ(kTupleMembers[i], Key32(177670u + i));
    const CStringView text = Registry().GetStaticString(kTupleMembers[i]);
    EXPECT_EQ(std::string(text.GetData(), text.GetSize()), std::string(1, static_cast<char>('a' + i)));
  }
}

// The fixture has already bound the core library once, so this call is the second one and the
// table must keep its size.
TEST_F(CoreLibraryTest, BindingTwiceAddsNoFunction) {
  const unsigned int natives = Registry().GetExternalFunctionTable().GetSize();
  BindCore(*mEnvironment);
  EXPECT_EQ(Registry().GetExternalFunctionTable().GetSize(), natives);
}

TEST_F(CoreLibraryTest, SubstringsStayInsideTheText) {
  struct Case {
    const char* name;
    const wchar_t* text;
    std::vector<int> numbers;
    const wchar_t* expected;
  };
  // Counts past the end are cut to the text: Right of 5 on three characters gives all three, and
  // Mid from 1 for 10 gives bc. Left with -1 means the whole text, whereas Mid with a start of -1
  // or beyond the end gives an empty text.
  const std::vector<Case> cases = {
      {"Left", L"abc", {-1}, L"abc"},      {"Left", L"abc", {2}, L"ab"},   {"Right", L"abc", {5}, L"abc"},
      {"Right", L"abc", {1}, L"c"},        {"Mid", L"abc", {1, 10}, L"bc"}, {"Mid", L"abc", {9, 1}, L""},
      {"Mid", L"abc", {-1, 1}, L""},       {"Trim", L" \tx \n", {}, L"x"}, {"Trim", L"   ", {}, L""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<const Type*> parameters = {Registry().GetString()};
    // One Int32 per number selects the overload: none for Trim, one for Left and Right, two for
    // Mid.
    for (std::size_t i = 0; i < test.numbers.size(); ++i) parameters.push_back(Registry().GetInt32());
    const ExternalFunction* function = Find(test.name, parameters);
    ASSERT_NE(function, nullptr);
    ValueStack stack = StackWithRoom();
    Push(stack, static_cast<Object*>(NewString(test.text)));
    for (int number : test.numbers) Push(stack, number);
    EXPECT_EQ(CallForString(*function, stack), test.expected);
  }
}

TEST_F(CoreLibraryTest, SearchFindsThePatternFromStart) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    int start;
    Byte expected;
  };
  const ExternalFunction* search =
      Find("Search", {Registry().GetString(), Registry().GetString(), Registry().GetInt32()});
  ASSERT_NE(search, nullptr);
  // In abcabc the pattern ca sits at index 2, so a search from 0 finds it and one from 3 doesn't.
  // An empty pattern is found while the start lies within the text: 2 works for abc, 4 is past its
  // length of 3. A negative start finds nothing, even if the pattern occurs.
  for (const Case& test : {Case{L"abcabc", L"ca", 0, 1}, Case{L"abcabc", L"ca", 3, 0}, Case{L"abc", L"", 2, 1},
                           Case{L"abc", L"", 4, 0}, Case{L"abc", L"c", -1, 0}, Case{L"abc", L"abcd", 0, 0}}) {
    ValueStack stack = StackWithRoom();
    Push(stack, static_cast<Object*>(NewString(test.text)));
    Push(stack, static_cast<Object*>(NewString(test.pattern)));
    Push(stack, test.start);
    reinterpret_cast<FastBinderEntry>(search->binder)(stack);
    // One byte left means that both strings and the start were consumed and just the UInt8 result
    // remains.
    ASSERT_EQ(stack.GetSize(), 1u);
    EXPECT_EQ(Pop<Byte>(stack), test.expected) << test.start;
  }
}

TEST_F(CoreLibraryTest, KeyTextKeepsItsKeyAndCastsBack) {
  const ExternalFunction* toString = Find("ToString", {Registry().GetKey32()});
  ValueStack stack = StackWithRoom();
  Push(stack, Key32(5381u));
  reinterpret_cast<FastBinderEntry>(toString->binder)(stack);
  String* text = Pop<String*>(stack);
  // The text shows the key's four bytes in hex, lowest first: 5381 is 0x1505, which gives 05 15 00
  // 00.
  EXPECT_EQ(std::wstring(text->GetText().GetData(), text->GetText().GetSize()), L"05150000");
  // The string carries the original key, not the hash of its eight characters. That is what lets
  // the cast below recover the key.
  EXPECT_EQ(text->GetKey(), Key32(5381u));
  // The popped string still owns the count from its stack slot. Pushing it back passes that count
  // on to the cast, so no Retain or Release is needed here.
  Push(stack, static_cast<Object*>(text));
  const FastBinderEntry cast = gStringToKey32.load();
  ASSERT_NE(cast, nullptr);
  cast(stack);
  EXPECT_EQ(Pop<Key32>(stack), Key32(5381u));

  const Argument toByte[] = {Argument(Registry().GetUInt8())};
  for (const wchar_t* sample : {L"", L"x"}) {
    // The opCast overloads are told apart by the target type in their first template argument,
    // which Find doesn't look at, so this loop checks both target and source type.
    const auto casts = Registry().GetExternalFunctions({kGlobalNamespace, Key32("opCast")}, 1);
    const ExternalFunction* cast = nullptr;
    for (const auto& item : casts)
      if (item.value.templateArguments[0].type == toByte[0].type &&
          item.value.parameters[0].type == Registry().GetString())
        cast = &item.value;
    ASSERT_NE(cast, nullptr);
    Push(stack, static_cast<Object*>(NewString(sample)));
    reinterpret_cast<FastBinderEntry>(cast->binder)(stack);
    // The first character is zero just for the empty sample, so the expected results are 0 and
    // then 1.
    EXPECT_EQ(Pop<Byte>(stack), *sample != 0);
  }
}

TEST_F(CoreLibraryTest, ANonEmptyTextWhoseKeyIsTheEmptyKeyIsTrue) {
  // The cast used to compare the key with 5381, so this text read as false.
  const wchar_t text[] = {61454, 24, 16, 10, 0};
  // With key * 33 + character from 5381, the steps are 239027, 7887915, 260301211 and 8589939973.
  // The last one exceeds 32 bits; taking off 2 * 2^32 leaves 5381, the key of the empty text.
  ASSERT_EQ(Key32(text), Key32());
  const ExternalFunction* cast = nullptr;
  for (const auto& item : Registry().GetExternalFunctions({kGlobalNamespace, Key32("opCast")}, 1))
    if (item.value.templateArguments[0].type == Registry().GetUInt8() &&
        item.value.parameters[0].type == Registry().GetString())
      cast = &item.value;
  ASSERT_NE(cast, nullptr);
  // The cast asks whether there is text, not what it says, so the text 0 is true as well.
  for (const auto& [sample, expected] : {std::pair<const wchar_t*, Byte>{text, 1}, {L"", 0}, {L"0", 1}}) {
    ValueStack stack = StackWithRoom();
    Push(stack, static_cast<Object*>(NewString(sample)));
    reinterpret_cast<FastBinderEntry>(cast->binder)(stack);
    ASSERT_EQ(stack.GetSize(), 1u);
    EXPECT_EQ(Pop<Byte>(stack), expected);
  }
}

TEST_F(CoreLibraryTest, TrimDropsOnlyCharactersUpToTheSpace) {
  const ExternalFunction* trim = Find("Trim", {Registry().GetString()});
  ASSERT_NE(trim, nullptr);
  // Characters up to the space (32) are dropped at both ends; the no-break space (160) and the
  // exclamation mark (33) stay, as does the space inside a b. The third literal is split because a
  // hex escape takes in all hex digits that follow, and would swallow the letter a.
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> cases = {
      {L"\u00A0x\u00A0", L"\u00A0x\u00A0"}, {L"\t \t\t", L""}, {L"\x1F\x01" L"a b\r\n", L"a b"}, {L"!x!", L"!x!"}};
  for (const auto& [text, expected] : cases) {
    ValueStack stack = StackWithRoom();
    Push(stack, static_cast<Object*>(NewString(text)));
    EXPECT_EQ(CallForString(*trim, stack), expected);
  }
}

TEST_F(CoreLibraryTest, NewStringsHoldExactlyTheirTextButJoinStartsAtSixteen) {
  // Besides giving the capacity, this checks that a zero follows the last character and that the
  // key matches the text. The capacity leaves that zero out: abc has a capacity of 3 with its
  // terminator at index 3.
  auto capacityOf = [&](const ExternalFunction& function, ValueStack& stack) {
    reinterpret_cast<FastBinderEntry>(function.binder)(stack);
    Reference<String> result(Pop<String*>(stack));
    result->Release();
    EXPECT_EQ(result->GetText().GetData()[result->GetText().GetSize()], L'\0');
    EXPECT_EQ(result->GetKey(), Key32(result->GetText().GetView()));
    return result->GetText().GetCapacity();
  };
  ValueStack stack = StackWithRoom();
  Push(stack, static_cast<Object*>(NewString(L"abcdef")));
  Push(stack, 3);
  EXPECT_EQ(capacityOf(*Find("Left", {Registry().GetString(), Registry().GetInt32()}), stack), 3u);
  Push(stack, static_cast<Object*>(NewString(L"  ab  ")));
  EXPECT_EQ(capacityOf(*Find("Trim", {Registry().GetString()}), stack), 2u);
  Push(stack, -1234);
  // The text -1234 has five characters, sign included.
  EXPECT_EQ(capacityOf(*Find("ToString", {Registry().GetInt32()}), stack), 5u);

  mContext = mExecutable->CreateContext();
  const ExternalFunction* join = Find("Join", {Registry().GetString()});
  // Join reserves at least 16: ab and c need 3 and get 16, while two parts of ten characters need
  // 20 and get 20.
  for (const auto& [parts, capacity] : {std::pair<std::vector<const wchar_t*>, unsigned int>{{L"ab", L"c"}, 16u},
                                        {{L"0123456789", L"0123456789"}, 20u}}) {
    for (const wchar_t* part : parts) Push(mContext->GetStack(), static_cast<Object*>(NewString(part)));
    Push(mContext->GetStack(), static_cast<int>(parts.size()));
    reinterpret_cast<ContextBinderEntry>(join->binder)(*join, *mContext);
    Reference<String> joined(Pop<String*>(mContext->GetStack()));
    joined->Release();
    EXPECT_EQ(joined->GetText().GetCapacity(), capacity);
  }
}

TEST_F(CoreLibraryTest, SpliceMakesAPairOfNewStringsInTheCallingContext) {
  const ExternalFunction* splice = Find("Splice", {Registry().GetString(), Registry().GetInt32()});
  ASSERT_NE(splice, nullptr);
  // Splice needs the context entry because the tuple it makes is owned by the calling context, as
  // the owner check below shows.
  EXPECT_FALSE(splice->fast);
  const Type* pair = splice->result.type;
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(std::string(pair->GetName().GetData(), pair->GetName().GetSize()), "Tuple@(String,String)");
  mContext = mExecutable->CreateContext();
  ValueStack& stack = mContext->GetStack();
  const unsigned int base = stack.GetSize();
  String* text = NewString(L"abcde");
  // A second count keeps the text alive after the call, so its count can be read: two before, one
  // after Splice has consumed its argument.
  text->Retain();
  Push(stack, static_cast<Object*>(text));
  Push(stack, 2);
  reinterpret_cast<ContextBinderEntry>(splice->binder)(*splice, *mContext);
  ASSERT_EQ(stack.GetSize(), base + 8);
  EXPECT_EQ(text->GetRetainCount(), 1u) << "the argument's count goes back";
  text->Release();
  Reference<Object> tuple(Pop<Object*>(stack));
  EXPECT_EQ(tuple->GetRetainCount(), 2u) << "the stack's count and ours";
  tuple->Release();
  EXPECT_EQ(&tuple->GetClass(), pair->objectClass);
  EXPECT_EQ(tuple->GetOwner(), mContext->GetId());
  const wchar_t* expected[] = {L"ab", L"cde"};
  for (unsigned int i = 0; i < 2; ++i) {
    Object* member;
    // Copies the member pointer out of the raw object at the offset the type records for it. This
    // ties the registered layout to what Splice really wrote.
    std::memcpy(&member,
                reinterpret_cast<unsigned char*>(tuple.Get()) +
                    static_cast<unsigned short>(pair->members[i].variable.GetOffset()),
                sizeof member);
    ASSERT_TRUE(member->IsA<String>());
    const String& piece = static_cast<const String&>(*member);
    EXPECT_EQ(std::wstring(piece.GetText().GetData(), piece.GetText().GetSize()), expected[i]);
    EXPECT_EQ(piece.GetText().GetCapacity(), piece.GetText().GetSize());
    // The tuple holds the single count on each piece; reading the pointer above adds none.
    EXPECT_EQ(piece.GetRetainCount(), 1u);
  }
}

TEST_F(CoreLibraryTest, SplitMakesCountedPiecesAndMergeOfNoneIsTheNullString) {
  const Type* strings = Registry().GetTypes({kGlobalNamespace, Key32("Array@String")}, 1)[0].Get();
  // The script type must use the native array's class, since the result of Split is cast to
  // DynamicArray<String> further down.
  EXPECT_EQ(strings->objectClass, &DynamicArray<String>::kObjectType) << "tied to the native class";
  EXPECT_EQ(Registry().GetTypeByRTTID(DynamicArray<String>::kObjectType.GetTypeIndex()), strings);
  const ExternalFunction* split = Find("Split", {Registry().GetString(), Registry().GetString()});
  const ExternalFunction* merge = Find("Merge", {strings, Registry().GetString()});
  ASSERT_TRUE(split && merge);
  EXPECT_FALSE(split->fast);
  // Merge gets by with the stack alone, while Split makes an array owned by the context.
  EXPECT_TRUE(merge->fast);
  mContext = mExecutable->CreateContext();
  ValueStack& stack = mContext->GetStack();
  const unsigned int base = stack.GetSize();
  String* text = NewString(L"a,,bc");
  text->Retain();
  Push(stack, static_cast<Object*>(text));
  Push(stack, static_cast<Object*>(NewString(L",")));
  reinterpret_cast<ContextBinderEntry>(split->binder)(*split, *mContext);
  ASSERT_EQ(stack.GetSize(), base + 8);
  EXPECT_EQ(text->GetRetainCount(), 1u);
  text->Release();
  // Popped without a Reference, so the test itself now owns the array's one count and gives it
  // back at the end.
  Object* pieces = Pop<Object*>(stack);
  EXPECT_EQ(pieces->GetRetainCount(), 1u);
  EXPECT_EQ(&pieces->GetClass(), strings->objectClass);
  EXPECT_EQ(pieces->GetOwner(), mContext->GetId());
  auto& array = static_cast<DynamicArray<String>&>(*pieces);
  ASSERT_EQ(array.GetSize(), 3u);
  // Two separators in a row give an empty piece between them; it isn't skipped.
  const wchar_t* expected[] = {L"a", L"", L"bc"};
  for (unsigned int i = 0; i < 3; ++i) {
    const auto& piece = static_cast<const String&>(array.Get(i));
    EXPECT_EQ(std::wstring(piece.GetText().GetData(), piece.GetText().GetSize()), expected[i]);
    EXPECT_EQ(piece.GetText().GetCapacity(), piece.GetText().GetSize());
    EXPECT_EQ(piece.GetRetainCount(), 1u);
  }

  pieces->RetainSingleThread();  // kept past each call
  Push(stack, pieces);
  Push(stack, static_cast<Object*>(NewString(L"-")));
  reinterpret_cast<FastBinderEntry>(merge->binder)(stack);
  Reference<String> joined(Pop<String*>(stack));
  joined->Release();
  EXPECT_EQ(std::wstring(joined->GetText().GetData(), joined->GetText().GetSize()), L"a--bc");
  // Merge reserves exactly what it needs, without the minimum of Join: 1 + 1 + 0 + 1 + 2 = 5
  // characters.
  EXPECT_EQ(joined->GetText().GetCapacity(), 5u);
  EXPECT_EQ(joined->GetKey(), Key32("a--bc"));

  // Emptying the same array leads to the case of no pieces, where Merge hands out the shared null
  // string instead of making a new one.
  GenericDynamicArrayX<NonCircularObject>::Clear(array);
  pieces->RetainSingleThread();
  Push(stack, pieces);
  Push(stack, static_cast<Object*>(NewString(L"-")));
  String& null = *Vantor::Detail::NullInstance<String>::instance;
  const unsigned int nullCount = null.GetRetainCount();
  reinterpret_cast<FastBinderEntry>(merge->binder)(stack);
  ASSERT_EQ(stack.GetSize(), base + 8);
  Object* merged = Pop<Object*>(stack);
  EXPECT_EQ(merged, &null);
  // The shared string gets a count for the stack slot too, so callers release this result like any
  // other.
  EXPECT_EQ(null.GetRetainCount(), nullCount + 1);
  merged->Release();
  EXPECT_EQ(pieces->GetRetainCount(), 1u) << "the array's counts went back";
  pieces->ReleaseSingleThread();
}

TEST_F(CoreLibraryTest, NumbersBecomeText) {
  ValueStack stack = StackWithRoom();
  Push(stack, -42);
  EXPECT_EQ(CallForString(*Find("ToString", {Registry().GetInt32()}), stack), L"-42");
  // A Byte is an unsigned char, yet it must come out as the number 200 and not as a character.
  Push(stack, Byte{200});
  EXPECT_EQ(CallForString(*Find("ToString", {Registry().GetUInt8()}), stack), L"200");
  Push(stack, 1.5f);
  // The second number is how many decimals to write.
  Push(stack, 2);
  EXPECT_EQ(CallForString(*Find("ToString", {Registry().GetFloat32(), Registry().GetInt32()}), stack), L"1.50");
  Push(stack, static_cast<Object*>(NewString(L"-17")));
  reinterpret_cast<FastBinderEntry>(Find("ToInt32", {Registry().GetString()})->binder)(stack);
  EXPECT_EQ(Pop<int>(stack), -17);
}

// Print showed 3.4e38 as 999999999999.00, and so did ToString: the fixed-point text stops at 12 digits.
TEST_F(CoreLibraryTest, PrintAndToStringWriteLargeValuesWithAllTheirDigits) {
  // The rows cover both signs, no decimals (then no point either) and values that aren't numbers,
  // which give a bare word. Asking for 12 decimals on the largest float gives just 8 after its 39
  // digits.
  const struct {
    float value;
    int decimals;
    const char* text;
  } cases[] = {
      {999999.0f, 2, "999999.00"},
      {-30000000.0f, 2, "-30000000.00"},
      // 2^40, the first power of two past 12 digits; and 2^100.
      {1099511627776.0f, 2, "1099511627776.00"},
      {1267650600228229401496703205376.0f, 2, "1267650600228229401496703205376.00"},
      {-1267650600228229401496703205376.0f, 0, "-1267650600228229401496703205376"},
      {std::numeric_limits<float>::max(), 2, "340282346638528859811704183484516925440.00"},
      {std::numeric_limits<float>::max(), 12, "340282346638528859811704183484516925440.00000000"},
      {std::numeric_limits<float>::infinity(), 2, "inf"},
      {-std::numeric_limits<float>::infinity(), 2, "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), 2, "nan"},
  };
  ScriptLog log;
  mContext = mExecutable->CreateContext();
  ValueStack& stack = mContext->GetStack();
  const ExternalFunction* print = Find("Print", {Registry().GetFloat32()});
  const ExternalFunction* toString = Find("ToString", {Registry().GetFloat32(), Registry().GetInt32()});
  ASSERT_NE(print, nullptr);
  ASSERT_NE(toString, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ToString gets its own stack because CallForString expects nothing but the result to be left
    // on it.
    ValueStack strings = StackWithRoom();
    Push(strings, c.value);
    Push(strings, c.decimals);
    const std::wstring text = CallForString(*toString, strings);
    EXPECT_EQ(std::string(text.begin(), text.end()), c.text);
    // This Print overload takes no number of decimals and writes two, so rows with another number
    // can't be compared with it.
    if (c.decimals != 2) continue;
    log.lines.clear();
    Push(stack, c.value);
    reinterpret_cast<ContextBinderEntry>(print->binder)(*print, *mContext);
    EXPECT_EQ(log.lines, std::vector<std::string>{std::string("[main.txt] ") + c.text});
  }
}

TEST_F(CoreLibraryTest, PrintWritesTheMainFileNameAndTheValue) {
  ScriptLog log;
  // Pushes 4 bytes holding -5 in two's complement, which Print then reads as an Int32.
  Instruction push{1, 0, Opcode::PushConst, 4, static_cast<std::uint32_t>(-5)};
  Instruction call{1, 0, Opcode::CallExternal, 0, 0};
  // The instruction holds the address of the native, so the registry entry must stay in place
  // while the code runs.
  call.SetPointer(Find("Print", {Registry().GetInt32()}));
  Context& context = Run({push, call});
  EXPECT_TRUE(context.IsValid());
  // The prefix is the file name without its folder: scripts/main.txt becomes main.txt.
  EXPECT_EQ(log.lines, std::vector<std::string>{"[main.txt] -5"});
}

TEST_F(CoreLibraryTest, PrintFormsEachValue) {
  ScriptLog log;
  mContext = mExecutable->CreateContext();
  ValueStack& stack = mContext->GetStack();
  // Returns nothing because ASSERT_NE leaves the function with a plain return. It stops just this
  // lambda, not the whole test.
  auto call = [&](const ExternalFunction* function) {
    ASSERT_NE(function, nullptr);
    reinterpret_cast<ContextBinderEntry>(function->binder)(*function, *mContext);
  };
  const unsigned int base = stack.GetSize();
  Push(stack, 1.0f / 3.0f);
  call(Find("Print", {Registry().GetFloat32()}));
  Push(stack, Byte{255});
  call(Find("Print", {Registry().GetUInt8()}));
  Push(stack, static_cast<Object*>(NewString(L"hi")));
  call(Find("Print", {Registry().GetString()}));
  String* shown = NewString(L"x");
  Push(stack, static_cast<Object*>(shown));
  shown->Retain();
  call(Find("PrintType", {Registry().GetObject()}));
  // Print and PrintType consume their argument and push no result.
  EXPECT_EQ(stack.GetSize(), base);
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], "[main.txt] 0.33");
  EXPECT_EQ(log.lines[1], "[main.txt] 255");
  EXPECT_EQ(log.lines[2], "[main.txt] hi");
  const Object* address = shown;
  std::ostringstream hex;
  // Builds the address as PrintType writes it: byte by byte, lowest first, two lower-case hex
  // digits each. Bytes below 16 need the added zero, so 0x7F02 starts with 027f.
  for (unsigned int i = 0; i < sizeof address; ++i)
    hex << std::hex << (((reinterpret_cast<std::uintptr_t>(address) >> (8 * i)) & 0xFF) < 16 ? "0" : "")
        << ((reinterpret_cast<std::uintptr_t>(address) >> (8 * i)) & 0xFF);
  EXPECT_EQ(log.lines[3],
            "[main.txt] VM::String:" + std::to_string(String::kObjectType.GetTypeIndex()) + ":" + hex.str());
  EXPECT_EQ(shown->GetRetainCount(), 1u);
  shown->Release();
}

TEST_F(CoreLibraryTest, PrintOfAStringLeavesOutCharactersAbove255) {
  ScriptLog log;
  mContext = mExecutable->CreateContext();
  const ExternalFunction* print = Find("Print", {Registry().GetString()});
  ASSERT_NE(print, nullptr);
  for (const wchar_t* text : {L"a\u0100b\u00FFc\U0001F600", L""}) {
    Push(mContext->GetStack(), static_cast<Object*>(NewString(text)));
    reinterpret_cast<ContextBinderEntry>(print->binder)(*print, *mContext);
  }
  // U+0100 and U+1F600 are dropped, while U+00FF still fits in a byte and stays. The literal is
  // split so that the hex escape doesn't take in the letter c. An empty text still prints its
  // prefix.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[main.txt] ab\xFF"
                                                 "c",
                                                 "[main.txt] "}));
}

TEST_F(CoreLibraryTest, JoinConcatenatesInArgumentOrder) {
  mContext = mExecutable->CreateContext();
  ValueStack& stack = mContext->GetStack();
  const unsigned int base = stack.GetSize();
  for (const wchar_t* part : {L"ab", L"", L"c"}) Push(stack, static_cast<Object*>(NewString(part)));
  // The number of strings goes on top, so Join can tell how many slots below it are its own.
  Push(stack, 3);
  const ExternalFunction* join = Find("Join", {Registry().GetString()});
  ASSERT_NE(join, nullptr);
  // The function declares a single String parameter; the variadic kind is what allows more or
  // fewer arguments.
  EXPECT_EQ(join->GetSubType(), ExternalFunction::Varadic);
  reinterpret_cast<ContextBinderEntry>(join->binder)(*join, *mContext);
  ASSERT_EQ(stack.GetSize(), base + 8);
  Reference<String> joined(Pop<String*>(stack));
  joined->Release();
  EXPECT_EQ(std::wstring(joined->GetText().GetData(), joined->GetText().GetSize()), L"abc");
  EXPECT_EQ(joined->GetKey(), Key32("abc"));
}

TEST_F(CoreLibraryTest, JoinOfNothingIsTheEmptyText) {
  mContext = mExecutable->CreateContext();
  ValueStack& stack = mContext->GetStack();
  const unsigned int base = stack.GetSize();
  // With no strings, the count of zero is the whole argument list. The result is still a real
  // string object with a count to release.
  Push(stack, 0);
  const ExternalFunction* join = Find("Join", {Registry().GetString()});
  reinterpret_cast<ContextBinderEntry>(join->binder)(*join, *mContext);
  ASSERT_EQ(stack.GetSize(), base + 8);
  Reference<String> joined(Pop<String*>(stack));
  joined->Release();
  EXPECT_TRUE(joined->GetText().Empty());
  EXPECT_EQ(joined->GetKey(), Key32());
}

// The debug handler is a plain function pointer, so its lambda can't capture a local list and
// writes here.
std::vector<std::string> gBreaks;

TEST_F(CoreLibraryTest, DbgBreaksWithAnEmptyTextAndGetSourceNamesTheFile) {
  gBreaks.clear();
  const System::DebugHandler before = System::SetDebugHandler([](const char* text) { gBreaks.emplace_back(text); });
  ValueStack stack = StackWithRoom();
  reinterpret_cast<FastBinderEntry>(Find("dbg", {})->binder)(stack);
  // The earlier handler goes back right after the call, before the checks, so the replacement
  // covers just this one break.
  System::SetDebugHandler(before);
  EXPECT_EQ(stack.GetSize(), 0u);
  EXPECT_EQ(gBreaks, std::vector<std::string>{""});

  ScriptLog log;
  // GetSource leaves its string on the stack, where the next instruction, Print, takes it as
  // argument. The output thus shows the short name in the prefix and the full path as the text.
  Instruction source{1, 0, Opcode::CallExternal, 0, 0};
  source.SetPointer(Find("GetSource", {}));
  Instruction print{1, 0, Opcode::CallExternal, 0, 0};
  print.SetPointer(Find("Print", {Registry().GetString()}));
  EXPECT_TRUE(Run({source, print}).IsValid());
  EXPECT_EQ(log.lines, std::vector<std::string>{"[main.txt] scripts/main.txt"});
}

TEST_F(CoreLibraryTest, SetFilteredStoresOnlyAChange) {
  const Argument arguments[] = {Argument(Registry().GetInt32()), Argument(Registry().GetInt32())};
  // SetFiltered isn't there for these types until it is instantiated, so this must come before the
  // lookup.
  InstantiateSetFiltered(*mEnvironment, kGlobalNamespace, "SetFiltered", {}, ViewOf(arguments));
  const ExternalFunction* set = Find("SetFiltered", {Registry().GetInt32(), Registry().GetInt32()});
  ASSERT_NE(set, nullptr);
  // The first argument is the address of the variable, though its declared type is still Int32.
  // The loop below therefore pushes a pointer first and the new value second.
  EXPECT_TRUE(set->parameters[0].byAddress);
  int stored = 7;
  // The variable starts at 7: writing 7 reports 0, then writing 8 reports 1 and stores it. The
  // order matters, as the variable is shared by both rounds.
  for (const auto& [value, changed] : {std::pair{7, 0}, std::pair{8, 1}}) {
    ValueStack stack = StackWithRoom();
    Push(stack, &stored);
    Push(stack, value);
    reinterpret_cast<FastBinderEntry>(set->binder)(stack);
    ASSERT_EQ(stack.GetSize(), 1u);
    EXPECT_EQ(Pop<Byte>(stack), changed);
    EXPECT_EQ(stored, value);
  }
  const unsigned int natives = Registry().GetExternalFunctionTable().GetSize();
  // A String target for an Int32 value, a Void target and, further down, a single argument must
  // all be turned down without adding a function.
  const Argument rejected[][2] = {{Argument(Registry().GetString()), Argument(Registry().GetInt32())},
                                  {Argument(Registry().GetVoid()), Argument(Registry().GetInt32())}};
  for (const auto& pair : rejected)
    InstantiateSetFiltered(*mEnvironment, kGlobalNamespace, "SetFiltered", {}, ViewOf(pair));
  InstantiateSetFiltered(*mEnvironment, kGlobalNamespace, "SetFiltered", {}, TBindings::ArgumentList(arguments, 1));
  EXPECT_EQ(Registry().GetExternalFunctionTable().GetSize(), natives);
}

/// A folder of its own under /tmp, removed afterwards.
class TempFolder {
 public:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  TempFolder() : path(std::filesystem::temp_directory_path() / ("vm_binder_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

TEST_F(CoreLibraryTest, DumpListsTheTypesOrAnEmptyFile) {
  TempFolder folder;
  mContext = mExecutable->CreateContext();
  const ExternalFunction* dump = Find("Dump", {Registry().GetKey32(), Registry().GetString()});
  ASSERT_NE(dump, nullptr);
  // Gives the text of the written file. The native gets the selector as a key and the path as a
  // string, and the file is read once the call has returned.
  auto run = [&](const char* selector, const std::string& name) {
    const std::wstring path = (folder.path / name).wstring();
    Push(mContext->GetStack(), Key32(selector));
    Push(mContext->GetStack(), static_cast<Object*>(NewString(path.c_str())));
    reinterpret_cast<ContextBinderEntry>(dump->binder)(*dump, *mContext);
    std::ifstream file(folder.path / name);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  EXPECT_EQ(run("other", "other.txt"), "");
  const std::string listing = run("types", "types.txt");
  EXPECT_NE(listing.find("Int32\nvalue DefaultCtr Assignable Nullable Non-Circular Threadsafe\n\n"),
            std::string::npos);
  EXPECT_NE(listing.find("String\nobject "), std::string::npos);
  // The whole listing is compared with a stored file, so a change to the bound types or to the
  // format needs the same change there.
  std::ifstream golden(std::filesystem::path(KERF_BINDER_GOLDEN) / "core-types.txt");
  ASSERT_TRUE(golden.good());
  EXPECT_EQ(listing, std::string(std::istreambuf_iterator<char>(golden), {}));
  // Each type takes three line ends: its name, its kind with the flags, and an empty line. A total
  // that is off points to a type left out or listed twice.
  EXPECT_EQ(static_cast<unsigned int>(std::count(listing.begin(), listing.end(), '\n')),
            3 * Registry().GetTypeTable().GetSize());
}

}  // namespace
}  // namespace Vantor::VM::Detail
