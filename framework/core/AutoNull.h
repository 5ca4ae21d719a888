#pragma once

#include "framework/core/NullInstance.h"
#include "framework/core/Object.h"
#include "framework/core/StaticItem.h"

#include <new>

namespace Vantor::Detail {

/// A null-instance registration under library key K (the value of a Key32):
/// the library's AutoLibrary<K> makes every registered null instance when it
/// starts and destroys them when it ends.
template <unsigned int K>
class AutoNull : public StaticItem<AutoNull<K>> {
 public:
  virtual void OnInit() = 0;
  virtual void OnDeinit() = 0;

 protected:
  ~AutoNull() = default;
};

/// Registers the null instance of T with library K. Declare one as a static.
template <unsigned int K, class T>
class AutoNullOfType final : public AutoNull<K> {
 public:
  void OnInit() override { NullInstance<T>::instance = ::new (static_cast<void*>(mStorage)) T(); }
  void OnDeinit() override {
    NullInstance<T>::instance->~T();
    NullInstance<T>::instance = nullptr;
  }

 private:
  alignas(T) unsigned char mStorage[sizeof(T)];
};

/// Lives in a Detail::The: makes the null instances registered under K, in
/// registration order, and destroys them in the same order when it ends.
template <unsigned int K>
class AutoLibrary : public Object {
 public:
  AutoLibrary() {
    for (AutoNull<K>* item = AutoNull<K>::GetFirst(); item; item = item->GetNext()) item->OnInit();
  }
  /// An exception from OnDeinit ends the program (the destructor is noexcept).
  ~AutoLibrary() override {
    for (AutoNull<K>* item = AutoNull<K>::GetFirst(); item; item = item->GetNext()) item->OnDeinit();
  }
};

}  // namespace Vantor::Detail
