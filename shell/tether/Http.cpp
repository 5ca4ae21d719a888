#include "shell/tether/Http.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"

namespace tether::Detail {

using namespace Vantor;

namespace {

/// What one transfer's callbacks share.
struct Transfer {
  File::OutStream& out;
  Progress& progress;
  const RunFlag& running;
  /// A ranged response's Content-Length is the size of the part alone.
  bool sawRange = false;
};

/// A plain 32-bit store the main thread may read meanwhile.
void Store(unsigned int& cell, unsigned int value) noexcept { __atomic_store_n(&cell, value, __ATOMIC_RELAXED); }
unsigned int Load(const unsigned int& cell) noexcept { return __atomic_load_n(&cell, __ATOMIC_RELAXED); }

/// The index of the first character in text, or its size.
unsigned int Find(CStringView text, char character, unsigned int end) noexcept {
  unsigned int index = 0;
  while (index < end && text[index] != character) ++index;
  return index;
}

/// "bytes S-E/T": total T, received S. Without a "-" before the "/" (the
/// "bytes */T" of an unsatisfiable range) there is no start to read, so
/// received stays as it is.
void ReadContentRange(CStringView value, Progress& progress) {
  const unsigned int slash = Find(value, '/', value.GetSize());
  if (slash == value.GetSize()) return;
  Store(progress.Get<0>(),
        static_cast<unsigned int>(ToInt(CStringView(value.GetData() + slash, value.GetSize() - slash))));
  const unsigned int dash = Find(value, '-', slash);
  if (dash == slash) return;
  Store(progress.Get<1>(), static_cast<unsigned int>(ToInt(CStringView(value.GetData(), dash))));
}

}  // namespace

struct Http::Private {
  /// Content-Range decides over Content-Length in whichever order they
  /// come, so that a resumed transfer never counts from 0 of the part.
  static void HeadersCallback(void* user, CStringView name, CStringView value) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    if (EqualsIgnoringCase(name, kContentRange)) {
      if (value.Empty()) return;
      transfer.sawRange = true;
      ReadContentRange(value, transfer.progress);
    } else if (EqualsIgnoringCase(name, kContentLength) && !transfer.sawRange) {
      Store(transfer.progress.Get<0>(), static_cast<unsigned int>(ToInt(value)));
      Store(transfer.progress.Get<1>(), 0);
    }
  }

  /// A block the stream did not take whole (a full disk, a read-only or null
  /// stream) stops the transfer, so a body cut short never passes for complete.
  static bool DataCallback(void* user, ArrayViewOfType<const unsigned char> block) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    System::File& file = *transfer.out.file;
    const std::uint64_t before = file.GetPosition();
    transfer.out.Write(block.GetData(), block.GetSize());
    if (file.GetPosition() != before + block.GetSize()) return false;
    Store(transfer.progress.Get<1>(), Load(transfer.progress.Get<1>()) + block.GetSize());
    return transfer.running.IsSet();
  }

  static void GetHeadersCallback(void* user, CStringView name, CStringView value) {
    static_cast<Headers*>(user)->Insert(Key32(name), CString(value));
  }
};

Http::Http(bool secure, CStringView server, CStringView path, CStringView reserved)
    : mServer(server), mPath(path), mReserved(reserved), mClient(System::HTTP::Create(secure, server)) {
  mClient->SetTimeout(kTimeout);
}

unsigned int Http::Get(File::OutStream& out, unsigned int start, unsigned int length, Progress& progress,
                       const RunFlag& running) {
  return Open(out, {}, start, length, progress, running);
}

unsigned int Http::Get(File::OutStream& out, Progress& progress, const RunFlag& running) {
  return Open(out, {}, 0, kWhole, progress, running);
}

unsigned int Http::Post(File::OutStream& out, ArrayViewOfType<const unsigned char> body, Progress& progress,
                        const RunFlag& running) {
  return Open(out, body, 0, kWhole, progress, running);
}

unsigned int Http::Open(File::OutStream& out, ArrayViewOfType<const unsigned char> body, unsigned int start,
                        unsigned int length, Progress& progress, const RunFlag& running) {
  Array<System::HTTP::HeaderLine> headers;
  if (start != 0 || length != kWhole) {
    CString range("bytes=");
    range.Append(ToCString(start).GetView());
    range.Append('-');
    range.Append(ToCString(start + length - 1).GetView());
    headers.Append(System::HTTP::HeaderLine(CString("Range"), std::move(range)));
  }
  Store(progress.Get<0>(), kUnknownTotal);
  Store(progress.Get<1>(), 0);
  Transfer transfer{out, progress, running};
  return mClient->Request(mPath, headers, body, &transfer, &Private::HeadersCallback, &Private::DataCallback);
}

Headers Http::GetHeaders() {
  Headers headers;
  mClient->Request(mPath, {}, {}, &headers, &Private::GetHeadersCallback, nullptr);
  return headers;
}

}  // namespace tether::Detail
