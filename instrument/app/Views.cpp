#include "instrument/app/Views.h"

namespace Plexa {

namespace {

class NullViews final : public Views {
 public:
  Vantor::CString GetVersionString(unsigned int) const override { return Vantor::CString(); }
};

const NullViews kNullViews;
const Views* sViews = &kNullViews;

}  // namespace

const Views& GetViews() noexcept { return *sViews; }

const Views& RegisterViews(const Views& views) noexcept {
  const Views& replaced = *sViews;
  sViews = &views;
  return replaced;
}

}  // namespace Plexa
