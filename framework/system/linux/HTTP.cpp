#include "framework/system/HTTP.h"

#include "framework/core/StringHelpers.h"
#include "framework/system/Task.h"
#include "framework/system/linux/PlatformPath.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <string>

namespace Vantor::System::Linux {

/// The client over libcurl; one easy handle per request.
class CurlHttp final : public HTTP {
  VANTOR_OBJECT_CLASS(CurlHttp, HTTP, "System::Linux::CurlHttp")
 public:
  CurlHttp(bool secure, CStringView host) : mScheme(secure ? kHttps : kHttp), mHost(host) {}

  void SetTimeout(unsigned int seconds) override { mTimeout = seconds; }
  unsigned int Request(CStringView path, ArrayViewOfType<const HeaderLine> headers,
                       ArrayViewOfType<const unsigned char> body, void* user, HeaderCallback onHeader,
                       DataCallback onData) override;

 private:
  const char* mScheme;
  CString mHost;
  unsigned int mTimeout = 0;
};

namespace {

using HeaderLine = HTTP::HeaderLine;

/// What the transfer callbacks share.
struct Transfer {
  CURL* handle = nullptr;
  void* user = nullptr;
  HTTP::HeaderCallback onHeader = nullptr;
  HTTP::DataCallback onData = nullptr;
  const Task::RunFlagStruct* runFlag = nullptr;
  /// How long the transfer may go without a byte moving; zero for ever.
  std::chrono::seconds idleLimit{0};
  std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
  curl_off_t movedBytes = 0;
  /// The lines of the response being received; handed out once it is whole.
  Array<HeaderLine> responseHeaders;
  bool headersDone = false;
  bool stopped = false;
};

bool IsSpace(char character) { return character == ' ' || character == '\t'; }

/// What surrounds a header line and its name and value: spaces, tabs and the line end.
bool IsBlank(char character) { return IsSpace(character) || character == '\r' || character == '\n'; }

/// Bytes a URL may hold as they are: printable ASCII without the space.
bool IsURLText(CStringView text) {
  for (char character : text)
    if (static_cast<unsigned char>(character) <= 0x20 || static_cast<unsigned char>(character) >= 0x7F) return false;
  return true;
}

/// A request line that cannot break out of its own line or name: a name of
/// token characters and a value without line breaks or zeros.
bool IsSafeHeader(CStringView name, CStringView value) {
  if (name.Empty() || !IsURLText(name)) return false;
  for (char character : name)
    if (character == ':' || character == ';') return false;
  for (char character : value)
    if (character == '\r' || character == '\n' || character == 0) return false;
  return true;
}

/// The index of the line named name, ignoring case; the count when none is.
unsigned int Find(const Array<HeaderLine>& lines, CStringView name) {
  unsigned int index = 0;
  while (index < lines.GetSize() && !EqualsIgnoringCase(lines[index].Get<0>(), name)) ++index;
  return index;
}

/// The caller's lines, a later one replacing an earlier one of the same
/// name; false when one is unsafe.
bool MergeHeaders(ArrayViewOfType<const HeaderLine> headers, Array<HeaderLine>& merged) {
  for (const HeaderLine& line : headers) {
    if (!IsSafeHeader(line.Get<0>(), line.Get<1>())) return false;
    const unsigned int earlier = Find(merged, line.Get<0>());
    if (earlier < merged.GetSize())
      merged[earlier].Get<1>() = line.Get<1>();
    else
      merged.Append(line);
  }
  return true;
}

/// libcurl's list of the lines. It adds lines of its own: "Expect:" would
/// hold a body back for a second and Content-Type would name a form, so they
/// are sent empty-handed unless the caller names them.
curl_slist* MakeHeaderList(const Array<HeaderLine>& lines, bool hasBody) {
  curl_slist* list = nullptr;
  for (const HeaderLine& line : lines) {
    CString text(line.Get<0>());
    // "Name;" is libcurl's way to send a line with an empty value; "Name:"
    // would remove the line.
    text.Append(line.Get<1>().Empty() ? CStringView(";", 1) : CStringView(": ", 2));
    text.Append(line.Get<1>().GetView());
    list = curl_slist_append(list, text.GetData());
  }
  if (Find(lines, CStringView("Expect")) == lines.GetSize()) list = curl_slist_append(list, "Expect:");
  if (hasBody && Find(lines, CStringView("Content-Type")) == lines.GetSize())
    list = curl_slist_append(list, "Content-Type:");
  return list;
}

/// Hands the lines of a whole response header out and ignores what follows
/// (trailers). An interim response (1xx) starts over with the next one.
void OnHeaderBlockEnd(Transfer& transfer) {
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 100 && status < 200) {
    transfer.responseHeaders.Clear();
    return;
  }
  transfer.headersDone = true;
  for (const HeaderLine& line : transfer.responseHeaders)
    transfer.onHeader(transfer.user, line.Get<0>(), line.Get<1>());
}

void OnHeaderLine(Transfer& transfer, CStringView line) {
  if (StartsWith(line, "HTTP/")) {
    transfer.responseHeaders.Clear();
    return;
  }
  const CStringView content = Trim(line, IsBlank);
  if (content.Empty()) return OnHeaderBlockEnd(transfer);
  if (IsSpace(line[0])) {
    // A folded line continues the value before it.
    if (transfer.responseHeaders.Empty()) return;
    CString& value = transfer.responseHeaders.GetLast().Get<1>();
    value.Append(' ');
    value.Append(content);
    return;
  }
  unsigned int colon = 0;
  while (colon < content.GetSize() && content[colon] != ':') ++colon;
  if (colon == content.GetSize()) return;
  transfer.responseHeaders.Append(
      HeaderLine(CString(Trim(Slice(content, 0, colon), IsBlank)),
                 CString(Trim(Slice(content, colon + 1, content.GetSize()), IsBlank))));
}

size_t ReceiveHeader(char* data, size_t size, size_t count, void* context) noexcept {
  Transfer& transfer = *static_cast<Transfer*>(context);
  const size_t total = size * count;
  if (transfer.onHeader && !transfer.headersDone)
    OnHeaderLine(transfer, CStringView(data, static_cast<unsigned int>(total)));
  return total;
}

/// Hands the body on in blocks of at most kMaxBlockSize; a refused block
/// ends the transfer.
size_t ReceiveData(char* data, size_t size, size_t count, void* context) noexcept {
  Transfer& transfer = *static_cast<Transfer*>(context);
  const size_t total = size * count;
  if (!transfer.onData) return total;
  for (size_t offset = 0; offset < total;) {
    const size_t block = total - offset < HTTP::kMaxBlockSize ? total - offset : HTTP::kMaxBlockSize;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data + offset);
    if (!transfer.onData(transfer.user, {bytes, static_cast<unsigned int>(block)})) {
      transfer.stopped = true;
      return 0;
    }
    offset += block;
  }
  return total;
}

/// Gives up once the worker running the request is terminated, also while
/// the server sends nothing and no data callback could say so; and once no
/// byte has moved for the idle limit. libcurl's own low-speed limit averages
/// over several seconds, so a few early bytes would hide a stall for long.
int CheckProgress(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) noexcept {
  Transfer& transfer = *static_cast<Transfer*>(context);
  if (transfer.runFlag && !transfer.runFlag->IsSet()) {
    transfer.stopped = true;
    return 1;
  }
  const auto now = std::chrono::steady_clock::now();
  if (received + sent != transfer.movedBytes) {
    transfer.movedBytes = received + sent;
    transfer.lastMove = now;
  }
  return transfer.idleLimit.count() != 0 && now - transfer.lastMove >= transfer.idleLimit ? 1 : 0;
}

/// The trusted-certificate file of SetTrustedCertificates, copied by each
/// request under the lock, as any thread may set it. A standard string, as
/// it outlives the framework's allocators at exit.
std::mutex gTrustLock;
std::string gTrustedCertificates;

CString GetTrustedCertificates() {
  std::lock_guard<std::mutex> lock(gTrustLock);
  return CString(CStringView(gTrustedCertificates.data(), static_cast<unsigned int>(gTrustedCertificates.size())));
}

bool InitialiseCurl() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

/// The options of one transfer; false when libcurl refuses one (the URL).
bool SetOptions(CURL* handle, const CString& url, curl_slist* headers, ArrayViewOfType<const unsigned char> body,
                bool hasDataCallback, unsigned int timeout, const CString& trusted, Transfer& transfer) {
  bool ok = curl_easy_setopt(handle, CURLOPT_URL, url.GetData()) == CURLE_OK;
  ok = ok && curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!trusted.Empty()) {
    // The folder of the system's store would still be searched beside the file.
    ok = ok && curl_easy_setopt(handle, CURLOPT_CAINFO, trusted.GetData()) == CURLE_OK;
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  }
  // Signals cannot serve time-outs on worker threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(HTTP::kMaxBlockSize));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  if (!body.Empty()) {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.GetData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.GetSize()));
  } else if (!hasDataCallback) {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  }
  if (timeout != 0) curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout));
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReceiveHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ReceiveData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CheckProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  return ok;
}

}  // namespace

unsigned int CurlHttp::Request(CStringView path, ArrayViewOfType<const HeaderLine> headers,
                               ArrayViewOfType<const unsigned char> body, void* user, HeaderCallback onHeader,
                               DataCallback onData) {
  Array<HeaderLine> lines;
  if (!IsURLText(mHost) || !IsURLText(path) || !MergeHeaders(headers, lines) || !InitialiseCurl()) return 0;
  CString url(mScheme);
  url.Append(mHost.GetView());
  url.Append('/');
  url.Append(path);

  CURL* handle = curl_easy_init();
  if (!handle) return 0;
  Transfer transfer;
  transfer.handle = handle;
  transfer.user = user;
  transfer.onHeader = onHeader;
  transfer.onData = onData;
  transfer.runFlag = Task::GetCurrentRunFlag();
  transfer.idleLimit = std::chrono::seconds(mTimeout);
  curl_slist* list = MakeHeaderList(lines, !body.Empty());
  CURLcode result = CURLE_URL_MALFORMAT;
  if (SetOptions(handle, url, list, body, onData != nullptr, mTimeout, GetTrustedCertificates(), transfer))
    result = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);
  curl_slist_free_all(list);

  if (transfer.stopped) return kStopped;
  // A body cut short is a failure, not a response a caller could take as whole.
  if (result != CURLE_OK) return 0;
  return static_cast<unsigned int>(status);
}

}  // namespace Vantor::System::Linux

namespace Vantor::System {

Reference<HTTP> HTTP::Create(bool secure, CStringView host) { return new (Heap{}) Linux::CurlHttp(secure, host); }

void HTTP::SetTrustedCertificates(WStringView path) {
  CString platformPath;
  // A path the system cannot name must not fall back to the system's store.
  if (!Linux::ToPlatformPath(path, platformPath)) platformPath = "/";
  std::lock_guard<std::mutex> lock(Linux::gTrustLock);
  Linux::gTrustedCertificates.assign(platformPath.GetData(), platformPath.GetSize());
}

}  // namespace Vantor::System
