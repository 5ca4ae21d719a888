/*
 * Provides one shared empty pattern list, built on the first GetNull call, whose edits do nothing
 * and whose counts are zero.
 */
#include "instrument/engine/iPatterns.h"

namespace Plexa::Engine {

namespace {

class NullPatterns final : public iPatterns {
 public:
  unsigned int GetNumItem() const override { return 0; }
  // Ignores the index, so even a lookup in the empty list yields an object.
  const Vantor::Object& operator[](unsigned int) const override { return Vantor::Detail::gNullObject; }
  void Add() override {}
  void Remove(unsigned int) override {}
  void Reorder(unsigned int, unsigned int) override {}
  void EnableSongMode(bool) override {}
  bool SongModeEnabled() const override { return false; }
  void SetCurrent(unsigned int) override {}
  unsigned int GetCurrent() const override { return 0; }
  unsigned int GetLength(unsigned int) const override { return 0; }
};

}  // namespace

iPatterns& iPatterns::GetNull() noexcept {
  static NullPatterns null;
  return null;
}

}  // namespace Plexa::Engine
