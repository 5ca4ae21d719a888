#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

namespace Vantor::System {

/// The program's HTTP/1.1 client for one server. Request blocks for the
/// whole exchange, so it runs on worker tasks; the worker hands its result
/// to the main thread, which polls it from a tick listener. Requests are
/// independent of each other; one object serves one request at a time, and
/// separate objects may work on separate threads at once.
///
/// The method follows from the arguments: POST when there is a body, else
/// GET when there is a data callback, else HEAD. Redirections are never
/// followed: a 3xx comes back with its header lines, Location among them.
/// Certificates of "https" servers are verified, against the system's store
/// or the process's trusted-certificate file (SetTrustedCertificates).
class HTTP : public Object {
  VANTOR_OBJECT_CLASS(HTTP, Object, "System::HTTP")
 public:
  /// A request header line: name, value.
  using HeaderLine = Tuple<CString, CString>;
  /// Receives one response header line; nothing arrives after the first block.
  using HeaderCallback = void (*)(void* user, CStringView name, CStringView value);
  /// Receives the next block of the body; false stops the transfer.
  using DataCallback = bool (*)(void* user, ArrayViewOfType<const unsigned char> block);

  /// Request's result when the data callback stopped the transfer or the
  /// calling worker was terminated.
  static constexpr unsigned int kStopped = 0xFFFFFFFFu;
  /// The largest block handed to a data callback.
  static constexpr unsigned int kMaxBlockSize = 8192;

  static constexpr char kHttps[] = "https://";
  static constexpr char kHttp[] = "http://";

  /// A client for host (it may carry ":port"), over "https://" when secure.
  /// Touches no network and never fails.
  static Reference<HTTP> Create(bool secure, CStringView host);

  /// Makes the certificates in the PEM file at path the only ones "https"
  /// servers are verified against, in place of the system's store, for every
  /// client of the process from its next request on; an empty path goes back
  /// to the system's store. A file that cannot be read fails every secure
  /// request. Any thread.
  static void SetTrustedCertificates(WStringView path);

  /// A transfer gives up, failing, when connecting takes longer than seconds
  /// or when no byte moves for that long; 0, as at creation, waits for ever.
  /// The whole transfer is not limited: a large download may take hours.
  virtual void SetTimeout(unsigned int seconds) = 0;

  /// Sends one request to scheme, host, "/", path and returns the response's
  /// status code; 0 when no URL can be made of them (the caller escapes
  /// spaces and such), a header line holds a line break, no response
  /// arrived or the connection failed before the body was complete; kStopped
  /// when stopped. Header lines are sent in order, a later one replacing an
  /// earlier one of the same name; the body is sent unchanged and the caller
  /// names its Content-Type. All response header lines come before the
  /// first block. The callbacks run on the calling thread and must not throw.
  virtual unsigned int Request(CStringView path, ArrayViewOfType<const HeaderLine> headers,
                               ArrayViewOfType<const unsigned char> body, void* user, HeaderCallback onHeader,
                               DataCallback onData) = 0;
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::HTTP* NullInstance<System::HTTP>::instance;
}
