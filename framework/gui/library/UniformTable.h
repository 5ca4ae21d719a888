#pragma once

namespace Vantor::GLX::Detail {

/// N copies of one function: what a slot of the library holds for a family
/// whose group has not installed its own table (the null routine in every
/// entry).
template <class Function, unsigned int N>
struct UniformTable {
  constexpr explicit UniformTable(Function function) noexcept {
    for (Function& entry : entries) entry = function;
  }

  Function entries[N]{};
};

}  // namespace Vantor::GLX::Detail
