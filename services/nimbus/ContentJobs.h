#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"

#include <cstdint>

namespace Plexa::Nimbus {

/// What the content panel's collection found: the full paths in walking
/// order and their bytes. Its class record's key is the key of its name,
/// 0xB18A5F25.
class CollectData : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CollectData, Vantor::Object, "CollectData")

 public:
  Vantor::Array<Vantor::WString> paths;
  std::uint64_t total = 0;
};

/// The content panel's background job that sends a publication. Its class
/// record's key is the key of its name, 0x5B04E736.
class PublishData : public Vantor::Object {
  VANTOR_OBJECT_CLASS(PublishData, Vantor::Object, "PublishData")

 public:
  /// One prepared file. Moved, never copied: a moved-from item keeps empty
  /// texts and arrays.
  struct Item {
    Item() = default;
    Item(Item&&) noexcept = default;
    Item& operator=(Item&&) noexcept = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    Vantor::CString name;      ///< the file's name without its extension
    Vantor::CString fileType;  ///< the file's extension, without the dot
    Vantor::Array<unsigned char> content;
    Vantor::Array<unsigned char> preview;  ///< the MP3; empty when none was made
    std::uint64_t hash = 0;                ///< the module's chunk hash
  };

  /// Items one job reserves room for, so that appending does not move them.
  static constexpr unsigned int kReservedItems = 1024;

  explicit PublishData(std::uint32_t product = 0) : productID(product) { items.Reserve(kReservedItems); }

  std::uint32_t productID;
  Vantor::Array<Item> items;  ///< in file-list order
};

}  // namespace Plexa::Nimbus
