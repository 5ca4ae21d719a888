/*
 * Sends requests to one function pointer and turns byte answers into typed values. A registered
 * table replaces the default entirely: an id it answers empty is not passed on. The two Detail
 * getters ask once and keep the result for the process, so the table must be registered before
 * their first use.
 */
#include "instrument/engine/Callback.h"

#include <cstdint>
#include <cstring>

namespace Plexa {

namespace {

Vantor::Array<unsigned char> AnswerNothing(Vantor::Key32, Vantor::ArrayViewOfType<const unsigned char>) { return {}; }

// Constant initialisation sets both pointers before any constructor runs, so a table registered
// during another unit's static initialisation is not overwritten.
constinit CallbackTable gDefault = &AnswerNothing;
constinit CallbackTable gTable = nullptr;

}  // namespace

Vantor::Array<unsigned char> Callback(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  return (gTable ? gTable : gDefault)(id, argument);
}

CallbackTable RegisterCallback(CallbackTable table) noexcept {
  const CallbackTable previous = gTable;
  gTable = table;
  return previous;
}

void RegisterDefaultCallback(CallbackTable table) noexcept { gDefault = table ? table : &AnswerNothing; }

const Engine::Class* Detail::ProductClass::Get() const noexcept {
  // A null answer is kept too. The temporary array lives until the full expression ends, so its
  // view is still valid inside ReadAddress.
  static const Engine::Class* const record =
      static_cast<const Engine::Class*>(ReadAddress(Callback(kEngineClassRequest, kZeroWord).GetView()));
  return record;
}

bool Detail::FrameworkHostMode::Get() const noexcept {
  static const bool on = [] {
    const Vantor::Array<unsigned char> answer = Callback(kFrameworkHostRequest, kZeroWord);
    std::uint32_t word = 0;
    if (answer.GetSize() >= sizeof word) std::memcpy(&word, answer.GetData(), sizeof word);
    return word != 0;
  }();
  return on;
}

void* ReadAddress(Vantor::ArrayViewOfType<const unsigned char> answer) noexcept {
  if (answer.GetSize() < sizeof(std::uint64_t)) return nullptr;
  std::uint64_t address = 0;
  std::memcpy(&address, answer.GetData(), sizeof address);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
}

Vantor::Array<unsigned char> WriteAddress(const void* address) {
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
  Vantor::Array<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.GetData(), &value, sizeof value);
  return bytes;
}

}  // namespace Plexa
