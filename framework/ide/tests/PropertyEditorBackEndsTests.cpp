/*
 * Edits trees through the XML, property-sheet and binary back ends and compares what comes out.
 * Read builds a tree from text, Describe flattens what a back end shows into one string, and Pack
 * writes the tree as text again for a second Read. The text back ends name attributes through a
 * key map kept in the root, so tests without an editor call Prepare on a tree they have read
 * before they expect names. The later tests put such trees into an editor and compare Encode
 * snapshots across Command+Z and Command+Y.
 */
#include "framework/ide/PropertyEditorBackEnds.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Flags.h"
#include "framework/core/Hex.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/core/file/XML.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file back ends over trees the landed readers make. The text trees:
//
//   sheet (root)                       XML document (root)
//   ├ keymap (no child)                ├ keymap (no child)
//   ├ @Panel main   width              └ doc
//   ├ @Button ok    label                ├ panel  id=main width
//   └ @Button cancel label               ├ button id=ok label
//                                        └ button id=cancel label
//
// The round trips guard two faults of the first design: the key map was one
// of the root's children, so an edit of them stored it under a position key
// (the sheet went back without names, the XML without attributes) and
// removing it freed the map every node pointed at; and Encode and Decode were
// left empty, so each undo step restored nothing while Command+Z said it had.

namespace Vantor::IDE::Detail {
namespace {

using Interface = PropertyEditor::Interface;
using Children = Interface::Children;
using iBinary = PropertyEditorImpl::iBinary;
using Bytes = File::PropertySheet::Bytes;

// The first line with its line break is 15 characters long, and a later test skips it with kSheet
// + 15 to wrap the three entries in a group. A change to that line has to change the offset too.
constexpr char kSheet[] =
    "#propertysheet\n"
    "@Panel main:\n{\n\twidth: 120;\n};\n"
    "@Button ok:\n{\n\tlabel: OK;\n};\n"
    "@Button cancel:\n{\n\tlabel: Cancel;\n};\n";

// Holds one top element, so the nodes that the tests edit sit one level lower than in the sheet,
// where they are directly under the root.
constexpr char kDocument[] =
    "<doc>\n"
    "\t<panel id=\"main\" width=\"120\"/>\n"
    "\t<button id=\"ok\" label=\"OK\"/>\n"
    "\t<button id=\"cancel\" label=\"Cancel\"/>\n"
    "</doc>\n";

// This view and the one from Bytes8 take their length from the string and not from a terminator,
// so the bytes 01 00 ff keep the zero in the middle. The string has to outlive the view.
CStringView View(const std::string& text) { return CStringView(text.data(), static_cast<unsigned int>(text.size())); }
ArrayViewOfType<const unsigned char> Bytes8(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}
std::string Text(ArrayViewOfType<const unsigned char> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}
std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

// The outcome of the parse is not looked at here: text that fails to unpack shows up as a tree
// whose description differs from the expected one.
Reference<Data::Dynamic> Read(const File::Format& format, const std::string& text) {
  Reference<Data::Dynamic> root(new (Heap{}) Data::Dynamic());
  format.OnUnpack(Bytes8(text), *root, File::ErrorHandler());
  return root;
}

std::string Pack(const File::Format& format, Data::Dynamic& root) {
  Array<unsigned char> bytes;
  format.OnPack(root, bytes);
  return Text(bytes.GetView());
}

/// The back end's view of a node: its attributes "name=value" in order, then its children in brackets.
std::string Describe(const Interface& backEnd, Data::Dynamic& node) {
  // Attributes are parted by spaces, then each child is described by the same method. A leaf with
  // id a gives "id=a", and a node with two leaves gives "id=group label=G(id=a,id=b)".
  std::string text;
  for (const Interface::Attribute& attribute : backEnd.GetAttributes(node)) {
    // The value is appended as text whatever its type, so the type is checked here: the back ends
    // are expected to report each attribute as a string, raw bytes included.
    EXPECT_EQ(attribute.Get<0>(), Interface::kCString);
    text += (text.empty() ? "" : " ") + Text(attribute.Get<1>().GetView()) + "=" + Text(attribute.Get<2>().GetView());
  }
  const Children children = backEnd.GetChildren(node);
  if (children.Empty()) return text;
  text += "(";
  for (unsigned int i = 0; i < children.GetSize(); ++i) text += (i ? "," : "") + Describe(backEnd, *children[i]);
  return text + ")";
}

/// The child of node whose "id" is id.
Data::Dynamic& Child(const Interface& backEnd, Data::Dynamic& node, const std::string& id) {
  // Scans the direct children and takes the first match. The list is a temporary, so the returned
  // reference depends on the tree still holding the child.
  for (const Reference<Data::Dynamic>& child : backEnd.GetChildren(node))
    for (const Interface::Attribute& attribute : backEnd.GetAttributes(*child))
      if (Text(attribute.Get<1>().GetView()) == "id" && Text(attribute.Get<2>().GetView()) == id) return *child;
  // A failed search still has to return a reference. With node itself the test is marked as failed
  // but runs on, and later edits land on the parent.
  ADD_FAILURE() << "no child " << id;
  return node;
}

void Set(const Interface& backEnd, Data::Dynamic& node, const std::string& name, const std::string& value) {
  backEnd.SetAttribute(node, Interface::kCString, View(name), Bytes8(value));
}

std::string WriteFile(const std::string& name, const std::string& content) {
  const std::string path = ::testing::TempDir() + name;
  // The stream is a temporary, so the file is closed at the end of this statement, before another
  // program opens the path. Binary mode keeps line breaks and raw bytes unchanged.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

/// What a shell command prints.
std::string Output(const std::string& command) {
  std::string out;
  // A command that can't be started gives an empty string, which then fails the caller's
  // comparison.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    // fgets fills at most 255 characters and a terminator, so a longer line arrives in pieces that
    // are joined again here.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

class BackEndTest : public GLX::Testing::HeldLibraryTest {};

TEST_F(BackEndTest, ThePublishedBackEndsAreTheFileBackEnds) {
  EXPECT_NE(dynamic_cast<PropertyEditorImpl::iXML*>(&PropertyEditor::kXML), nullptr);
  EXPECT_NE(dynamic_cast<PropertyEditorImpl::iPropertySheet*>(&PropertyEditor::kPropertySheet), nullptr);
  EXPECT_NE(dynamic_cast<iBinary*>(&PropertyEditor::kBinary), nullptr);
  for (const Interface* backEnd : {&PropertyEditor::kXML, &PropertyEditor::kPropertySheet, &PropertyEditor::kBinary})
    EXPECT_EQ(backEnd->GetFlags(), 6u);
  // Null nodes are compared by address: the sheet's is the null File::PropertySet, while XML and
  // binary share the null Data::Dynamic.
  EXPECT_EQ(&PropertyEditor::kPropertySheet.GetNull(), Vantor::Detail::NullInstance<File::PropertySet>::instance);
  EXPECT_EQ(&PropertyEditor::kXML.GetNull(), Vantor::Detail::NullInstance<Data::Dynamic>::instance);
  EXPECT_EQ(&PropertyEditor::kBinary.GetNull(), Vantor::Detail::NullInstance<Data::Dynamic>::instance);
}

TEST_F(BackEndTest, APropertySheetEditedIsWrittenWithEveryNameAndReadsBackAsEdited) {
  const Interface& sheet = PropertyEditor::kPropertySheet;
  const File::Format& format = File::PropertySheet::kStringFormat;
  Reference<Data::Dynamic> root = Read(format, kSheet);
  sheet.Prepare(*root);
  // The word after @ becomes type and the one behind it becomes id, so "@Button ok:" with a label
  // shows three attributes, with type after the entry's own properties.
  EXPECT_EQ(Describe(sheet, *root),
            "(id=main width=120 type=Panel,id=ok label=OK type=Button,id=cancel label=Cancel type=Button)")
      << "the key map is no child";

  Data::Dynamic& ok = Child(sheet, *root, "ok");
  Data::Dynamic& cancel = Child(sheet, *root, "cancel");
  Set(sheet, ok, "label", "Fine");
  Set(sheet, cancel, "colour", "blue");
  // children keeps the first order: main, ok, cancel. The first call below stores cancel, main,
  // ok; the second indexes the same old list, so children[2], children[1] stores cancel, ok and
  // drops main.
  const Children children = sheet.GetChildren(*root);
  sheet.SetChildren(*root, Children{children[2], children[0], children[1]});
  sheet.SetChildren(*root, Children{children[2], children[1]});
  const std::string edited = Describe(sheet, *root);
  // A changed attribute keeps its place, as label does in ok, while a new one goes to the end, as
  // colour does behind type.
  EXPECT_EQ(edited, "(id=cancel label=Cancel type=Button colour=blue,id=ok label=Fine type=Button)");

  const std::string text = Pack(format, *root);
  // A key without a known name is shown as $ and eight hex digits, so a $ in the text would mean
  // that the names did not reach the writer.
  EXPECT_EQ(text.find('$'), std::string::npos) << "no name written as its key:\n" << text;
  for (const char* name : {"cancel", "ok", "label", "colour"}) EXPECT_NE(text.find(name), std::string::npos) << name;
  // Nothing but the text carries over from the first tree, so the second one needs its own Prepare
  // before its names can be compared.
  Reference<Data::Dynamic> again = Read(format, text);
  sheet.Prepare(*again);
  EXPECT_EQ(Describe(sheet, *again), edited) << text;
}

TEST_F(BackEndTest, AnXmlDocumentEditedIsWellFormedWithEveryAttributeAndReadsBackAsEdited) {
  const Interface& xml = PropertyEditor::kXML;
  Reference<Data::Dynamic> root = Read(File::kXML, kDocument);
  xml.Prepare(*root);
  // The document's one element, stored again under a position key: the key map stays where it is.
  xml.SetChildren(*root, xml.GetChildren(*root));
  // This is an ASSERT because the next line indexes the list.
  ASSERT_EQ(xml.GetChildren(*root).GetSize(), 1u) << "the key map is no child";
  Data::Dynamic& doc = *xml.GetChildren(*root)[0];
  // An element's tag is shown as its type, so doc, which has no attributes in the text, still
  // shows one.
  EXPECT_EQ(Describe(xml, doc),
            "type=doc(id=main width=120 type=panel,id=ok label=OK type=button,id=cancel label=Cancel type=button)")
      << "elements below the root are named through the document's key map";

  Set(xml, Child(xml, doc, "ok"), "label", "Fine");
  Set(xml, Child(xml, doc, "cancel"), "colour", "blue");
  const Children children = xml.GetChildren(doc);
  xml.SetChildren(doc, Children{children[2], children[1]});
  const std::string edited = Describe(xml, *root);

  const std::string text = Pack(File::kXML, *root);
  // Well-formed text could still lack an attribute, so both edits are searched for in their
  // written form too.
  EXPECT_NE(text.find("colour=\"blue\""), std::string::npos) << text;
  EXPECT_NE(text.find("label=\"Fine\""), std::string::npos) << text;
  const std::string written = WriteFile("edited.xml", text);
  // xmllint returns 0 when the file is well formed, and --noout keeps it from printing the
  // document. The tool has to be on the path: a shell that can't find it returns non-zero, which
  // fails the test.
  EXPECT_EQ(std::system(("xmllint --noout " + written).c_str()), 0) << text;
  std::remove(written.c_str());
  Reference<Data::Dynamic> again = Read(File::kXML, text);
  xml.Prepare(*again);
  EXPECT_EQ(Describe(xml, *again), edited) << text;
}

TEST_F(BackEndTest, RemovingEveryChildOfTheRootKeepsTheKeyMapThatNodesHold) {
  for (const Interface* backEnd : {&PropertyEditor::kPropertySheet, &PropertyEditor::kXML}) {
    const bool isSheet = backEnd == &PropertyEditor::kPropertySheet;
    Reference<Data::Dynamic> root = isSheet ? Read(File::PropertySheet::kStringFormat, kSheet) : Read(File::kXML, kDocument);
    backEnd->Prepare(*root);
    // Both text back ends keep the map at the same key, so the sheet format's GetKeyMap serves the
    // XML tree too.
    Data::Dynamic* keyMap = File::PropertySheet::Format::GetKeyMap(*root);
    ASSERT_NE(keyMap, nullptr);
    // The reference keeps the node alive after SetChildren drops it from the tree and after root
    // is let go below.
    const Reference<Data::Dynamic> first = backEnd->GetChildren(*root)[0];
    backEnd->SetChildren(*root, Children());
    EXPECT_TRUE(backEnd->GetChildren(*root).Empty());
    // Pointers are compared, not contents: a map rebuilt with the same names would fail here,
    // since the nodes refer to the old one.
    EXPECT_EQ(File::PropertySheet::Format::GetKeyMap(*root), keyMap) << "the key map stays at its key";
    // The removed node still names its attributes: it holds the map, which outlives the document.
    root = Reference<Data::Dynamic>();
    // Neither text contains colour, so this shows that the removed node can still learn a new
    // name, not just read the old ones.
    Set(*backEnd, *first, "colour", "blue");
    EXPECT_NE(Describe(*backEnd, *first).find("colour=blue"), std::string::npos) << Describe(*backEnd, *first);
    EXPECT_EQ(TextBackEnd::KeyMapOf(*TextBackEnd::KeyMapOf(*first)), nullptr) << "the map holds no link of its own";
  }
}

TEST_F(BackEndTest, AnUnlinkedTextNodeShowsItsKeysAsHexAndANewNameShowsOnceLinked) {
  for (const Interface* backEnd : {&PropertyEditor::kPropertySheet, &PropertyEditor::kXML}) {
    // A node fresh from CreateNode is in no tree yet and has no key map that could turn its keys
    // into names.
    Reference<Data::Dynamic> loose(backEnd->CreateNode());
    Set(*backEnd, *loose, "type", "Item");
    EXPECT_EQ(Describe(*backEnd, *loose), "$07bd9e7c=Item");

    // A node stored by SetChildren learns the document's map, and a new name goes into it.
    Reference<Data::Dynamic> root = Read(File::PropertySheet::kStringFormat, kSheet);
    backEnd->Prepare(*root);
    // SetChildren replaces the whole list, so the new node is appended to a copy of the current
    // one. The sheet's tree serves the XML back end here as well.
    Children children = backEnd->GetChildren(*root);
    children.Append(loose);
    backEnd->SetChildren(*root, children);
    Set(*backEnd, *loose, "colour", "blue");
    // The entry stored before the link reads as type now: its key is the same, and the sheet's map
    // already has that name.
    EXPECT_EQ(Describe(*backEnd, *loose), "type=Item colour=blue");
  }
}

TEST_F(BackEndTest, RemoveAttributeFindsTheAttributeByItsNameAlone) {
  const Interface& sheet = PropertyEditor::kPropertySheet;
  Reference<Data::Dynamic> root = Read(File::PropertySheet::kStringFormat, kSheet);
  sheet.Prepare(*root);
  Data::Dynamic& ok = Child(sheet, *root, "ok");
  // The attributes are strings, yet kUInt8 is passed, because the type must take no part in the
  // search. A name that isn't there leaves the node as it was.
  sheet.RemoveAttribute(ok, Interface::kUInt8, View("missing"));
  EXPECT_EQ(Describe(sheet, ok), "id=ok label=OK type=Button");
  sheet.RemoveAttribute(ok, Interface::kUInt8, View("label"));
  EXPECT_EQ(Describe(sheet, ok), "id=ok type=Button");
}

// ---- iBinary

Reference<File::PropertySet> BinaryNode(const std::string& id) {
  // The cast relies on the binary back end creating File::PropertySet nodes. An empty id sets no
  // id attribute at all, which gives the tests nodes without one.
  Reference<File::PropertySet> node(static_cast<File::PropertySet*>(PropertyEditor::kBinary.CreateNode()));
  if (!id.empty()) Set(PropertyEditor::kBinary, *node, "id", id);
  return node;
}

TEST_F(BackEndTest, BinaryNamesAreKeptInTheNodesNameTable) {
  const Interface& binary = PropertyEditor::kBinary;
  Reference<File::PropertySet> node = BinaryNode("");
  Set(binary, *node, "name", "Lead");
  // The length is given because the literal has a zero inside; without it the string would end
  // after the first byte.
  Set(binary, *node, "gain", std::string("\x01\x00\xff", 3));
  // A byte entry nobody named shows its key's bytes.
  Array<unsigned char> x;
  x.Append(Bytes8("x"));
  // Storing through Setter goes past SetAttribute, so no name for this key enters the table. The
  // bare hex digits come without the $ of the text back ends.
  Data::Detail::Setter<Array<unsigned char>>::Set(*node, Key32("type"), x);
  // Attributes come back in the order of their key values, which the names don't reveal, so each
  // expected piece is paired with its key and the pairs are sorted.
  std::vector<std::pair<unsigned int, std::string>> expected = {
      {Key32("type").GetValue(), "07bd9e7c=x"},
      {Key32("name").GetValue(), "name=Lead"},
      {Key32("gain").GetValue(), "gain=" + std::string("\x01\x00\xff", 3)}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Describe(binary, *node), expected[0].second + " " + expected[1].second + " " + expected[2].second)
      << "in key order";

  // The table is a byte entry of the same node, yet the description above has three attributes and
  // not four: the back end leaves its own entry out.
  const Bytes* table = Data::Detail::Setter<Array<unsigned char>>::Find(*node, Address::Of<Bytes>(iBinary::kNameTableKey));
  ASSERT_NE(table, nullptr);
  const std::string path = WriteFile("names.bin", Text(table->GetValue().GetView()));
  // Reads the table independently of the back end: a 32-bit little-endian count, then for each
  // entry a 32-bit key, a 16-bit length and the name. Two names of four letters take 4 + 2 * (6 +
  // 4) = 24 bytes. The last line tells whether the entries fill the table exactly. The script
  // stands in shell double quotes, so it uses single ones inside.
  const std::string decoded = Output(
      "python3 -c \"import struct,sys\n"
      "b=open(sys.argv[1],'rb').read()\n"
      "(n,)=struct.unpack_from('<I',b,0);o=4\n"
      "for i in range(n):\n"
      "  k,l=struct.unpack_from('<IH',b,o);o+=6\n"
      "  print('%08x %s'%(k,b[o:o+l].decode()));o+=l\n"
      "print('end' if o==len(b) else 'left')\" " + path);
  std::remove(path.c_str());
  char gain[9], name[9];
  std::snprintf(gain, sizeof gain, "%08x", Key32("gain").GetValue());
  std::snprintf(name, sizeof name, "%08x", Key32("name").GetValue());
  // The table is in key order as well, so the order of the two lines is worked out from the keys
  // and not assumed.
  const bool gainFirst = Key32("gain").GetValue() < Key32("name").GetValue();
  const std::string gainLine = std::string(gain) + " gain\n", nameLine = std::string(name) + " name\n";
  EXPECT_EQ(decoded, (gainFirst ? gainLine + nameLine : nameLine + gainLine) + "end\n");
}

TEST_F(BackEndTest, BinaryChildrenAreFiledByTheKeyOfTheirId) {
  const Interface& binary = PropertyEditor::kBinary;
  Reference<File::PropertySet> root = BinaryNode("root");
  Reference<File::PropertySet> first = BinaryNode("same"), second = BinaryNode("same");
  Reference<File::PropertySet> loose = BinaryNode(""), other = BinaryNode("");
  Set(binary, *second, "which", "second");
  Set(binary, *other, "which", "other");
  // Four children go in and two keys come out: first and second share the key of "same", while
  // loose and other have no id and share the default key.
  binary.SetChildren(*root, Children{first, second, loose, other});

  const Children children = binary.GetChildren(*root);
  ASSERT_EQ(children.GetSize(), 2u) << "equal ids collapse, so do missing ones";
  const Key32 same("same");
  // Children are listed by key value, so the place of each survivor depends on whether the key of
  // "same" is below the default one.
  const bool sameFirst = same.GetValue() < 5381u;
  EXPECT_EQ(children[sameFirst ? 0 : 1].Get(), second.Get()) << "the later child with an id wins";
  EXPECT_EQ(children[sameFirst ? 1 : 0].Get(), other.Get()) << "children without an id share 5381";
  Vantor::Object* at5381 = nullptr;
  root->OnQueryObject(Address::Of<Data::Dynamic>(Key32()), at5381);
  EXPECT_EQ(at5381, other.Get());
  EXPECT_NE(Data::Detail::Setter<Array<unsigned char>>::Find(*root, Address::Of<Bytes>(iBinary::kNameTableKey)), nullptr);
}

TEST_F(BackEndTest, BinaryNodesMadeByTheBackEndAreSetsThatItsListenersHear) {
  const Interface& binary = PropertyEditor::kBinary;
  Reference<File::PropertySet> root = BinaryNode("root");
  std::vector<unsigned int> heard;
  // The reference keeps the listener alive while SetChildren runs. The callback writes to heard,
  // which is declared earlier and so outlives it.
  const Reference<Vantor::Object> listener =
      binary.CreateListener(*root, [&heard](Interface::Notification code) { heard.push_back(code); });
  binary.SetChildren(*root, Children{BinaryNode("a")});
  EXPECT_EQ(binary.GetChildren(*root).GetSize(), 1u);
  EXPECT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), Interface::kChanged);
  Data::Dynamic plain;
  EXPECT_EQ(binary.CreateListener(plain, [](Interface::Notification) {}).Get(),
            Reference<Vantor::Object>().Get())
      << "the null object for a node that is no property set";
}

// ---- Undo through the editor

/// A tree shown in an editor with node and attribute editing, edited, then
/// taken back and forth with Command+Z and Command+Y.
class UndoTest : public GLX::Testing::HeldLibraryTest {
 protected:
  // The library has to be up before the locator is attached. The inner block releases the file
  // system lock before the editor is created.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    holder = new (Heap{}) GLX::Object();
    editor = &static_cast<PropertyEditorImpl&>(PropertyEditor::Create(true, true));
    editor->SetParent(*holder);
  }
  // Lets go of the editor before its parent, and of both before the library is taken down: the
  // reverse of SetUp.
  void TearDown() override {
    editor = nullptr;
    holder = nullptr;
    HeldLibraryTest::TearDown();
  }
  void Pass() { GLX::Core::Object::Internal::Refresh(*editor); }
  bool Key(System::KeyCode key) {
    Reference<GLX::Event> msg(new (Heap{}) GLX::Event(GLX::MsgID::kKeyDown));
    Data::Detail::Setter<System::KeyCode>::Set(*msg, GLX::Property::kKeycode, key);
    Data::Detail::Setter<Flags<std::uint8_t>>::Set(*msg, GLX::Property::kModifiers,
                                                  Flags<std::uint8_t>(System::kModifierCommand));
    return !GLX::Core::IsNull(editor->GetTree().Emit(*msg));
  }
  // Returns the encoding as a string so that two states can be compared byte for byte, which is
  // stricter than comparing descriptions.
  std::string Snapshot(const Interface& backEnd, Data::Dynamic& root) {
    Array<unsigned char> bytes;
    Data::Encoder encoder(bytes);
    backEnd.Encode(root, encoder);
    return Text(bytes.GetView());
  }
  /// Edits the root's first child's children through the editor: a node
  /// removed, then a property changed; each step undone and redone.
  void Check(const Interface& backEnd, Data::Dynamic& root) {
    editor->SetData(backEnd, root);
    Pass();
    const std::string before = Snapshot(backEnd, root);
    ASSERT_GT(before.size(), 4u);
    Data::Dynamic& parent = *backEnd.GetChildren(root)[0];
    editor->RemoveNode(*backEnd.GetChildren(parent)[0]);
    const std::string removed = Snapshot(backEnd, root);
    ASSERT_NE(removed, before);
    {
      // The block ends the transaction, so the change is a finished step before the snapshot is
      // taken and Command+Z is sent.
      const PropertyEditorImpl::Transaction step(*editor);
      // After the removal child 0 is the former child 1: in the XML case the panel is gone and the
      // button ok gets the new label.
      Set(backEnd, *backEnd.GetChildren(*backEnd.GetChildren(root)[0])[0], "label", "Edited");
    }
    const std::string edited = Snapshot(backEnd, root);
    ASSERT_NE(edited, removed);

    // The states so far are before, removed and edited. Two undos walk back through them and two
    // redos forward, each compared with the snapshot taken when that state first existed.
    EXPECT_TRUE(Key(System::kKeyZ));
    EXPECT_EQ(Snapshot(backEnd, root), removed);
    EXPECT_TRUE(Key(System::kKeyZ));
    EXPECT_EQ(Snapshot(backEnd, root), before) << "the first step taken back";
    Pass();
    // References such as parent, taken before the undo, no longer lead into the tree; root is
    // still the same object.
    EXPECT_EQ(&editor->GetFocus(), &root) << "the decoded tree is new: the focus is on the root";
    EXPECT_TRUE(Key(System::kKeyY));
    EXPECT_EQ(Snapshot(backEnd, root), removed);
    EXPECT_TRUE(Key(System::kKeyY));
    EXPECT_EQ(Snapshot(backEnd, root), edited);
    // Names survive a decoding: the tree is linked to the new key map.
    const std::string shown = Describe(backEnd, root);
    EXPECT_NE(shown.find("label=Edited"), std::string::npos) << shown;
  }

  Reference<GLX::Object, false> holder;
  Reference<PropertyEditorImpl, false> editor;
};

TEST_F(UndoTest, APropertySheetStepIsTakenBackAndForthExactly) {
  // Check edits the children of the root's first child, and in kSheet that node has none. Wrapping
  // the entries in a group gives them the depth they have below doc in the XML.
  const std::string wrapped = "#propertysheet\n@Group all:\n{\n" + std::string(kSheet + 15) + "};\n";
  Reference<Data::Dynamic> root = Read(File::PropertySheet::kStringFormat, wrapped);
  Check(PropertyEditor::kPropertySheet, *root);
}

TEST_F(UndoTest, AnXmlStepIsTakenBackAndForthExactly) {
  Reference<Data::Dynamic> root = Read(File::kXML, kDocument);
  Check(PropertyEditor::kXML, *root);
}

TEST_F(UndoTest, ABinaryStepIsTakenBackAndForthExactly) {
  const Interface& binary = PropertyEditor::kBinary;
  Reference<File::PropertySet> root = BinaryNode("root");
  Reference<File::PropertySet> group = BinaryNode("group");
  Reference<File::PropertySet> a = BinaryNode("a"), b = BinaryNode("b");
  Set(binary, *a, "label", "A");
  Set(binary, *b, "label", "B");
  binary.SetChildren(*group, Children{a, b});
  binary.SetChildren(*root, Children{group});
  Check(binary, *root);
  EXPECT_TRUE(binary.GetChildren(*root)[0]->IsA<File::PropertySet>()) << "decoded levels are sets again";
}

// Children stored from position 0 sat in front of the key map, where no
// reader puts them: the redone sheet read back in another order and packed
// to other bytes than the edit had.
TEST_F(UndoTest, TheRootsChildrenReorderedRedoToTheSameBytes) {
  // The XML text has three elements at the top level because the order under test is that of the
  // root's own children, and kDocument has just one there.
  for (const Interface* backEnd : {&PropertyEditor::kPropertySheet, &PropertyEditor::kXML}) {
    Reference<Data::Dynamic> root = backEnd == &PropertyEditor::kXML ? Read(File::kXML, "<a/>\n<b/>\n<c/>\n")
                                                                      : Read(File::PropertySheet::kStringFormat, kSheet);
    editor->SetData(*backEnd, *root);
    Pass();
    const std::string before = Snapshot(*backEnd, *root);
    {
      const PropertyEditorImpl::Transaction step(*editor);
      const Children children = backEnd->GetChildren(*root);
      // Turns a, b, c into c, a, b, so each child changes its place.
      backEnd->SetChildren(*root, Children{children[2], children[0], children[1]});
    }
    const std::string after = Snapshot(*backEnd, *root);
    ASSERT_NE(after, before);
    EXPECT_TRUE(Key(System::kKeyZ));
    EXPECT_EQ(Snapshot(*backEnd, *root), before);
    EXPECT_TRUE(Key(System::kKeyY));
    EXPECT_EQ(Snapshot(*backEnd, *root), after);
  }
}

// A pasted set holds its levels as plain nodes, as every decoded set does;
// children that had to be property sets vanished from the tree after a paste.
TEST_F(UndoTest, ABinaryNodePastedShowsTheCopiedChildren) {
  const Interface& binary = PropertyEditor::kBinary;
  Reference<File::PropertySet> root = BinaryNode("root");
  Reference<File::PropertySet> group = BinaryNode("group"), target = BinaryNode("target");
  Set(binary, *group, "label", "G");
  binary.SetChildren(*group, Children{BinaryNode("a"), BinaryNode("b")});
  binary.SetChildren(*root, Children{group, target});
  editor->SetData(binary, *root);
  Pass();
  editor->CopyNode(*group);
  // The paste writes into target itself, so the same reference can be described afterwards. Its
  // own id is overwritten by the copied one.
  editor->PasteNode(*target);
  EXPECT_EQ(Describe(binary, *target), "id=group label=G(id=a,id=b)") << "the copied node, children and all";
  // The plain levels edit like any node.
  ASSERT_EQ(binary.GetChildren(*target).GetSize(), 2u);
  Set(binary, *binary.GetChildren(*target)[0], "label", "A");
  EXPECT_NE(Describe(binary, *target).find("id=a label=A"), std::string::npos) << Describe(binary, *target);
}

TEST_F(UndoTest, DamagedBytesLeaveTheTreeAsItWas) {
  for (const Interface* backEnd : {&PropertyEditor::kBinary, &PropertyEditor::kPropertySheet}) {
    // The new node is held by a temporary that ends with this statement; root takes its own hold
    // before that.
    Reference<Data::Dynamic> root = backEnd == &PropertyEditor::kBinary
                                        ? Reference<Data::Dynamic>(BinaryNode("root").Get())
                                        : Read(File::PropertySheet::kStringFormat, kSheet);
    backEnd->Prepare(*root);
    const std::string before = Snapshot(*backEnd, *root);
    // Read as a 32-bit little-endian length, the first four bytes say 200, while just two bytes
    // follow.
    const unsigned char cut[] = {200, 0, 0, 0, 1, 2};
    Data::Decoder decoder(ArrayViewOfType<const unsigned char>(cut, sizeof cut));
    backEnd->Decode(*root, decoder);
    EXPECT_EQ(Snapshot(*backEnd, *root), before);
  }
}

}  // namespace
}  // namespace Vantor::IDE::Detail
