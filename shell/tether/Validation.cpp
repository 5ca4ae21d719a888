/*
 * Checks account input by its bytes alone, with no decoding and no lookup.
 */
#include "shell/tether/Validation.h"

namespace tether {

using namespace Vantor;

namespace {

constexpr unsigned int kMinPasswordSize = 6;

unsigned int Find(CStringView text, char character, unsigned int from) noexcept {
  while (from < text.GetSize() && text[from] != character) ++from;
  return from;
}

}  // namespace

bool ValidateEmail(CStringView text) {
  if (text.Empty()) return false;
  for (char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= kValidEmail.size() || !kValidEmail[byte]) return false;
  }
  const unsigned int at = Find(text, '@', 0);
  if (at == 0 || at == text.GetSize()) return false;
  const unsigned int dot = Find(text, '.', at + 1);
  return dot + 1 < text.GetSize();
}

bool ValidatePassword(CStringView text) { return text.GetSize() >= kMinPasswordSize; }

}  // namespace tether
