/*
 * Constructs the script error and throws it: Raise copies the stage, takes the message over and
 * moves both into the thrown object.
 */
#include "framework/script/Error.h"

#include "framework/core/Allocator.h"

#include <utility>

namespace Vantor::VM {

Error::Error(Source source, CString&& stage, CString&& message) noexcept
    : mSource(source), mStage(std::move(stage)), mMessage(std::move(message)) {}

// The Object base is built afresh, not from the source, here and in the copy constructor.
Error::Error(Error&& source) noexcept
    : Object(), mSource(source.mSource), mStage(std::move(source.mStage)), mMessage(std::move(source.mMessage)) {}

Error::Error(const Error& source)
    : Object(), mSource(source.mSource), mStage(source.mStage), mMessage(source.mMessage) {}

namespace Detail {

void Raise(Source source, CStringView stage, CString&& message) {
  // A stage longer than a new text's room gets a buffer of exactly its length.
  Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator();
  // Both branches below end with a text on the global allocator.
  CString text(allocator);
  if (stage.GetSize() > text.GetCapacity())
    text = CString(stage, allocator);
  else
    text.Append(stage);
  Error error(source, std::move(text), std::move(message));
  throw Error(std::move(error));
}

}  // namespace Detail

}  // namespace Vantor::VM
