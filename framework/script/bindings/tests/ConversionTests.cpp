/*
 * Builds stores natively, converts them between the value types of scripts and those of the
 * framework, and checks which objects arrive under the same keys. Encode turns String and
 * DynamicArray entries into boxed CString and Array entries, and DecodeTree turns them back, so
 * several tests run one after the other to check the round trip. Entries are found by a type index
 * together with a key, which is how a test shows that the type changed and the key did not. The
 * last two tests leave conversion aside and read constants, payloads and types out of the binding
 * environment.
 */
#include "framework/core/ObjectOf.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/file/XML.h"
#include "framework/script/bindings/FileFunctions.h"
#include "framework/script/bindings/tests/FileFixture.h"

// The conversion tables beneath "EncodeFormat" and "DecodeFormat", and the
// registration of the "File" names, checked natively.

namespace Vantor::VM::Testing {
namespace {

using Text = ObjectOf<CString>;

template <class T>
unsigned int IndexOf() {
  return RunTimeTypeIndex<T>::value;
}

class ConversionTest : public FileScriptTest {
 protected:
  // The table takes the ids of the two array types, and looking them up runs an empty script first
  // if the fixture has no valid context yet. Convert gets a null context here, where DecodeTree
  // hands over a real one.
  Reference<Data::Dynamic> Encode(Data::Dynamic& data) {
    FileVM::ConversionTable table;
    FileVM::MakeEncodeTable(table, ArrayOfDynamic()->id, ArrayOfString()->id);
    return FileVM::Convert(table, data, nullptr);
  }
  Reference<Data::Dynamic> DecodeTree(Data::Dynamic& data) {
    FileVM::ConversionTable table;
    FileVM::MakeDecodeTable(table, AContext(), ArrayOfDynamic(), ArrayOfString());
    return FileVM::Convert(table, data, &AContext());
  }
  template <class T>
  DynamicArray<T>& ScriptArray(std::initializer_list<T> values) {
    // The array is made at its full size and then filled as raw bytes, so T must be trivially
    // copyable. The view counts in bytes: for {4, -5, 6} the ints go to offsets 0, 4 and 8. An
    // empty list copies nothing.
    auto& array = DynamicArray<T>::CreateWithSize(AContext(), *TypeOf(IndexOf<DynamicArray<T>>()),
                                                   static_cast<unsigned int>(values.size()));
    unsigned int i = 0;
    for (const T& value : values) std::memcpy(array.GetView() + sizeof(T) * i++, &value, sizeof(T));
    return array;
  }
  static Object* At(Data::Dynamic& data, unsigned int index, Key32 key) {
    // Starts as null, so a query that fills in nothing reads as an absent entry; the walk over the
    // self-holding store ends on that.
    Object* found = nullptr;
    data.OnQueryObject(Address(index, key), found);
    return found;
  }
};

TEST_F(ConversionTest, EveryEntryKeepsItsKeyThreeLevelsDownOnlyItsTypeHalfChanges) {
  Reference<Data::Dynamic> levels[3];
  for (auto& level : levels) level = Reference<Data::Dynamic>(new (Heap{}) DataVM::Dynamic(AContext()));
  for (unsigned int i = 0; i < 3; ++i) {
    Reference<Object> text(new (Heap{}) String(L"level"));
    levels[i]->OnStoreObject(Address(IndexOf<String>(), Key32("t")), text);
    if (i < 2) {
      // The store takes over the Reference it is given, so the child gets one of its own and
      // levels[i + 1] stays usable on the next pass.
      Reference<Object> child(levels[i + 1].Get());
      levels[i]->OnStoreObject(Address(IndexOf<Data::Dynamic>(), Key32("child")), child);
    }
  }
  Reference<Data::Dynamic> node = Encode(*levels[0]);
  for (unsigned int i = 0; i < 3; ++i) {
    ASSERT_EQ(node->GetEntries().GetSize(), i < 2 ? 2u : 1u) << "level " << i;
    auto* text = static_cast<Text*>(At(*node, IndexOf<Text>(), Key32("t")));
    ASSERT_NE(text, nullptr) << "level " << i;
    EXPECT_EQ(std::string(text->GetValue().GetData(), text->GetValue().GetSize()), "level");
    // The child's Reference is made before the assignment lets go of the parent, so the child
    // outlives the store it was found in.
    if (i < 2) node = Reference<Data::Dynamic>(static_cast<Data::Dynamic*>(At(*node, IndexOf<Data::Dynamic>(), Key32("child"))));
  }
}

TEST_F(ConversionTest, BoxedScalarsAreSharedBothWaysAndArraysCopiedToExactlyTheirLength) {
  Data::Dynamic script;
  // The store takes each reference over, so the objects are named first.
  auto* const box = new (Heap{}) ObjectOf<float>(2.5f);
  Reference<Object> boxed(box);
  script.OnStoreObject(Address(IndexOf<ObjectOf<float>>(), Key32("f")), boxed);
  const unsigned int intsIndex = IndexOf<DynamicArray<int>>();
  Reference<Object> ints(&ScriptArray<int>({4, -5, 6}));
  script.OnStoreObject(Address(intsIndex, Key32("i")), ints);
  Reference<Data::Dynamic> framework = Encode(script);
  EXPECT_EQ(At(*framework, IndexOf<ObjectOf<float>>(), Key32("f")), box) << "the same box, not a copy";
  auto* copied = static_cast<ObjectOf<Array<int>>*>(At(*framework, IndexOf<ObjectOf<Array<int>>>(), Key32("i")));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetValue().GetSize(), 3u);
  EXPECT_EQ(copied->GetValue().GetCapacity(), 3u);
  EXPECT_EQ(copied->GetValue()[1], -5);

  Reference<Data::Dynamic> back = DecodeTree(*framework);
  EXPECT_EQ(At(*back, IndexOf<ObjectOf<float>>(), Key32("f")), box);
  auto* array = static_cast<DynamicArray<int>*>(At(*back, intsIndex, Key32("i")));
  ASSERT_NE(array, nullptr);
  // The static_cast above checks nothing at run time, so the class object is compared to show that
  // a real DynamicArray<int> came back.
  EXPECT_EQ(&array->GetClass(), &DynamicArray<int>::kObjectType);
  ASSERT_EQ(array->GetSize(), 3u);
  EXPECT_EQ(array->GetCapacity(4), 3u);
}

TEST_F(ConversionTest, NarrowTextWidensAsSignedBytesAndTheKeyIsTheirHash) {
  Data::Dynamic framework;
  Reference<Object> text(new (Heap{}) Text(CString("a\x80\xff")));
  framework.OnStoreObject(Address(IndexOf<Text>(), Key32("s")), text);
  Reference<Data::Dynamic> back = DecodeTree(framework);
  auto* string = static_cast<String*>(At(*back, IndexOf<String>(), Key32("s")));
  ASSERT_NE(string, nullptr);
  // The bytes 0x80 and 0xff are -128 and -1 as signed chars, and widening keeps the sign; read as
  // unsigned they would be 128 and 255.
  const wchar_t expected[] = {L'a', -128, -1};
  ASSERT_EQ(string->GetText().GetSize(), 3u);
  EXPECT_TRUE(std::equal(expected, expected + 3, string->GetText().begin()));
  EXPECT_EQ(string->GetKey(), Key32(WStringView(expected, 3)));
  const Reference<Data::Dynamic> encoded = Encode(*back);
  auto* again = static_cast<Text*>(At(*encoded, IndexOf<Text>(), Key32("s")));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(again->GetValue().GetData(), again->GetValue().GetSize()), "a\x80\xff");
}

TEST_F(ConversionTest, AnEmptyScriptArrayComesBackEmptyOfTheSameType) {
  Data::Dynamic script;
  const unsigned int keysIndex = IndexOf<DynamicArray<Key32>>();
  // With no elements to look at, the element type can survive only in the type index and the
  // class, and both are checked after the trip back.
  Reference<Object> none(&ScriptArray<Key32>({}));
  script.OnStoreObject(Address(keysIndex, Key32("k")), none);
  const Reference<Data::Dynamic> framework = Encode(script);
  auto* boxed = static_cast<ObjectOf<Array<Key32>>*>(At(*framework, IndexOf<ObjectOf<Array<Key32>>>(), Key32("k")));
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->GetValue().GetSize(), 0u);
  const Reference<Data::Dynamic> back = DecodeTree(*framework);
  auto* array = static_cast<DynamicArray<Key32>*>(At(*back, keysIndex, Key32("k")));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->GetSize(), 0u);
  EXPECT_EQ(&array->GetClass(), &DynamicArray<Key32>::kObjectType);
}

// A store that holds itself used to send the conversion round without end
// until the stack ran out; past the depth limit nested stores are left out.
TEST_F(ConversionTest, AStoreThatHoldsItselfEndsAtTheDepthLimit) {
  auto* const loop = new (Heap{}) Data::Dynamic();
  // held keeps the store alive for the whole test, while self is handed to the store and closes
  // the circle.
  Reference<Object> held(loop);
  Reference<Object> self(loop);
  loop->OnStoreObject(Address(IndexOf<Data::Dynamic>(), Key32("me")), self);
  Reference<Data::Dynamic> node = Encode(*loop);
  unsigned int depth = 0;
  // Each pass goes one converted copy down until a copy has no "me" entry. The walk ends only
  // because Convert makes new nested stores: the original would hand back itself for ever.
  while (Object* child = At(*node, IndexOf<Data::Dynamic>(), Key32("me"))) {
    node = Reference<Data::Dynamic>(static_cast<Data::Dynamic*>(child));
    ++depth;
  }
  EXPECT_EQ(depth, FileVM::kMaxConversionDepth);
  // Taking the entry out breaks the circle of references, so that the store can be freed once held
  // goes.
  loop->OnRemoveObject(Address(IndexOf<Data::Dynamic>(), Key32("me")));
}

TEST_F(ConversionTest, TheConstantsAndFunctionDataAreRegisteredAsScriptsNeedThem) {
  TBindings& environment = harness.GetEnvironment();
  const Key32 file("File");
  const TBindings::Constant* keyMap = environment.GetConstValue({file, Key32("kKeyMap")});
  ASSERT_NE(keyMap, nullptr);
  unsigned int value;
  // Constants are held as raw bytes, hence the copy. The number is the djb2 key of "keymap": from
  // 5381, times 33 plus each character, modulo 2 to the 32nd.
  std::memcpy(&value, keyMap->value, sizeof value);
  EXPECT_EQ(value, 148824428u);
  const std::pair<const char*, const File::Format*> formats[] = {
      {"kStandardPropertySheet", &File::PropertySheet::kStandardFormat},
      {"kStringPropertySheet", &File::PropertySheet::kStringFormat},
      {"kXML", &File::kXML},
      {"kBinary", &File::ibinary},
      {"kRIFF", &File::kRIFF}};
  const Detail::Type* format = TypeOf(IndexOf<FileVM::FormatRef>());
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->size, 8u);
  const File::Format* standard;
  std::memcpy(&standard, format->defaultValue.GetData(), sizeof standard);
  EXPECT_EQ(standard, &File::PropertySheet::kStandardFormat);
  for (const auto& [name, pointer] : formats) {
    const TBindings::Constant* constant = environment.GetConstValue({file, Key32(name)});
    ASSERT_NE(constant, nullptr) << name;
    EXPECT_EQ(constant->type, format);
    const File::Format* held;
    // A format constant holds the address of the native format object, so identity is compared,
    // not content.
    std::memcpy(&held, constant->value, sizeof held);
    EXPECT_EQ(held, pointer) << name;
  }
  const Detail::Bindings& registry = environment;
  const auto encode = registry.GetExternalFunctions({file, Key32("EncodeFormat")}, 1);
  const auto decode = registry.GetExternalFunctions({file, Key32("DecodeFormat")}, 1);
  ASSERT_FALSE(encode.Empty());
  ASSERT_FALSE(decode.Empty());
  // EncodeFormat carries three 4-byte type ids, 12 bytes, and DecodeFormat three 8-byte type
  // pointers, 24 bytes. Both keep the order in which the conversion tables take the array types,
  // with the byte array last.
  const unsigned int ids[] = {ArrayOfDynamic()->id, ArrayOfString()->id, TypeOf(IndexOf<FileVM::Bytes>())->id};
  ASSERT_EQ(encode[0].payload.GetSize(), 12u);
  EXPECT_EQ(std::memcmp(encode[0].payload.GetData(), ids, 12), 0);
  const Detail::Type* types[] = {ArrayOfDynamic(), ArrayOfString(), TypeOf(IndexOf<FileVM::Bytes>())};
  ASSERT_EQ(decode[0].payload.GetSize(), 24u);
  EXPECT_EQ(std::memcmp(decode[0].payload.GetData(), types, 24), 0);
  for (const char* name : {"DecodeUTF8", "EncodeUTF8", "Open", "SplitFilename", "SplitExtension"}) {
    const auto function = registry.GetExternalFunctions({file, Key32(name)}, 1);
    ASSERT_FALSE(function.Empty()) << name;
    EXPECT_EQ(function[0].payload.GetSize(), 4u) << name;
  }
  const auto list = registry.GetExternalFunctions({file, Key32("List")}, 1);
  ASSERT_FALSE(list.Empty());
  const Detail::Type* listed;
  std::memcpy(&listed, list[0].payload.GetData(), sizeof listed);
  EXPECT_EQ(listed, ArrayOfString());
  EXPECT_FALSE(registry.GetTypes({Detail::kGlobalNamespace, Key32(2234173658u)}, 1).Empty()) << "Tuple@(String,String)";
  EXPECT_FALSE(registry.GetTypes({Detail::kGlobalNamespace, Key32(1729199672u)}, 1).Empty())
      << "Tuple@(Array@String,Array@String)";
}

TEST_F(ConversionTest, RegisterFormatPublishesAFormatAndRefusesWithoutTheFormatType) {
  const Key32 extra = harness.GetEnvironment().RegisterNamespace(CString("Extra"));
  // Registered before the script is built, because the build looks Extra::kMine up in the
  // environment.
  ASSERT_NE(FileVM::RegisterFormat(harness.GetEnvironment(), File::kXML, extra, "kMine"), nullptr);
  EXPECT_EQ(Output("Dynamic d; Dynamic c; c['type'] = \"x\"; d['c'] = c;\n"
                   "Print(File::DecodeUTF8(File::EncodeFormat(Extra::kMine, d)));\n"),
            (Lines{"<x/>\n"}));

  // A fresh environment has no format type, so RegisterFormat must return null, publish nothing
  // and log once. The lines are cleared first so that the count covers this call alone.
  Reference<TBindings> bare = TBindings::Create();
  ScriptHarness::ClearLines();
  EXPECT_EQ(FileVM::RegisterFormat(*bare, File::kXML, extra, "kMine"), nullptr);
  EXPECT_EQ(bare->GetConstValue({extra, Key32("kMine")}), nullptr);
  const auto& lines = ScriptHarness::MachineLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("RegisterFormat") != std::string::npos; }),
            1);
}

}  // namespace
}  // namespace Vantor::VM::Testing
