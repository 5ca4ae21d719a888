/*
 * Checks that the typed property-sheet format writes a tree as text from which the same types and
 * values can be read back. Most tests fill a Tree, whose key map lets entries be written by name,
 * then compare the written text, the tree read back from it, or both. Trees are compared through
 * the one-line description, which leaves out the key map, so tests that care about names compare
 * the key maps separately. The annotation switch is state of the format object and stays set until
 * it is changed, so tests that cover both modes set it before they write.
 */
#include "framework/core/file/PropertySheetTypedFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <functional>
#include <limits>

namespace Vantor::File::PropertySheet {
namespace {

using namespace Testing;

template <class T>
using Setter = Data::Detail::Setter<T>;

// The property is passed as an untyped pointer, so the type index in the address is what tells the
// format that it points to a bool. Index and pointer must agree.
void Annotate(TypedFormat& format, bool on) {
  format.OnSetProperty2(Address(RunTimeTypeIndex<bool>::value, TypedFormat::kAnnotateKey), &on);
}

/// A root with a key map, as a tree read from a sheet has.
struct Tree {
  Tree() : root(NewRoot()), names(Format::InitaliseKeyMap(*root)) {}

  // Registers the name as well as hashing it. A value stored straight under a Key32 has no name in
  // the map and is written as a reference, such as $0a000000 for key 10.
  Key32 Name(const char* name) { return Format::RegisterKey(names, name); }
  template <class T>
  void Set(const char* name, const T& value) {
    Setter<T>::Set(*root, Name(name), value);
  }
  template <class T>
  void SetArray(const char* name, std::initializer_list<T> values) {
    Set(name, Array<T>(values));
  }

  // Must stay declared before names: members are initialised in the order of declaration, and
  // names is bound to the key map created inside *root.
  Reference<Data::Dynamic> root;
  Data::Dynamic& names;
};

/// What the typed format writes before the key map.
std::string Entries(const TypedFormat& format, Tree& tree) {
  // A failed pack puts "pack failed: " in front of the text, so it shows up in the comparison too.
  const std::string text = Write(format, *tree.root);
  const std::size_t keyMap = text.find("keymap:\n{");
  const std::size_t annotated = text.find("@Data::Dynamic keymap:\n{");
  // An annotated key map matches both searches, the second one 15 characters earlier, so the
  // smaller position cuts off the annotation as well. A search that finds nothing gives npos, the
  // largest value, and so loses to the other.
  return text.substr(0, std::min(keyMap, annotated));
}

/// The tree read back from what the format writes for tree.
std::string RoundTrip(const TypedFormat& format, Tree& tree) {
  const std::string text = Write(format, *tree.root);
  Reference<Data::Dynamic> back = NewRoot();
  const std::string errors = Read(format, *back, text);
  // Errors are returned in place of the description, together with the text that caused them, so a
  // failed read can't pass for an expected tree and the test output shows why.
  return errors.empty() ? Describe(*back) : "fails with " + errors + " reading " + text;
}

TEST(PropertySheetTypedFormat, WritesValuesByTypeWithoutAnnotations) {
  const TypedFormat format;
  Tree tree;
  tree.Set("title", CString("ab"));
  tree.Set("level", 0.25f);
  tree.Set("gain", 5);
  // The spelling of a number carries its type: 5 reads back as an integer and 0.25 as a float. The
  // entries also come out in another order than they were stored in.
  EXPECT_EQ(Entries(format, tree), "gain: 5;\n\nlevel: 0.25;\n\ntitle: \"ab\";\n\n");
  EXPECT_EQ(RoundTrip(format, tree), "gain=5i level=0.25f title=\"ab\"");
}

TEST(PropertySheetTypedFormat, TheSwitchAnnotatesEveryEntry) {
  TypedFormat format;
  Annotate(format, true);
  EXPECT_TRUE(format.IsAnnotating());
  Tree tree;
  tree.Set("gain", 5);
  tree.Set("level", 0.25f);
  tree.Set("title", CString("ab"));
  tree.Set("blob", Array<unsigned char>{1});
  const std::string text = Write(format, *tree.root);
  EXPECT_EQ(Entries(format, tree),
            "@Int32 gain: 5;\n\n@Float32 level: 0.25;\n\n@Data::Archive blob: $01;\n\n@String title: \"ab\";\n\n");
  // The switch reaches into nested objects: the key map itself is annotated, and so are the names
  // inside it.
  EXPECT_NE(text.find("@Data::Dynamic keymap:\n{\n\t@String "), std::string::npos) << text;
  EXPECT_EQ(RoundTrip(format, tree), "blob=0x01 gain=5i level=0.25f title=\"ab\"");

  // A property must match in both type and key. Each of these two calls has one of them wrong and
  // passes a pointer to something that is not a bool, which the format must leave alone.
  format.OnSetProperty2(Address(RunTimeTypeIndex<bool>::value, Key32("other")), &tree);
  format.OnSetProperty2(Address(RunTimeTypeIndex<int>::value, TypedFormat::kAnnotateKey), &tree);
  EXPECT_TRUE(format.IsAnnotating()) << "other properties are ignored";
  Annotate(format, false);
  EXPECT_EQ(Entries(format, tree), "gain: 5;\n\nlevel: 0.25;\n\nblob: $01;\n\ntitle: \"ab\";\n\n");
}

// With the switch off, an annotation still appears where the bare text would read back as another
// type. A key such as $07bd9e7c would be taken for bytes, and an empty list of numbers or strings
// for an empty list of objects. A whole float keeps its decimal point, 3.0, or it would come back
// as an integer.
TEST(PropertySheetTypedFormat, EachTypeIsWrittenAndReadBack) {
  const struct {
    std::function<void(Tree&)> fill;
    const char* written;
    const char* read;
  } cases[] = {
      {[](Tree& t) { t.Set("x", -12); }, "x: -12;\n\n", "x=-12i"},
      {[](Tree& t) { t.Set("x", 3.0f); }, "x: 3.0;\n\n", "x=3f"},
      {[](Tree& t) { t.Set("x", 1.236f); }, "x: 1.236;\n\n", "x=1.23599994f"},
      {[](Tree& t) { t.Set("x", -0.004f); }, "x: -0.004;\n\n", "x=-0.00400000019f"},
      {[](Tree& t) { t.Set("x", 21474836.0f); }, "x: 21474836.0;\n\n", "x=21474836f"},
      {[](Tree& t) { t.Set("k", Key32("type")); }, "@Key32 k: $07bd9e7c;\n\n", "k=k2090777863"},
      {[](Tree& t) { t.Set("k", Key32(0u)); }, "@Key32 k: $00000000;\n\n", "k=k0"},
      {[](Tree& t) { t.Set("s", CString("say \"hi\"")); }, "s: \"say \"\"hi\"\"\";\n\n", "s=\"say \"hi\"\""},
      {[](Tree& t) { t.Set("s", CString()); }, "s: \"\";\n\n", "s=\"\""},
      {[](Tree& t) {
         t.Set("blob", Array<unsigned char>{0x0A, 0xFF});
       },
       "blob: $0aff;\n\n", "blob=0x0aff"},
      {[](Tree& t) { t.Set("blob", Array<unsigned char>()); }, "blob: $;\n\n", "blob=0x"},
      {[](Tree& t) {
         t.SetArray("curve", {1.0f, 2.5f});
       },
       "curve: [1.0, 2.5];\n\n", "curve=f[1,2.5]"},
      {[](Tree& t) { t.SetArray<float>("curve", {}); }, "@Float32 curve: [];\n\n", "curve=f[]"},
      {[](Tree& t) {
         t.SetArray("n", {1, -2});
       },
       "n: [1, -2];\n\n", "n=i[1,-2]"},
      {[](Tree& t) { t.SetArray<int>("n", {}); }, "@Int32 n: [];\n\n", "n=i[]"},
      {[](Tree& t) {
         // Keys are spelled low byte first: 0x0002b666 becomes $66b60200 and is described by its
         // decimal value, 177766.
         t.SetArray("ks", {Key32(0x0002b666u), Key32(1u)});
       },
       "@Key32 ks: [$66b60200, $01000000];\n\n", "ks=k[177766,1]"},
      {[](Tree& t) {
         t.SetArray("ss", {CString("a"), CString("b, c")});
       },
       "ss: [\"a\", \"b, c\"];\n\n", "ss=s[\"a\",\"b, c\"]"},
      {[](Tree& t) { t.SetArray<CString>("ss", {}); }, "@String ss: [];\n\n", "ss=s[]"},
      {[](Tree& t) {
         // An empty byte array inside a list is a lone $, so the element keeps its place and the
         // list reads back with two items.
         t.SetArray("bs", {Array<unsigned char>{1}, Array<unsigned char>()});
       },
       "bs: [$01, $];\n\n", "bs=b[0x01,0x]"},
      {[](Tree& t) { Setter<int>::Set(*t.root, Key32(10u), 1); }, "$0a000000: 1;\n\n", "#10=1i"},
      {[](Tree& t) { t.Set("flag", true); }, "", ""},
      {[](Tree& t) { t.Set("wide", 2.5); }, "", ""},
  };
  // The last two cases hold types the format has no text for, a bool and a double. They are left
  // out without failing the pack, and the rest of the tree is still written.
  const TypedFormat format;
  for (const auto& c : cases) {
    // A fresh tree for each case keeps entries and registered names of earlier cases out of the
    // expected text.
    Tree tree;
    c.fill(tree);
    EXPECT_EQ(Entries(format, tree), c.written);
    EXPECT_EQ(RoundTrip(format, tree), c.read) << c.written;
  }
}

TEST(PropertySheetTypedFormat, NodesAndArraysOfNodesAreWrittenAsBlocks) {
  TypedFormat format;
  Tree tree;
  Reference<Data::Dynamic> child = NewRoot();
  // The same child is stored here and again in the list below. The text has no notion of sharing,
  // so it is written out in full at both places and reads back as two separate objects.
  Format::AddChild2(tree.names, *tree.root, "child", *child);
  Setter<float>::Set(*child, tree.Name("y"), 2.5f);
  Reference<Nodes> list(new (Vantor::Heap{}) Nodes());
  // An empty object comes first to show that it keeps its place in the list as a pair of braces.
  list->GetValue().Append(NewRoot());
  list->GetValue().Append(child);
  Reference<Object> stored(list.Get());
  tree.root->OnStoreObject(Address::Of<Nodes>(tree.Name("list")), stored);
  // Assigning to stored lets go of its hold on the first list; the variable serves again to hand
  // over the empty one.
  stored = new (Vantor::Heap{}) Nodes();
  tree.root->OnStoreObject(Address::Of<Nodes>(tree.Name("none")), stored);
  tree.Set("x", 1);

  const std::string text = Write(format, *tree.root);
  // x was stored last, so its place at the front comes from the writer and not from the order of
  // storing.
  EXPECT_EQ(text.substr(0, 7), "x: 1;\n\n") << "values come before nodes";
  EXPECT_NE(text.find("child:\n{\n\ty: 2.5;\n};\n\n"), std::string::npos) << text;
  // Each object in a list ends with a comma and an empty line, the last one too, while the last
  // value inside an object has no empty line after it.
  EXPECT_NE(text.find("list:\n[\n\t{\n\t},\n\n\t{\n\t\ty: 2.5;\n\t},\n\n];\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@Data::Dynamic none: [];\n\n"), std::string::npos) << text;
  const std::string read = "child{y=2.5f} list=n[{},{y=2.5f}] none=n[] x=1i";
  EXPECT_EQ(RoundTrip(format, tree), read);
  // Under the annotation an array of objects used to read back as the null
  // item: the reader took its objects for an empty list of plain values.
  Annotate(format, true);
  EXPECT_EQ(RoundTrip(format, tree), read);
}

TEST(PropertySheetTypedFormat, TokensWithoutTypesTakeTheTypeTheySuggest) {
  // Bare and single-quoted text is read as a key, so the expected trees hold the hash. It is
  // computed here by Key32 itself rather than written as a number.
  const std::string fast = std::to_string(Key32("fast").GetValue());
  // An annotation wins over the token: @Int32 turns 2.7 into 2. An unknown one such as @Foo leaves
  // a plain value to its token but makes an empty list null. In the lists of mixed numbers the
  // last item sets the type, so [2.5, 1] becomes integers 2 and 1, and [1, 2.5] stays floats.
  // Under @Key32 eight hex digits are the key itself, whereas the six of $07bd9e are hashed as
  // text. A list that holds an object drops the items that are not objects.
  const struct {
    std::string sheet;
    std::string tree;
  } cases[] = {
      {"a: fast; b: 'fast'; c: \"fast\"; d: 7; e: 7.5; f: $0aff;",
       "a=k" + fast + " b=k" + fast + " c=\"fast\" d=7i e=7.5f f=0x0aff"},
      {"a: -7; b: - 7.5;", "a=-7i b=-7.5f"},
      {"@Foo x: 1; @Float32 y: 5; @Int32 z: 2.7;", "x=1i y=5f z=2i"},
      {"@Key32 a: fast; @Key32 b: $07bd9e7c; @Key32 c: $07bd9e; @String d: 12;",
       "a=k" + fast + " b=k2090777863 c=k" + std::to_string(Key32("07bd9e").GetValue()) + " d=\"12\""},
      {"k: 1, 2; l: [2.5, 1]; m: [1, 2.5]; n: x, y;", "k=i[1,2] l=i[2,1] m=f[1,2.5] n=k[" +
                                                          std::to_string(Key32("x").GetValue()) + "," +
                                                          std::to_string(Key32("y").GetValue()) + "]"},
      {"@Float32 f: \"inf\", \"-inf\", \"nan\", 1;", "f=f[inf,-inf,nan,1]"},
      {"e: []; @Foo g: []; @Data::Dynamic h: [];", "e=n[] g=null h=n[]"},
      {"c: { d: { x: 1; }; }; l: [ {}, { y: 2; } ];", "c{d{x=1i}} l=n[{},{y=2i}]"},
      {"l: [ [1], {}, f() ];", "l=n[{}]"},
      {"@Bar o: { x: 1; };", "o{x=1i}"},
      {"f: g(x: 1;);", "f=null"},
  };
  const TypedFormat format;
  for (const auto& c : cases) {
    Reference<Data::Dynamic> root = NewRoot();
    const std::string errors = Read(format, *root, c.sheet);
    EXPECT_EQ(errors.empty() ? Describe(*root) : errors, c.tree) << c.sheet;
  }
}

// Floats used to be written with two decimals from a 32-bit count of
// hundredths: 1.236 came back as 1.24 and 3e9 as garbage.
TEST(PropertySheetTypedFormat, FloatsReadBackBitForBit) {
  // Covers the places where decimal text tends to lose bits: both zeros, fractions without an
  // exact binary form, 2^24, values beyond 32-bit integers, the largest and smallest normal
  // floats, denormals down to the smallest, infinities and NaN of both signs.
  const float values[] = {
      0.0f,
      -0.0f,
      0.1f,
      1.0f / 3.0f,
      -2.5f,
      123456.789f,
      16777216.0f,
      3e9f,
      1e10f,
      FLT_MAX,
      -FLT_MAX,
      FLT_MIN,
      std::numeric_limits<float>::denorm_min(),
      -std::numeric_limits<float>::denorm_min(),
      std::bit_cast<float>(0x007FFFFFu),
      1.17549421e-38f,
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(),
      -std::numeric_limits<float>::quiet_NaN(),
  };
  // Plain == would accept 0.0 for -0.0 and reject a NaN that came back correctly. Numbers are
  // therefore compared by their bits, and a NaN has to remain a NaN with the same sign, whatever
  // its other bits.
  const auto same = [](float a, float b) {
    return std::isnan(a) ? std::isnan(b) && std::signbit(a) == std::signbit(b)
                         : std::bit_cast<unsigned int>(a) == std::bit_cast<unsigned int>(b);
  };
  TypedFormat format;
  for (bool annotated : {false, true}) {
    Annotate(format, annotated);
    Tree tree;
    Array<float> all;
    for (unsigned int i = 0; i < std::size(values); ++i) {
      // Each value is stored twice, alone under its index and again in the array, because single
      // values and lists are written in different forms.
      Setter<float>::Set(*tree.root, Key32(i), values[i]);
      all.Append(values[i]);
    }
    tree.Set("all", all);
    const std::string text = Write(format, *tree.root);
    Reference<Data::Dynamic> back = NewRoot();
    ASSERT_EQ(Read(format, *back, text), "") << text;
    for (unsigned int i = 0; i < std::size(values); ++i) {
      // The fallback 42 is not among the values, so an entry lost on the way fails the comparison
      // instead of matching by chance.
      const float read = Setter<float>::Get(*back, Key32(i), 42.0f);
      EXPECT_TRUE(same(read, values[i])) << i << ": " << values[i] << " came back as " << read << " from " << text;
    }
    // Find gives null for a missing entry. The pointer and then the size are asserted before the
    // loop indexes the array, so a lost or shortened list ends the test rather than reading out of
    // bounds.
    const auto* array = Setter<Array<float>>::Find(*back, Address::Of<ObjectOf<Array<float>>>(Key32("all")));
    ASSERT_NE(array, nullptr) << text;
    ASSERT_EQ(array->GetValue().GetSize(), std::size(values));
    for (unsigned int i = 0; i < std::size(values); ++i) EXPECT_TRUE(same(array->GetValue()[i], values[i])) << i;
    // The whole text is searched, which works because no name used in this tree contains either
    // sequence. Even FLT_MAX and the smallest denormal must be written out in plain digits.
    EXPECT_TRUE(text.find("e-") == std::string::npos && text.find("e+") == std::string::npos)
        << "no exponent: " << text;
  }
}

TEST(PropertySheetTypedFormat, IntegersAndKeysReadBackAtTheirLimits) {
  const TypedFormat format;
  Tree tree;
  // INT_MIN is the hard one: its magnitude, 2147483648, does not fit in an int, so reading the
  // digits first and negating afterwards would overflow.
  const int integers[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX};
  const unsigned int keys[] = {0u, 1u, 5381u, 0x80000000u, 0xFFFFFFFFu};
  for (unsigned int i = 0; i < std::size(integers); ++i) Setter<int>::Set(*tree.root, Key32(i), integers[i]);
  // Keys start at 100 to keep their entries apart in the text from the integers, which use 0 to 5.
  for (unsigned int i = 0; i < std::size(keys); ++i) Setter<Key32>::Set(*tree.root, Key32(100 + i), Key32(keys[i]));
  Reference<Data::Dynamic> back = NewRoot();
  ASSERT_EQ(Read(format, *back, Write(format, *tree.root)), "");
  for (unsigned int i = 0; i < std::size(integers); ++i) EXPECT_EQ(Setter<int>::Get(*back, Key32(i), 42), integers[i]);
  for (unsigned int i = 0; i < std::size(keys); ++i)
    EXPECT_EQ(Setter<Key32>::Get(*back, Key32(100 + i), Key32(42u)).GetValue(), keys[i]);
}

TEST(PropertySheetTypedFormat, HostileTextReadsBackAsItselfAndAddsNoEntries) {
  // Each text imitates a piece of the syntax. If the quote in the third one ended its value early,
  // the reader would find an entry named evil.
  const char* const hostile[] = {
      "\"", "a\"b", "\"; evil: 1; x: \"", "'", "it's", "}; x: {", "// c", "#p", "l\nb", "$0a", "", "caf\xe9"};
  for (bool annotated : {false, true}) {
    TypedFormat format;
    Annotate(format, annotated);
    Tree tree;
    Array<CString> all;
    for (const char* text : hostile) {
      // The text serves as both name and value. The empty one can't be told apart as a name, so it
      // is tried as a list item alone.
      if (*text) tree.Set(text, CString(text));
      all.Append(CString(text));
    }
    tree.Set("all", all);
    const std::string text = Write(format, *tree.root);
    Reference<Data::Dynamic> back = NewRoot();
    ASSERT_EQ(Read(format, *back, text), "") << text;
    EXPECT_EQ(Describe(*back), Describe(*tree.root)) << text;
    EXPECT_EQ(back->GetSize(), tree.root->GetSize() + 1) << "and the key map's reference";
    Data::Dynamic& names = *Format::GetKeyMap(*back);
    // Describe leaves the key map out, so the names are compared here in their own right; a name
    // that was cut short or split would show up in this line.
    EXPECT_EQ(Describer(&names).Node(names), Describer(&tree.names).Node(tree.names));
  }
}

// Text as the writer writes it reads back to the same tree and is written
// again byte for byte, the key map included.
TEST(PropertySheetTypedFormat, WrittenTextIsWrittenAgainUnchanged) {
  // These sheets are not in the writer's own layout, so the first write brings them into it. From
  // then on, reading and writing must change nothing.
  const char* const sheets[] = {
      "",
      "gain: 5; level: 0.1; title: \"a \"\"b\"\"\"; k: fast; blob: $0aff; none: $;",
      "c: { d: { x: [1, 2]; }; }; l: [ {}, { y: [\"q\"]; } ]; e: []; @Float32 f: [];",
      "@Float32 special: \"inf\", \"nan\", -0.0, 0.000000000000000000000000000000000000000000001;",
      "'odd name': 1; $0a000000: ten;",
  };
  for (bool annotated : {false, true}) {
    TypedFormat format;
    Annotate(format, annotated);
    for (const char* sheet : sheets) {
      Reference<Data::Dynamic> root = NewRoot();
      ASSERT_EQ(Read(format, *root, sheet), "") << sheet;
      const std::string canonical = Write(format, *root);
      Reference<Data::Dynamic> again = NewRoot();
      ASSERT_EQ(Read(format, *again, canonical), "") << canonical;
      EXPECT_EQ(Write(format, *again), canonical) << sheet;
    }
  }
  // The loop above would also pass if the layout changed consistently. This text pins it exactly,
  // with the order of the names in the key map and the annotation that k needs to stay a key.
  const std::string canonical =
      "n: 1;\n\n@Key32 k: $07bd9e7c;\n\nkeymap:\n{\n\tk: \"k\";\n\n\tn: \"n\";\n\n\tid: \"id\";\n\n"
      "\tkeymap: \"keymap\";\n\n\ttag: \"tag\";\n\n\ttype: \"type\";\n};\n\n";
  const TypedFormat format;
  Reference<Data::Dynamic> root = NewRoot();
  ASSERT_EQ(Read(format, *root, canonical), "");
  EXPECT_EQ(Write(format, *root), canonical);
}

TEST(PropertySheetTypedFormat, SupportsEveryTypeOfItsSchema) {
  const TypedFormat format;
  for (const ValueType* type : {&kInt32, &kKey32, &kFloat32, &kString, &kArchive}) {
    EXPECT_TRUE(format.SupportsType(*type->valueTypeIndex)) << Text(type->name);
    EXPECT_TRUE(format.SupportsType(*type->arrayTypeIndex)) << Text(type->name);
  }
  EXPECT_TRUE(format.SupportsType(*kDynamic.objectTypeIndex));
  EXPECT_TRUE(format.SupportsType(*kDynamic.arrayTypeIndex));
  // Being supported is not the same as being written: a stored bool is accepted here, yet the
  // writer leaves it out of the text.
  EXPECT_TRUE(format.SupportsType(RunTimeTypeIndex<ObjectOf<bool>>::value));
  EXPECT_FALSE(format.SupportsType(RunTimeTypeIndex<ObjectOf<double>>::value));
  // Ties schema entries to concrete C++ types. The checks above would still pass if two entries
  // had their indexes swapped.
  EXPECT_EQ(*kInt32.valueTypeIndex, RunTimeTypeIndex<ObjectOf<int>>::value);
  EXPECT_EQ(*kArchive.arrayTypeIndex, RunTimeTypeIndex<ObjectOf<Array<Array<unsigned char>>>>::value);
  EXPECT_EQ(*kDynamic.arrayTypeIndex, RunTimeTypeIndex<Nodes>::value);
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
