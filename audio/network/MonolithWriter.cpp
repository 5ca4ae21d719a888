#include "audio/network/MonolithWriter.h"

#include "framework/core/Checksum.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "shell/LegacyMonolith.h"

#include <cstring>

namespace Nodal::Detail {

namespace {

/// The rest of stream, or false when it is too large or ends early.
bool ReadAll(Vantor::File::InStream& stream, Vantor::Array<unsigned char>& bytes) {
  if (!stream.file->Status() || stream.remaining > Vantor::Detail::ArrayCore::kMaxSize) return false;
  const auto size = static_cast<unsigned int>(stream.remaining);
  bytes.SetSize(size);
  return stream.Read(bytes.GetData(), size) == size;
}

/// Whether the file at path begins like an archive.
bool LooksLikeArchive(Vantor::WStringView path) {
  const Vantor::Reference<Vantor::System::File> file = Vantor::System::File::CreateRead(path, false);
  char head[sizeof ORV::LegacyMonolith::kHeader] = {};
  return file->Read(head, sizeof head) == sizeof head &&
         std::memcmp(head, ORV::LegacyMonolith::kHeader, sizeof head) == 0;
}

}  // namespace

MonolithWriter::MonolithWriter(Vantor::WStringView target)
    : mTarget(target), mPath(Vantor::File::MakeNameBeside(target)) {
  if (Vantor::System::Exists(target)) {
    mOld = new (Vantor::Heap{}) ORV::LegacyMonolith(target, false);
    // Another file gives way to the archive, as a writable archive would
    // take it over; a damaged archive is left for someone to rescue.
    if (!mOld->Status() && LooksLikeArchive(target)) {
      mStatus = false;
      return;
    }
  }
  mNew = new (Vantor::Heap{}) ORV::LegacyMonolith(mPath, true);
  mStatus = mNew->Status();
}

MonolithWriter::~MonolithWriter() {
  if (mCommitted) return;
  mNew = nullptr;
  Vantor::System::Delete(mPath);
}

bool MonolithWriter::Keep(const Filter& keep) {
  if (mOld == nullptr || !mOld->Status()) return mStatus;
  for (unsigned int i = 0; i < mOld->GetNumPartition() && mStatus; ++i) {
    const Vantor::WString& name = mOld->GetPartitionID(i);
    if (!keep(name.GetView())) continue;
    Vantor::File::InStream stream = mOld->OpenPartition(i);
    Write(name.GetView(), stream, mOld->GetPartition(i).visible != 0);
  }
  return mStatus;
}

bool MonolithWriter::Write(Vantor::WStringView name, Vantor::ArrayViewOfType<const unsigned char> bytes, bool visible) {
  if (!mStatus) return false;
  mStatus = mNew->WritePartition(name, bytes, visible);
  if (mStatus) mWritten.Retrieve(name) = Take(bytes);
  return mStatus;
}

bool MonolithWriter::Write(Vantor::WStringView name, Vantor::File::InStream& source, bool visible) {
  Vantor::Array<unsigned char> bytes;
  if (!ReadAll(source, bytes)) mStatus = false;
  return Write(name, bytes.GetView(), visible);
}

bool MonolithWriter::Has(Vantor::WStringView name) const {
  return mWritten.Search(name) != decltype(mWritten)::kNotFound;
}

bool MonolithWriter::Commit() {
  if (!mStatus) return false;
  // Closing writes the partition table; the readers of the old file let it go.
  mNew = nullptr;
  mOld = nullptr;
  if (!ReadsBack()) return false;
  mCommitted = Vantor::System::Exists(mTarget) ? Vantor::System::Replace(mPath, mTarget)
                                               : Vantor::System::Rename(mPath, mTarget);
  return mCommitted;
}

MonolithWriter::Fingerprint MonolithWriter::Take(Vantor::ArrayViewOfType<const unsigned char> bytes) noexcept {
  return {bytes.GetSize(), Vantor::Data::CalculateChecksum64(bytes)};
}

bool MonolithWriter::ReadsBack() const {
  // A stream reports no failed write of its own: what reads back is what was written.
  const Vantor::Reference<ORV::LegacyMonolith> archive(new (Vantor::Heap{}) ORV::LegacyMonolith(mPath, false));
  if (!archive->Status() || archive->GetNumPartition() != mWritten.GetSize()) return false;
  for (const auto& entry : mWritten) {
    Vantor::File::InStream stream = archive->OpenPartition(entry.key.GetView());
    Vantor::Array<unsigned char> bytes;
    if (!ReadAll(stream, bytes) || !(Take(bytes.GetView()) == entry.value)) return false;
  }
  return true;
}

}  // namespace Nodal::Detail
