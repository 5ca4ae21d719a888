#include "framework/core/Compression.h"

namespace Vantor::Data {
namespace {

constexpr unsigned int kSizeField = 4;

void WriteSize(unsigned char* field, unsigned int size) noexcept {
  for (unsigned int i = 0; i < kSizeField; ++i) field[i] = static_cast<unsigned char>(size >> (8 * i));
}

unsigned int ReadSize(const unsigned char* field) noexcept {
  unsigned int size = 0;
  for (unsigned int i = 0; i < kSizeField; ++i) size |= static_cast<unsigned int>(field[i]) << (8 * i);
  return size;
}

// The largest output the block can honestly decode to.
unsigned long long GetSizeLimit(unsigned int blockSize) noexcept {
  unsigned long long limit = static_cast<unsigned long long>(blockSize) * kMaxExpansion;
  return limit < kMaxDecompressedSize ? limit : kMaxDecompressedSize;
}

}  // namespace

Array<unsigned char> Compress(const CompressionAlgorithm& algorithm, ArrayViewOfType<const unsigned char> input) {
  unsigned int bound = algorithm.GetMaxCompressedSize(input.GetSize());
  if (bound == 0 || bound > Vantor::Detail::ArrayCore::kMaxSize - kSizeField) return {};
  // Allocated once at the worst case and not filled first; the block is
  // written in place and only the size shrinks afterwards.
  Array<unsigned char> frame;
  frame.SetSizeForOverwrite(bound + kSizeField);
  WriteSize(frame.GetData(), input.GetSize());
  unsigned int written = algorithm.Compress(input, frame.GetData() + kSizeField);
  frame.Shrink(bound - written);
  return frame;
}

Array<unsigned char> Decompress(const CompressionAlgorithm& algorithm, ArrayViewOfType<const unsigned char> frame) {
  Array<unsigned char> output;
  Decompress(algorithm, frame, output);
  return output;
}

bool Decompress(const CompressionAlgorithm& algorithm, ArrayViewOfType<const unsigned char> frame,
                Array<unsigned char>& output) {
  // Emptied first, so a buffer that must grow copies nothing across.
  output.Clear();
  if (frame.GetSize() < kSizeField) return false;
  // The stored size is signed: 0 or a negative value means no data.
  int size = static_cast<int>(ReadSize(frame.GetData()));
  ArrayViewOfType<const unsigned char> block(frame.GetData() + kSizeField, frame.GetSize() - kSizeField);
  if (size <= 0 || static_cast<unsigned int>(size) > GetSizeLimit(block.GetSize())) return false;
  // The decoder overwrites every byte it keeps; nothing is filled first.
  output.SetSizeForOverwrite(static_cast<unsigned int>(size));
  if (algorithm.Decompress(block, output)) return true;
  output.Clear();
  return false;
}

}  // namespace Vantor::Data
