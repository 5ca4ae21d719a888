#pragma once

#include "framework/core/ArrayCore.h"
#include "framework/core/ArrayView.h"

#include <initializer_list>

namespace Vantor {

/// The framework's growable array. Array<char> and Array<wchar_t> are its
/// strings: they always keep a zero element behind the last one (not counted
/// in the size), and a default string has room for 16.
///
/// The array owns its elements and frees its buffer through the allocator it
/// was built with. Positions are not checked: the caller keeps them inside the
/// array. Growth doubles: (n * 2) OR 4. Not synchronised.
template <class T>
class Array {
 public:
  static constexpr bool kIsString = Detail::kIsCharacter<T>;
  /// Room kept behind the last element for the terminator.
  static constexpr unsigned int kExtra = kIsString ? 1 : 0;
  static constexpr unsigned int kDefaultCapacity = kIsString ? 16 : 0;

  using View = ArrayViewOfType<T>;
  using ConstView = ArrayViewOfType<const T>;

  Array() : Array(Detail::GetGlobalAllocator()) {}
  explicit Array(Detail::Allocator& allocator) : mAllocator(&allocator) { Take(kDefaultCapacity); }

  /// count elements, default-constructed (strings: zero, terminated).
  explicit Array(unsigned int count, Detail::Allocator& allocator = Detail::GetGlobalAllocator())
      : mAllocator(&allocator) {
    Take(kIsString && count == 0 ? 1 : count);
    for (unsigned int i = 0; i < count; ++i) ::new (static_cast<void*>(mData + i)) T();
    mSize = count;
    Terminate();
  }

  Array(ConstView source, Detail::Allocator& allocator = Detail::GetGlobalAllocator()) : mAllocator(&allocator) {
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
  Array(Array&& source) noexcept : mAllocator(source.mAllocator) {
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

  ~Array() { FreeBuffer(); }

  void Swap(Array& other) noexcept {
    std::swap(mAllocator, other.mAllocator);
    std::swap(mData, other.mData);
    std::swap(mCapacity, other.mCapacity);
    std::swap(mSize, other.mSize);
  }

  unsigned int GetSize() const noexcept { return mSize; }
  unsigned int GetCapacity() const noexcept { return mCapacity; }
  Detail::Allocator& GetAllocator() const noexcept { return *mAllocator; }
  T* GetData() noexcept { return mData; }
  const T* GetData() const noexcept { return mData; }
  T& GetFirst() noexcept { return mData[0]; }
  const T& GetFirst() const noexcept { return mData[0]; }
  T& GetLast() noexcept { return mData[mSize - 1]; }
  const T& GetLast() const noexcept { return mData[mSize - 1]; }
  T& operator[](unsigned int index) noexcept { return mData[index]; }
  const T& operator[](unsigned int index) const noexcept { return mData[index]; }

  T* begin() noexcept { return mData; }
  T* end() noexcept { return mData + mSize; }
  const T* begin() const noexcept { return mData; }
  const T* end() const noexcept { return mData + mSize; }
  /// Backward walk: from rbegin down to, not including, rend.
  T* rbegin() noexcept { return mData + mSize - 1; }
  T* rend() noexcept { return mData - 1; }

  bool Empty() const noexcept { return mSize == 0; }
  bool Contains() const noexcept { return mSize != 0; }
  explicit operator bool() const noexcept { return mSize != 0; }

  ConstView GetView() const noexcept { return {mData, mSize}; }
  View GetRegion() noexcept { return {mData, mSize}; }
  operator View() noexcept { return {mData, mSize}; }
  operator ConstView() const noexcept { return {mData, mSize}; }

  /// Opens a gap at position holding a zero element; returns it.
  T* Insert(unsigned int position) { return Emplace(position); }
  T* Insert(unsigned int position, const T& value) { return Emplace(position, value); }
  T* Insert(unsigned int position, T&& value) { return Emplace(position, std::move(value)); }
  T* Append(const T& value) { return Emplace(mSize, value); }
  T* Append(T&& value) { return Emplace(mSize, std::move(value)); }
  /// Appends copies of the elements of a view that does not lie in this array.
  void Append(ConstView elements);

  void Remove(unsigned int position) { Remove(position, 1); }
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
    if (mSize) std::memset(static_cast<void*>(mData), 0, sizeof(T) * mSize);
  }

  /// Reallocates the buffer to exactly the size.
  void Compact() { DoAllocate(mSize, false); }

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
    if constexpr (kIsString) mData[mSize] = 0;
  }

 private:
  void Terminate() noexcept { NullTerminate(); }
  /// A fresh buffer for capacity elements (plus the terminator).
  void Take(unsigned int capacity) {
    mData = capacity + kExtra ? static_cast<T*>(Detail::ArrayCore::AllocateBuffer(*mAllocator, capacity + kExtra, sizeof(T)))
                              : nullptr;
    mCapacity = capacity;
    mSize = 0;
    Terminate();
  }
  void FreeBuffer() noexcept {
    Detail::DestroyElements(mData, mSize);
    if (mData) mAllocator->OnFree(mData);
  }
  void CopyFrom(ConstView source) {
    Take(source.GetSize());
    for (const T& element : source) ::new (static_cast<void*>(mData + mSize++)) T(element);
    Terminate();
  }
  void Assign(ConstView source);
  void DoAllocate(unsigned int n, bool expand);
  template <class... Value>
  T* Emplace(unsigned int position, Value&&... value);
  template <class... Value>
  T* EmplaceGrowing(unsigned int position, Value&&... value);

  static bool Less(const T& a, const T& b) noexcept {
    if constexpr (std::is_same_v<T, char>)
      return static_cast<signed char>(a) < static_cast<signed char>(b);
    else if constexpr (std::is_same_v<T, wchar_t>)
      return static_cast<int>(a) < static_cast<int>(b);
    else
      return a < b;
  }

  Detail::Allocator* mAllocator;
  T* mData = nullptr;
  unsigned int mCapacity = 0;
  unsigned int mSize = 0;
};

using CString = Array<char>;
using WString = Array<wchar_t>;

template <class T>
void Array<T>::Append(ConstView elements) {
  unsigned int count = elements.GetSize();
  if (count == 0) return;
  if (count > Detail::ArrayCore::kMaxSize - mSize) Detail::ArrayCore::TooLarge(mSize + count);
  if (mSize + count > mCapacity) DoAllocate(mSize + count, true);
  for (const T& element : elements) ::new (static_cast<void*>(mData + mSize++)) T(element);
  Terminate();
}

template <class T>
void Array<T>::Remove(unsigned int position, unsigned int count) noexcept {
  if (position >= mSize) return;
  if (count > mSize - position) count = mSize - position;
  Detail::CloseGap(mData, mSize, position, count);
  mSize -= count;
  Terminate();
}

template <class T>
unsigned int Array<T>::Shrink(unsigned int count) noexcept {
  if (count > mSize) count = mSize;
  Detail::DestroyElements(mData + mSize - count, count);
  mSize -= count;
  Terminate();
  return mSize;
}

template <class T>
void Array<T>::Clear() noexcept {
  Detail::DestroyElements(mData, mSize);
  mSize = 0;
  Terminate();
}

template <class T>
template <Detail::AllocatePolicy Policy>
void Array<T>::SetSize(unsigned int n) {
  static_assert(Policy == Detail::kAllocateExact);
  if (n > Detail::ArrayCore::kMaxSize) Detail::ArrayCore::TooLarge(n);
  if (n <= mSize) {
    Shrink(mSize - n);
    return;
  }
  if (n > mCapacity) DoAllocate(n, false);
  while (mSize < n) ::new (static_cast<void*>(mData + mSize++)) T();
  Terminate();
}

template <class T>
bool Array<T>::operator==(ConstView other) const noexcept {
  if (mSize != other.GetSize()) return false;
  if constexpr (std::is_trivially_copyable_v<T>) {
    return mSize == 0 || std::memcmp(mData, other.GetData(), sizeof(T) * mSize) == 0;
  } else {
    for (unsigned int i = 0; i < mSize; ++i)
      if (!(mData[i] == other[i])) return false;
    return true;
  }
}

template <class T>
bool Array<T>::operator<(ConstView other) const noexcept {
  unsigned int common = mSize < other.GetSize() ? mSize : other.GetSize();
  for (unsigned int i = 0; i < common; ++i) {
    if (Less(mData[i], other[i])) return true;
    if (Less(other[i], mData[i])) return false;
  }
  return mSize < other.GetSize();
}

template <class T>
void Array<T>::Assign(ConstView source) {
  Clear();
  if (mCapacity < source.GetSize()) {
    if (mData) mAllocator->OnFree(mData);
    Take(source.GetSize());
  }
  for (const T& element : source) ::new (static_cast<void*>(mData + mSize++)) T(element);
  Terminate();
}

template <class T>
void Array<T>::DoAllocate(unsigned int n, bool expand) {
  unsigned int capacity = expand ? CalculateExpandedCapacity(n) : n;
  T* buffer = static_cast<T*>(Detail::ArrayCore::AllocateBuffer(*mAllocator, capacity + kExtra, sizeof(T)));
  Detail::RelocateElements(buffer, mData, mSize);
  if (mData) mAllocator->OnFree(mData);
  mData = buffer;
  mCapacity = capacity;
  Terminate();
}

template <class T>
template <class... Value>
T* Array<T>::Emplace(unsigned int position, Value&&... value) {
  if (position > mSize) position = mSize;
  if (mSize >= mCapacity) return EmplaceGrowing(position, std::forward<Value>(value)...);
  // The value may live in this buffer: take it before the gap moves it.
  T element(std::forward<Value>(value)...);
  Detail::OpenGap(mData, mSize, position);
  ::new (static_cast<void*>(mData + position)) T(std::move(element));
  ++mSize;
  Terminate();
  return mData + position;
}

template <class T>
template <class... Value>
T* Array<T>::EmplaceGrowing(unsigned int position, Value&&... value) {
  unsigned int capacity = CalculateExpandedCapacity(mSize + 1);
  T* buffer = static_cast<T*>(Detail::ArrayCore::AllocateBuffer(*mAllocator, capacity + kExtra, sizeof(T)));
  // Built before the old elements move, so a value from this array stays valid.
  ::new (static_cast<void*>(buffer + position)) T(std::forward<Value>(value)...);
  Detail::RelocateElements(buffer, mData, position);
  Detail::RelocateElements(buffer + position + 1, mData + position, mSize - position);
  if (mData) mAllocator->OnFree(mData);
  mData = buffer;
  mCapacity = capacity;
  ++mSize;
  Terminate();
  return mData + position;
}

}  // namespace Vantor
