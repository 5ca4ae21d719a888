/*
 * Exercises kXML in both directions: OnUnpack turns document text into a tree of Data::Dynamic
 * nodes, and OnPack turns such a tree back into text. Reading tests go through Read and compare
 * trees in the compact notation of Render, while writing tests mostly build a Tree by hand and
 * compare the output of Write. Attributes are stored under keys, and the key map kept in the root
 * gives the names back, so rendering needs both. The last tests chain the two directions to show
 * that nothing is lost, added or changed, and hand the output to an outside parser.
 */
#include "framework/core/file/XML.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::File {
namespace {

using PropertySheet::String;
using Sheet = PropertySheet::Format;

// Points at text's own characters, so text has to outlive the use of the view.
ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}

std::string Text(CStringView view) { return std::string(view.GetData(), view.GetSize()); }

/// A root reset and read from document.
Reference<Data::Dynamic> Read(const std::string& document) {
  Reference<Data::Dynamic> root(new (Vantor::Heap{}) Data::Dynamic());
  // The reset comes first because reading adds to whatever the target already holds.
  kXML.OnReset(*root);
  EXPECT_TRUE(kXML.OnUnpack(Bytes(document), *root, ErrorHandler()));
  return root;
}

std::string Write(Data::Dynamic& root) {
  Array<unsigned char> bytes;
  EXPECT_TRUE(kXML.OnPack(root, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// Children come in the order ForEach visits them, and the pointers are good only while the tree
// lives. The default null skip matches no child, so nothing is left out.
std::vector<Data::Dynamic*> ChildNodes(Data::Dynamic& node, Data::Dynamic* skip = nullptr) {
  std::vector<Data::Dynamic*> children;
  Sheet::ForEach(node, RunTimeTypeIndex<Data::Dynamic>::value, [&](Key32, Object& child) {
    if (&child != skip) children.push_back(&static_cast<Data::Dynamic&>(child));
  });
  return children;
}

/// tag(name=value,...){children}, attributes by name; names come from the key map.
std::string Render(Data::Dynamic& node, Data::Dynamic& keyMap) {
  std::vector<std::pair<std::string, std::string>> attributes;
  Sheet::ForEach(node, RunTimeTypeIndex<String>::value, [&](Key32 key, Object& value) {
    // The tag is stored as a String under this key and is already printed in front of the
    // parenthesis.
    if (key == PropertySheet::kTypeKey) return;
    attributes.emplace_back(Text(Sheet::GetString(keyMap, key)),
                            Text(static_cast<String&>(value).GetValue().GetView()));
  });
  // Sorting by name keeps the expected text independent of the key values. For <a y='2'
  // x="1"><b/></a> the result is a(x=1,y=2){b()}.
  std::sort(attributes.begin(), attributes.end());
  std::string text = Text(XML::GetTag(node).GetValue().GetView()) + "(";
  for (std::size_t i = 0; i < attributes.size(); ++i)
    text += (i ? "," : "") + attributes[i].first + "=" + attributes[i].second;
  text += ")";
  const std::vector<Data::Dynamic*> children = ChildNodes(node);
  if (!children.empty()) {
    text += "{";
    for (Data::Dynamic* child : children) text += Render(*child, keyMap);
    text += "}";
  }
  return text;
}

/// The document's elements, the key map left out.
std::string Render(Data::Dynamic& root) {
  Data::Dynamic* keyMap = Sheet::GetKeyMap(root);
  EXPECT_NE(keyMap, nullptr);
  std::string text;
  for (Data::Dynamic* child : ChildNodes(root, keyMap)) text += Render(*child, *keyMap);
  return text;
}

/// Counts the nodes and Strings of a tree, the key map's included.
std::size_t CountEntries(Data::Dynamic& node) {
  std::size_t count = node.GetSize();
  // No child is skipped, so a key map that gains names on each read changes the total as well.
  for (Data::Dynamic* child : ChildNodes(node)) count += CountEntries(*child);
  return count;
}

// One document and the Render text expected of its tree; what labels the case when it fails.
struct Case {
  const char* what;
  std::string document;
  std::string tree;
};

TEST(XML, DocumentsBecomeTreesOfNodes) {
  // Several rows fix how loosely the reader nests. An end tag closes the innermost open element
  // whatever its name, so <a></b><c/> gives two siblings. A comment acts as an element tagged !--
  // that stays open, so the <a/> after it becomes its child. In the loose attributes row, d has no
  // value and is dropped, and the never closed a is kept.
  const Case cases[] = {
      {"declaration, both quotes, a leaf", "<?xml version=\"1.0\"?>\n<a x=\"1\" y='2'>\n\t<b/>\n</a>\n",
       "a(x=1,y=2){b()}"},
      {"text content leaves no trace", "<a>hello</a>", "a()"},
      {"a comment holds what follows", "<!-- note --><a/>", "!--(){a()}"},
      {"end tag names are not compared", "<a></b><c/>", "a()c()"},
      {"the root closed, then a surplus end tag", "<a/></x></y><b/>", "a()"},
      {"a tag starting with a space stops the read", "<z/>< a><b/>", "z()"},
      {"a record is a leaf with a value", "<a>\n#volume 0.5\n</a>", "a(){volume(value=0.5)}"},
      {"loose attributes", "<a b = 1 c=r d>", "a(b=1,c=r)"},
      {"a later attribute replaces an earlier one", "<a b=1 b=2/>", "a(b=2)"},
      {"an attribute named type gives the tag", "<a type=\"real\" k=\"v\"/>", "real(k=v)"},
      {"id is an attribute like any other", "<a id=\"7\" k='v'/>", "a(id=7,k=v)"},
      {"references are decoded", "<a k=\"&lt;&amp;&gt;&quot;\"/>", "a(k=<&>\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(*Read(c.document)), c.tree) << c.what;
}

TEST(XML, ChildrenAreFiledInDocumentOrderAfterTheKeyMap) {
  const Reference<Data::Dynamic> root = Read("<a><b/><c/><d/></a><e/>");
  Data::Dynamic* keyMap = Sheet::GetKeyMap(*root);
  // In the root the children's keys start just after the key map's key, so a is at first and e at
  // first + 1.
  const unsigned int first = PropertySheet::kKeyMapKey.GetValue() + 1;
  EXPECT_EQ(XML::GetChildByTag(*root, CStringView("a")), Data::Detail::Setter<Data::Dynamic>::Get(*root, Key32{first}));
  EXPECT_EQ(XML::GetChildByTag(*root, CStringView("e")),
            Data::Detail::Setter<Data::Dynamic>::Get(*root, Key32{first + 1}));
  Data::Dynamic& a = *XML::GetChildByTag(*root, CStringView("a"));
  // Below the root there is no key map to step over, so keys start at 0: key 1 must hold the tag
  // 'b' + 1, which is c.
  for (unsigned int key = 0; key < 3; ++key)
    EXPECT_EQ(Text(XML::GetTag(*Data::Detail::Setter<Data::Dynamic>::Get(a, Key32{key})).GetValue().GetView()),
              std::string(1, static_cast<char>('b' + key)));
  ASSERT_NE(keyMap, nullptr);
  // The document uses none of these names as an attribute, yet the key map must know them.
  for (const char* name : {"keymap", "id", "type", "tag"})
    EXPECT_EQ(Text(Sheet::GetString(*keyMap, Key32(name))), name);
}

TEST(XML, ReadingAddsToWhatTheTargetHolds) {
  const Reference<Data::Dynamic> root = Read("<a/>");
  Data::Detail::Setter<unsigned int>::Set(*root, Key32("count"), 3);
  // No reset comes before this second read, so b joins a instead of replacing it.
  ASSERT_TRUE(kXML.OnUnpack(Bytes("<b/>"), *root, ErrorHandler()));
  EXPECT_EQ(Render(*root), "a()b()");

  // A reset drops both elements but keeps the number stored under count.
  kXML.OnReset(*root);
  EXPECT_EQ(root->GetSize(), 1u);
  EXPECT_EQ(Data::Detail::Setter<unsigned int>::Get(*root, Key32("count"), 0), 3u);
}

TEST(XML, GetChildByTagFindsTheFirstInDocumentOrder) {
  const Reference<Data::Dynamic> root = Read("<other/><LOOPSUITE name=\"first\"/><LOOPSUITE name=\"second\"/>");
  Data::Dynamic* suite = XML::GetChildByTag(*root, CStringView("LOOPSUITE"));
  ASSERT_NE(suite, nullptr);
  EXPECT_EQ(Text(Sheet::GetString(*suite, Key32("name"))), "first");
  // One letter too few and one too many both have to miss: the whole tag is compared, not a
  // prefix.
  EXPECT_EQ(XML::GetChildByTag(*root, CStringView("LOOPSUIT")), Vantor::Detail::NullOf<Data::Dynamic>());
  EXPECT_EQ(XML::GetChildByTag(*root, CStringView("LOOPSUITES")), Vantor::Detail::NullOf<Data::Dynamic>());

  Data::Dynamic untagged;
  EXPECT_EQ(XML::GetTag(untagged).GetValue().GetSize(), 0u);
}

/// A root with a key map and one element of tag, attributes and child tags.
struct Tree {
  // root must stay declared before keyMap. Members are initialized in declaration order, and this
  // call works on root and binds keyMap to the map made for it.
  Tree() : keyMap(Sheet::InitaliseKeyMap(root)) {}

  Data::Dynamic& Add(Data::Dynamic& parent, const std::string& tag) {
    Data::Dynamic& node = *new (Vantor::Heap{}) Data::Dynamic();
    Sheet::AddChildOrdered2(keyMap, parent, CStringView(), node);
    // The tag is just the attribute named type, so setting it here is what GetTag later finds.
    Set(node, "type", tag);
    return node;
  }
  // Goes through SetAttribute with the key map, so the name is known when the tree is written. A
  // value set directly with Setter has no such name.
  void Set(Data::Dynamic& node, const std::string& name, const std::string& value) {
    CString text(CStringView(value.data(), static_cast<unsigned int>(value.size())));
    Sheet::SetAttribute(keyMap, node, CStringView(name.data(), static_cast<unsigned int>(name.size())), text);
  }

  Data::Dynamic root;
  Data::Dynamic& keyMap;
};

TEST(XML, WritesOneElementPerLineWithIdFirst) {
  Tree tree;
  // Registering k before id is set shows that id leads the output regardless of the order in which
  // names became known.
  Sheet::RegisterKey(tree.keyMap, CStringView("k"));
  Data::Dynamic& a = tree.Add(tree.root, "a");
  tree.Set(a, "id", "7");
  tree.Set(a, "k", "v");
  tree.Add(a, "b");
  EXPECT_EQ(Write(tree.root), "<a id=\"7\" k=\"v\">\n\t<b/>\n</a>\n");
}

TEST(XML, NamedAttributesGoInDescendingKeyOrder) {
  Tree tree;
  Data::Dynamic& a = tree.Add(tree.root, "a");
  const std::vector<std::string> names = {"alpha", "beta", "gamma", "delta"};
  for (const std::string& name : names) tree.Set(a, name, name + "!");
  std::vector<std::string> ordered = names;
  // The expected order is computed from the keys themselves, as it follows neither the alphabet
  // nor the order of setting.
  std::sort(ordered.begin(), ordered.end(), [](const std::string& x, const std::string& y) {
    return Key32(x.c_str()).GetValue() > Key32(y.c_str()).GetValue();
  });
  std::string expected = "<a";
  for (const std::string& name : ordered) expected += " " + name + "=\"" + name + "!\"";
  EXPECT_EQ(Write(tree.root), expected + "/>\n");
}

// Four attributes that cannot be written are each left out without failing the pack, and the one
// good attribute still comes through.
TEST(XML, UnwritableAttributesAreLeftOut) {
  Tree tree;
  Data::Dynamic& a = tree.Add(tree.root, "a");
  Data::Detail::Setter<CString>::Set(a, Key32("unnamed"), CString("1"));  // no name in the key map
  // Maps the key of "wrong" to the name "right". Written under that name, the value would be read
  // back under a different key.
  Data::Detail::Setter<CString>::Set(tree.keyMap, Key32("wrong"), CString("right"));
  Data::Detail::Setter<CString>::Set(a, Key32("wrong"), CString("2"));  // a name that gives another key
  tree.Set(a, "two words", "3");                                        // no XML name
  tree.Set(a, "ok", "4");
  EXPECT_EQ(Write(tree.root), "<a ok=\"4\"/>\n");
}

// The value splits into "one", "  two " and an empty last line. Trimmed and joined with nothing
// between them they give "onetwo". Spaces in a value without line feeds are kept, as the round
// trip test below shows.
TEST(XML, ValuesWithLineFeedsAreWrittenAsTheirTrimmedLinesJoined) {
  Tree tree;
  tree.Set(tree.Add(tree.root, "a"), "k", "one\n  two \n");
  EXPECT_EQ(Write(tree.root), "<a k=\"onetwo\"/>\n");
}

// The record form is read but not written: #volume 0.5 comes back as an ordinary element whose
// value attribute holds the 0.5.
TEST(XML, ARecordIsWrittenBackAsALeafElement) {
  const Reference<Data::Dynamic> root = Read("#volume 0.5\n");
  EXPECT_EQ(Write(*root), "<volume value=\"0.5\"/>\n");
}

TEST(XML, PackReplacesWhatTheOutputHeld) {
  const Reference<Data::Dynamic> root = Read("<a/>");
  Array<unsigned char> bytes;
  // Appending to the old content instead of replacing it would give "stale<a/>".
  for (const char c : std::string("stale")) bytes.Append(static_cast<unsigned char>(c));
  ASSERT_TRUE(kXML.OnPack(*root, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<a/>\n");
}

// The writer used to copy values and tags out unescaped: a value holding a
// quote or ">" cut its tag short, and an empty tag came out as "</>", which
// reads as an end tag.
TEST(XML, EscapedValuesAndOddTagsSurviveARoundTrip) {
  // "&amp; stays literal" and "&lt;" already look escaped, so their ampersands must be escaped
  // again or they would come back as & and <.
  const std::vector<std::string> values = {
      "a & b", "<tag>",         "say \"hi\"", "it's",        "&amp; stays literal", ">",
      "&lt;",  "\ttabbed\t",    "  spaced  ", "caf\xC3\xA9", "#not a record",       "/>",
      "",      "x=\"y\" z='w'",
  };
  // Tags the reader would otherwise take for something else, such as an end tag or a comment, or
  // that break up at a space.
  const std::vector<std::string> tags = {"", "two words", "!--", "/x", "?x", "<&>\"", "ok", "caf\xC3\xA9"};

  Tree tree;
  Data::Dynamic& holder = tree.Add(tree.root, "holder");
  for (std::size_t i = 0; i < values.size(); ++i) tree.Set(holder, "v" + std::to_string(i), values[i]);
  for (const std::string& tag : tags) {
    Data::Dynamic& node = tree.Add(holder, tag);
    // The tag is stored a second time as an ordinary value, so that a failure shows which of the
    // two was damaged.
    tree.Set(node, "value", tag);
    tree.Add(node, "");  // a leaf with an empty tag inside every odd one
  }

  const Reference<Data::Dynamic> read = Read(Write(tree.root));
  Data::Dynamic* copy = XML::GetChildByTag(*read, CStringView("holder"));
  ASSERT_NE(copy, nullptr);
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(Text(Sheet::GetString(*copy, Key32(("v" + std::to_string(i)).c_str()))), values[i]) << values[i];
  const std::vector<Data::Dynamic*> children = ChildNodes(*copy);
  // Stops on a wrong count, since the loop below pairs children with tags by index.
  ASSERT_EQ(children.size(), tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(Text(XML::GetTag(*children[i]).GetValue().GetView()), tags[i]);
    EXPECT_EQ(Text(Sheet::GetString(*children[i], Key32("value"))), tags[i]);
    // If the empty leaf were read as an end tag, it would close its parent and this count would be
    // 0.
    ASSERT_EQ(ChildNodes(*children[i]).size(), 1u) << tags[i];
  }
}

// The key map was written as a top-level element, so every read and write
// added one more element to the tree.
TEST(XML, ReadingAndWritingAgainNeitherGrowsNorChanges) {
  const std::string document =
      "<?xml version=\"1.0\"?>\n"
      "<!-- library -->\n"
      "<LOOPSUITE name=\"Drums &amp; Bass\" version='2'>\n"
      "  <LOOP file=\"kick.wav\" tempo=\"120\"/>\n"
      "  <LOOP file=\"snare.wav\" note=\"a &lt;b&gt; &quot;c&quot;\">\n"
      "#gain -3\n"
      "  </LOOP>\n"
      "  <>\n"
      "</LOOPSUITE>\n";
  const Reference<Data::Dynamic> first = Read(document);
  // The first output is the reference, not the document, whose layout, quotes and record form are
  // not kept.
  const std::string written = Write(*first);
  const std::size_t entries = CountEntries(*first);

  Reference<Data::Dynamic> again = first;
  // Each cycle starts from the tree of the one before, so even one extra entry per pass shows up
  // and would keep adding up.
  for (int cycle = 0; cycle < 3; ++cycle) {
    again = Read(Write(*again));
    EXPECT_EQ(Write(*again), written);
    EXPECT_EQ(CountEntries(*again), entries);
    EXPECT_EQ(Render(*again), Render(*first));
  }
}

class XMLOnDisk : public Testing::DiskTest {};

TEST_F(XMLOnDisk, OtherReadersAcceptWhatIsWritten) {
  // A shell that cannot find the command returns non-zero, and the test is then skipped, not
  // failed.
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  Tree tree;
  Data::Dynamic& suite = tree.Add(tree.root, "LOOPSUITE");
  tree.Set(suite, "id", "a&b");
  tree.Set(suite, "name", "say \"<hi>\" & 'bye'");
  // The odd tags sit below a single suite because XML allows only one top-level element.
  for (const char* tag : {"LOOP", "", "two words", "!--"}) tree.Set(tree.Add(suite, tag), "file", tag);

  const std::string path = Native("written.xml");
  WriteNative(path, Write(tree.root));
  // xmllint exits with 0 only if it could parse the text; otherwise the written file is printed
  // with the failure.
  EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << ReadNative(path);
}

}  // namespace
}  // namespace Vantor::File
