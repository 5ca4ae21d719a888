#include "framework/core/Dynamic.h"

#include <utility>

namespace Vantor::Data {

/// Sets one state bit for a scope and puts back what it was, so a removal
/// nested in another (a hook that removes more) keeps the outer one's bit.
class Dynamic::StateBit {
 public:
  StateBit(unsigned char& state, unsigned char bit) noexcept : mState(state), mBit(bit), mWasSet((state & bit) != 0) {
    mState = static_cast<unsigned char>(mState | mBit);
  }
  StateBit(const StateBit&) = delete;
  StateBit& operator=(const StateBit&) = delete;
  ~StateBit() {
    if (!mWasSet) mState = static_cast<unsigned char>(mState & ~mBit);
  }

 private:
  unsigned char& mState;
  unsigned char mBit;
  bool mWasSet;
};

Dynamic::Dynamic(Vantor::Detail::Allocator& allocator) : mEntries(allocator) {}

Dynamic::Dynamic(const Dynamic& source, Vantor::Detail::Allocator& allocator)
    : Object(), mEntries(source.mEntries, allocator) {}

Dynamic::Dynamic(Dynamic&& source) noexcept : Object(), mEntries(std::move(source.mEntries)) {
  source.mEntries = Entries(Vantor::Detail::GetGlobalAllocator());
}

Dynamic& Dynamic::operator=(const Dynamic& source) {
  if (&source == this) return *this;
  Clear();
  for (unsigned int i = 0; i < source.mEntries.GetSize(); ++i) {
    Reference<Object> stored(source.mEntries[i].value);
    OnStoreObject(source.mEntries[i].key, stored);
  }
  return *this;
}

Dynamic::~Dynamic() {
  // The entries release their children from the last to the first, each
  // with a locked decrement that waits for the child's header; asking for
  // those headers first lets the misses overlap. A tree read from text
  // frees hundreds of thousands of children this way.
  const unsigned int size = mEntries.GetSize();
  for (unsigned int i = size, ahead = 0; i-- > 0 && ahead < kPrefetchedChildren; ++ahead)
    __builtin_prefetch(mEntries[i].value.Get(), 1);
}

bool Dynamic::OnReleaseData(void*) {
  Clear();
  return true;
}

void Dynamic::OnRemoveObject(Address address) {
  const StateBit removing(mState, kRemovingObject);
  const unsigned int position = mEntries.Search(address);
  if (position == Entries::kNotFound) return;
  const Reference<Object> dying(mEntries[position].value);
  mEntries.Remove(position);
}

void Dynamic::OnStoreObject(Address address, Reference<Object>& object) { mEntries.Retrieve(address).Swap(object); }

void Dynamic::OnQueryObject(Address address, Object*& object) {
  const unsigned int position = mEntries.Search(address);
  if (position != Entries::kNotFound) object = mEntries[position].value.Get();
}

Object* Dynamic::Aquire(Address address, Factory factory, void* context) {
  Object* object = nullptr;
  OnQueryObject(address, object);
  if (object) return object;
  Reference<Object> stored(factory(context));
  object = stored.Get();
  OnStoreObject(address, stored);
  return object;
}

void Dynamic::RemoveAll(unsigned int typeIndex) {
  const StateBit removing(mState, kRemovingAll);
  Array<Address> addresses(mEntries.GetAllocator());
  for (unsigned int i = mEntries.InsertionPoint(Address(typeIndex, kZeroKey));
       i < mEntries.GetSize() && mEntries[i].key.GetTypeIndex() == typeIndex; ++i)
    addresses.Append(mEntries[i].key);
  RemoveEach(addresses);
}

void Dynamic::Clear() {
  const StateBit removing(mState, kRemovingAll);
  Array<Address> addresses(mEntries.GetSize(), mEntries.GetAllocator());
  for (unsigned int i = 0; i < mEntries.GetSize(); ++i) addresses[i] = mEntries[i].key;
  RemoveEach(addresses);
}

void Dynamic::RemoveEach(const Array<Address>& addresses) {
  for (const Address& address : addresses) OnRemoveObject(address);
}

namespace Detail {

template struct Setter<unsigned int>;
template struct Setter<float>;
template struct Setter<bool>;
template struct Setter<wchar_t>;
template struct Setter<Key32>;
template struct Setter<WString>;
template struct Setter<Object>;
template struct Setter<Dynamic>;
template struct Setter<ObjectOf<unsigned int>>;

}  // namespace Detail

}  // namespace Vantor::Data
