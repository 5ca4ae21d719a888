#include "framework/core/file/WholeFile.h"

#include "framework/core/file/InStream.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/UniqueName.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"

namespace Vantor::File {

namespace {

/// Copies move at most this many bytes per read and per write.
constexpr unsigned int kCopyBlock = 0x8000;

/// Replaces the file at a path by a new one. Begin holds the old file's
/// exclusive lock, as a writer in place would, and opens the new file
/// beside it; Commit swaps the two; a replacement never committed removes
/// the new file and leaves the old one as it was.
class Replacement {
 public:
  explicit Replacement(WStringView path) : mPath(path), mNewPath(MakeNameBeside(path)) {}
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() {
    if (mCommitted) return;
    mNew = Reference<System::File>();
    System::Delete(mNewPath);
  }

  /// The stream to write the new content to, or the null file when the old
  /// file is locked elsewhere or the new one cannot be made.
  System::File& Begin() {
    if (System::Exists(mPath)) {
      mOld = System::File::CreateWrite(mPath, true);
      if (!mOld->Status()) return *mOld;
    }
    mNew = System::File::CreateWrite(mNewPath, true);
    return *mNew;
  }

  /// Puts the new file, holding exactly size bytes, in the old one's place.
  bool Commit(std::uint64_t size);

 private:
  /// Puts the new file in place in one step: the path names the old or the
  /// new content at every moment. A missing old file is never replaced, so
  /// a file made meanwhile by someone else is kept.
  bool Swap();

  WString mPath;
  WString mNewPath;
  Reference<System::File> mOld;
  Reference<System::File> mNew;
  bool mCommitted = false;
};

bool Replacement::Commit(std::uint64_t size) {
  if (!mNew->Status()) return false;
  // A stream keeps no error of its own, so a failed write shows as a short file.
  mNew->Sync();
  const bool written = mNew->GetSize() == size;
  mNew = Reference<System::File>();
  if (!written) {
    Debug::Detail::Print(log, Debug::kLogFailure, "could not write", mPath);
    return false;
  }
  mCommitted = Swap();
  return mCommitted;
}

bool Replacement::Swap() {
  if (!mOld->Status()) return System::Rename(mNewPath, mPath);
  if (!System::Replace(mNewPath, mPath)) return false;
  mOld = Reference<System::File>();
  return true;
}

bool CopyBlocks(InStream& from, System::File& to) {
  Array<unsigned char> buffer(static_cast<unsigned int>(from.remaining < kCopyBlock ? from.remaining : kCopyBlock));
  while (from.remaining > 0) {
    const unsigned int block = from.remaining < kCopyBlock ? static_cast<unsigned int>(from.remaining) : kCopyBlock;
    // A source that shrank while being copied gives a short read: no copy.
    if (from.Read(buffer.GetData(), block) != block) return false;
    to.Write(buffer.GetData(), block);
  }
  return true;
}

}  // namespace

WString MakeNameBeside(WStringView path) {
  const Tuple<WStringView, WStringView> parts = SplitFilename(path);
  WString name(parts.Get<0>());
  name.Append(L'.');
  name.Append(parts.Get<1>());
  name.Append(L'.');
  name.Append(Detail::MakeUniqueName().GetView());
  name.Append(L'~');
  return name;
}

Array<unsigned char> Open(WStringView path) {
  InStream stream(System::File::CreateRead(path, true));
  if (stream.remaining == 0) return Array<unsigned char>();
  if (stream.remaining > Vantor::Detail::ArrayCore::kMaxSize) {
    Debug::Detail::Print(log, Debug::kLogFailure, "too large to open", path);
    return Array<unsigned char>();
  }
  Array<unsigned char> content(static_cast<unsigned int>(stream.remaining));
  content.SetSize(stream.Read(content.GetData(), content.GetSize()));
  return content;
}

bool Save(WStringView path, ArrayViewOfType<const unsigned char> bytes) {
  Replacement replacement(path);
  System::File& file = replacement.Begin();
  file.Write(bytes.GetData(), bytes.GetSize());
  return replacement.Commit(bytes.GetSize());
}

bool Copy(WStringView source, WStringView destination) {
  InStream from(System::File::CreateRead(source, true));
  return Copy(from, destination);
}

bool Copy(InStream& from, WStringView destination) {
  if (!from.file->Status()) return false;
  // A source disk stream's shared lock makes the destination's exclusive lock fail
  // when both name the same file, by whatever path or link: a copy onto
  // itself would have emptied it.
  Replacement replacement(destination);
  System::File& to = replacement.Begin();
  if (!to.Status()) return false;
  const std::uint64_t size = from.remaining;
  return CopyBlocks(from, to) && replacement.Commit(size);
}

}  // namespace Vantor::File
