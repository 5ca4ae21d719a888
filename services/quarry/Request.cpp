#include "services/quarry/Request.h"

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

}  // namespace Quarry

namespace Vantor::Detail {
template <>
constinit Quarry::Request* NullInstance<Quarry::Request>::instance = &Quarry::gNullRequest;
}  // namespace Vantor::Detail
