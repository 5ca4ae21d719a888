/*
 * Tests the compressed frame, a 32-bit little-endian size of the original data followed by a raw
 * LZO or LZ4 block. Generated inputs go through Compress and back, and the blocks are also
 * compared with what the libraries and the lz4 tool produce or accept. Other tests cut, forge or
 * flip frames and expect decompression to refuse them by giving an empty result. The last one
 * compresses on several threads at once to show that the calls don't disturb each other.
 */
#include "framework/core/Compression.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <lzo/lzo1x.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::Data {
namespace {

using Bytes = Array<unsigned char>;

// Pairs a codec with a name for failure messages. It holds a reference, so the codec object must
// outlive the table.
struct Algorithm {
  const char* name;
  const CompressionAlgorithm& algorithm;
};
const Algorithm kAlgorithms[] = {{"LZO", kLZO}, {"LZ4", kLZ4}};

enum class Content { kNoise, kText, kZeros };

// Noise does not compress, text compresses with short matches, zeros with
// the longest runs the codecs can express.
Bytes MakeInput(unsigned int size, Content content) {
  static const char kWords[] = "slice sample tempo grid marker loop region ";
  Bytes bytes(size);
  // The generator starts from a value that depends only on the size, so equal arguments give equal
  // bytes and a failure can be repeated.
  unsigned int state = 0x2468ACE1u + size;
  for (unsigned int i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte of the state, because the low bits of such a generator modulo 2^32 repeat
    // after short periods.
    if (content == Content::kNoise) bytes[i] = static_cast<unsigned char>(state >> 24);
    // The top two bits shift the position in the word list by 0 to 3 characters at each byte. This
    // breaks up the repetition, so matches stay short.
    if (content == Content::kText)
      bytes[i] = static_cast<unsigned char>(kWords[(i + (state >> 30)) % (sizeof(kWords) - 1)]);
  }
  // For kZeros the loop writes nothing and relies on the array starting out filled with zeros.
  return bytes;
}

unsigned int ReadStoredSize(const Bytes& frame) {
  // The cast keeps the top byte out of int arithmetic, where a value of 0x80 or more would be
  // shifted into the sign bit.
  return frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<unsigned int>(frame[3]) << 24;
}

void WriteStoredSize(Bytes& frame, unsigned int size) {
  for (unsigned int i = 0; i < 4; ++i) frame[i] = static_cast<unsigned char>(size >> (8 * i));
}

// The view points into the frame, which must outlive it. The frame must hold at least four bytes,
// or the unsigned subtraction wraps to a huge length.
ArrayViewOfType<const unsigned char> BlockOf(const Bytes& frame) { return {frame.GetData() + 4, frame.GetSize() - 4}; }

TEST(Compression, EmptyInputWithLZOIsSizeThenEndMarker) {
  Bytes frame = Compress(kLZO, {});
  EXPECT_EQ(frame, Bytes({0, 0, 0, 0, 0x11, 0, 0}));
  // This form of Decompress gives an empty array both for an empty original and for a bad frame,
  // so the result alone cannot tell them apart.
  EXPECT_TRUE(Decompress(kLZO, frame).Empty());
}

TEST(Compression, LZOInputShorterThan14BytesIsOneLiteralRun) {
  // Worked by hand: a first literal run of t bytes is coded 17 + t, then the
  // bytes, then the end marker.
  const unsigned char text[] = {'a', 'b', 'c'};
  Bytes frame = Compress(kLZO, {text, 3});
  EXPECT_EQ(frame, Bytes({3, 0, 0, 0, 17 + 3, 'a', 'b', 'c', 0x11, 0, 0}));
}

TEST(Compression, RoundTripRestoresEveryInput) {
  // 13, 14 and 15 lie around the length at which LZO stops writing its input as a single literal
  // run.
  const unsigned int sizes[] = {0, 1, 2, 13, 14, 15, 255, 4096, 4096 + 17, 3 * 1024 * 1024 + 5};
  for (const Algorithm& each : kAlgorithms) {
    for (unsigned int size : sizes) {
      for (Content content : {Content::kNoise, Content::kText, Content::kZeros}) {
        SCOPED_TRACE(testing::Message() << each.name << " size " << size << " content " << int(content));
        Bytes input = MakeInput(size, content);
        Bytes frame = Compress(each.algorithm, input);
        ASSERT_GE(frame.GetSize(), 4u);
        EXPECT_EQ(ReadStoredSize(frame), size);
        // The bound covers the block alone, so the four size bytes are taken off first.
        EXPECT_LE(frame.GetSize() - 4, each.algorithm.GetMaxCompressedSize(size));
        EXPECT_EQ(Decompress(each.algorithm, frame), input);
      }
    }
  }
}

TEST(Compression, BlockIsTheLibrarysOwnOutput) {
  // LZO requires lzo_init to succeed before its other functions are used.
  ASSERT_EQ(lzo_init(), LZO_E_OK);
  std::vector<unsigned char> workMemory(LZO1X_1_MEM_COMPRESS);
  for (unsigned int size : {0u, 7u, 4096u, 1024u * 1024u}) {
    for (Content content : {Content::kNoise, Content::kText}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " content " << int(content));
      Bytes input = MakeInput(size, content);

      // LZO can make noise slightly larger, so the buffer has its worst-case size: 4096 bytes need
      // 4096 + 256 + 67 = 4419.
      std::vector<unsigned char> lzo(size + size / 16 + 67);
      lzo_uint lzoSize = 0;
      ASSERT_EQ(lzo1x_1_compress(input.GetData(), size, lzo.data(), &lzoSize, workMemory.data()), LZO_E_OK);
      Bytes lzoFrame = Compress(kLZO, input);
      EXPECT_EQ(Bytes(BlockOf(lzoFrame)), Bytes({lzo.data(), static_cast<unsigned int>(lzoSize)}));

      std::vector<char> lz4(LZ4_compressBound(static_cast<int>(size)));
      int lz4Size = LZ4_compress_default(reinterpret_cast<const char*>(input.GetData()), lz4.data(),
                                         static_cast<int>(size), static_cast<int>(lz4.size()));
      // LZ4 reports failure as 0. Empty input still gives a block of one token byte, so this holds
      // for size 0 too.
      ASSERT_GT(lz4Size, 0);
      Bytes lz4Frame = Compress(kLZ4, input);
      EXPECT_EQ(Bytes(BlockOf(lz4Frame)),
                Bytes({reinterpret_cast<const unsigned char*>(lz4.data()), static_cast<unsigned int>(lz4Size)}));
    }
  }
}

TEST(Compression, LZOBlockDecodesWithTheLibrarysPlainDecompressor) {
  ASSERT_EQ(lzo_init(), LZO_E_OK);
  Bytes input = MakeInput(256 * 1024 + 3, Content::kText);
  Bytes frame = Compress(kLZO, input);
  // The plain decompressor does not check for overruns, so the buffer must have the full original
  // size beforehand.
  std::vector<unsigned char> output(input.GetSize());
  lzo_uint outputSize = output.size();
  ArrayViewOfType<const unsigned char> block = BlockOf(frame);
  ASSERT_EQ(lzo1x_decompress(block.GetData(), block.GetSize(), output.data(), &outputSize, nullptr), LZO_E_OK);
  EXPECT_EQ(Bytes({output.data(), static_cast<unsigned int>(outputSize)}), input);
}

// The lz4 tool reads the legacy stream format: a magic number, then each block
// after its 32-bit little-endian compressed size. A single block of up to
// 8 MiB is our raw block as it stands.
TEST(Compression, LZ4BlockDecodesWithTheLz4Tool) {
  // The shell's `command -v` fails if the tool cannot be found, and the test is then skipped
  // instead of failing.
  if (std::system("command -v lz4 >/dev/null 2>&1") != 0) GTEST_SKIP() << "lz4 tool not installed";
  Bytes input = MakeInput(512 * 1024 + 9, Content::kText);
  Bytes frame = Compress(kLZ4, input);
  ArrayViewOfType<const unsigned char> block = BlockOf(frame);

  char path[] = "/tmp/kerf-lz4-XXXXXX";
  // mkstemp replaces the X characters in place, so `path` must be a writable array and afterwards
  // names the real file.
  int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  FILE* file = fdopen(descriptor, "wb");
  const unsigned char header[] = {0x02, 0x21, 0x4C, 0x18};
  unsigned char blockSize[4];
  // Lowest byte first, as the format demands: a size of 0x00012345 is written as 45 23 01 00.
  for (unsigned int i = 0; i < 4; ++i) blockSize[i] = static_cast<unsigned char>(block.GetSize() >> (8 * i));
  std::fwrite(header, 1, 4, file);
  std::fwrite(blockSize, 1, 4, file);
  std::fwrite(block.GetData(), 1, block.GetSize(), file);
  // Closing flushes the buffered bytes to disk; the tool started next could otherwise read a
  // truncated file.
  std::fclose(file);

  std::string command = std::string("lz4 -d -c -q ") + path;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<unsigned char> decoded;
  unsigned char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    decoded.insert(decoded.end(), chunk, chunk + got);
  // fread ends the loop on an error as well as at the end of the data, so the tool's exit status
  // is what shows that it decoded everything. The file is removed only after the tool has finished
  // with it.
  EXPECT_EQ(pclose(pipe), 0);
  unlink(path);
  EXPECT_EQ(Bytes({decoded.data(), static_cast<unsigned int>(decoded.size())}), input);
}

TEST(Compression, MaxCompressedSizeFollowsEachCodecsBound) {
  for (unsigned int size : {0u, 1u, 255u, 4096u, 0x7E000000u}) {
    EXPECT_EQ(kLZ4.GetMaxCompressedSize(size), static_cast<unsigned int>(LZ4_compressBound(static_cast<int>(size))));
    EXPECT_EQ(kLZO.GetMaxCompressedSize(size), size + size / 16 + 67);
  }
  // 0x7E000000 is the largest input LZ4 accepts; one byte more has no bound, which is reported as
  // 0.
  EXPECT_EQ(kLZ4.GetMaxCompressedSize(0x7E000001u), 0u);
  // The LZO bound of the largest sizes no longer fits in 32 bits; it used to wrap to a small number.
  EXPECT_EQ(kLZO.GetMaxCompressedSize(0xFFFFFFFFu), 0u);
}

TEST(Compression, ShortOrEmptyFramesGiveNothingWithoutDecoding) {
  // Covers frames too short for the size field, a size of zero with no block, and sizes of 2 GiB
  // and more, read from 0x80 or 0xFF in the last size byte.
  const Bytes frames[] = {{}, {5}, {5, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0x80, 0x11, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}};
  for (const Algorithm& each : kAlgorithms)
    for (const Bytes& frame : frames) EXPECT_TRUE(Decompress(each.algorithm, frame).Empty()) << each.name;
}

TEST(Compression, TruncatedFrameFails) {
  for (const Algorithm& each : kAlgorithms) {
    Bytes input = MakeInput(2000, Content::kText);
    Bytes frame = Compress(each.algorithm, input);
    // Every proper prefix is tried. Below four bytes the size field itself is cut; from there on
    // the size still says 2000 but the block ends early.
    for (unsigned int length = 0; length < frame.GetSize(); ++length)
      EXPECT_TRUE(Decompress(each.algorithm, {frame.GetData(), length}).Empty()) << each.name << " length " << length;
  }
}

// The stored size used to be trusted: the result kept that length even when
// the block decoded to less or failed, so callers got zero-padded garbage.
TEST(Compression, StoredSizeThatDisagreesWithTheBlockFails) {
  for (const Algorithm& each : kAlgorithms) {
    Bytes input = MakeInput(3000, Content::kText);
    Bytes frame = Compress(each.algorithm, input);
    // The block decodes to 3000 bytes, so two of the sizes are too small and two too large, each
    // time once by a single byte.
    for (unsigned int size : {1u, 2999u, 3001u, 6000u}) {
      WriteStoredSize(frame, size);
      EXPECT_TRUE(Decompress(each.algorithm, frame).Empty()) << each.name << " size " << size;
    }
  }
}

// A forged size used to be allocated before any check, up to 2 GiB per frame.
TEST(Compression, StoredSizeBeyondTheLimitsFailsBeforeDecoding) {
  for (const Algorithm& each : kAlgorithms) {
    Bytes small = Compress(each.algorithm, MakeInput(100, Content::kZeros));
    // A block may expand to at most kMaxExpansion times its own length, so this is the smallest
    // size that breaks the ratio. The four size bytes don't count as block.
    unsigned int beyondRatio = (small.GetSize() - 4) * kMaxExpansion + 1;
    WriteStoredSize(small, beyondRatio);
    EXPECT_TRUE(Decompress(each.algorithm, small).Empty()) << each.name;
    WriteStoredSize(small, 0x7FFFFFFFu);
    EXPECT_TRUE(Decompress(each.algorithm, small).Empty()) << each.name;

    // A block large enough for the ratio still meets the global limit.
    Bytes large = Compress(each.algorithm, MakeInput(kMaxDecompressedSize / kMaxExpansion + 4096, Content::kNoise));
    // Noise does not shrink, so the block is longer than the global limit divided by the ratio.
    // The 4096 spare bytes keep even this size within the ratio, which leaves only the global
    // limit to refuse it.
    WriteStoredSize(large, kMaxDecompressedSize + 1);
    EXPECT_TRUE(Decompress(each.algorithm, large).Empty()) << each.name;
  }
}

TEST(Compression, FlippedBytesNeverCrashAndAreMostlyDetected) {
  for (const Algorithm& each : kAlgorithms) {
    Bytes input = MakeInput(1500, Content::kText);
    Bytes frame = Compress(each.algorithm, input);
    unsigned int detected = 0;
    // Starts after the size field, so the stored size stays right and a result that is not empty
    // must have the input's length.
    for (unsigned int at = 4; at < frame.GetSize(); ++at) {
      for (unsigned char mask : {0x01, 0x80, 0xFF}) {
        Bytes damaged = frame;
        damaged[at] ^= mask;
        Bytes output = Decompress(each.algorithm, damaged);
        // A flipped literal cannot be told from data; anything else must fail.
        if (output.Empty()) {
          ++detected;
        } else {
          EXPECT_EQ(output.GetSize(), input.GetSize());
        }
      }
    }
    EXPECT_GT(detected, 0u) << each.name;
  }
}

TEST(Compression, DecompressIntoABufferReusesItAndEmptiesItOnFailure) {
  // Frames of falling, then rising size into one buffer: a frame no larger
  // than the largest before takes no new buffer, and each holds its own
  // bytes only (a shorter frame leaves nothing of a longer one behind).
  const unsigned int sizes[] = {70000, 1, 4096, 70000, 69999, 140000};
  for (const Algorithm& each : kAlgorithms) {
    Bytes output;
    unsigned int largest = 0;
    for (unsigned int size : sizes) {
      SCOPED_TRACE(testing::Message() << each.name << " size " << size);
      // Odd sizes get noise and even ones text, so neighbouring frames differ in content as well
      // as in length and leftover bytes would show.
      const Bytes input = MakeInput(size, size % 2 ? Content::kNoise : Content::kText);
      const unsigned char* before = output.GetData();
      ASSERT_TRUE(Decompress(each.algorithm, Compress(each.algorithm, input), output));
      EXPECT_EQ(output, input);
      // On the first pass `largest` is still 0, so the pointer is compared only once the buffer
      // has held at least as much.
      if (size <= largest) {
        EXPECT_EQ(output.GetData(), before) << "a buffer large enough is kept";
      }
      largest = std::max(largest, size);
    }
    const Bytes kept = output;
    const unsigned char* buffer = output.GetData();
    Bytes damaged = Compress(each.algorithm, MakeInput(3000, Content::kText));
    // The block still decodes to 3000 bytes, so this frame is refused over its content, while the
    // other three are too short to hold any block.
    WriteStoredSize(damaged, 2999);
    for (const Bytes& bad : {Bytes{}, Bytes{5, 0, 0}, Bytes{0, 0, 0, 0}, damaged}) {
      // Each failure empties the output, so it is filled again to give the next bad frame
      // something to clear. The pointer is read anew because the assignment may have changed the
      // buffer.
      output = kept;
      buffer = output.GetData();
      EXPECT_FALSE(Decompress(each.algorithm, bad, output)) << each.name;
      EXPECT_TRUE(output.Empty()) << each.name;
      EXPECT_EQ(output.GetData(), buffer) << each.name << ": the buffer stays for the next frame";
    }
  }
}

TEST(Compression, FrameOfTheOtherAlgorithmNeverGivesTheInput) {
  Bytes input = MakeInput(10000, Content::kText);
  // Only inequality is asked for: a foreign block may be refused or may happen to decode to other
  // bytes, and both are accepted.
  EXPECT_NE(Decompress(kLZO, Compress(kLZ4, input)), input);
  EXPECT_NE(Decompress(kLZ4, Compress(kLZO, input)), input);
}

TEST(Compression, ConcurrentLZOCompressionsDoNotShareWorkMemory) {
  std::vector<Bytes> inputs;
  std::vector<Bytes> expected;
  for (unsigned int i = 0; i < 6; ++i) {
    inputs.push_back(MakeInput(200000 + i * 977, i % 2 ? Content::kText : Content::kNoise));
    // The expected frames are made on this thread alone, before any other runs, so they cannot be
    // affected by sharing.
    expected.push_back(Compress(kLZO, inputs.back()));
  }
  // Sized before the threads start, so each one writes only its own element and the vector never
  // reallocates under them.
  std::vector<Bytes> results(inputs.size());
  std::vector<std::thread> threads;
  for (unsigned int i = 0; i < inputs.size(); ++i)
    threads.emplace_back([&, i] {
      // The index is captured by value because the loop changes it while threads run. Several
      // rounds make it likelier that compressions overlap.
      for (unsigned int round = 0; round < 4; ++round) results[i] = Compress(kLZO, inputs[i]);
    });
  // All threads must end before the results are read and before the vectors they refer to are
  // destroyed.
  for (std::thread& thread : threads) thread.join();
  for (unsigned int i = 0; i < inputs.size(); ++i) EXPECT_EQ(results[i], expected[i]) << i;
}

}  // namespace
}  // namespace Vantor::Data
