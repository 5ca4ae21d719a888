/*
 * Packs script data into the framework's file formats, unpacks it again and compares the lines the
 * script prints with those expected. A script is joined from string pieces: the first declares the
 * store, the middle encodes it into x and decodes x into back, and the last reads back, so the
 * variable names must agree across the pieces. Outside programs check the written XML and build a
 * RIFF file by hand. Failed conversions are counted in the harness's log.
 */
#include "framework/core/ObjectOf.h"
#include "framework/core/Conversions.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/file/WholeFile.h"
#include "framework/script/bindings/FileFunctions.h"
#include "framework/script/bindings/tests/FileFixture.h"

#include <algorithm>
#include <cstdlib>

// Script data through the framework's formats: "EncodeFormat" and
// "DecodeFormat" as scripts call them, and the conversion beneath them.

namespace Vantor::VM::Testing {
namespace {

// Adds the quotes and escapes nothing, so text must hold no quote or backslash of its own.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Counts lines, not hits: a line that holds the needle twice adds one. The lines belong to the
// harness and not to one test, so clear them before the action whose log is to be counted.
size_t CountLines(const std::string& needle) {
  const auto& lines = ScriptHarness::MachineLines();
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(needle) != std::string::npos;
  }));
}

// The tree of three levels every XML case writes, names in its key map.
const char kTree[] =
    "Dynamic km; km['name'] = \"name\"; km['colour'] = \"colour\"; km['size'] = \"size\";\n"
    "Dynamic c; c['type'] = \"level3\"; c['size'] = \"small\";\n"
    "Dynamic b; b['type'] = \"level2\"; b['colour'] = \"red\"; b['c'] = c;\n"
    "Dynamic a; a['type'] = \"level1\"; a['name'] = \"first\"; a['b'] = b;\n"
    "Dynamic root; root['a'] = a; root[File::kKeyMap] = km;\n";

// Prints each node's tag and attribute below the root, three levels down,
// the key map passed over.
const char kWalk[] =
    "foreach @Dynamic (k1, n1 : back) { if (k1 != File::kKeyMap) {\n"
    "  String t1 = n1['type']; String v1 = n1['name']; Print(t1); Print(v1);\n"
    "  foreach @Dynamic (k2, n2 : n1) { String t2 = n2['type']; String v2 = n2['colour']; Print(t2); Print(v2);\n"
    "    foreach @Dynamic (k3, n3 : n2) { String t3 = n3['type']; String v3 = n3['size']; Print(t3); Print(v3); }\n"
    "  } } }\n";

// The script prints eight lines: 1 for the save, a type and an attribute for each of the three
// levels, and 1 for the last comparison, where encoding the decoded store gave the same bytes as
// the first time.
TEST_F(FileScriptTest, XmlOfAThreeLevelTreeIsWellFormedNamesEveryKeyAndReadsBack) {
  const std::string path = folder + "/tree.xml";
  const std::string script = std::string(kTree) +
                             "Array@UInt8 x = File::EncodeFormat(File::kXML, root); Print(File::Save(" + Quoted(path) +
                             ", x));\n"
                             "Dynamic back = File::DecodeFormat(File::kXML, x);\n" +
                             kWalk +
                             "Array@UInt8 y = File::EncodeFormat(File::kXML, back);\n"
                             "Print(Data::BytesToHex(x, 0ub) == Data::BytesToHex(y, 0ub));\n";
  EXPECT_EQ(Output(script), (Lines{"1", "level1", "first", "level2", "red", "level3", "small", "1"}));
  // Exit status 0 means well-formed. A shell that can't find xmllint answers with another status,
  // so the tool must be installed for this to pass.
  EXPECT_EQ(std::system(("xmllint --noout " + path + " 2>/dev/null").c_str()), 0) << Read(path);
  // iter() yields the root element first and then goes down, so the tags come in the order of the
  // levels; the attributes are sorted so that their order in the file doesn't matter. The root
  // element is level1: the script's root store gives no element of its own.
  EXPECT_EQ(Python("import sys, xml.etree.ElementTree as E\n"
                   "for e in E.parse(sys.argv[1] + '/tree.xml').getroot().iter():\n"
                   "    print(e.tag, ' '.join(k + '=' + v for k, v in sorted(e.attrib.items())))\n"),
            "level1 name=first\nlevel2 colour=red\nlevel3 size=small\n")
      << Read(path);
}

// One case of the table: store has to declare d, and read may use back, the decoded store, and x,
// the encoded bytes.
struct RoundTrip {
  const char* format;
  const char* store;
  const char* read;
  Lines printed;
};

// Each format keeps the types it carries; the rest of the script's data is
// left out on the way.
const RoundTrip kRoundTrips[] = {
    {"File::kBinary",
     "Dynamic inner; inner['blob'] = Data::HexToBytes(\"00ff10\"); Dynamic d; d['in'] = inner;\n"
     "d['top'] = Data::HexToBytes(\"\"); d['text'] = \"dropped\";\n",
     "Dynamic i2 = back['in']; Array@UInt8 b = i2['blob']; Print(Data::BytesToHex(b, 0ub));\n"
     "Array@UInt8 t = back['top']; Print(t.GetSize()); Print(Query@String(back, 'text') == \"\");\n",
     {"00ff10", "0", "1"}},
    {"File::kStandardPropertySheet",
     "Dynamic d; d['s'] = \"text\"; d['i'] = -12; d['f'] = 0.5f; d['k'] = 'name'; d['b'] = Data::HexToBytes(\"0aff\");\n"
     "Array@Int32 is = [1, 2, 3]; d['is'] = is; Array@Float32 fs = [1.5f]; d['fs'] = fs;\n"
     "Array@Key32 ks = ['x', 'y']; d['ks'] = ks; Array@String ss = [\"p\", \"q\"]; d['ss'] = ss;\n"
     "Array@Int32 empty; d['e'] = empty;\n"
     "Dynamic n1; n1['i'] = 1; Dynamic n2; n2['i'] = 2; Array@Dynamic ns = [n1, n2]; d['ns'] = ns;\n"
     "Dynamic sub; sub['deep'] = 7; d['sub'] = sub;\n",
     "String s2 = back['s']; Print(s2); Int32 i2 = back['i']; Print(i2); Float32 f2 = back['f']; Print(f2);\n"
     "Key32 k2 = back['k']; Print(k2 == 'name'); Array@UInt8 b2 = back['b']; Print(Data::BytesToHex(b2, 0ub));\n"
     "Array@Int32 is2 = back['is']; Print(is2.GetSize()); Print(is2[2]); Array@Float32 fs2 = back['fs']; Print(fs2[0]);\n"
     "Array@Key32 ks2 = back['ks']; Print(ks2[1] == 'y'); Array@String ss2 = back['ss']; Print(ss2[1]);\n"
     "Array@Int32 e2 = back['e']; Print(e2.GetSize());\n"
     "Array@Dynamic ns2 = back['ns']; Print(ns2.GetSize()); Int32 m2 = ns2[1]['i']; Print(m2);\n"
     "Dynamic sub2 = back['sub']; Int32 deep = sub2['deep']; Print(deep);\n",
     {"text", "-12", "0.50", "1", "0aff", "3", "3", "1.50", "1", "q", "0", "2", "2", "7"}},
    {"File::kStringPropertySheet",
     "Dynamic d; d['s'] = \"text\"; Array@String ss = [\"p\", \"q\"]; d['ss'] = ss; d['i'] = 4;\n"
     "Dynamic n1; n1['v'] = \"one\"; Array@Dynamic ns = [n1]; d['ns'] = ns;\n"
     // A key the key map names is written by its name.
     "Dynamic km; km['ss'] = \"ss\"; d[File::kKeyMap] = km;\n",
     "String s2 = back['s']; Print(s2); Array@String ss2 = back['ss']; Print(ss2.GetSize()); Print(ss2[0]);\n"
     "Array@Dynamic ns2 = back['ns']; String v = ns2[0]['v']; Print(v);\n"
     "Print(Search(File::DecodeUTF8(x), \"ss:\", 0));\n"
     "ObjectOf@Int32 none(99); ObjectOf@Int32 i2 = Query@ObjectOf@Int32(back, 'i', none); Print(i2.value);\n",
     {"text", "2", "p", "one", "1", "99"}},
};

// In the binary case d['text'] is a String and isn't carried, so the query finds the empty String
// and the comparison prints 1. In the string sheet d['i'] = 4 is dropped, so Query answers with
// its fallback, the box of 99, and 99 is printed.
TEST_F(FileScriptTest, RoundTripsKeepWhatEachFormatCarries) {
  for (const RoundTrip& trip : kRoundTrips) {
    const std::string script = std::string(trip.store) + "Array@UInt8 x = File::EncodeFormat(" + trip.format +
                               ", d); Dynamic back = File::DecodeFormat(" + trip.format + ", x);\n" + trip.read;
    EXPECT_EQ(Output(script), trip.printed) << trip.format;
  }
}

TEST_F(FileScriptTest, AFormatVariableNeverAssignedIsTheStandardPropertySheet) {
  // The size is checked first since two empty arrays would also compare equal; decoding with f
  // then has to give the 5 back.
  EXPECT_EQ(Output("File::Format f; Dynamic d; d['i'] = 5; Array@UInt8 a = File::EncodeFormat(f, d);\n"
                   "Array@UInt8 b = File::EncodeFormat(File::kStandardPropertySheet, d);\n"
                   "Print(a.GetSize() > 0); Print(Data::BytesToHex(a, 0ub) == Data::BytesToHex(b, 0ub));\n"
                   "Dynamic back = File::DecodeFormat(f, a); Int32 i = back['i']; Print(i);\n"),
            (Lines{"1", "1", "5"}));
}

// Two directions: from UTF-8 through a wide String to narrow bytes, and from narrow bytes to a
// String and back. In the first, c4 80 is the UTF-8 of U+0100, between 41 for A and 42 for B.
TEST_F(FileScriptTest, TextAbove255IsLostAndBytesAbove127SurviveBothWays) {
  // "A" U+0100 "B" narrows to "AB". The sheet k: "<80 ff>"; decodes to the
  // units -128 and -1, which narrow back to the same two bytes.
  const std::string script =
      "Dynamic d; d['t'] = File::DecodeUTF8(Data::HexToBytes(\"41c48042\"));\n"
      "Dynamic back = File::DecodeFormat(File::kStandardPropertySheet, File::EncodeFormat(File::kStandardPropertySheet, d));\n"
      "String t = back['t']; Print(t); Print(t == \"AB\");\n"
      "Dynamic high = File::DecodeFormat(File::kStringPropertySheet, Data::HexToBytes(\"2370726f706572747973686565740a6b3a202280ff223b0a\"));\n"
      "String k = high['k']; Print(File::EncodeUTF8(k).GetSize());\n"
      "Array@UInt8 again = File::EncodeFormat(File::kStringPropertySheet, high);\n"
      "Print(Search(Data::BytesToHex(again, 0ub), \"2280ff22\", 0));\n";
  // The 6 is the UTF-8 size of the two decoded units, which shows that they are no longer the
  // bytes 80 and ff. The last 1 finds these two bytes again in the encoded sheet, with the quote,
  // hex 22, on either side.
  EXPECT_EQ(Output(script), (Lines{"AB", "1", "6", "1"}));
}

// Splice gives a tuple of two Strings, a type the sheet doesn't carry. Encoding must pass over
// that entry and not give up: s and i come back, and the query for p yields a tuple whose first
// part is empty.
TEST_F(FileScriptTest, AGuiObjectOrTupleIsLeftOutAndItsSiblingsKept) {
  const std::string script =
      "Dynamic d; Tuple@(String, String) p = Splice(\"ab\", 1); d['p'] = p; d['s'] = \"kept\"; d['i'] = 3;\n"
      "Dynamic back = File::DecodeFormat(File::kStandardPropertySheet, File::EncodeFormat(File::kStandardPropertySheet, d));\n"
      "String s = back['s']; Print(s); Int32 i = back['i']; Print(i);\n"
      "Print(Query@Tuple@(String, String)(back, 'p').a == \"\");\n";
  EXPECT_EQ(Output(script), (Lines{"kept", "3", "1"}));
}

// A failed unpack used to hand back what the format had stored as if it
// had succeeded, and a failed pack whatever bytes it produced: now an empty
// store or array, with one line on the "VM" log.
TEST_F(FileScriptTest, GarbageDecodesToAnEmptyStoreAndAFailedPackToNoBytes) {
  const std::string script =
      "Dynamic back = File::DecodeFormat(File::kBinary, Data::HexToBytes(\"ec08902b0500\"));\n"
      "Int32 n = 0; foreach @Dynamic (k, v : back) n = n + 1; Print(n);\n"
      "Dynamic d; d['x'] = Data::HexToBytes(\"01\");\n"
      "Print(File::EncodeFormat(File::kRIFF, d).GetSize());\n";
  // Both counts below look at the whole log, so it's emptied before the script runs.
  ScriptHarness::ClearLines();
  EXPECT_EQ(Output(script), (Lines{"0", "0"}));
  EXPECT_EQ(CountLines("DecodeFormat"), 1u);
  EXPECT_EQ(CountLines("EncodeFormat"), 1u);
  // A failure of either call shows in the log and the empty result; the context must stay usable.
  EXPECT_TRUE(context->IsValid()) << "no script error";
}

TEST_F(FileScriptTest, ARiffFileBuiltByPythonDecodesIntoItsChunks) {
  // RIFF chunks begin at even offsets, so the three bytes of abcd are followed by a zero which its
  // size, 3, doesn't count. The outer size does count it: 4 for WAVE, 12 for abcd and 10 for data
  // make 26, without the 8 bytes of the RIFF header.
  Python("import struct, sys\n"
         "body = b'WAVE' + struct.pack('<4sI', b'abcd', 3) + b'xyz\\0' + struct.pack('<4sI', b'data', 2) + b'\\x01\\x02'\n"
         "open(sys.argv[1] + '/f.wav', 'wb').write(struct.pack('<4sI', b'RIFF', len(body)) + body)\n");
  const std::string script = "Dynamic d = File::DecodeFormat(File::kRIFF, File::Open(" + Quoted(folder + "/f.wav") +
                             "));\n"
                             "foreach @Array@UInt8 (k, v : d) Print(Data::BytesToHex(v, 0ub));\n";
  Lines printed = Output(script);
  // Sorted because the test doesn't rely on the order in which the store yields its entries.
  std::sort(printed.begin(), printed.end());
  // 57415645 is WAVE, kept as an entry of its own, and 78797a is xyz without the padding zero.
  EXPECT_EQ(printed, (Lines{"0102", "57415645", "78797a"}));
  // The chunk ids are the keys, as their four bytes read little-endian.
  const Array<unsigned char> bytes = File::Open(WString(ToWString(CStringView((folder + "/f.wav").c_str()))).GetView());
  const Reference<Data::Dynamic> decoded = Decode(File::kRIFF, bytes.GetView());
  Array<unsigned int> keys;
  for (const auto& entry : decoded->GetEntries()) keys.Append(entry.key.GetKey().GetValue());
  // The first character lands in the lowest byte: a, b, c, d are 61, 62, 63, 64, which read
  // little-endian give 0x64636261.
  EXPECT_NE(std::find(keys.begin(), keys.end(), 0x64636261u), keys.end()) << "abcd";
  EXPECT_NE(std::find(keys.begin(), keys.end(), 0x61746164u), keys.end()) << "data";
}

}  // namespace
}  // namespace Vantor::VM::Testing
