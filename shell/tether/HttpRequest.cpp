#include "shell/tether/HttpRequest.h"

#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/MemoryWriter.h"
#include "framework/system/Library.h"
#include "shell/tether/Account.h"
#include "shell/tether/Library.h"

#include <atomic>
#include <system_error>
#include <utility>

namespace tether::Detail {

using namespace Vantor;

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

/// Stands wherever a request could not be made: failed, no progress, no callbacks.
class NullHttpRequest final : public HttpRequest {
 public:
  constexpr NullHttpRequest() noexcept = default;
  unsigned int GetStatus() const override { return kFailed; }
  const Progress& GetProgress() const override;
};

const Progress kNoProgress;

const Progress& NullHttpRequest::GetProgress() const { return kNoProgress; }

constinit NullHttpRequest gNullRequest;

/// Whether the N chunks behind the reply's header lie inside the reply, so
/// that none is delivered from a reply that turns out to be damaged.
bool ChunksFit(Data::Decoder decoder, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int key = 0, length = 0;
    Data::Detail::DecodeArgumentsR(decoder, key, length);
    if (decoder.IsFailed() || !decoder.Skip(length)) return false;
  }
  return true;
}

/// The request body: header, sign-in token, chunks.
Array<unsigned char> MakeBody(const Chunks& chunks) {
  Array<unsigned char> body;
  Data::Encoder encoder(body);
  Data::Detail::EncodeArgumentsR(encoder, kWebApi, kWebApiVersion, kRequest, 0u);
  const Array<unsigned char> token = GetLoginToken();
  // A token its 16-bit length cannot describe would make the rest unreadable.
  const unsigned short length =
      token.GetSize() <= kMaxTokenSize ? static_cast<unsigned short>(token.GetSize()) : 0;
  Data::Encode(encoder, length);
  encoder.Write(token.GetData(), length);
  Data::Encode(encoder, chunks);
  return body;
}

}  // namespace

/// The one implementation: the request's texts, body and callbacks, the
/// reply buffer the worker fills, and the tick listener that finishes it.
class HttpRequestImpl final : public HttpRequest {
  VANTOR_OBJECT_CLASS(HttpRequestImpl, HttpRequest, "tether::Detail::HttpRequestImpl")
 public:

  HttpRequestImpl(CStringView server, CStringView path, Array<unsigned char>&& body, ResponseCallback&& onResponse,
                  Callback&& onComplete, Callback&& onFail)
      : mServer(server),
        mPath(path),
        mBody(std::move(body)),
        mOnResponse(OrNull(std::move(onResponse))),
        mOnComplete(OrNull(std::move(onComplete))),
        mOnFail(OrNull(std::move(onFail))),
        mResponse(new (Vantor::Heap{}) Bytes()) {}

  /// Joins the library's list, then starts the worker and the tick listener.
  void Start();

  unsigned int GetStatus() const override { return mStatus.load(std::memory_order_acquire); }
  const Progress& GetProgress() const override { return mProgress; }

 protected:
  /// No callback runs from here on. A transfer still running is stopped
  /// first (the platform client gives up once its worker is terminated), so
  /// a stalled server never holds up the caller.
  ~HttpRequestImpl() override {
    mOnResponse = OrNull(ResponseCallback());
    mOnComplete = OrNull(Callback());
    mOnFail = OrNull(Callback());
    if (!mTask->IsBusy()) return;
    mApply.store(false, std::memory_order_release);
    mStatus.store(kAbandoned, std::memory_order_release);
    mListener = nullptr;
    mTask->Terminate();
    mTask->Wait();
  }

 private:
  /// The worker's body: posts the body and, unless abandoned, stores the end.
  void BackgroundOpenHttp(const RunFlag& running);
  static void OnClock(void* user);
  /// Runs the callbacks the end calls for, then leaves the library.
  void Finish(unsigned int status);
  /// Checks the reply and hands out its chunks, or fails.
  void DeliverReply();
  /// The position in the library's list, newest first; kNotFound when it is not there.
  unsigned int FindInLibrary() const;

  static constexpr unsigned int kNotFound = 0xFFFFFFFFu;

  CString mServer;
  CString mPath;
  Array<unsigned char> mBody;
  Progress mProgress;
  ResponseCallback mOnResponse;
  Callback mOnComplete;
  Callback mOnFail;
  Reference<Bytes> mResponse;
  Reference<System::Common::Callback, false> mListener;
  std::atomic<bool> mApply{true};
  std::atomic<unsigned int> mStatus{kRunning};
  Reference<System::Task> mTask;
};

void HttpRequestImpl::Start() {
  GetLibrary().GetRequests().Append(Reference<HttpRequest>(this));
  if (mServer.Empty() || mPath.Empty()) {
    mStatus.store(kFailed, std::memory_order_release);
  } else {
    try {
      mTask = System::Task::Create([this](const RunFlag& running) { BackgroundOpenHttp(running); });
    } catch (const std::system_error&) {
      mStatus.store(kFailed, std::memory_order_release);
    }
  }
  mListener = System::CreateListener(System::kNotifyTick, this, &OnClock);
}

void HttpRequestImpl::BackgroundOpenHttp(const RunFlag& running) {
  mStatus.store(kRunning, std::memory_order_release);
  File::OutStream out = File::WriteMemory(*mResponse);
  Http http(true, mServer, mPath, CStringView());
  const unsigned int result = http.Post(out, mBody, mProgress, running);
  if (mApply.load(std::memory_order_acquire))
    mStatus.store(result == 200 ? kComplete : kFailed, std::memory_order_release);
}

void HttpRequestImpl::OnClock(void* user) {
  HttpRequestImpl& request = *static_cast<HttpRequestImpl*>(user);
  const unsigned int status = request.GetStatus();
  if (status == kComplete || status == kFailed) request.Finish(status);
}

unsigned int HttpRequestImpl::FindInLibrary() const {
  if (!LibraryExists()) return kNotFound;
  const Library::Requests& requests = GetLibrary().GetRequests();
  for (unsigned int i = requests.GetSize(); i-- > 0;)
    if (requests[i].Get() == this) return i;
  return kNotFound;
}

void HttpRequestImpl::Finish(unsigned int status) {
  mListener = nullptr;
  // Held here, as a callback may release the caller's reference or the library itself.
  Reference<HttpRequest> self(this);
  // Besides this one and the library's: only a caller that still holds the
  // request hears of its end. A request the library let go of has no one to
  // report to.
  if (FindInLibrary() != kNotFound && GetRetainCount() > 2) {
    if (status == kComplete)
      DeliverReply();
    else
      mOnFail();
  }
  mResponse->GetValue().Clear();
  mOnFail = OrNull(Callback());
  // Searched again: the callbacks may have added requests or ended the library.
  const unsigned int position = FindInLibrary();
  if (position != kNotFound) GetLibrary().GetRequests().Remove(position);
}

void HttpRequestImpl::DeliverReply() {
  switch (ReadReply(mResponse->GetValue().GetView(), mOnResponse)) {
    case Reply::kAccepted:
      return mOnComplete();
    case Reply::kInvalidSignIn:
      ForgetSignIn();
      return mOnFail();
    case Reply::kRefused:
      return mOnFail();
  }
}

HttpRequest& HttpRequest::Create(CStringView server, CStringView path, Chunks chunks, ResponseCallback onResponse,
                                 Callback onComplete, Callback onFail) {
  if (!LibraryExists()) return gNullRequest;
  auto* request = new (Vantor::Heap{}) HttpRequestImpl(
      server, path, MakeBody(chunks), std::move(onResponse), std::move(onComplete), std::move(onFail));
  request->Start();
  return *request;
}

HttpRequest& CreateRequest(const CString& path, Chunks&& chunks, ResponseCallback onResponse, Callback onComplete,
                           Callback onFail) {
  return HttpRequest::Create(GetServer(), path, std::move(chunks), std::move(onResponse), std::move(onComplete),
                             std::move(onFail));
}

HttpRequest& CreateRequest(const CString& path, Chunk&& chunk, ResponseCallback onResponse, Callback onFail) {
  Chunks chunks;
  chunks.Append(std::move(chunk));
  return CreateRequest(path, std::move(chunks), std::move(onResponse), Callback(&FnInfo<void()>::Null),
                       std::move(onFail));
}

Reply ReadReply(ArrayViewOfType<const unsigned char> reply, const ResponseCallback& onResponse) {
  Data::Decoder decoder(reply);
  unsigned int magic = 0, result = 0, count = 0;
  Data::Detail::DecodeArgumentsR(decoder, magic, result);
  if (decoder.IsFailed() || magic != kWebApi) return Reply::kRefused;
  if (result == kInvalidSignIn) return Reply::kInvalidSignIn;
  if (result != 0) return Reply::kRefused;
  Data::Decode(decoder, count);
  if (decoder.IsFailed() || !ChunksFit(decoder, count)) return Reply::kRefused;
  if (count == 0) {
    Data::Decoder nothing;
    onResponse(Key32(0u), nothing);
  }
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int key = 0, length = 0;
    Data::Detail::DecodeArgumentsR(decoder, key, length);
    const unsigned char* bytes = decoder.Take(length);
    Data::Decoder chunk(bytes, bytes + length);
    onResponse(Key32(key), chunk);
  }
  return Reply::kAccepted;
}

Array<unsigned char>& AddChunk(Chunks& chunks, Key32 key, Array<unsigned char>&& bytes) {
  return chunks.Append(Chunk(key, std::move(bytes)))->Get<1>();
}

bool ParseMsg(Key32 key, Data::Decoder& decoder, Key32 expected, const MessagesCallback& onMessages) {
  if (key != expected) return false;
  Messages messages;
  while (decoder.GetRemaining() >= 2) {
    unsigned short length = 0;
    Data::Decode(decoder, length);
    if (length > decoder.GetRemaining()) break;
    const unsigned char* text = decoder.Take(length);
    messages.Append(CString(CStringView(reinterpret_cast<const char*>(text), length)));
  }
  onMessages(messages);
  return true;
}

}  // namespace tether::Detail

namespace Vantor::Detail {
template <>
constinit tether::Detail::HttpRequest* NullInstance<tether::Detail::HttpRequest>::instance =
    &tether::Detail::gNullRequest;
}  // namespace Vantor::Detail
