/*
 * Gathers the requests of one main-thread tick into a batch, sends it as a single web-API call and
 * routes the reply's chunks back. AddRequestImpl numbers a request and files it in the open batch;
 * the clock then runs OnSend, which closes the batch and writes a marker with that number before
 * each request's chunk. In the reply, OnResponse remembers the latest marker and gives the chunk
 * after it to the request of that number. Deliver, Fail and Abort all clear the pending flag
 * first, so a request hears at most one outcome. The ended sign-in flag is kept here too, since an
 * error chunk can set it.
 */
#include "services/quarry/CloudAPI.h"

#include "framework/core/Encoder.h"
#include "framework/system/DebugPrint.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/Constants.h"
#include "services/quarry/Session.h"
#include "shell/tether/Account.h"
#include "shell/tether/Library.h"

#include <utility>

namespace Quarry::Cloud {

// The reply is matched by these numbers, so a change to the names or to the way Key32 hashes them
// must fail the build.
static_assert(kLog == Vantor::Key32(0x0B8804E7u) && kError == Vantor::Key32(0x0D2011CFu));

namespace {

// The text must fit the 16-bit count, so at most 65535 bytes.
void EncodeText(Vantor::Data::Encoder& encoder, Vantor::CStringView text) {
  const auto count = static_cast<std::uint16_t>(text.GetSize());
  encoder.Write(&count, sizeof count);
  encoder.Write(text.GetData(), count);
}

/// A text of the reply: a 16-bit count and the bytes; empty when it runs
/// past the chunk.
Vantor::CStringView DecodeText(Vantor::Data::Decoder& decoder) {
  // The view returned points at the decoder's bytes and is not a copy: use it while the chunk is
  // alive.
  std::uint16_t count = 0;
  if (!decoder.Read(&count, sizeof count)) return {};
  const unsigned char* bytes = decoder.Take(count);
  if (!bytes) return {};
  return Vantor::CStringView(reinterpret_cast<const char*>(bytes), count);
}

/// Set when the server refuses the sign-in; a sign-in since clears it.
bool gSignInEnded = false;

}  // namespace

void EndSignIn() {
  // The sign-in goes first, because HasSignInEnded clears the flag as soon as it sees a user ID
  // other than 0.
  tether::Detail::ForgetSignIn();
  gSignInEnded = true;
}

// Asking can change the answer: a user ID other than 0 means someone signed in since, so the flag
// is cleared for good and not just overruled.
bool HasSignInEnded() {
  if (tether::GetUserID() != 0) gSignInEnded = false;
  return gSignInEnded;
}

void ForgetEndedSignIn() { gSignInEnded = false; }

Vantor::WStringView GetFailureText() { return HasSignInEnded() ? kSignInEnded : kNoConnection; }

API::Endpoint::operator Vantor::CString() const { return tether::Detail::GetLoginURL(); }

API::API(Vantor::CStringView name) : mName(name) {}

API::~API() {
  // Requests may outlive the API in their requesters' hands, so each is aborted before its batch
  // lets go of it. OnAbort must not queue anything here, as the batches are being walked.
  for (auto& batch : mBatches)
    for (auto& request : batch.value->requests) Abort(*request.value);
  mBatches.Clear();
  mOpen = nullptr;
  mClock.Stop();
}

API& API::Get(Vantor::CStringView name) {
  Session& owner = Session::Aquire(false);
  // The hash of the name is the address, so a session keeps one API per namespace and all its
  // databases share the batches.
  const Vantor::Address address = Vantor::Address::Of<API>(Vantor::Key32(name));
  Vantor::Object* found = nullptr;
  owner.OnQueryObject(address, found);
  if (found) return static_cast<API&>(*found);
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{}) API(name));
  API& api = static_cast<API&>(*made);
  owner.OnStoreObject(address, made);
  return api;
}

void API::AddRequestImpl(Chunk& chunk, Request& request) {
  // Numbers start at 1 and run on across batches. The initial marker 0 therefore matches no
  // request, and a marker left over from one batch finds nothing in the next.
  const std::uint32_t number = ++mRequestCounter;
  mQueue.Append(Queued{number, Chunk(chunk.Get<0>(), std::move(chunk.Get<1>()))});
  // The caller's tuple ends up plainly empty, whatever the move left in it.
  chunk.Get<1>() = Vantor::Array<unsigned char>();
  if (!mOpen) {
    const std::uint32_t id = ++mBatchCounter;
    mOpen = mBatches.Insert(id, Vantor::Reference<HttpRequest>(new (Vantor::Heap{}) HttpRequest(id)))->Get();
    // The clock starts only with a new batch; requests queued later in the same tick join it and
    // add no second send.
    mClock.Start_(this, &API::OnClock);
  }
  mOpen->requests.Insert(number, Vantor::Reference<Request>(&request));
  request.SetBatchID(mOpen->id);
}

void API::OnClock(void* api) { static_cast<API*>(api)->OnSend(); }

void API::OnSend() {
  // Stopped first, so one start gives one send; the next batch starts the clock again.
  mClock.Stop();
  if (!mOpen) return;
  tether::Detail::Chunks chunks;
  Vantor::Data::Encoder header(tether::Detail::AddChunk(chunks, kApiHeader));
  header.Write(kProtocolVersion.GetData(), kProtocolVersion.GetSize());
  EncodeText(header, mName.GetView());
  EncodeText(header, Vantor::CStringView());
  // The marker must come directly before its chunk, as their order is all that pairs them:
  // requests 7 and 8 travel as header, marker 7, chunk, marker 8, chunk.
  for (Queued& queued : mQueue) {
    Vantor::Data::Encoder marker(tether::Detail::AddChunk(chunks, kClientMarker));
    marker.Write(&queued.number, sizeof queued.number);
    chunks.Append(std::move(queued.chunk));
  }
  mQueue.Clear();
  // The callbacks find their batch by id: one the API has let go of hears nothing.
  const std::uint32_t id = mOpen->id;
  const auto batchOf = [this, id]() -> HttpRequest* {
    Vantor::Reference<HttpRequest>* found = mBatches.SearchValue(id, nullptr);
    return found ? found->Get() : nullptr;
  };
  HttpRequest& batch = *mOpen;
  // Closed before it is sent, so a request queued from here on opens a new batch and cannot slip
  // into one whose chunks are already packed.
  mOpen = nullptr;
  batch.request = &tether::Detail::CreateRequest(
      Vantor::CString(kURL), std::move(chunks),
      [this, batchOf](Vantor::Key32 key, Vantor::Data::Decoder& decoder) {
        if (HttpRequest* found = batchOf()) OnResponse(key, decoder, *found);
      },
      [this, batchOf] {
        if (HttpRequest* found = batchOf()) OnComplete(*found);
      },
      [this, batchOf] {
        if (HttpRequest* found = batchOf()) OnFail(*found);
      });
}

void API::OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder, HttpRequest& batch) {
  if (key == kLog) {
    unsigned char level = 0;
    decoder.Read(&level, 1);
    Vantor::Debug::Detail::Print(log, level, DecodeText(decoder));
    return;
  }
  // An error fails the whole batch, whichever marker came last. EndSignIn has to run before
  // FailAll, so that a failure callback asking GetFailureText already gets kSignInEnded.
  if (key == kError) {
    decoder.Skip(4);
    const Vantor::CStringView text = DecodeText(decoder);
    Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogTrace, text);
    // The service refused the token: there is nothing left to sign out of there.
    if (Vantor::Key32(text) == Vantor::Key32(kAccessDenied)) EndSignIn();
    // A failure callback may release the batch's last other holder: keep the batch.
    const Vantor::Reference<HttpRequest> held(&batch);
    // The batch stays filed until the transfer completes. Chunks that still follow find their
    // requests no longer pending, and Deliver drops them.
    FailAll(batch);
    return;
  }
  if (key == kClientMarker) {
    decoder.Read(&mMarker, sizeof mMarker);
    return;
  }
  // Only this batch is searched, so a chunk whose marker names none of its requests is dropped.
  Vantor::Reference<Request>* request = batch.requests.SearchValue(mMarker, nullptr);
  if (request) Deliver(**request, key, decoder);
}

void API::OnComplete(HttpRequest& batch) { Remove(batch); }

void API::OnFail(HttpRequest& batch) {
  // Remove still reads the batch's ID after the callbacks have run, so the batch must outlive
  // them.
  const Vantor::Reference<HttpRequest> held(&batch);
  FailAll(batch);
  Remove(batch);
}

// The batch ID only narrows the search; the request itself must be found in that batch, compared
// by address.
const API::HttpRequest* API::FindBatch(const Request& request) const {
  const Vantor::Reference<HttpRequest>* batch = mBatches.SearchValue(request.GetBatchID(), nullptr);
  if (!batch) return nullptr;
  for (const auto& held : (*batch)->requests)
    if (held.value.Get() == &request) return batch->Get();
  return nullptr;
}

void API::Deliver(Request& request, Vantor::Key32 key, Vantor::Data::Decoder& decoder) {
  if (!request.mPending) return;
  // Cleared before the callback, so a second chunk or a failure that arrives later finds nothing
  // to do. An abandoned request is marked as done too.
  request.mPending = false;
  // A count of 1 is the batch's own hold. The check has to come before held below, which would
  // raise the count to 2 and make an abandoned request look wanted.
  if (request.GetRetainCount() < 2) return;
  const Vantor::Reference<Request> held(&request);
  request.OnResponse(key, decoder);
}

void API::Fail(Request& request) {
  if (!request.mPending) return;
  request.mPending = false;
  if (request.GetRetainCount() < 2) return;
  const Vantor::Reference<Request> held(&request);
  request.OnFail();
}

// Unlike Deliver and Fail, this asks neither for the pending flag nor for another holder: OnAbort
// is called in either case.
void API::Abort(Request& request) {
  request.mPending = false;
  request.OnAbort();
}

void API::FailAll(HttpRequest& batch) {
  // A callback may queue more requests; the batch, held by the caller, keeps
  // these alive. Copying the references instead would hold each request a
  // second time, and one its requester let go of would hear the failure.
  Vantor::Array<Request*> requests;
  for (const auto& request : batch.requests) requests.Append(request.value.Get());
  for (Request* request : requests) Fail(*request);
}

// Looks the batch up by ID and does nothing if it has already gone. mOpen is a plain pointer and
// must be cleared before the batch it points at is let go.
void API::Remove(const HttpRequest& batch) {
  const unsigned int position = mBatches.Search(batch.id);
  if (position == Batches::kNotFound) return;
  if (mOpen == mBatches[position].value.Get()) mOpen = nullptr;
  mBatches.Remove(position);
}

}  // namespace Quarry::Cloud
