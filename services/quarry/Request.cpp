#include "services/quarry/Request.h"

#include "services/quarry/CloudAPI.h"
#include "services/quarry/Session.h"
#include "shell/tether/Http.h"

namespace Quarry {

namespace {

/// Nothing to abort: nothing will be delivered.
class NullRequest final : public Request {
 public:
  constexpr NullRequest() noexcept = default;
  void OnAbort() override {}
};

constinit NullRequest gNullRequest;

}  // namespace

void Request::OnResponse(Vantor::Key32, Vantor::Data::Decoder&) {}

void Request::OnFail() {}

Request::Progress Request::GetProgress() const {
  // Each namespace's API numbers its own batches, so the batch id alone does
  // not say whose: every API of the session is asked for the batch holding this request.
  if (!Session::IsAwake()) return {};
  for (const auto& entry : session->GetEntries()) {
    if (entry.key.GetTypeIndex() != Vantor::Detail::TypeIndexOf<Cloud::API>()) continue;
    const auto& api = static_cast<const Cloud::API&>(*entry.value);
    const Cloud::API::HttpRequest* batch = api.FindBatch(*this);
    if (!batch) continue;
    const tether::Detail::HttpRequest& sent = *batch->request;
    switch (sent.GetStatus()) {
      case tether::Detail::HttpRequest::kRunning: {
        const tether::Detail::Progress& progress = sent.GetProgress();
        const unsigned int total = progress.Get<0>();
        if (total == 0 || total == tether::Detail::Http::kUnknownTotal) return {true, 0};
        return {true, static_cast<float>(progress.Get<1>()) / static_cast<float>(total)};
      }
      case tether::Detail::HttpRequest::kComplete:
        return {true, 1};
      default:
        return {true, 0};
    }
  }
  return {};
}

}  // namespace Quarry

namespace Vantor::Detail {
template <>
constinit Quarry::Request* NullInstance<Quarry::Request>::instance = &Quarry::gNullRequest;
}  // namespace Vantor::Detail
