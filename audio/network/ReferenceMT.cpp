#include "audio/network/ReferenceMT.h"

#include "framework/system/primitives/Atomic.h"

namespace DSP::Detail {

using Vantor::System::AtomicDecrement;
using Vantor::System::AtomicIncrement;
using Vantor::System::AtomicLoad;

ReferenceMTCore::ReferenceMTCore(Vantor::Object& initial) : mCurrent(&initial) {
  initial.Retain();
  initial.Retain();
  mList.Append(&initial);
  Vantor::System::SynchroniseThread();
}

ReferenceMTCore::~ReferenceMTCore() {
  mCurrent.load()->Release();
  for (Vantor::Object* object : mList) object->Release();
}

void ReferenceMTCore::Publish(Vantor::Object& next) {
  next.Retain();
  next.Retain();
  for (unsigned int i = 0; i < mList.GetSize(); ++i) {
    if (mList[i] != &next) continue;
    mList.Remove(i);
    next.Release();
    break;
  }
  mList.Append(&next);
  Vantor::Object* old = mCurrent.load(std::memory_order_relaxed);
  mCurrent.store(&next);
  Vantor::System::SynchroniseThread();
  old->Release();
}

void ReferenceMTCore::Collect() {
  // The store of the current pointer in Publish comes before this read in
  // the single order of sequentially consistent operations, so a reader
  // counted after it can only find the newest object, which is never
  // collected; a reader counted before it makes this collect wait.
  if (AtomicLoad(mReaders) != 0) return;
  for (unsigned int i = mList.GetSize() - 1; i-- > 0;) {
    Vantor::Object* object = mList[i];
    if (object->GetRetainCount() != 1) continue;
    mList.Remove(i);
    object->Release();
  }
}

Vantor::Object& ReferenceMTCore::RetainCurrent() noexcept {
  AtomicIncrement(mReaders);
  Vantor::Object* object = mCurrent.load();
  object->Retain();
  AtomicDecrement(mReaders);
  return *object;
}

}  // namespace DSP::Detail
