/*
 * Runs ParseXml over short documents with a factory that builds a tree of TestNode objects, then
 * compares the tree's one-line rendering with an expected string. Scan supplies a nameless root,
 * MakeNode hangs each reported element under the parent it is handed, and Render turns the result
 * back into text. The tables fix which elements, attributes and open flags get reported; further
 * tests cover retain counts, the nesting limit and long input without terminators.
 */
#include "framework/core/file/ParseXml.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vantor::File::Detail {
namespace {

/// What the factory was told about one element.
class TestNode final : public Object {
 public:
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // Render draws braces from this flag, so b() is a leaf and b(){} an open element without
  // children. MakeNode overwrites it for every element; the root keeps the default.
  bool open = true;
  std::vector<Reference<TestNode>> children;

  /// name(attributes){children}; a leaf has no braces. The root shows its children only.
  std::string Render(bool isRoot = false) const {
    std::string text;
    if (!isRoot) {
      text = name + "(";
      for (std::size_t i = 0; i < attributes.size(); ++i)
        text += (i ? "," : "") + attributes[i].first + "=" + attributes[i].second;
      text += ")";
    }
    if (!isRoot && open) text += "{";
    for (const Reference<TestNode>& child : children) text += child->Render();
    if (!isRoot && open) text += "}";
    return text;
  }
};

// Copies by length, so the view needs no terminator and the node keeps no pointer into the
// document.
std::string Text(CStringView view) { return std::string(view.GetData(), view.GetSize()); }

Reference<Object> MakeNode(const Reference<Object>& parent, CStringView name, const XmlAttributes& attributes,
                           bool open) {
  auto* node = new (Vantor::Heap{}) TestNode();
  node->name = Text(name);
  node->open = open;
  for (const XmlAttribute& attribute : attributes)
    node->attributes.emplace_back(Text(attribute.Get<0>()), Text(attribute.Get<1>()));
  // The cast is unchecked. It holds because Scan passes a TestNode as the root and this factory
  // creates nothing else. The list takes a reference of its own, so the node stays alive after the
  // returned one is dropped.
  static_cast<TestNode*>(parent.Get())->children.emplace_back(node);
  return Reference<Object>(node);
}

Reference<TestNode> Scan(const std::string& document) {
  Reference<TestNode> root(new (Vantor::Heap{}) TestNode());
  const ArrayViewOfType<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(document.data()),
                                                   static_cast<unsigned int>(document.size()));
  // True is expected for the documents that stop the scan early as well, so an early stop shows
  // only in the tree.
  EXPECT_TRUE(ParseXml(bytes, XmlNodeFactory(&MakeNode), Reference<Object>(root.Get())));
  return root;
}

struct Case {
  const char* what;
  std::string document;
  std::string tree;
};

TEST(ParseXml, ReportsElementsAsTheTolerantRulesSay) {
  // In the row with > inside quotes, the tag ends at the first >, which leaves x with the value
  // "1, quote included; the rest, 2"/>, is plain text. Since the slash was cut off, the element
  // stays open and takes b as its child. The row on references shows a single decoding pass:
  // &amp;amp; becomes &amp; and not &.
  const Case cases[] = {
      {"declaration, both quotes, a leaf", "<?xml version=\"1.0\"?><a x=\"1\" y='2'><b/></a>", "a(x=1,y=2){b()}"},
      {"text content disappears", "<a>hello</a>", "a(){}"},
      {"a comment is an open element nothing closes", "<!-- note --><a/>", "!--(){a()}"},
      {"end tag names are not compared", "<a></b><c/>", "a(){}c()"},
      {"an empty tag is an open element without a name", "<><a/>", "(){a()}"},
      {"spaces around = and a trailing name without =", "<a b = 1 c=r d>", "a(b=1,c=r){}"},
      {"an apostrophe-quoted value keeps its space", "<a b='x y'/>", "a(b=x y)"},
      {"repeated attributes are all reported", "<a b=1 b=2/>", "a(b=1,b=2)"},
      {"a > inside quotes ends the tag", "<a x=\"1>2\"/><b/>", "a(x=\"1){b()}"},
      {"a lone opening quote stays in the value", "<a k=\"v w/>", "a(k=\"v)"},
      {"a bare value at the end loses trailing blanks", "<a k=v\t\t/>", "a(k=v)"},
      {"= with nothing after it", "<a k= />", "a()"},
      {"a record inside an element", "<a>\n#volume 0.5\n</a>", "a(){volume(value=0.5)}"},
      {"a record without a value is ignored", "<a>\n#volume\n</a>", "a(){}"},
      {"a record without a line feed is ignored", "<a>\n#volume 0.5", "a(){}"},
      {"a record value is trimmed, CR included", "#gain   -3 dB \r\n", "gain(value=-3 dB)"},
      {"a record swallows the tags on its line", "#note <a/>\n<b/>", "note(value=<a/>)b()"},
      {"a record starting with a slash closes", "<a>\n#/\n<b/>", "a(){}b()"},
      {"< without > is text", "<a/><b", "a()"},
      {"< as the last byte", "<a/><", "a()"},
      {"# as the last byte", "<a/>#", "a()"},
      {"the first > after the first <", "<<a/>", "<a()"},
      {"references are decoded in values", "<a x=\"&lt;&amp;&gt;&quot;&apos;\" y='&amp;amp;' z=&unknown; w=&amp/>",
       "a(x=<&>\"',y=&amp;,z=&unknown;,w=&amp)"},
      {"a record value is decoded", "#say a&quot;b\n", "say(value=a\"b)"},
      {"an empty document", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.document)->Render(true), c.tree) << c.what;
}

TEST(ParseXml, AnyWhiteSpaceEndsANameOrABareValue) {
  // Only a plain space used to end a name: the tab or line break became part
  // of it, and the attributes with it.
  const Case cases[] = {
      {"a tab after the name", "<leaf\tc=\"3\"/>", "leaf(c=3)"},
      {"a line feed after the name", "<node\n  a='1'\n  b='2'>\n</node>", "node(a=1,b=2){}"},
      {"a carriage return after the name", "<leaf\r\nc=\"3\"/>", "leaf(c=3)"},
      {"a tab between bare values", "<leaf a=1\tb=2/>", "leaf(a=1,b=2)"},
      {"a tab after a record's name", "#gain\t-3\n", "gain(value=-3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.document)->Render(true), c.tree) << c.what;
}

TEST(ParseXml, StopsAtTheFirstErrorAndKeepsWhatItBuilt) {
  // In the first row a and b exist when the tag starting with a space ends the scan, so d and e
  // never appear. In the third, </x> closes the root itself and </y> finds nothing left to close.
  const Case cases[] = {
      {"a tag starting with a space", "<a><b/>< c><d/></a><e/>", "a(){b()}"},
      {"a record starting with a space", "<a/># x y\n<b/>", "a()"},
      {"an end tag after the root was closed", "<a/></x></y><b/>", "a()"},
      {"a leaf tag of just a space", "<a/>< /><b/>", "a()"},
      {"a tag starting with a tab", "<a/><\tb/><c/>", "a()"},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.document)->Render(true), c.tree) << c.what;
}

TEST(ParseXml, ReleasesLeavesAndOpenElementsAndTheRoot) {
  // An element left open at the end is released with the scan.
  const Reference<TestNode> root = Scan("<a><b/><c>");
  // Must be an ASSERT: the indexing below relies on this shape.
  ASSERT_EQ(root->Render(true), "a(){b()c(){}}");
  EXPECT_EQ(root->GetRetainCount(), 1u);
  const TestNode& a = *root->children[0];
  EXPECT_EQ(a.GetRetainCount(), 1u);
  EXPECT_EQ(a.children[0]->GetRetainCount(), 1u);
  EXPECT_EQ(a.children[1]->GetRetainCount(), 1u);
}

TEST(ParseXml, NestingDeeperThanTheLimitStopsTheScan) {
  std::string document;
  for (unsigned int i = 0; i < kMaxXmlDepth; ++i) document += "<a>";
  // The leaf still fits inside the deepest allowed element. The next open tag exceeds the limit
  // and ends the scan, so c is missing too and the deepest node has one child.
  document += "<leaf/><a><c/>";
  const Reference<TestNode> root = Scan(document);
  const TestNode* node = root.Get();
  unsigned int depth = 0;
  for (; !node->children.empty() && node->children[0]->name == "a"; node = node->children[0].Get()) ++depth;
  EXPECT_EQ(depth, kMaxXmlDepth);
  ASSERT_EQ(node->children.size(), 1u);
  EXPECT_EQ(node->children[0]->name, "leaf");
}

TEST(ParseXml, LongInputWithoutTerminatorsStaysQuick) {
  // Without remembering a missing terminator, every "<" and "#" would search the rest again.
  std::string document = "<a/>";
  // No > or line feed follows these 800,000 bytes. Searching to the end from each of them would
  // take about 320 billion steps, which would show as a very long run.
  document.append(400000, '<');
  document.append(400000, '#');
  EXPECT_EQ(Scan(document)->Render(true), "a()");
}

}  // namespace
}  // namespace Vantor::File::Detail
