#include "framework/script/Error.h"

#include <utility>

namespace Vantor::VM {

Error::Error(Source source, CString&& stage, CString&& message) noexcept
    : mSource(source), mStage(std::move(stage)), mMessage(std::move(message)) {}

Error::Error(Error&& source) noexcept
    : Object(), mSource(source.mSource), mStage(std::move(source.mStage)), mMessage(std::move(source.mMessage)) {}

Error::Error(const Error& source)
    : Object(), mSource(source.mSource), mStage(source.mStage), mMessage(source.mMessage) {}

void FAIL(Source source, CStringView stage, CString&& message) {
  throw Error(source, CString(stage), std::move(message));
}

}  // namespace Vantor::VM
