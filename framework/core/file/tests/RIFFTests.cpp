/*
 * Checks the chunk reader, the kRIFF unpacker and RIFF_Writer against sound files made by sox and
 * byte strings assembled by hand. For reading, input from Build or sox goes through RIFF or
 * kRIFF.OnUnpack, and the ids, offsets, sizes or stored bytes are compared. For writing, chunks
 * are opened on a RIFF_Writer and the file is read back raw, through RIFF or by sox. The writer's
 * sizes are complete after Finish or after its scope has closed, so the tests read the file no
 * earlier.
 */
#include "framework/core/file/RIFF.h"

#include "framework/core/file/MemoryReader.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Vantor::File::Detail {
namespace {

using ByteArray = ObjectOf<Array<unsigned char>>;

/// The raw little-endian value of a four-character id.
unsigned int Id(const std::string& id) {
  // The casts to unsigned char keep a byte above 0x7F from spreading sign bits over the others,
  // and the last byte is widened before its shift so that it cannot overflow an int. "data" gives
  // 0x61746164.
  return static_cast<unsigned char>(id[0]) | static_cast<unsigned char>(id[1]) << 8 |
         static_cast<unsigned char>(id[2]) << 16 | static_cast<unsigned int>(static_cast<unsigned char>(id[3])) << 24;
}

// Encodes a 32-bit value as four file bytes. 8000 is 0x1F40, so it becomes 40 1F 00 00
// little-endian and 00 00 1F 40 big-endian, whatever the byte order of the machine running the
// test.
std::string Field(std::uint32_t value, bool bigEndian) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[bigEndian ? 3 - i : i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// One chunk for Build. With sizeField at -1 the real length of data is written. The field is 64
// bits wide and signed, so that a lie of 0xFFFFFFFF stays distinct from that -1.
struct TestChunk {
  std::string id;
  std::string data;
  /// The size field when it lies about the data.
  std::int64_t sizeField = -1;
  /// Leaves out the pad byte of odd data.
  bool unpadded = false;
};

/// A chunk file assembled by hand, for inputs no tool writes.
std::string Build(bool bigEndian, const std::string& type, const std::vector<TestChunk>& chunks) {
  std::string body = type;
  for (const TestChunk& chunk : chunks) {
    // The claimed size goes into the header alone. The data that follows keeps its real length, so
    // a lying chunk does not change how many bytes the file has.
    const auto size = static_cast<std::uint32_t>(chunk.sizeField >= 0 ? chunk.sizeField : chunk.data.size());
    body += chunk.id + Field(size, bigEndian) + chunk.data;
    // Padding follows the real data length, not the claimed one, so that the next chunk begins at
    // an even offset.
    if (chunk.data.size() % 2 && !chunk.unpadded) body += '\0';
  }
  // The outer size counts the form type, the chunk headers, the data and the pad bytes, but not
  // the first 8 bytes. A single "data" chunk of 4 bytes gives 4 + 8 + 4 = 16 in a file of 24
  // bytes.
  return (bigEndian ? "FORM" : "RIFF") + Field(static_cast<std::uint32_t>(body.size()), bigEndian) + body;
}

// Unpacked chunks are children of the Dynamic, addressed by the byte-array type together with the
// key. The key is made from the raw id, with no text hashed.
Address ChunkAddress(unsigned int id) { return Address(Vantor::Detail::TypeIndexOf<ByteArray>(), Key32(id)); }

/// The bytes of the byte-array child at address, or "<none>".
std::string ChildBytes(Data::Dynamic& dynamic, Address address) {
  Object* child = nullptr;
  dynamic.OnQueryObject(address, child);
  if (!child || !child->IsA<ByteArray>()) return "<none>";
  const Array<unsigned char>& bytes = static_cast<ByteArray*>(child)->GetValue();
  return std::string(bytes.begin(), bytes.end());
}

// Keeps file order and repeated ids, so a comparison also notices a chunk that is listed twice or
// out of place.
std::vector<unsigned int> Ids(const RIFF& reader) {
  std::vector<unsigned int> ids;
  for (const RIFF::ChunkInfo& chunk : reader.GetChunks()) ids.push_back(chunk.id);
  return ids;
}

// The chunk is tied to the writer passed in, so the writer has to outlive the returned reference.
// The tests declare the writer first, which destroys it last.
Reference<RIFF_Writer::Chunk> OpenChunk(RIFF_Writer& writer, const std::string& id) {
  return new (Vantor::Heap{}) RIFF_Writer::Chunk(writer, Id(id));
}

void Write(RIFF_Writer::Chunk& chunk, const std::string& bytes) {
  chunk.Write(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

class RIFFTest : public Testing::DiskTest {
 protected:
  /// The standard output of a shell command, and whether it succeeded.
  static bool Run(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    // The output arrives in pieces of up to 256 bytes and is appended, so the caller's string
    // should start out empty. A read of zero bytes ends the loop.
    char buffer[256];
    while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
    // pclose returns the status of the shell, which is zero when the command ran and exited with
    // zero. A command that is not installed therefore counts as a failure.
    return pclose(pipe) == 0;
  }

  /// What sox reports as the file's sample count, or -1 when it rejects the file.
  long SoxSamples(const std::string& name) const {
    std::string output;
    // The single quotes keep a path with spaces together as one argument. A result of -1 can also
    // mean that sox itself could not be run, while a valid file without sound gives 0.
    if (!Run("sox --i -s '" + Native(name) + "'", output)) return -1;
    return std::strtol(output.c_str(), nullptr, 10);
  }

  Reference<System::File> OpenNative(const std::string& name) const {
    return System::File::CreateRead(Path(name), false);
  }
};

TEST_F(RIFFTest, ListsTheChunksOfFilesMadeBySox) {
  struct Case {
    const char* name;
    const char* format;
    const char* type;
    bool bigEndian;
    const char* soundId;
    /// SSND data begins with 8 bytes of offset and block size.
    unsigned int soundSkip;
  };
  const Case cases[] = {
      {"unsigned8.wav", "-b 8 -e unsigned-integer", "WAVE", false, "data", 0},
      {"signed24.wav", "-b 24", "WAVE", false, "data", 0},
      {"signed8.aiff", "-b 8", "AIFF", true, "SSND", 8},
      {"signed8.aifc", "-b 8 -e signed-integer", "AIFC", true, "SSND", 8},
  };
  // sox makes each file and then decodes it again to raw samples. The reader is thus measured
  // against another implementation instead of against Build.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nine samples: sound data of odd length, so the files end in a pad byte.
    std::string ignored;
    // The "-n" stands for no input file, and "9s" asks for nine samples, not nine seconds. One
    // channel gives 9 bytes at 8 bits and 27 at 24 bits, both odd.
    ASSERT_TRUE(
        Run(std::string("sox -r 8000 -c 1 -n ") + c.format + " '" + Native(c.name) + "' synth 9s sine 440", ignored));
    ASSERT_TRUE(Run("sox '" + Native(c.name) + "' -t raw '" + Native("samples.raw") + "'", ignored));

    Reference<System::File> file = OpenNative(c.name);
    RIFF reader(*file, file->GetSize());
    ASSERT_TRUE(reader.Status());
    EXPECT_EQ(reader.GetType(), Id(c.type));
    EXPECT_EQ(reader.IsBigEndian(), c.bigEndian);

    // The chunks tile the file, each at an even offset after its header.
    std::uint64_t position = 12;
    const RIFF::ChunkInfo* sound = nullptr;
    for (const RIFF::ChunkInfo& chunk : reader.GetChunks()) {
      EXPECT_EQ(chunk.offset, position + 8);
      // An odd size is followed by one pad byte that the size does not count: 9 bytes of data move
      // the position on by 10. The final comparison with the file size would expose a gap or a
      // forgotten pad byte.
      position = chunk.offset + chunk.size + (chunk.size & 1);
      if (chunk.id == Id(c.soundId)) sound = &chunk;
    }
    EXPECT_EQ(position, file->GetSize());
    ASSERT_NE(sound, nullptr);

    Array<unsigned char> bytes;
    reader.ReadChunk(*sound, bytes);
    // This has to stop the test when it fails, because the next line steps soundSkip bytes into
    // the array and would otherwise start beyond its end.
    ASSERT_GE(bytes.GetSize(), c.soundSkip);
    EXPECT_EQ(std::string(bytes.begin() + c.soundSkip, bytes.end()), ReadNative(Native("samples.raw")));
  }
}

TEST_F(RIFFTest, FormFilesListTheSameChunksAsRiffFiles) {
  // The odd-sized middle chunk makes the offsets depend on padding. The first data starts at 12 +
  // 8 = 20, the second at 20 + 18 + 8 = 46, and the third at 46 + 3 + 1 pad + 8 = 58. Both byte
  // orders must give these numbers.
  const std::vector<TestChunk> chunks = {{"COMM", std::string(18, 'c')}, {"odd ", "abc"}, {"SSND", "0123456789"}};
  std::vector<std::vector<unsigned int>> layouts;
  for (bool bigEndian : {false, true}) {
    const std::string bytes = Build(bigEndian, "AIFF", chunks);
    InStream stream = ReadMemory(Bytes(bytes));
    RIFF reader(*stream.file, stream.remaining);
    EXPECT_EQ(reader.IsBigEndian(), bigEndian);
    std::vector<unsigned int> layout;
    for (const RIFF::ChunkInfo& chunk : reader.GetChunks())
      layout.insert(layout.end(), {chunk.id, chunk.offset, chunk.size});
    layouts.push_back(layout);
  }
  // Ids stay raw bytes in FORM files too: "COMM" is 0x4D4D4F43.
  const std::vector<unsigned int> expected = {0x4D4D4F43u, 20, 18, Id("odd "), 46, 3, Id("SSND"), 58, 10};
  EXPECT_EQ(layouts[0], expected);
  EXPECT_EQ(layouts[1], expected);
}

// A chunk whose claimed data does not fit ends the list, and the chunks before it stay usable. The
// outer size is correct in each case, so the verdict depends on the chunk's own size field.
TEST_F(RIFFTest, DamagedChunkSizesEndTheListBeforeAnythingIsRead) {
  const TestChunk format{"fmt ", std::string(16, 'f')};
  struct Case {
    const char* name;
    TestChunk damaged;
    bool listed;
  };
  // With 9 data bytes the file is 12 + 24 + 8 + 9 + 1 = 54 bytes long and the data starts at 44. A
  // size of 11 would end at 55. In 32 bits, 0xFFFFFFFF plus its pad byte wraps to 0, and
  // 0xFFFFFFF9 plus the 8-byte header wraps to 1, so sums that narrow would let both pass.
  const Case cases[] = {
      {"larger than the file", {"data", "123456789", 1000}, false},
      {"one byte past the pad byte", {"data", "123456789", 11}, false},
      {"wraps with its pad byte", {"data", "123456789", 0xFFFFFFFF}, false},
      {"wraps with its header", {"data", "123456789", 0xFFFFFFF9}, false},
      {"half the 32-bit range", {"data", "123456789", 0x80000000}, false},
      // The scan used to stop while only a chunk header was left.
      {"empty, in the last 8 bytes", {"end ", ""}, true},
      {"odd and last without its pad byte", {"data", "123456789", -1, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Build(false, "WAVE", {format, c.damaged});
    std::vector<unsigned int> expected = {Id("fmt ")};
    if (c.listed) expected.push_back(Id(c.damaged.id));

    InStream memory = ReadMemory(Bytes(bytes));
    RIFF fromMemory(*memory.file, memory.remaining);
    EXPECT_EQ(Ids(fromMemory), expected);

    // A byte count that claims more than the file holds must not widen the scan.
    WriteNative(Native("damaged.wav"), bytes);
    Reference<System::File> file = OpenNative("damaged.wav");
    // The value is made 64 bits wide before the shift, since shifting a plain int by 40 is
    // undefined. The claimed terabyte must yield the same list as the true length.
    RIFF fromDisk(*file, std::uint64_t{1} << 40);
    EXPECT_EQ(Ids(fromDisk), expected);

    Data::Dynamic dynamic;
    // Unpacking succeeds even when the last chunk is damaged: the container was recognized, and
    // the chunks that fit are delivered. The damaged one is left out entirely instead of being
    // stored cut short.
    EXPECT_TRUE(kRIFF.OnUnpack(Bytes(bytes), dynamic, ErrorHandler()));
    EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id(c.damaged.id))), c.listed ? c.damaged.data : "<none>");
    EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id("fmt "))), format.data);
  }
}

TEST_F(RIFFTest, AChunkOutsideTheFileIsNotReadNorAllocated) {
  const std::string bytes = Build(false, "WAVE", {{"data", "1234"}});
  InStream stream = ReadMemory(Bytes(bytes));
  RIFF reader(*stream.file, stream.remaining);
  // The file has 24 bytes. In 32 bits, 20 + 0xFFFFFFF0 wraps to 4 and would look valid, the second
  // chunk starts far past the end, and the third ends at 25, a single byte too far.
  for (const RIFF::ChunkInfo& forged :
       {RIFF::ChunkInfo{Id("data"), 20, 0xFFFFFFF0u}, RIFF::ChunkInfo{Id("data"), 0xFFFFFFF0u, 4},
        RIFF::ChunkInfo{Id("data"), 20, 5}}) {
    Array<unsigned char> target;
    reader.ReadChunk(forged, target);
    EXPECT_EQ(target.GetSize(), 0u);
    // A capacity of zero shows that the range is checked before memory is reserved, so a forged
    // size cannot cause a huge allocation.
    EXPECT_EQ(target.GetCapacity(), 0u);
  }
}

TEST_F(RIFFTest, ShortOrForeignInputUnpacksToAZeroType) {
  // The last input is complete and well formed except for its first four bytes, so it has to be
  // refused for its id and not for its length.
  for (const std::string& bytes :
       {std::string(), std::string("RIFF"), std::string("RIFF\4\0\0\0WAV"), std::string("RIFX\4\0\0\0WAVE"),
        Build(false, "WAVE", {{"data", "12"}}).replace(0, 4, "JUNK")}) {
    SCOPED_TRACE(bytes.size());
    Data::Dynamic dynamic;
    EXPECT_FALSE(kRIFF.OnUnpack(Bytes(bytes), dynamic, ErrorHandler()));
    // The form type is stored even on failure, as four zero bytes, and is then the sole entry. It
    // sits under Key32("type") rather than under the raw value Id("type").
    EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Key32("type").GetValue())), std::string(4, '\0'));
    EXPECT_EQ(dynamic.GetSize(), 1u);
  }
}

TEST_F(RIFFTest, AFormTypeOfZeroBytesIsStillAContainer) {
  // Status used to test the form type, so such a file read as foreign.
  for (const bool bigEndian : {false, true}) {
    const std::string bytes = Build(bigEndian, std::string(4, '\0'), {{"data", "12"}});
    InStream stream = ReadMemory(Bytes(bytes));
    RIFF reader(*stream.file, stream.remaining);
    EXPECT_TRUE(reader.Status()) << bigEndian;
    // A type of zero comes with success here, while failed input also leaves a zero type. Callers
    // have to go by the status or the return value, not by the type.
    EXPECT_EQ(reader.GetType(), 0u);
    EXPECT_EQ(Ids(reader), std::vector<unsigned int>{Id("data")});
    Data::Dynamic dynamic;
    EXPECT_TRUE(kRIFF.OnUnpack(Bytes(bytes), dynamic, ErrorHandler())) << bigEndian;
    EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id("data"))), "12");
  }
}

TEST_F(RIFFTest, UnpackStoresEachChunkUnderItsRawIdAndTheFormType) {
  // The two "data" chunks share one address, so four stored values, the form type included, end up
  // as three entries.
  const std::string bytes = Build(false, "WAVE", {{"fmt ", "format"}, {"data", "first"}, {"data", "later"}});
  Data::Dynamic dynamic;
  ASSERT_TRUE(kRIFF.OnUnpack(Bytes(bytes), dynamic, ErrorHandler()));
  EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id("fmt "))), "format");
  // A repeated id keeps the later chunk's data.
  EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id("data"))), "later");
  EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Key32("type").GetValue())), "WAVE");
  EXPECT_EQ(dynamic.GetSize(), 3u);

  EXPECT_TRUE(kRIFF.SupportsType(Vantor::Detail::TypeIndexOf<ByteArray>()));
  EXPECT_FALSE(kRIFF.SupportsType(Vantor::Detail::TypeIndexOf<ObjectOf<unsigned int>>()));
  Array<unsigned char> packed;
  // The format is read-only: packing is refused, and the target array stays empty.
  EXPECT_FALSE(kRIFF.OnPack(dynamic, packed));
  EXPECT_EQ(packed.GetSize(), 0u);
}

TEST_F(RIFFTest, UnpackingAfterResetLeavesOnlyTheSecondFilesChunks) {
  Data::Dynamic dynamic;
  // An entry of another type, which the reset has to leave alone. It is read back with a default
  // of 0, so losing it would show.
  Data::Detail::Setter<unsigned int>::Set(dynamic, Key32("kept"), 7);
  ASSERT_TRUE(kRIFF.OnUnpack(Bytes(Build(false, "WAVE", {{"fmt ", "a"}, {"data", "b"}})), dynamic, ErrorHandler()));
  // The second file has neither "fmt " nor "data", so its own chunks would not overwrite those of
  // the first. It is the reset that has to remove them.
  kRIFF.OnReset(dynamic);
  ASSERT_TRUE(kRIFF.OnUnpack(Bytes(Build(true, "AIFF", {{"SSND", "c"}})), dynamic, ErrorHandler()));
  EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id("SSND"))), "c");
  EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id("fmt "))), "<none>");
  EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Id("data"))), "<none>");
  EXPECT_EQ(ChildBytes(dynamic, ChunkAddress(Key32("type").GetValue())), "AIFF");
  EXPECT_EQ(Data::Detail::Setter<unsigned int>::Get(dynamic, Key32("kept"), 0), 7u);
}

/// 8-bit mono PCM at 8000 Hz.
const std::string kFormat =
    std::string("\1\0\1\0", 4) + Field(8000, false) + Field(8000, false) + std::string("\1\0\10\0", 4);

TEST_F(RIFFTest, TheWriterPadsOddChunksAndFillsInTheSizes) {
  const std::string samples = "\x80\xA0\xC0\xE0\xFF\xE0\xC0\xA0\x80";
  {
    // The inner scope ends the writer before the file is compared. The chunk is declared after the
    // writer and is therefore released first.
    RIFF_Writer writer(Path("out.wav"), ChunkId("WAVE"));
    Reference<RIFF_Writer::Chunk> chunk = OpenChunk(writer, "fmt ");
    Write(*chunk, kFormat);
    // The new chunk is constructed before the assignment lets go of the old one, so for a moment
    // both exist on the same writer.
    chunk = OpenChunk(writer, "data");
    // Two writes of 4 and 5 bytes go into one chunk, whose size field has to be their sum, 9.
    Write(*chunk, samples.substr(0, 4));
    Write(*chunk, samples.substr(4));
  }
  // The outer size is 4 for the type, 24 for the whole "fmt " chunk, 8 for the "data" header, 9
  // samples and 1 pad byte, 46 in all. The chunk's own size stays 9, as the pad byte is not part
  // of the data.
  const std::string expected = "RIFF" + Field(4 + 24 + 8 + 9 + 1, false) + "WAVEfmt " + Field(16, false) + kFormat +
                               "data" + Field(9, false) + samples + std::string(1, '\0');
  EXPECT_EQ(ReadNative(Native("out.wav")), expected);
  EXPECT_EQ(SoxSamples("out.wav"), 9);
}

TEST_F(RIFFTest, AnEmptyLastChunkOfOurOwnWriterReadsBack) {
  {
    RIFF_Writer writer(Path("empty.wav"), ChunkId("WAVE"));
    Reference<RIFF_Writer::Chunk> chunk = OpenChunk(writer, "fmt ");
    Write(*chunk, kFormat);
    // Opening the chunk is enough to get its header into the file, although nothing is written to
    // it. Its data would start at 20 + 16 + 8 = 44, which is also the end of the file.
    chunk = OpenChunk(writer, "data");
  }
  Reference<System::File> file = OpenNative("empty.wav");
  RIFF reader(*file, file->GetSize());
  std::vector<unsigned int> layout;
  for (const RIFF::ChunkInfo& chunk : reader.GetChunks())
    layout.insert(layout.end(), {chunk.id, chunk.offset, chunk.size});
  // The empty "data" chunk used to be left out of the list.
  EXPECT_EQ(layout, (std::vector<unsigned int>{Id("fmt "), 20, 16, Id("data"), 44, 0}));
  EXPECT_EQ(SoxSamples("empty.wav"), 0);
}

TEST_F(RIFFTest, OpeningTheNextChunkClosesTheOneStillHeld) {
  {
    RIFF_Writer writer(Path("out.wav"), ChunkId("WAVE"));
    Reference<RIFF_Writer::Chunk> format = OpenChunk(writer, "fmt ");
    Write(*format, kFormat);
    // The reference to "fmt " is still held here, so the writer must close that chunk because a
    // new one opens, not because the old one was released.
    Reference<RIFF_Writer::Chunk> note = OpenChunk(writer, "note");
    Write(*note, "odd");
    EXPECT_EQ(&writer.GetCurrentChunk(), note.Get());
    Reference<RIFF_Writer::Chunk> data = OpenChunk(writer, "data");
    // Held, but closed: this used to land inside "data" and pad it there.
    Write(*note, "late");
    Write(*data, "12345");
  }
  Reference<System::File> file = OpenNative("out.wav");
  RIFF reader(*file, file->GetSize());
  std::vector<unsigned int> layout;
  for (const RIFF::ChunkInfo& chunk : reader.GetChunks())
    layout.insert(layout.end(), {chunk.id, chunk.offset, chunk.size});
  // "note" has 3 bytes at 44 and a pad byte at 47, so the "data" header starts at 48 and its bytes
  // at 56. With 5 bytes and a pad byte the file ends at 62, which leaves no room for the late
  // write.
  EXPECT_EQ(layout, (std::vector<unsigned int>{Id("fmt "), 20, 16, Id("note"), 44, 3, Id("data"), 56, 5}));
  EXPECT_EQ(file->GetSize(), 62u);
  EXPECT_EQ(SoxSamples("out.wav"), 5);
}

TEST_F(RIFFTest, AWriterWithoutAFileWritesNothing) {
  RIFF_Writer& shared = *Vantor::Detail::NullInstance<RIFF_Writer>::instance;
  Reference<RIFF_Writer::Chunk> ignored = OpenChunk(shared, "data");
  Write(*ignored, "ignored");
  // Opening a chunk on the shared null writer must not make it the current one, or unrelated users
  // of that instance would see each other's chunks.
  EXPECT_EQ(&shared.GetCurrentChunk(), Vantor::Detail::NullInstance<RIFF_Writer::Chunk>::instance);
  RIFF_Writer null;
  EXPECT_EQ(&null.GetCurrentChunk(), Vantor::Detail::NullInstance<RIFF_Writer::Chunk>::instance);
  {
    // The folder does not exist, so the file cannot be created. The writer still accepts chunks
    // and writes, and it must not create the folder as a side effect.
    RIFF_Writer writer(Path("missing/out.wav"), ChunkId("WAVE"));
    Reference<RIFF_Writer::Chunk> chunk = OpenChunk(writer, "data");
    Write(*chunk, "ignored");
  }
  EXPECT_FALSE(std::filesystem::exists(Native("missing")));
}

TEST_F(RIFFTest, FinishTellsWhetherEveryByteReachedTheFile) {
  RIFF_Writer writer(Path("out.wav"), ChunkId("WAVE"));
  // The temporary reference lasts until the end of the statement, so each chunk is written and
  // released before the next one opens.
  Write(*OpenChunk(writer, "fmt "), kFormat);
  Write(*OpenChunk(writer, "data"), "12345");
  EXPECT_TRUE(writer.Finish());
  EXPECT_TRUE(writer.Finish()) << "a second Finish changes nothing";
  EXPECT_EQ(ReadNative(Native("out.wav")).size(), 12u + 24u + 14u);
}

TEST_F(RIFFTest, FinishReportsLostBytes) {
  struct Case {
    const char* what;
    std::string path;
    bool lateWrite;
  };
  // Used to be reported nowhere: a full disk or a write into a closed chunk
  // left a short file that looked like a finished one.
  const Case cases[] = {
      {"a file that cannot be created", Native("missing/out.wav"), false},
      {"a full disk", "/dev/full", false},
      {"a write into a chunk already closed", Native("out.wav"), true},
  };
  for (const Case& c : cases) {
    // Wide is used in place of Path because the cases carry complete native paths, and "/dev/full"
    // lies outside the test's own folder.
    RIFF_Writer writer(Testing::DiskTest::Wide(c.path), ChunkId("WAVE"));
    Reference<RIFF_Writer::Chunk> format = OpenChunk(writer, "fmt ");
    Write(*format, kFormat);
    Write(*OpenChunk(writer, "data"), "12345");
    if (c.lateWrite) Write(*format, "late");
    EXPECT_FALSE(writer.Finish()) << c.what;
  }
}

TEST_F(RIFFTest, AChunkOpenedAfterFinishWritesNothingAndCountsAsLost) {
  RIFF_Writer writer(Path("out.wav"), ChunkId("WAVE"));
  Write(*OpenChunk(writer, "data"), "1234");
  ASSERT_TRUE(writer.Finish());
  // The earlier success is not final: a write after Finish turns the next result to false. The
  // file keeps its 12 + 8 + 4 = 24 bytes.
  Write(*OpenChunk(writer, "late"), "5678");
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(ReadNative(Native("out.wav")).size(), 12u + 12u);
}

}  // namespace
}  // namespace Vantor::File::Detail
