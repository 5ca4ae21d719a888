/*
 * Keeps one shared pointer to the current Views, initially a built-in null implementation, so
 * GetViews has an object to return before any registration.
 */
#include "instrument/app/Views.h"

namespace Plexa {

namespace {

class NullViews final : public Views {
 public:
  Vantor::CString GetVersionString(unsigned int) const override { return Vantor::CString(); }
  Vantor::Reference<Vantor::GLX::Object> CreateMainView(Instance&, Engine::Module&) const override {
    return Vantor::Reference<Vantor::GLX::Object>();
  }
};

const NullViews kNullViews;
const Views* sViews = &kNullViews;

}  // namespace

const Views& GetViews() noexcept { return *sViews; }

const Views& RegisterViews(const Views& views) noexcept {
  const Views& replaced = *sViews;
  // Only the address is kept, so views must outlive its registration.
  sViews = &views;
  return replaced;
}

}  // namespace Plexa
