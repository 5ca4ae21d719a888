/*
 * Folds addresses to lower case and checks their form, both by ASCII ranges alone, so the locale
 * has no say; neither function calls the other.
 */
#include "services/quarry/server/Email.h"

namespace Quarry::Server {

namespace {

/// The bytes an address may hold besides letters and digits.
constexpr std::string_view kPunctuation = "#$%&'*+-./=?^_`{|}~@";

bool IsAllowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kPunctuation.find(c) != std::string_view::npos;
}

}  // namespace

std::string FoldEmail(std::string_view email) {
  std::string folded(email);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

bool IsEmail(std::string_view text) {
  if (text.empty() || text.size() > kMaxEmail) return false;
  for (const char c : text)
    if (!IsAllowed(c)) return false;
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  // The search starts past the first "@": "a.b@c" is refused, as its only dot comes before, and so
  // is "a@b.", whose dot at 3 is the last byte.
  const std::size_t dot = text.find('.', at + 1);
  return dot != std::string_view::npos && dot + 1 < text.size();
}

}  // namespace Quarry::Server
