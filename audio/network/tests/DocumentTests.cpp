/*
 * Checks that documents survive being written and read back, and that older, damaged or foreign
 * input is handled as expected. Expected bytes are built by hand from the encoder's own output for
 * single fields, so a change of layout shows up as a failed comparison. The fixture produces
 * document files and session blocks in memory, and the tests feed them back through the preset,
 * session and chunk readers. A document that is to receive values must add its numbers under the
 * same keys before it reads. The last two tests cover the mapping between 64-bit legacy
 * identifiers and 32-bit keys.
 */
#include "audio/network/Document.h"

#include "audio/network/LegacyKeys.h"
#include "audio/network/PropertySet.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Compression.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/MemoryWriter.h"
#include "framework/system/Platform.h"
#include "shell/LegacyMonolith.h"
#include "shell/LegacyRegistry.h"

#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

using Vantor::Reference;
using Vantor::WString;
using Bytes_ = Vantor::Array<unsigned char>;
using Blob = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

/// value as the encoder writes it.
template <class T>
std::string Little(const T& value) {
  // The width of the result follows the type of the argument: Little(1u) gives four bytes, 01 00
  // 00 00. Two-byte and eight-byte fields therefore need the type spelled out, as in
  // Little<std::uint16_t>(1).
  Bytes_ bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, value);
  return Bytes(bytes);
}

// Supplies the payload of the hand-built files of versions 0 and 1. Their length field counts the
// compressed bytes returned here, not the size of body.
std::string Compressed(const std::string& body) { return Bytes(Vantor::Data::Compress(Vantor::Data::kLZO, View(body))); }

/// Debian's python3, where python3-lzo lives (a python3 earlier on the path may lack it).
std::string RunPython(const std::string& program, const std::string& argument) {
  // mkstemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char script[] = "/tmp/kerf-nodal-python-XXXXXX";
  const int fd = mkstemp(script);
  EXPECT_GE(fd, 0);
  // The temporary stream is destroyed at the end of this statement, which flushes the program to
  // disk before python3 is started on it.
  std::ofstream(script) << program;
  // The single quotes keep a path with spaces in one piece; the argument itself must not contain a
  // single quote.
  const std::string command = std::string("/usr/bin/python3 ") + script + " '" + argument + "'";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  // Reads until end of file, so the child can't block on a full pipe while pclose waits for it.
  // Appending by count keeps zero bytes in the output. A null pipe skips the loop.
  for (std::size_t read; pipe && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  // A popen that failed counts as status -1, so a missing shell and a failing script both end in
  // this one expectation.
  EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << command << " (python3-lzo is installed by scripts/setup)";
  std::remove(script);
  return output;
}

// Adds in-memory saving and opening by name to the disk fixture. Tests that need a real file pass
// the saved bytes to Write and then open them under the same name.
class DocumentFileTest : public DiskDocumentTest {
 protected:
  /// The document file of document.
  static std::string Saved(const Document& document) {
    // The stream writes into this reference-counted array, so the bytes can be taken from it once
    // SavePreset has returned.
    Reference<Vantor::ObjectOf<Bytes_>> bytes(&Make<Vantor::ObjectOf<Bytes_>>());
    Vantor::File::OutStream stream = Vantor::File::WriteMemory(*bytes);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so works only
    // in functions returning void.
    EXPECT_TRUE(Detail::SavePreset(document, document.GetPropertySet(), stream));
    return Bytes(bytes->GetValue());
  }
  /// The session block of document.
  static std::string Session(const Document& document) {
    Bytes_ bytes;
    Vantor::Data::Encoder encoder(bytes);
    document.Encode(encoder);
    return Bytes(bytes);
  }

  // monolith and error are outputs. Several tests give them a wrong value first, to show that the
  // call itself sets them.
  bool Open(Document& document, const std::string& name, bool& monolith, WString& error) {
    return Detail::OpenPreset(*fileSystem, document, Path(name), monolith, document.GetPropertySet(), error);
  }

  /// A document with two numbers and one property.
  Document& Filled() {
    // A reader of these bytes needs numbers under keys 1 and 2 to get the values 42 and -3 back.
    // The property is raw bytes and needs no such preparation.
    Document& document = AddDocument();
    document.AddNumber(Vantor::Key32(1u)).value_ = 0x2A;
    document.AddNumber(Vantor::Key32(2u)).value_ = -3;
    Blob::Set(document.GetPropertySet(), Vantor::Key32("name"), Bytes_{'k', 'i', 't'});
    return document;
  }
};

TEST_F(DocumentFileTest, SavedDocumentHasItsHeaderAndAPayloadThatLzoDecompressesToTheChunkBody) {
  Document& document = AddDocument();
  document.AddNumber(Vantor::Key32(1u)).value_ = 0x2A;
  const std::string file = Saved(document);
  ASSERT_GE(file.size(), 16u);
  // The first eight bytes are the four letters, the format version 2, and three single bytes with
  // the platform in the middle. The class follows at offset 8 and the payload length at offset 12,
  // which makes a header of 16 bytes.
  EXPECT_EQ(file.substr(0, 8), std::string("NODL\x02\x01", 6) + char(Vantor::System::kPlatform) + '\x01');
  EXPECT_EQ(file.substr(8, 4), Little(Document::kClass));
  // The length leaves out the header: a file of 50 bytes would store 34.
  EXPECT_EQ(file.substr(12, 4), Little(static_cast<unsigned int>(file.size() - 16)));

  Write("doc.test", file);
  // Decompressing with an independent LZO binding shows that the payload is plain LZO and not just
  // something our own reader accepts. The first four payload bytes hold the decompressed size. It
  // has to be passed on because False says that the data lacks the module's own header. The result
  // is printed as hex to keep binary data out of the text output.
  const std::string body = RunPython(R"(
import lzo, struct, sys
payload = open(sys.argv[1], 'rb').read()[16:]
size = struct.unpack('<I', payload[:4])[0]
sys.stdout.write(lzo.decompress(payload[4:], False, size).hex())
)",
                                     Native("doc.test"));
  // One number takes ten bytes: a length of 4, a 16-bit version 1 and the four bytes of 0x2A. The
  // length counts the value alone, not the version. The chunk's own length in the next statement
  // is therefore 10.
  const std::string block = Little(4u) + Little<std::uint16_t>(1) + Little(0x2A);
  // The chunk is followed by the property set, whose last two bytes are its 16-bit entry count, 0
  // here. The explicit length of 8 is needed because the literal contains zero bytes.
  const std::string expected = Little(static_cast<unsigned int>(block.size())) + Little(Document::kChunkVersion) +
                               block + std::string("\xEC\x08\x90\x2B\0\0\0\0", 8);
  EXPECT_EQ(body, [&] {
    std::string hex = Hex(View(expected));
    // Python prints hex digits in lower case, so the expected dump is lowered to match.
    for (char& c : hex) c = static_cast<char>(std::tolower(c));
    return hex;
  }());
}

TEST_F(DocumentFileTest, DocumentOpenedByNameRestoresChunkAndProperties) {
  Write("kit.test", Saved(Filled()));
  // The numbers have to exist before the file is opened, since the values are delivered to them by
  // the chunk decoder.
  Document& opened = AddDocument();
  Number& first = opened.AddNumber(Vantor::Key32(1u));
  Number& second = opened.AddNumber(Vantor::Key32(2u));
  // Starts as true so that the false expected below can only come from Open.
  bool monolith = true;
  WString error(L"old");
  EXPECT_TRUE(Open(opened, "kit.test", monolith, error));
  EXPECT_FALSE(monolith);
  EXPECT_EQ(first.value_, 0x2A);
  EXPECT_EQ(second.value_, -3);
  EXPECT_EQ(Blob::Get(opened.GetPropertySet(), Vantor::Key32("name"), Bytes_()), (Bytes_{'k', 'i', 't'}));
  ASSERT_EQ(opened.decodes.size(), 1u);
  EXPECT_EQ(opened.decodes[0].version, Document::kChunkVersion);
  EXPECT_FALSE(opened.decodes[0].session);
  EXPECT_TRUE(opened.importedClasses.empty());
}

TEST_F(DocumentFileTest, DocumentOfAnotherClassGoesToTheImporter) {
  // The file is well formed and differs only in its class, so the importer is reached because of
  // the class and not because of a read error. The importer then decides the result, and Open
  // returns true.
  Document& foreign = AddDocument(nullptr, Vantor::Key32("Other"));
  Write("other.test", Saved(foreign));
  Document& opened = AddDocument();
  bool monolith = false;
  WString error;
  EXPECT_TRUE(Open(opened, "other.test", monolith, error));
  EXPECT_EQ(opened.importedClasses, std::vector<unsigned int>{Vantor::Key32("Other").GetValue()});
}

TEST_F(DocumentFileTest, SessionBlockEncodesDecodesAndEncodesToTheSameBytes) {
  Document& document = Filled();
  Number& first = document.NumberAt(0);
  // Filled assigns value_ directly, whereas this goes through Set. The session carries the edit
  // counter, and the restored document is expected to report exactly 1.
  first.Set(0x2B);
  const std::string session = Session(document);
  // The session header is four bytes: a 16-bit version 2, the platform and a 1. It has no letters
  // in front, unlike a document file.
  EXPECT_EQ(session.substr(0, 4), std::string("\x02\0", 2) + char(Vantor::System::kPlatform) + '\x01');

  Document& restored = AddDocument();
  restored.AddNumber(Vantor::Key32(1u));
  restored.AddNumber(Vantor::Key32(2u));
  Vantor::Data::Decoder decoder(View(session));
  EXPECT_TRUE(restored.Decode(decoder));
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(restored.GetEditCounter(), 1u);
  ASSERT_EQ(restored.decodes.size(), 1u);
  EXPECT_TRUE(restored.decodes[0].session);
  // Encoding the restored document again compares every stored field at once, including the
  // counter and the properties. Hex keeps a mismatch readable.
  EXPECT_EQ(Hex(View(Session(restored))), Hex(View(session)));
}

TEST_F(DocumentFileTest, SessionFileNameKeepsCharactersAboveU16) {
  // The name used to be stored one 16-bit unit per character, which cut a
  // character above U+FFFF to its low 16 bits; it is stored as UTF-16 now.
  Document& document = AddDocument();
  // A 32-bit wchar_t holds the drum character in one element, while UTF-16 needs two units for it,
  // D83E DD41. The test never creates this file: restoring a session that is not a monolith
  // succeeds without it.
  const std::wstring name = L"/Kits/\U0001F941 Drums.test";
  Vantor::Array<unsigned char> session;
  Vantor::Data::Encoder encoder(session);
  Detail::StoreSession(document, document.GetPropertySet(), WString(name.c_str()), false, 0, encoder);
  WString fileName;
  // Both outputs start with values other than the stored ones, false and 0, so leaving them
  // untouched would fail the test.
  bool monolith = true;
  std::uint32_t edits = 9;
  WString error;
  Vantor::Data::Decoder decoder(session.GetView());
  EXPECT_TRUE(Detail::RestoreSession(*fileSystem, document, decoder, fileName, monolith, edits,
                                     document.GetPropertySet(), error));
  EXPECT_EQ(Text(fileName), name);
  EXPECT_FALSE(monolith);
  EXPECT_EQ(edits, 0u);

  // A name of BMP characters alone has the old form: one unit each.
  Vantor::Array<unsigned char> plain;
  Vantor::Data::Encoder plainEncoder(plain);
  Detail::StoreSession(document, document.GetPropertySet(), L"ab\u00E9", true, 0x01020304, plainEncoder);
  // After the four header bytes come the unit count 3 in 16 bits, three units of two bytes, the
  // monolith flag and the 32-bit edit counter: 2 + 6 + 1 + 4 = 13 bytes.
  EXPECT_EQ(Bytes(plain).substr(4, 13), std::string("\x03\0a\0b\0\xE9\0\x01\x04\x03\x02\x01", 13));
}

TEST_F(DocumentFileTest, OlderSessionVersionsAreRead) {
  Document& document = AddDocument();
  // A legacy registry is a 16-bit entry count, then for each entry its key, a spare word, the size
  // and the data. The current format has no spare word between key and size.
  const std::string registry = Little<std::uint16_t>(1) + Little(Vantor::Key32("k")) + Little(0u) + Little(1u) + "z";
  // A sub-block is a 32-bit size, a 64-bit identifier and the data, 14 bytes here. The size counts
  // only the two data bytes.
  const std::string subBlock = Little(2u) + Little<std::uint64_t>(9) + "sb";
  struct Case {
    const char* name;
    std::string session;
    const wchar_t* fileName;
    bool monolith;
    std::uint32_t edits;
    std::string chunk;
  };
  // After name, flag and edit counter the bodies differ. Version 1 stores the chunk size 2, then
  // the chunk version 3. Version 0 has no total size: it stores the chunk version and a 16-bit
  // number of sub-blocks, and the class receives the whole run of them with sizes and identifiers.
  // The version 1 case names a monolith that the test does not create, and the restore still
  // succeeds.
  const Case cases[] = {
      // Version 1: a 16-bit name count and the version-1 body.
      {"version 1", std::string("\x01\0\x01\x01", 4) + Little<std::uint16_t>(1) + std::string("x\0", 2) + "\x01" +
                        Little(5u) + Little(2u) + Little(3u) + "c1" + registry,
       L"x", true, 5, "c1"},
      // Version 0: a 32-bit name count and the version-0 body.
      {"version 0", std::string("\0\0\x01\x01", 4) + Little(1u) + std::string("y\0", 2) + std::string("\0", 1) +
                        Little(6u) + Little(3u) + Little<std::uint16_t>(1) + subBlock + registry,
       L"y", false, 6, subBlock},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WString fileName;
    bool monolith = true;
    std::uint32_t edits = 0;
    WString error;
    Vantor::Data::Decoder decoder(View(test.session));
    // All cases share one document, so the record is emptied to make entry 0 belong to the current
    // case.
    document.decodes.clear();
    EXPECT_TRUE(Detail::RestoreSession(*fileSystem, document, decoder, fileName, monolith, edits,
                                       document.GetPropertySet(), error));
    EXPECT_TRUE(decoder.AtEnd());
    EXPECT_EQ(Text(fileName), test.fileName);
    EXPECT_EQ(edits, test.edits);
    EXPECT_EQ(monolith, test.monolith);
    EXPECT_EQ(Blob::Get(document.GetPropertySet(), Vantor::Key32("k"), Bytes_()), (Bytes_{'z'}));
    ASSERT_EQ(document.decodes.size(), 1u);
    EXPECT_EQ(document.decodes[0].version, 3u);
    EXPECT_TRUE(document.decodes[0].session);
    EXPECT_EQ(document.decodes[0].chunk, test.chunk);
  }
}

TEST_F(DocumentFileTest, LegacyDocumentVersionsZeroAndOneAreRead) {
  Document& document = AddDocument();
  const std::string registry = Little<std::uint16_t>(1) + Little(Vantor::Key32("k")) + Little(0u) + Little(2u) + "ab";
  // The second sub-block is empty but still contributes its size and identifier: 15 + 12 = 27
  // bytes in all. This checks that the reader walks by the size fields and does not stop at a size
  // of zero.
  const std::string subBlocks = Little(3u) + Little<std::uint64_t>(0x5441474154414741ull) + "one" + Little(0u) +
                                Little<std::uint64_t>(2) + "";
  const std::string v0Body = Little(11u) + Little<std::uint16_t>(2) + subBlocks + registry;
  const std::string v1Body = Little(2u) + Little(12u) + "hi" + registry;
  // Legacy files hold a 64-bit identifier where version 2 has a 32-bit class, so their header is
  // 20 bytes instead of 16. version is a char because appending a char keeps a zero byte, which a
  // C string would lose.
  const auto file = [](char version, std::uint64_t identifier, const std::string& body) {
    const std::string payload = Compressed(body);
    return std::string("NODL", 4) + version + "\x01\x01\x01" + Little(identifier) +
           Little(static_cast<unsigned int>(payload.size())) + payload;
  };
  // The class value widened to 64 bits maps back to the same class, so v0.test counts as the
  // document's own and is not imported.
  const std::uint64_t own = Document::kClass.GetValue();
  const std::uint64_t letters = 0x0000006C65646F4Dull;  // "Model"
  Write("v0.test", file('\0', own, v0Body));
  Write("v1.test", file('\x01', letters, v1Body));

  bool monolith = false;
  WString error;
  // Fatal, like the size checks below, because the lines after it index into decodes.
  ASSERT_TRUE(Open(document, "v0.test", monolith, error));
  ASSERT_EQ(document.decodes.size(), 1u);
  EXPECT_EQ(document.decodes[0].version, 11u);
  EXPECT_EQ(document.decodes[0].chunk, subBlocks) << "the run of sub-blocks, unchanged";
  EXPECT_EQ(Blob::Get(document.GetPropertySet(), Vantor::Key32("k"), Bytes_()), (Bytes_{'a', 'b'}));

  ASSERT_TRUE(Open(document, "v1.test", monolith, error));
  ASSERT_EQ(document.decodes.size(), 2u);
  EXPECT_EQ(document.decodes[1].version, 12u);
  EXPECT_EQ(document.decodes[1].chunk, "hi");
  EXPECT_EQ(document.importedClasses, std::vector<unsigned int>{0x65646F4Du}) << "the identifier's low 32 bits";

  // A version-0 chunk its class refuses to decode is offered to the importer.
  document.refuseChunk = true;
  // imports holds only this refused file. The earlier import of v1.test, caused by its class, was
  // recorded in importedClasses instead.
  EXPECT_FALSE(Open(document, "v0.test", monolith, error));
  EXPECT_EQ(document.imports, std::vector<std::wstring>{Text(Path("v0.test"))});
}

// The importer gets a file only if it is not recognisably a document. A missing file, a file too
// short to judge and a document of an unknown version all fail without it.
TEST_F(DocumentFileTest, ReadFailuresReportTheirReasonAndOfferOnlyNonDocumentsToTheImporter) {
  enum Source { kMissing, kFile, kMonolithWithoutData, kSession };
  struct Case {
    const char* name;
    Source source;
    std::string bytes;
    const wchar_t* error;
    unsigned int imports;
  };
  // Eight bytes are still reported as a file that was not found, even with a proper start; nine
  // bytes are enough to be judged by content. The file with version byte 3 is recognised as a
  // document, so its format is reported as unknown but no import is tried. For a session, the
  // expected empty text means that the stale error was cleared.
  const Case cases[] = {
      {"missing file", kMissing, "", L"File not found", 0},
      {"8 bytes", kFile, "NODL\x02\x01\x01\x01", L"File not found", 0},
      {"9 junk bytes", kFile, "junkjunkj", L"Unknown fileformat", 1},
      {"version byte 3", kFile, std::string("NODL\x03\x01\x01\x01", 8) + std::string(12, '\0'), L"Unknown fileformat",
       0},
      {"monolith without <Data>", kMonolithWithoutData, "", L"Unknown fileformat", 1},
      {"damaged monolith", kFile, "Monolith" + std::string(24, '\xFF'), L"Unknown fileformat", 1},
      {"session version 3", kSession, std::string("\x03\0\x01\x01\x01\0x\0", 8), L"", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Document& document = AddDocument();
    document.AddNumber(Vantor::Key32(1u)).value_ = 4;
    bool monolith = false;
    WString error(L"stale");
    bool read = true;
    if (test.source == kSession) {
      // A session refused because of its version must not overwrite the name the caller already
      // has.
      WString fileName(L"kept");
      Vantor::Data::Decoder decoder(View(test.bytes));
      std::uint32_t edits = 0;
      read = Detail::RestoreSession(*fileSystem, document, decoder, fileName, monolith, edits,
                                    document.GetPropertySet(), error);
      EXPECT_EQ(Text(fileName), L"kept");
      // Of the eight bytes only the four of the header are consumed, leaving four.
      EXPECT_EQ(decoder.GetRemaining(), test.bytes.size() - 4) << "nothing read past the header";
    } else {
      if (test.source == kFile) Write("case", test.bytes);
      if (test.source == kMonolithWithoutData) {
        // The archive is released at the end of this block, before Open reads the same file. It
        // holds a sample but no document data.
        const Reference<ORV::LegacyMonolith> archive(&Make<ORV::LegacyMonolith>(Path("case"), true));
        archive->WritePartition(L"/sample.wav", View("RIFF"), true);
      }
      read = Open(document, "case", monolith, error);
      // Removes the file so that the next case can't pick it up. For the missing file this returns
      // false and does not throw.
      std::filesystem::remove(Native("case"));
    }
    EXPECT_FALSE(read);
    EXPECT_FALSE(monolith);
    EXPECT_EQ(Text(error), test.error);
    EXPECT_EQ(document.imports.size(), test.imports);
    // importErrors may be read at index 0 only when an import was expected.
    if (test.imports) {
      EXPECT_EQ(document.importErrors[0], L"Unknown fileformat");
    }
    // Whichever way the read failed, the number keeps the value it had before.
    EXPECT_EQ(document.NumberAt(0).value_, 4);
  }
}

TEST_F(DocumentFileTest, MonolithDocumentIsReadWithItsEmbeddedSamplesReachableByPath) {
  // The test never writes this file to disk, so its content can come only from the archive.
  const WString sample = Path("samples/kick.wav");
  {
    Document& saved = Filled();
    // The enclosing block releases the archive before the file is opened for reading below.
    const Reference<ORV::LegacyMonolith> archive(&Make<ORV::LegacyMonolith>(Path("kit.test"), true));
    ASSERT_TRUE(archive->WritePartition(sample, View("kick!"), true));
    ASSERT_TRUE(Detail::SavePreset(saved, saved.GetPropertySet(), *archive));
  }
  Document& opened = AddDocument();
  Number& first = opened.AddNumber(Vantor::Key32(1u));
  opened.AddNumber(Vantor::Key32(2u));
  // Each decoding of the chunk tries to read this path and appends what it found to probed.
  opened.probe = Text(sample);
  bool monolith = false;
  WString error;
  EXPECT_TRUE(Open(opened, "kit.test", monolith, error));
  EXPECT_TRUE(monolith);
  EXPECT_EQ(first.value_, 0x2A);
  EXPECT_EQ(opened.probed, std::vector<std::string>{"kick!"}) << "the archive is a locator while the chunk is read";
  EXPECT_EQ(opened.Probe(), "missing") << "and only then";

  // A session naming the monolith reaches the samples the same way.
  Vantor::Array<unsigned char> session;
  Vantor::Data::Encoder encoder(session);
  // The session stores just the path and the flag. Decode has to open the monolith again to make
  // the sample reachable, and close that access when the chunk is done.
  Detail::StoreSession(opened, opened.GetPropertySet(), Path("kit.test"), true, 0, encoder);
  Vantor::Data::Decoder decoder(session.GetView());
  EXPECT_TRUE(opened.Decode(decoder));
  // The same document decodes twice, so the list now holds one entry from Open and one from the
  // session.
  EXPECT_EQ(opened.probed, (std::vector<std::string>{"kick!", "kick!"}));
  EXPECT_TRUE(opened.IsMonolith());
  EXPECT_EQ(opened.Probe(), "missing");
}

TEST_F(DocumentFileTest, ChunkReaderContinuesAfterTheChunkHoweverMuchOfItTheFormatRead) {
  Document& document = AddDocument();
  // The text 12345 is no valid number block, and the document has no numbers to read it. The
  // reader has to go by the stored length: the chunk starts at offset 8, is 5 bytes long, and the
  // properties start at offset 13 whatever the class consumed. The entry count here is 1.
  const std::string body = Little(5u) + Little(1u) + "12345" + std::string("\xEC\x08\x90\x2B\0\0\x01\0", 8) +
                           Little(Vantor::Key32("k")) + Little(1u) + "v";
  Vantor::Data::Decoder decoder(View(body));
  WString error;
  EXPECT_TRUE(Detail::RestoreChunkV2(document, Document::kClass, false, decoder, document.GetPropertySet(), error));
  EXPECT_EQ(Blob::Get(document.GetPropertySet(), Vantor::Key32("k"), Bytes_()), (Bytes_{'v'}));
  EXPECT_TRUE(decoder.AtEnd());
}

TEST_F(DocumentFileTest, ChunkReaderRefusalLeavesThePropertiesAlone) {
  Document& document = AddDocument();
  Blob::Set(document.GetPropertySet(), Vantor::Key32("old"), Bytes_{1});
  document.refuseChunk = true;
  document.chunkError = L"Bad kit";
  // An empty chunk with version 1 and an empty property set. The body is complete, so the refusal
  // by the class is the only cause of failure, and the class's own error text must reach the
  // caller.
  const std::string body = Little(0u) + Little(1u) + std::string("\xEC\x08\x90\x2B\0\0\0\0", 8);
  Vantor::Data::Decoder decoder(View(body));
  WString error;
  EXPECT_FALSE(Detail::RestoreChunkV2(document, Document::kClass, false, decoder, document.GetPropertySet(), error));
  EXPECT_EQ(Text(error), L"Bad kit");
  EXPECT_EQ(Blob::Get(document.GetPropertySet(), Vantor::Key32("old"), Bytes_()), (Bytes_{1}));
}

TEST_F(DocumentFileTest, ExceptionWhileEncodingTheChunkLeavesAWellFormedLengthAndVersionZero) {
  // Writes part of a chunk and then throws, so it never returns a version for it.
  class Throwing final : public Document {
   public:
    using Document::Document;
    std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override {
      encoder.Write("abc", 3);
      throw std::runtime_error("full");
    }
  };
  Throwing& document = Make<Throwing>(*network);
  // Holds the document for the rest of the test, including after the exception.
  const Reference<Document> held(&document);
  Bytes_ bytes;
  Vantor::Data::Encoder encoder(bytes);
  EXPECT_THROW(Detail::StoreV2(document, document.GetPropertySet(), encoder), std::runtime_error);
  // The length is filled in even as the exception passes through: 3 for the bytes already written,
  // then version 0 and the bytes. No property set follows, which makes 11 bytes.
  EXPECT_EQ(Bytes(bytes), Little(3u) + Little(0u) + "abc");
}

TEST_F(DocumentFileTest, EveryTruncationFailsWithoutReadingPastTheData) {
  Document& document = Filled();
  const std::string session = Session(document);
  const std::string file = Saved(document);
  Vantor::Array<unsigned char> body;
  Vantor::Data::Encoder bodyEncoder(body);
  // The uncompressed body lets the cuts reach each field of the chunk reader directly. In the file
  // these fields are behind the LZO payload.
  Detail::StoreV2(document, document.GetPropertySet(), bodyEncoder);
  const std::string chunkBody = Bytes(body);

  // One reader serves all cuts. Whatever a partial read leaves in it does not matter, because only
  // the return values are checked.
  Document& reader = AddDocument();
  reader.AddNumber(Vantor::Key32(1u));
  reader.AddNumber(Vantor::Key32(2u));
  WString error;
  // Stops one byte short of the full block, since the complete data would be read successfully.
  for (std::size_t size = 0; size < session.size(); ++size) {
    // Exactly the bytes kept, on the heap: the sanitizer sees a read past them.
    const std::vector<unsigned char> cut(session.begin(), session.begin() + size);
    Vantor::Data::Decoder decoder(cut.data(), cut.data() + size);
    WString fileName;
    bool monolith = false;
    std::uint32_t edits = 0;
    EXPECT_FALSE(Detail::RestoreSession(*fileSystem, reader, decoder, fileName, monolith, edits,
                                        reader.GetPropertySet(), error))
        << size;
  }
  for (std::size_t size = 0; size < chunkBody.size(); ++size) {
    const std::vector<unsigned char> cut(chunkBody.begin(), chunkBody.begin() + size);
    Vantor::Data::Decoder decoder(cut.data(), cut.data() + size);
    EXPECT_FALSE(Detail::RestoreChunkV2(reader, Document::kClass, false, decoder, reader.GetPropertySet(), error))
        << size;
  }
  // A cut file still announces its full payload: at 20 bytes, the length at offset 12 promises
  // more than the 4 bytes that remain.
  for (std::size_t size = 0; size < file.size(); ++size) {
    const std::vector<unsigned char> cut(file.begin(), file.begin() + size);
    // The stream reads from cut without owning it, so cut has to outlive the stream.
    Vantor::File::InStream stream = Vantor::File::ReadMemory({cut.data(), static_cast<unsigned int>(size)});
    EXPECT_FALSE(Detail::OpenPreset(reader, L"cut", stream, reader.GetPropertySet(), error)) << size;
  }
}

TEST_F(DocumentFileTest, PropertySetComponentReadsItsThreeEncodings) {
  Document& document = AddDocument();
  PropertySet& properties = Make<PropertySet>(document.Edit(), Vantor::Key32("settings"));
  // Wraps the payload in the component's block: a 32-bit length that counts only the payload, then
  // the 16-bit version. Each form must consume its block to the end.
  const auto decode = [&](std::uint16_t version, const std::string& payload) {
    const std::string block = Little(static_cast<unsigned int>(payload.size())) + Little(version) + payload;
    Vantor::Data::Decoder decoder(View(block));
    properties.Decode(decoder, false);
    EXPECT_TRUE(decoder.AtEnd());
  };
  // A key that is not present gives the empty default, which is how a removed property is
  // recognised below.
  const auto value = [&](const char* key) {
    return Bytes(Blob::Get(properties.GetProperties(), Vantor::Key32(key), Bytes_()));
  };

  Blob::Set(properties.GetProperties(), Vantor::Key32("a"), Bytes_{'1'});
  Vantor::Array<unsigned char> block;
  Vantor::Data::Encoder encoder(block);
  properties.Encode(encoder);
  EXPECT_EQ(Bytes(block).substr(4, 2), Little<std::uint16_t>(1));
  // Changing the value after encoding makes sure that the 1 seen afterwards comes from the block.
  Blob::Set(properties.GetProperties(), Vantor::Key32("a"), Bytes_{'2'});
  Vantor::Data::Decoder decoder(block.GetView());
  properties.Decode(decoder, false);
  EXPECT_EQ(value("a"), "1") << "version 1: the property set's encoding";

  // Version 0, bytes 2 and 3 zero: the oldest form; other properties stay.
  decode(0, Little(1u) + Little(Vantor::Key32("b")) + Little(0x01020304u));
  EXPECT_EQ(value("b"), "\x04\x03\x02\x01");
  EXPECT_EQ(value("a"), "1");

  // Version 0 with a key at offset 2: a legacy registry without spare words.
  decode(0, Little<std::uint16_t>(1) + Little(Vantor::Key32("c")) + Little(2u) + "cc");
  EXPECT_EQ(value("c"), "cc");
  EXPECT_EQ(value("a"), "") << "a registry replaces the set";

  // Exactly 2 bytes: an empty registry, so an empty set.
  decode(0, std::string("\0\0", 2));
  EXPECT_EQ(properties.GetProperties().GetSize(), 0u);
}

TEST(LegacyKeys, UnknownIdentifiersAndKeysPassThroughAndTheFirstRowWins) {
  // An identifier found in no table keeps its low 32 bits; in the other direction the key is
  // widened with zeros. The upper half, 11223344, is lost, so only identifiers below 2^32 survive
  // a round trip.
  EXPECT_EQ(Detail::FromLegacyClassKey(0x1122334455667788ull), Vantor::Key32(0x55667788u));
  EXPECT_EQ(Detail::ToLegacyClassKey(Vantor::Key32(0x89ABCDEFu)), 0x89ABCDEFull);
  EXPECT_FALSE(Detail::IsRefusedInVersion0(Vantor::Key32("Anything")));
  // Identifier 2 and key 10 each occur twice, so the order of the rows decides. Identifier 2 gives
  // 10 from the second row, and key 10 gives 1 from the first. Key 20 maps to 2, which maps back
  // to 10, so the table need not be reversible.
  const Detail::LegacyKey rows[] = {{1, Vantor::Key32(10u)}, {2, Vantor::Key32(10u)}, {2, Vantor::Key32(20u)}};
  const Vantor::ArrayViewOfType<const Detail::LegacyKey> table(rows, 3);
  EXPECT_EQ(Detail::FromLegacyClassKey(2, table), Vantor::Key32(10u));
  EXPECT_EQ(Detail::ToLegacyClassKey(Vantor::Key32(10u), table), 1u);
  EXPECT_EQ(Detail::ToLegacyClassKey(Vantor::Key32(20u), table), 2u);
}

TEST(LegacyKeys, RemapLegacyIdHashesTheLettersUnlessTheMapHoldsTheIdentifier) {
  Vantor::Sequence<std::uint64_t, Vantor::Key32> map;
  // The letters are taken from the lowest byte upwards: 43 68 6F 72 75 73, then zeros.
  const std::uint64_t chorus = 0x00007375726F6843ull;  // "Chorus"
  EXPECT_EQ(RemapLegacyID(chorus, map), Vantor::Key32("Chorus"));
  // The lowest byte is already zero, so no letters are taken and the 41 above it is ignored.
  EXPECT_EQ(RemapLegacyID(0x4100, map), Vantor::Key32(5381u)) << "letters end at the first zero byte";
  // All eight bytes are letters with no zero behind them, so reading must stop after the eighth.
  EXPECT_EQ(RemapLegacyID(0x4847464544434241ull, map), Vantor::Key32("ABCDEFGH"));
  // The same identifier gave 5381 above; an entry in the map takes precedence over the hash.
  map.Insert(std::uint64_t{0x4100}, Vantor::Key32(7u));
  EXPECT_EQ(RemapLegacyID(0x4100, map), Vantor::Key32(7u));
}

}  // namespace
}  // namespace Nodal::Testing
