#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Format.h"
#include "framework/system/File.h"

#include <cstdint>

// Chunk files: RIFF (WAV) and FORM (AIFF, AIFC). Offsets are from the start
// of the chunk file.
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       4     container id: "RIFF" (little-endian sizes) or "FORM" (big-endian sizes)
//   4       4     container size: the bytes after this field (form type, chunks, pad bytes)
//   8       4     form type ("WAVE", "AIFF", "AIFC")
//   12      ...   chunks, back to back
//
// Each chunk:
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       4     chunk id ("fmt ", "data", "COMM")
//   4       4     data size without the pad byte, in the container's byte order
//   8       size  data
//   8+size  0..1  a zero pad byte when size is odd, so every chunk starts even
//
// Ids and form types are kept as their four bytes read as a little-endian
// value, in FORM files too ("data" is 0x61746164): only sizes are swapped.
// Positions and sizes are 32-bit, so chunk files end at 4 GiB.

namespace Vantor::File::Detail {

/// The four characters of an id as the value the reader and writer use.
constexpr unsigned int ChunkId(const char (&id)[5]) noexcept {
  return static_cast<unsigned char>(id[0]) | static_cast<unsigned char>(id[1]) << 8 |
         static_cast<unsigned char>(id[2]) << 16 | static_cast<unsigned int>(static_cast<unsigned char>(id[3])) << 24;
}

/// Lists the chunks of a RIFF or FORM file at once; the data is read on
/// demand. Test Status, then look for the chunks you need.
class RIFF {
 public:
  struct ChunkInfo {
    unsigned int id;
    /// The absolute file position of the data.
    unsigned int offset;
    /// The data size without the pad byte.
    unsigned int size;
  };

  /// Reads the header at the file's position and the chunk headers within
  /// the next count bytes; a chunk that runs past them, or past the end of
  /// the file, ends the list.
  RIFF(System::File& file, std::uint64_t count);

  /// A container id was recognised, whatever the form type.
  bool Status() const noexcept { return mRecognised; }
  unsigned int GetType() const noexcept { return mType; }
  bool IsBigEndian() const noexcept { return mBigEndian; }
  const Array<ChunkInfo>& GetChunks() const noexcept { return mChunks; }

  /// Replaces bytes with the chunk's data in one read, into bytes' buffer
  /// when it is large enough. A chunk that does not lie inside the file
  /// leaves bytes empty, allocating nothing.
  void ReadChunk(const ChunkInfo& chunk, Array<unsigned char>& bytes);
  /// Reads every listed chunk into target as kRIFF unpacks them: a boxed
  /// byte array per chunk under its raw id, the form type under Key32("type").
  void Unpack(Data::Dynamic& target);

 private:
  void ListChunks(std::uint64_t position, std::uint64_t end);

  Reference<System::File> mFile;
  bool mRecognised = false;
  bool mBigEndian = false;
  unsigned int mType = 0;
  Array<ChunkInfo> mChunks;
};

/// Writes a RIFF file chunk by chunk and fills in the sizes as chunks close.
///
///   RIFF_Writer writer(path, ChunkId("WAVE"));
///   Reference<RIFF_Writer::Chunk> format(new (allocator, {}) RIFF_Writer::Chunk(writer, ChunkId("fmt ")));
///   format->Write(bytes, 16);
///   format = nullptr;  // closes "fmt ": pad byte and size
///   ...                // destroying the writer closes the last chunk and the container
///
/// Chunks do not nest: opening one closes the one before, also when a caller
/// still holds it (its later writes go nowhere). A file that cannot be
/// created makes every write a no-op. Finish tells whether every byte
/// reached the file.
class RIFF_Writer : public Object {
  VANTOR_OBJECT_CLASS(RIFF_Writer, Object, "File::Detail::RIFF_Writer")
 public:
  /// One chunk of the writer's file. Chunks live on the heap, held by
  /// references: the writer holds its current chunk.
  class Chunk : public Object {
    VANTOR_OBJECT_CLASS(Chunk, Object, "File::Detail::RIFF_Writer::Chunk")
   public:
    /// A chunk that writes no header and patches nothing: the null chunk.
    explicit Chunk(RIFF_Writer& writer) noexcept : mWriter(&writer) {}
    /// Writes the header of a chunk with id at the file's position and
    /// becomes the writer's current chunk, closing the one before. A chunk
    /// of the null writer writes nothing.
    Chunk(RIFF_Writer& writer, unsigned int id);

    /// Appends count bytes to the chunk. A write that would take the file
    /// past 4 GiB, or one into a closed chunk, is dropped and makes the
    /// file incomplete.
    void Write(const void* bytes, unsigned int count);

   protected:
    /// Closes the chunk. Protected, so a chunk cannot live on the stack
    /// where the writer's reference would outlive it.
    ~Chunk() override { Close(); }

   private:
    friend class RIFF_Writer;

    /// Pads to even length and patches the size; once.
    void Close();

    RIFF_Writer* mWriter;
    unsigned int mStart = 0;
    unsigned int mSize = 0;
    bool mOpen = false;
  };

  /// The null writer: the null file and the null chunk.
  RIFF_Writer() = default;
  /// Creates or empties the file at path (holding its exclusive lock) and
  /// writes the container header.
  RIFF_Writer(WStringView path, unsigned int formType);
  /// Finishes the file unless Finish did.
  ~RIFF_Writer() override;

  RIFF_Writer(const RIFF_Writer&) = delete;
  RIFF_Writer& operator=(const RIFF_Writer&) = delete;

  /// Closes the current chunk and patches the container size; later chunks
  /// write nothing. True when the file was created and every byte asked
  /// for, sizes and pad bytes included, was written (a full disk, a dropped
  /// write or a file that could not be created give false). Once.
  bool Finish();

  Chunk& GetCurrentChunk() const noexcept { return *mChunk; }

 private:
  /// Makes chunk the current one, closing the one before.
  void SetCurrentChunk(Chunk& chunk);
  /// Some bytes asked for did not reach the file.
  void Lose() noexcept;
  /// Writes at the file's position; a short write makes the file incomplete.
  void Put(const void* bytes, unsigned int count);
  void PutWord(unsigned int value);
  /// Writes value at position, then returns to where the file was.
  void Patch(std::uint64_t position, unsigned int value);

  Reference<System::File> mFile;
  Reference<Chunk> mChunk;
  /// The container size: 4 for the form type plus every closed chunk.
  unsigned int mTotal = 0;
  bool mComplete = false;
  bool mFinished = false;
};

/// The format object of chunk files held in memory: each chunk becomes a
/// boxed byte array keyed by its raw id (not a hashed name), the form type a
/// four-byte array under Key32("type"). Chunk files are written only through
/// RIFF_Writer, so OnPack refuses.
class RIFFImpl final : public Format {
  VANTOR_OBJECT_CLASS(RIFFImpl, Format, "File::Detail::RIFFImpl")
 public:
  constexpr RIFFImpl() noexcept = default;

  bool SupportsType(unsigned int typeIndex) const override;
  void OnReset(Data::Dynamic& target) const override;
  /// True when a container id was recognised; errors receive nothing.
  bool OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                const ErrorHandler& errors) const override;
  bool OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const override;
};

}  // namespace Vantor::File::Detail

namespace Vantor::File {

/// The chunk-file format, stateless, usable on any thread.
extern const Format& kRIFF;

}  // namespace Vantor::File

namespace Vantor::Detail {
template <>
File::Detail::RIFF_Writer* NullInstance<File::Detail::RIFF_Writer>::instance;
template <>
File::Detail::RIFF_Writer::Chunk* NullInstance<File::Detail::RIFF_Writer::Chunk>::instance;
}  // namespace Vantor::Detail
