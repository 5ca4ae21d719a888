#include "framework/script/ThreadCrossing.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/script/Bindings.h"
#include "framework/script/Context.h"
#include "framework/script/String.h"

namespace Vantor::VM {

namespace {

/// The crossings living on this thread; nested ones count.
thread_local unsigned int tCrossings = 0;

}  // namespace

ThreadCrossing::ThreadCrossing() noexcept { ++tCrossings; }
ThreadCrossing::~ThreadCrossing() { --tCrossings; }
bool ThreadCrossing::IsActive() noexcept { return tCrossings != 0; }

}  // namespace Vantor::VM

namespace Vantor::VM::Detail {

namespace {

/// A clone of a shared object for target: null when its type has no way to
/// make one, or its bytes do not read back.
Reference<Object, false> Clone(Context& target, Object& object, const Type& type) {
  if (const WString* text = CastString(object)) return Reference<Object, false>(new (Heap{}) String(text->GetView()));
  if (!type.encode || !type.decode || !type.factory) return {};
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  type.encode(type, object, encoder);
  if (encoder.IsFailed()) return {};
  Reference<Object> fresh = type.factory(target, type);
  fresh->SetOwner(target.GetId());
  Data::Decoder decoder(bytes.GetView());
  return Reference<Object, false>(type.decode(target, type, *fresh, decoder).Get());
}

}  // namespace

Reference<Object, false> CopyForContext(Context& target, Object& object, const Type& type) {
  if (ThreadCrossing::IsActive() && type.threadSafeCopy == &TrivialThreadSafeCopy) {
    Reference<Object, false> clone = Clone(target, object, type);
    if (clone.Get()) return clone;
  }
  return Reference<Object, false>(type.threadSafeCopy ? type.threadSafeCopy(target, object, type) : nullptr);
}

}  // namespace Vantor::VM::Detail
