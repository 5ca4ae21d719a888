#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/OutStream.h"
#include "framework/system/HTTP.h"
#include "framework/system/Task.h"

namespace tether::Detail {

/// The response headers that tell the size of the whole resource.
inline constexpr Vantor::CStringView kContentRange{"Content-Range", 13};
inline constexpr Vantor::CStringView kContentLength{"Content-Length", 14};

/// A transfer's progress, owned by its caller and updated as the transfer goes:
///
/// | element | meaning                                                         |
/// |---------|-----------------------------------------------------------------|
/// | 0 total    | size of the whole resource in bytes; 0xFFFFFFFF while unknown |
/// | 1 received | start offset of a ranged response plus the bytes so far       |
///
/// The worker writes both with plain 32-bit stores; the main thread may read
/// them at any time, without a lock, for display.
using Progress = Vantor::Tuple<unsigned int, unsigned int>;

/// Response headers keyed by the key of each name exactly as the server sent it.
using Headers = Vantor::Sequence<Vantor::Key32, Vantor::CString>;

using RunFlag = Vantor::System::Task::RunFlagStruct;

/// The service client's blocking transfer: one request at a time through
/// the platform HTTP client, the response body streamed into an output
/// stream while the progress pair follows. A stack object of the worker that
/// uses it (a web-API request, a download job); never used on the main
/// thread. Results are the HTTP status code (200, 206, 404 ...), 0 when no
/// response arrived, and kStopped when the run flag dropped or the output
/// stream could not take a block.
class Http : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Http, Vantor::Object, "tether::Detail::Http")
 public:

  /// The length that asks for everything from the start on.
  static constexpr unsigned int kWhole = 0xFFFFFFFFu;
  static constexpr unsigned int kUnknownTotal = 0xFFFFFFFFu;
  static constexpr unsigned int kStopped = Vantor::System::HTTP::kStopped;
  /// Seconds a connection or a stalled transfer may take before it fails.
  static constexpr unsigned int kTimeout = 120;

  /// A transfer of path on server, over "https://" when secure. reserved is
  /// kept and used by no transfer.
  Http(bool secure, Vantor::CStringView server, Vantor::CStringView path, Vantor::CStringView reserved);

  /// GET of the bytes start to start + length - 1 ("Range: bytes=S-E").
  unsigned int Get(Vantor::File::OutStream& out, unsigned int start, unsigned int length, Progress& progress,
                   const RunFlag& running);
  /// GET of the whole resource.
  unsigned int Get(Vantor::File::OutStream& out, Progress& progress, const RunFlag& running);
  /// POST of body; a non-empty body makes the request a POST.
  unsigned int Post(Vantor::File::OutStream& out, Vantor::ArrayViewOfType<const unsigned char> body,
                    Progress& progress, const RunFlag& running);
  /// What the three above do: a "Range" header unless start is 0 and length
  /// kWhole, progress reset to (kUnknownTotal, 0), then the request.
  unsigned int Open(Vantor::File::OutStream& out, Vantor::ArrayViewOfType<const unsigned char> body,
                    unsigned int start, unsigned int length, Progress& progress, const RunFlag& running);

  /// The response headers of a HEAD request; empty when it failed.
  Headers GetHeaders();

  /// The callbacks handed to the platform client.
  struct Private;

 private:
  Vantor::CString mServer;
  Vantor::CString mPath;
  Vantor::CString mReserved;
  Vantor::Reference<Vantor::System::HTTP> mClient;
};

}  // namespace tether::Detail
