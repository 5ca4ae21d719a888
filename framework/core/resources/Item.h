#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/StaticItem.h"

// Files compiled into the program. Each file is one static Item, defined by
// the code that kerf_embed_resources generates, which registers itself during
// static initialisation; code finds it by the key of its file name and gets
// its content from Extract (framework/core/resources/Extract.h).
//
// Stored form, by the two descriptor fields that name it:
//
//   unpacked size  scramble seed  stored bytes
//   0              0              the content
//   n > 0          0              Data::Compress(kLZO, content), a frame that unpacks to n bytes
//   0              s != 0         EncryptDecrypt32(s, content)
//   n > 0          s != 0         EncryptDecrypt32(s, Data::Compress(kLZO, content))
//
// An empty file is always stored plain, since a packed size of 0 would read as plain.

namespace Vantor::Resources {

/// Descriptor of one embedded file. Define items only with static storage
/// duration, never const (registration links them together), and only in
/// generated code or tests.
class Item : public Detail::StaticItem<Item> {
 public:
  /// Appends the item to the process-wide list; runs during static initialisation.
  Item(Key32 key, const unsigned char* data, unsigned int storedSize, unsigned int unpackedSize,
       unsigned int scrambleSeed) noexcept
      : mKey(key), mData(data, storedSize), mUnpackedSize(unpackedSize), mScrambleSeed(scrambleSeed) {}

  /// The first registered item with this key; null for the empty key (even
  /// though unkeyed items exist) and for a key no item carries.
  static const Item* Retrieve(Key32 key) noexcept;

  /// Key of the file name; empty for items reached only through their variable.
  Key32 GetKey() const noexcept { return mKey; }
  /// The stored bytes, in the program's constant data; never written.
  ArrayViewOfType<const unsigned char> GetData() const noexcept { return mData; }
  /// Size of the content; 0 for an item stored plain.
  unsigned int GetUnpackedSize() const noexcept { return mUnpackedSize; }
  /// Seed of the scrambler; 0 for an item not scrambled.
  unsigned int GetScrambleSeed() const noexcept { return mScrambleSeed; }

  bool IsPacked() const noexcept { return mUnpackedSize != 0; }
  bool IsScrambled() const noexcept { return mScrambleSeed != 0; }

 private:
  const Key32 mKey;
  const ArrayViewOfType<const unsigned char> mData;
  const unsigned int mUnpackedSize;
  const unsigned int mScrambleSeed;
};

}  // namespace Vantor::Resources
