// The drive of a cloud database: plain files on the server keyed by a
// folder and a name, each operation one Drive command.
//
// Drive command: class key; sub-command; folder and name, each a 16-bit
// count and the bytes; then the sub-command's extra bytes. Answer chunk
// Drive: the sub-command; folder and name echoed; the result.
//
// | sub-command | extra bytes                                | result                                   |
// |-------------|--------------------------------------------|------------------------------------------|
// | Write       | size (32-bit); 20 zero bytes; the file     | nothing                                  |
// | Read        | none                                       | found byte; when nonzero the file's bytes |
// | GetURL      | none                                       | found byte; when nonzero a 16-bit text   |
// | GetHash     | none                                       | 20 bytes                                 |
// | Rename      | the new name, a 16-bit text                | one byte, nonzero: done                  |
// | Delete      | none                                       | one byte, nonzero: done                  |
//
// An answer of another sub-command, or a found byte of 0, calls back
// nothing; one cut short calls the failure callback.

#include "framework/core/Encoder.h"
#include "services/quarry/CloudAPI.h"
#include "services/quarry/CloudDB.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace Quarry::Cloud {

namespace {

// Used for the hash in a GetHash answer and for the run of zero bytes in a Write command, and
// UploadFile steps back over that run to find its size field.
constexpr unsigned int kHashSize = 20;
// The largest length a 16-bit count can hold. Each command below checks its texts against it
// before it builds a payload.
constexpr unsigned int kMaxText = 0xFFFF;

// Writes the count, then the bytes with no terminator. The cast keeps only the low 16 bits, so
// callers must refuse longer texts first: 65536 bytes would be written with a count of 0, and the
// reader would take the text itself for the next field.
void PutText(Vantor::Array<unsigned char>& bytes, Vantor::ArrayViewOfType<const char> text) {
  const auto size = static_cast<std::uint16_t>(text.GetSize());
  Vantor::Data::Encoder(bytes).Write(&size, sizeof size);
  bytes.Append(Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.GetData()),
                                                            text.GetSize()));
}

// Moves past one counted text without looking at it. False means the count or the bytes it
// announces are not all there.
bool SkipText(Vantor::Data::Decoder& decoder) {
  std::uint16_t size = 0;
  if (!decoder.Read(&size, sizeof size)) return false;
  return decoder.Skip(size);
}

// What a refused command returns, so that callers get a reference in either case. Nothing has been
// queued by then, and the failure callback, if set, has already run.
Request& NullRequest() { return *Vantor::Detail::NullInstance<Request>::instance; }

}  // namespace

/// Upload: the success callback alone.
class CloudDB::UploadRequest final : public RequestBase<void> {
  VANTOR_OBJECT_CLASS(UploadRequest, RequestBase<void>, "Quarry::Cloud::CloudDB::UploadFile()::Request")
 public:
  using RequestBase::RequestBase;
  // A failed check has two meanings, told apart by the decoder: if it has failed, the answer was
  // cut short and OnFail runs; if not, the answer belongs to another command and is passed over in
  // silence. The other requests here follow the same pattern.
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    if (!CheckDriveResponse(key, decoder, kWrite)) {
      if (decoder.IsFailed()) OnFail();
      return;
    }
    if (mDone.IsSet()) mDone();
  }
};

/// Download: the file's bytes go to the output file, which is closed, then done.
class CloudDB::DownloadRequest final : public RequestBase<void> {
  VANTOR_OBJECT_CLASS(DownloadRequest, RequestBase<void>, "Quarry::Cloud::CloudDB::DownloadFile()::Request")
 public:
  // Takes over the file reference, so the output stays open in this request until the answer has
  // arrived.
  DownloadRequest(CloudDB& database, const Success& done, const Failure& failed,
                  Vantor::Reference<Vantor::System::File>&& file)
      : RequestBase(database, done, failed), mFile(std::move(file)) {}
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    unsigned char found = 0;
    if (!CheckDriveResponse(key, decoder, kDriveRead) || !decoder.Read(&found, 1)) {
      if (decoder.IsFailed()) OnFail();
      return;
    }
    if (!found) return;
    // The answer carries no length for the file: whatever follows the found byte is its content. A
    // found file of 0 bytes skips the write but still counts as done.
    const std::size_t size = decoder.GetRemaining();
    if (size > 0) mFile->Write(decoder.Take(size), static_cast<unsigned int>(size));
    // Dropped before the callback, so that this request no longer holds the file when the callback
    // goes on to open or move it.
    mFile = Vantor::Reference<Vantor::System::File>();
    if (mDone.IsSet()) mDone();
  }

 private:
  Vantor::Reference<Vantor::System::File> mFile;
};

// Hands the callback a view on the answer's own bytes, neither copied nor zero-terminated. A
// callback that keeps the URL must copy it.
class CloudDB::URLRequest final : public RequestBase<const Vantor::ArrayViewOfType<const char>&> {
  VANTOR_OBJECT_CLASS(URLRequest, RequestBase<const Vantor::ArrayViewOfType<const char>&>,
                      "Quarry::Cloud::CloudDB::GetURL()::Request")
 public:
  using RequestBase::RequestBase;
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    unsigned char found = 0;
    std::uint16_t size = 0;
    if (!CheckDriveResponse(key, decoder, kDriveGetURL) || !decoder.Read(&found, 1)) {
      if (decoder.IsFailed()) OnFail();
      return;
    }
    if (!found) return;
    // The length is compared with what is left before the bytes are taken. A count of 40 with 39
    // bytes remaining ends in OnFail, not in a shortened URL.
    if (!decoder.Read(&size, sizeof size) || size > decoder.GetRemaining()) return OnFail();
    const Vantor::ArrayViewOfType<const char> url(reinterpret_cast<const char*>(decoder.Take(size)), size);
    if (mDone.IsSet()) mDone(url);
  }
};

// The answer has no found byte, so the 20 bytes come straight after the echoed names. The callback
// gets a view on them and must copy what it keeps.
class CloudDB::HashRequest final : public RequestBase<const Vantor::ArrayViewOfType<const unsigned char>&> {
  VANTOR_OBJECT_CLASS(HashRequest, RequestBase<const Vantor::ArrayViewOfType<const unsigned char>&>,
                      "Quarry::Cloud::CloudDB::GetHash()::Request")
 public:
  using RequestBase::RequestBase;
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    if (!CheckDriveResponse(key, decoder, kDriveGetHash)) {
      if (decoder.IsFailed()) OnFail();
      return;
    }
    // OnFail is called directly because a size comparison does not put the decoder into its failed
    // state.
    if (decoder.GetRemaining() < kHashSize) return OnFail();
    const Vantor::ArrayViewOfType<const unsigned char> hash(decoder.Take(kHashSize), kHashSize);
    if (mDone.IsSet()) mDone(hash);
  }
};

/// Rename and delete: one byte, nonzero when done.
class CloudDB::ResultRequest final : public RequestBase<bool> {
  VANTOR_OBJECT_CLASS(ResultRequest, RequestBase<bool>, "Quarry::Cloud::CloudDB::RenameFile()::Request")
 public:
  // The command is kept because rename and delete share this class: an answer is accepted only if
  // it repeats the sub-command that was sent.
  ResultRequest(CloudDB& database, const Success& done, const Failure& failed, Vantor::Key32 command)
      : RequestBase(database, done, failed), mCommand(command) {}
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    unsigned char result = 0;
    if (!CheckDriveResponse(key, decoder, mCommand) || !decoder.Read(&result, 1)) {
      if (decoder.IsFailed()) OnFail();
      return;
    }
    // A zero byte is still an answer, so it reaches the success callback as false. The failure
    // callback is left for answers that cannot be read.
    if (mDone.IsSet()) mDone(result != 0);
  }

 private:
  Vantor::Key32 mCommand;
};

// Builds the part that all sub-commands share and puts extra behind it unchanged. For folder "ab"
// and name "c" it adds 4 + (2 + 2) + (2 + 1) = 11 bytes after what Begin wrote, and extra starts
// there. The text lengths must already have been checked.
Vantor::Array<unsigned char> CloudDB::MakeDriveChunk(Vantor::Key32 command, const DriveText& folder,
                                                     const DriveText& name,
                                                     Vantor::ArrayViewOfType<const unsigned char> extra) const {
  Vantor::Array<unsigned char> payload = Begin();
  const std::uint32_t sub = command.GetValue();
  Vantor::Data::Encoder(payload).Write(&sub, sizeof sub);
  PutText(payload, folder.GetView());
  PutText(payload, name.GetView());
  payload.Append(extra);
  return payload;
}

// Leaves the decoder at the first byte of the result when it returns true. The echoed folder and
// name are skipped, not compared, so only the key and the sub-command decide whether the answer
// fits. The key is tested before anything is read, so an answer to another command leaves the
// decoder untouched.
bool CloudDB::CheckDriveResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder, Vantor::Key32 command) {
  if (key != kDrive) return false;
  std::uint32_t sub = 0;
  if (!decoder.Read(&sub, sizeof sub) || Vantor::Key32(sub) != command) return false;
  return SkipText(decoder) && SkipText(decoder);
}

// Reads the whole input into the payload before queuing it, so the stream is no longer needed once
// this returns.
Request& CloudDB::UploadFile(const DriveText& folder, const DriveText& name, Vantor::File::InStream& input,
                             const DriveDone& done, const DriveFailed& failed) {
  // The caller's stream is taken and reset before the limits are checked, so it is used up even
  // when the upload is refused.
  Vantor::File::InStream stream = std::move(input);
  input = Vantor::File::InStream();
  // The size field is 32 bits: a larger file would be sent cut short as a success.
  if (stream.remaining > kMaxUpload || folder.GetSize() > kMaxText || name.GetSize() > kMaxText) {
    if (failed.IsSet()) failed();
    return NullRequest();
  }
  const auto size = static_cast<std::uint32_t>(stream.remaining);
  Vantor::Array<unsigned char> extra;
  Vantor::Data::Encoder(extra).Write(&size, sizeof size);
  const unsigned char zeros[kHashSize] = {};
  extra.Append(Vantor::ArrayViewOfType<const unsigned char>(zeros, kHashSize));
  Vantor::Array<unsigned char> payload = MakeDriveChunk(kWrite, folder, name, extra.GetView());
  // The file begins here, directly behind the size field and the zero bytes. The payload is grown
  // once and the blocks are read straight into place.
  const unsigned int start = payload.GetSize();
  payload.SetSize(start + size);
  for (std::uint32_t at = 0; at < size;) {
    // A full block, or what is left of the file for the last one.
    const std::uint32_t block = size - at < kUploadBlock ? size - at : kUploadBlock;
    const unsigned int got = stream.Read(payload.GetData() + start + at, block);
    if (got == 0) break;
    at += got;
    // A file that ends early sends what it gave, its size field corrected.
    if (got < block) {
      payload.SetSize(start + at);
      const std::uint32_t sent = at;
      // Going back from the file's first byte over the 20 zero bytes and the 4 bytes of the size
      // itself gives the size field at start - 24. Extra bytes placed between the size and the
      // file would have to be counted here too.
      std::memcpy(payload.GetData() + start - kHashSize - sizeof sent, &sent, sizeof sent);
      break;
    }
  }
  return Queue(kDrive, std::move(payload), new (Vantor::Heap{}) UploadRequest(*this, done, failed));
}

Request& CloudDB::DownloadFile(const DriveText& folder, const DriveText& name, Vantor::File::OutStream& output,
                               const DriveDone& done, const DriveFailed& failed) {
  // The file moves out of the caller's stream before the length check. On a refusal the local
  // reference lets go of it when this returns.
  Vantor::Reference<Vantor::System::File> file = std::move(output.file);
  output = Vantor::File::OutStream();
  if (folder.GetSize() > kMaxText || name.GetSize() > kMaxText) {
    if (failed.IsSet()) failed();
    return NullRequest();
  }
  return Queue(kDrive, MakeDriveChunk(kDriveRead, folder, name, {}),
               new (Vantor::Heap{}) DownloadRequest(*this, done, failed, std::move(file)));
}

Request& CloudDB::GetURL(const DriveText& folder, const DriveText& name, const DriveURL& done,
                         const DriveFailed& failed) {
  if (folder.GetSize() > kMaxText || name.GetSize() > kMaxText) {
    if (failed.IsSet()) failed();
    return NullRequest();
  }
  return Queue(kDrive, MakeDriveChunk(kDriveGetURL, folder, name, {}),
               new (Vantor::Heap{}) URLRequest(*this, done, failed));
}

Request& CloudDB::GetHash(const DriveText& folder, const DriveText& name, const DriveHash& done,
                          const DriveFailed& failed) {
  if (folder.GetSize() > kMaxText || name.GetSize() > kMaxText) {
    if (failed.IsSet()) failed();
    return NullRequest();
  }
  return Queue(kDrive, MakeDriveChunk(kDriveGetHash, folder, name, {}),
               new (Vantor::Heap{}) HashRequest(*this, done, failed));
}

Request& CloudDB::RenameFile(const DriveText& folder, const DriveText& name, const DriveText& newName,
                             const DriveResult& done, const DriveFailed& failed) {
  if (folder.GetSize() > kMaxText || name.GetSize() > kMaxText || newName.GetSize() > kMaxText) {
    if (failed.IsSet()) failed();
    return NullRequest();
  }
  // The new name travels as the extra bytes, in the same counted form as the other two texts, and
  // therefore falls under the same length limit.
  Vantor::Array<unsigned char> extra;
  PutText(extra, newName.GetView());
  return Queue(kDrive, MakeDriveChunk(kDriveRename, folder, name, extra.GetView()),
               new (Vantor::Heap{}) ResultRequest(*this, done, failed, kDriveRename));
}

Request& CloudDB::DeleteFile(const DriveText& folder, const DriveText& name, const DriveResult& done,
                             const DriveFailed& failed) {
  if (folder.GetSize() > kMaxText || name.GetSize() > kMaxText) {
    if (failed.IsSet()) failed();
    return NullRequest();
  }
  return Queue(kDrive, MakeDriveChunk(kDriveDelete, folder, name, {}),
               new (Vantor::Heap{}) ResultRequest(*this, done, failed, kDriveDelete));
}

}  // namespace Quarry::Cloud
