#pragma once

#include "framework/core/List.h"

namespace Nodal::Core {

/// An owner's entry in a list it does not belong to (a module in the
/// network's lists of new and known modules). The list holds no reference;
/// destroying the token unlinks it.
template <class T>
class Token : public Vantor::Item<Token<T>, Vantor::ListPolicy<false, true>> {
 public:
  using TokenList = Vantor::List<Token, Vantor::ListPolicy<false, true>>;

  explicit Token(T& owner) noexcept : mOwner(&owner) {}
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;

  T& GetOwner() const noexcept { return *mOwner; }

 private:
  T* mOwner;
};

}  // namespace Nodal::Core
