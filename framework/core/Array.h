#pragma once

#include "framework/core/ArrayCore.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Assert.h"

#include <initializer_list>

namespace Vantor {

/// The framework's growable array. Array<char> and Array<wchar_t> are its
/// strings: they always keep a zero element behind the last one (not counted
/// in the size), and a default string has room for 16.
///
/// The array owns its elements and frees its buffer through the allocator it
/// was built with. The caller keeps positions inside the array; the sanitizer
/// build checks element access (VANTOR_ASSERT). Growth doubles: (n * 2) OR 4.
/// Not synchronised. What does not depend on T lives in Detail::ArrayCore.
template <class T>
class Array : public Detail::ArrayCore {
 public:
  /// Moves as its bytes: nothing points into the array itself, only at its buffer.
  static constexpr bool kTriviallyRelocatable = true;
  static constexpr bool kIsString = Detail::kIsCharacter<T>;
  /// Room kept behind the last element for the terminator.
  static constexpr unsigned int kExtra = kIsString ? 1 : 0;
  static constexpr unsigned int kDefaultCapacity = kIsString ? 16 : 0;

  using View = ArrayViewOfType<T>;
  using ConstView = ArrayViewOfType<const T>;

  Array() : Array(Detail::GetGlobalAllocator()) {}
  explicit Array(Detail::Allocator& allocator) : ArrayCore(allocator) { Take(kDefaultCapacity); }

  /// count elements, default-constructed (strings: zero, terminated).
  explicit Array(unsigned int count, Detail::Allocator& allocator = Detail::GetGlobalAllocator())
      : ArrayCore(allocator) {
    Take(kIsString && count == 0 ? 1 : count);
    for (unsigned int i = 0; i < count; ++i) ::new (static_cast<void*>(Elements() + i)) T();
    mSize = count;
    Terminate();
  }

  Array(ConstView source, Detail::Allocator& allocator = Detail::GetGlobalAllocator()) : ArrayCore(allocator) {
    CopyFrom(source);
  }
  Array(const Array& source) : Array(source.GetView()) {}
  Array(const Array& source, Detail::Allocator& allocator) : Array(source.GetView(), allocator) {}
  Array(std::initializer_list<T> elements, Detail::Allocator& allocator = Detail::GetGlobalAllocator())
      : Array(ConstView(elements.begin(), static_cast<unsigned int>(elements.size())), allocator) {}
  Array(const T* text, Detail::Allocator& allocator = Detail::GetGlobalAllocator())
    requires kIsString
      : Array(ConstView(text), allocator) {}

  /// The source is left empty on its own allocator (a string keeps a buffer
  /// with just the terminator).
  Array(Array&& source) noexcept : ArrayCore(source.GetAllocator()) {
    Take(0);
    Swap(source);
  }
  Array& operator=(Array&& source) noexcept {
    Swap(source);
    return *this;
  }

  Array& operator=(const Array& source) {
    if (&source != this) Assign(source.GetView());
    return *this;
  }
  Array& operator=(ConstView source) {
    Assign(source);
    return *this;
  }
  Array& operator=(std::initializer_list<T> elements) {
    Assign(ConstView(elements.begin(), static_cast<unsigned int>(elements.size())));
    return *this;
  }
  Array& operator=(const T* text)
    requires kIsString
  {
    Assign(ConstView(text));
    return *this;
  }

  ~Array() { EndAndFree(); }

  void Swap(Array& other) noexcept { SwapCore(other); }

  T* GetData() noexcept { return Elements(); }
  const T* GetData() const noexcept { return Elements(); }
  /// A string's first element is its terminator while it is empty.
  T& GetFirst() noexcept { return (*this)[0]; }
  const T& GetFirst() const noexcept { return (*this)[0]; }
  T& GetLast() noexcept { return (*this)[mSize - 1]; }
  const T& GetLast() const noexcept { return (*this)[mSize - 1]; }
  /// index below the size; a string's terminator, at the size, may be read too.
  T& operator[](unsigned int index) noexcept {
    VANTOR_ASSERT(index < mSize + kExtra);
    return Elements()[index];
  }
  const T& operator[](unsigned int index) const noexcept {
    VANTOR_ASSERT(index < mSize + kExtra);
    return Elements()[index];
  }

  T* begin() noexcept { return Elements(); }
  T* end() noexcept { return Elements() + mSize; }
  const T* begin() const noexcept { return Elements(); }
  const T* end() const noexcept { return Elements() + mSize; }
  /// Backward walk: from rbegin down to, not including, rend.
  T* rbegin() noexcept { return Elements() + mSize - 1; }
  T* rend() noexcept { return Elements() - 1; }

  ConstView GetView() const noexcept { return {Elements(), mSize}; }
  View GetRegion() noexcept { return {Elements(), mSize}; }
  operator View() noexcept { return {Elements(), mSize}; }
  operator ConstView() const noexcept { return {Elements(), mSize}; }

  /// Opens a gap at position holding a zero element; returns it.
  T* Insert(unsigned int position) { return Emplace(position); }
  T* Insert(unsigned int position, const T& value) { return Emplace(position, value); }
  T* Insert(unsigned int position, T&& value) { return Emplace(position, std::move(value)); }
  T* Append(const T& value) { return Emplace(mSize, value); }
  T* Append(T&& value) { return Emplace(mSize, std::move(value)); }
  /// Appends copies of the elements of a view that does not lie in this array.
  void Append(ConstView elements);

  void Remove(unsigned int position) { Remove(position, 1); }
  /// Removes every element equal to value, keeping the order of the rest;
  /// returns how many went. The value may be one of the elements.
  unsigned int RemoveEvery(const T& value);
  /// A count beyond the end removes the tail only.
  void Remove(unsigned int position, unsigned int count) noexcept;
  /// Removes the last element, if any; returns the new size.
  unsigned int Pop() noexcept { return Shrink(1); }
  /// Removes up to count elements from the end; returns the new size.
  unsigned int Shrink(unsigned int count) noexcept;
  /// Ends every element; the buffer stays.
  void Clear() noexcept;

  void Fill(const T& value) {
    for (T& element : *this) element = value;
  }
  void Wipe() noexcept {
    static_assert(std::is_trivially_copyable_v<T>, "Wipe zeroes the bytes of plain elements only");
    if (mSize) std::memset(mData, 0, sizeof(T) * mSize);
  }

  /// Reallocates the buffer to exactly the size.
  void Compact() { DoAllocate(mSize, false); }
  /// Grows the buffer to exactly capacity when it holds less; the elements
  /// stay and no new ones are made.
  void Reserve(unsigned int capacity) {
    if (capacity > Detail::ArrayCore::kMaxSize) Detail::ArrayCore::TooLarge(capacity);
    if (capacity > mCapacity) DoAllocate(capacity, false);
  }

  /// Ends elements from the end down to n, or grows the buffer to exactly n
  /// when short and default-constructs the new elements in order.
  template <Detail::AllocatePolicy Policy = Detail::kAllocateExact>
  void SetSize(unsigned int n);

  /// Sets the size to n without writing the elements it adds, which the
  /// caller overwrites at once (a decoder's output); the buffer grows to
  /// exactly n when short. Plain elements only.
  void SetSizeForOverwrite(unsigned int n)
    requires std::is_trivially_copyable_v<T>
  {
    if (n > Detail::ArrayCore::kMaxSize) Detail::ArrayCore::TooLarge(n);
    if (n > mCapacity) DoAllocate(n, false);
    mSize = n;
    Terminate();
  }

  static unsigned int CalculateExpandedCapacity(unsigned int n) noexcept {
    return Detail::ArrayCore::CalculateExpandedCapacity(n);
  }

  /// Equal sizes and equal elements (bytewise for plain elements).
  bool operator==(ConstView other) const noexcept;
  bool operator==(const Array& other) const noexcept { return *this == other.GetView(); }
  /// Element by element as signed values; a prefix is smaller.
  bool operator<(ConstView other) const noexcept;
  bool operator<(const Array& other) const noexcept { return *this < other.GetView(); }

  void NullTerminate() noexcept {
    if constexpr (kIsString) Elements()[mSize] = 0;
  }

 private:
  T* Elements() const noexcept { return static_cast<T*>(mData); }
  void Terminate() noexcept { NullTerminate(); }
  /// A fresh buffer for capacity elements (plus the terminator).
  void Take(unsigned int capacity) {
    TakeBuffer(capacity, kExtra, sizeof(T));
    Terminate();
  }
  void EndAndFree() noexcept {
    Detail::DestroyElements(Elements(), mSize);
    FreeBuffer();
  }
  void CopyFrom(ConstView source) {
    Take(source.GetSize());
    for (const T& element : source) ::new (static_cast<void*>(Elements() + mSize++)) T(element);
    Terminate();
  }
  void Assign(ConstView source);
  void DoAllocate(unsigned int n, bool expand);
  template <class... Value>
  T* Emplace(unsigned int position, Value&&... value);
  template <class... Value>
  T* EmplaceGrowing(unsigned int position, Value&&... value);

  /// Value-initialised elements of these types are all zero bytes.
  static constexpr bool kIsZeroInitialised = std::is_trivially_default_constructible_v<T> &&
                                             std::is_trivially_copyable_v<T> && !std::is_member_pointer_v<T>;

  static bool Less(const T& a, const T& b) noexcept {
    if constexpr (std::is_same_v<T, char>)
      return static_cast<signed char>(a) < static_cast<signed char>(b);
    else if constexpr (std::is_same_v<T, wchar_t>)
      return static_cast<int>(a) < static_cast<int>(b);
    else
      return a < b;
  }
};

using CString = Array<char>;
using WString = Array<wchar_t>;

template <class T>
void Array<T>::Append(ConstView elements) {
  unsigned int count = elements.GetSize();
  if (count == 0) return;
  CheckRoom(count);
  if (mSize + count > mCapacity) DoAllocate(mSize + count, true);
  if constexpr (std::is_trivially_copyable_v<T>) {
    // One copy, not an element loop that rereads the buffer pointer after
    // every byte it stores.
    std::memcpy(static_cast<void*>(Elements() + mSize), elements.GetData(), sizeof(T) * count);
    mSize += count;
  } else {
    for (const T& element : elements) ::new (static_cast<void*>(Elements() + mSize++)) T(element);
  }
  Terminate();
}

template <class T>
void Array<T>::Remove(unsigned int position, unsigned int count) noexcept {
  if (position >= mSize) return;
  if (count > mSize - position) count = mSize - position;
  Detail::CloseGap(Elements(), mSize, position, count);
  mSize -= count;
  Terminate();
}

template <class T>
unsigned int Array<T>::RemoveEvery(const T& value) {
  const T target(value);
  unsigned int removed = 0;
  for (unsigned int i = mSize; i-- > 0;) {
    if (!(Elements()[i] == target)) continue;
    Remove(i, 1);
    ++removed;
  }
  return removed;
}

template <class T>
unsigned int Array<T>::Shrink(unsigned int count) noexcept {
  if (count > mSize) count = mSize;
  Detail::DestroyElements(Elements() + mSize - count, count);
  mSize -= count;
  Terminate();
  return mSize;
}

template <class T>
void Array<T>::Clear() noexcept {
  Detail::DestroyElements(Elements(), mSize);
  mSize = 0;
  Terminate();
}

template <class T>
template <Detail::AllocatePolicy Policy>
void Array<T>::SetSize(unsigned int n) {
  static_assert(Policy == Detail::kAllocateExact);
  if (n > kMaxSize) TooLarge(n);
  if (n <= mSize) {
    Shrink(mSize - n);
    return;
  }
  if (n > mCapacity) DoAllocate(n, false);
  if constexpr (kIsZeroInitialised) {
    // One fill instead of a loop that must reread the size past every
    // element store (a byte store may alias it).
    std::memset(static_cast<void*>(Elements() + mSize), 0, sizeof(T) * (n - mSize));
    mSize = n;
  } else {
    while (mSize < n) ::new (static_cast<void*>(Elements() + mSize++)) T();
  }
  Terminate();
}

template <class T>
bool Array<T>::operator==(ConstView other) const noexcept {
  if (mSize != other.GetSize()) return false;
  if constexpr (std::is_trivially_copyable_v<T>) {
    return mSize == 0 || std::memcmp(mData, other.GetData(), sizeof(T) * mSize) == 0;
  } else {
    for (unsigned int i = 0; i < mSize; ++i)
      if (!(Elements()[i] == other[i])) return false;
    return true;
  }
}

template <class T>
bool Array<T>::operator<(ConstView other) const noexcept {
  unsigned int common = mSize < other.GetSize() ? mSize : other.GetSize();
  for (unsigned int i = 0; i < common; ++i) {
    if (Less(Elements()[i], other[i])) return true;
    if (Less(other[i], Elements()[i])) return false;
  }
  return mSize < other.GetSize();
}

template <class T>
void Array<T>::Assign(ConstView source) {
  Clear();
  if (mCapacity < source.GetSize()) {
    FreeBuffer();
    Take(source.GetSize());
  }
  for (const T& element : source) ::new (static_cast<void*>(Elements() + mSize++)) T(element);
  Terminate();
}

template <class T>
void Array<T>::DoAllocate(unsigned int n, bool expand) {
  unsigned int capacity = expand ? CalculateExpandedCapacity(n) : n;
  if constexpr (Detail::kIsTriviallyRelocatable<T>) {
    ReallocateBytes(capacity, kExtra, sizeof(T));
  } else {
    T* buffer = static_cast<T*>(AllocateBuffer(*mAllocator, capacity + kExtra, sizeof(T)));
    Detail::RelocateElements(buffer, Elements(), mSize);
    FreeBuffer();
    mData = buffer;
    mCapacity = capacity;
  }
  Terminate();
}

template <class T>
template <class... Value>
T* Array<T>::Emplace(unsigned int position, Value&&... value) {
  if (position > mSize) position = mSize;
  if (mSize >= mCapacity) return EmplaceGrowing(position, std::forward<Value>(value)...);
  // The value may live in this buffer: take it before the gap moves it.
  T element(std::forward<Value>(value)...);
  Detail::OpenGap(Elements(), mSize, position);
  ::new (static_cast<void*>(Elements() + position)) T(std::move(element));
  ++mSize;
  Terminate();
  return Elements() + position;
}

template <class T>
template <class... Value>
T* Array<T>::EmplaceGrowing(unsigned int position, Value&&... value) {
  unsigned int capacity = CalculateExpandedCapacity(mSize + 1);
  T* buffer = static_cast<T*>(AllocateBuffer(*mAllocator, capacity + kExtra, sizeof(T)));
  // Built before the old elements move, so a value from this array stays valid.
  ::new (static_cast<void*>(buffer + position)) T(std::forward<Value>(value)...);
  Detail::RelocateElements(buffer, Elements(), position);
  Detail::RelocateElements(buffer + position + 1, Elements() + position, mSize - position);
  FreeBuffer();
  mData = buffer;
  mCapacity = capacity;
  ++mSize;
  Terminate();
  return buffer + position;
}

}  // namespace Vantor
