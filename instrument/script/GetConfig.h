#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "instrument/engine/Callback.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Plexa {

/// The result of a request whose answer nobody reads.
using Null = Vantor::Detail::Null;

namespace Detail {

/// Appends each field as it lies in memory, one after the other.
template <class... Fields, std::size_t... I>
void PackFields(Vantor::Array<unsigned char>& bytes, const Vantor::Tuple<Fields...>& argument,
                std::index_sequence<I...>) {
  static_assert((std::is_trivially_copyable_v<Fields> && ...), "fields are packed as bytes");
  (bytes.Append(Vantor::ArrayViewOfType<const unsigned char>(
       reinterpret_cast<const unsigned char*>(&argument.template Get<I>()), sizeof(Fields))),
   ...);
}

}  // namespace Detail

/// Asks the product's answer table (Callback) under key, the argument's
/// fields packed one after another without padding, each as it lies in
/// memory (little-endian). A Null request drops the answer: it only offers
/// the product something.
template <class Result, class... Fields>
Result GetConfig(Vantor::Key32 key, const Vantor::Tuple<Fields...>& argument) {
  static_assert(std::is_same_v<Result, Null>, "only offers are asked so far");
  Vantor::Array<unsigned char> bytes;
  Detail::PackFields(bytes, argument, std::index_sequence_for<Fields...>());
  Callback(key, bytes.GetView());
  return {};
}

/// The product's answer under key, asked with no bytes, unpacked into a
/// Result (Vantor::Data::Detail::Packer); fallback when the answer is empty
/// or does not unpack.
template <class Result>
Result GetConfig(Vantor::Key32 key, const Result& fallback) {
  const Vantor::Array<unsigned char> answer = Callback(key, {});
  if (answer.Empty()) return fallback;
  Result value;
  if (!Vantor::Data::Detail::Packer<Result>::Unpack(answer.GetView(), value)) return fallback;
  return value;
}

}  // namespace Plexa
