#pragma once

#include "framework/core/Array.h"
#include "framework/core/resources/Item.h"

namespace Vantor::Resources {

/// A new array holding the item's content, unscrambled and unpacked as its
/// descriptor says. A packed item whose bytes do not unpack to exactly its
/// unpacked size gives an empty array: damaged content is never handed out.
/// Safe on any thread.
Array<unsigned char> Extract(const Item& item);

}  // namespace Vantor::Resources
