/*
 * Tests the length, then each byte, so "Jo-Ann" passes while "J" and "Jo 2" fail.
 */
#include "shell/CheckName.h"

namespace ORV {

namespace {

bool IsNameCharacter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; }

}  // namespace

bool CheckName(const Vantor::CString& name) noexcept {
  if (name.GetSize() < 2) return false;
  for (char c : name)
    if (!IsNameCharacter(c)) return false;
  return true;
}

}  // namespace ORV
