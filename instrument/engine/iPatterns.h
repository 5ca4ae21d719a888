#pragma once

#include "framework/core/Object.h"
#include "instrument/engine/GenericView.h"

namespace Plexa::Engine {

/// A module's ordered list of patterns (the event player's) for the
/// framework's pattern views: the items are the pattern objects; one is
/// current, and in song mode the position chooses the pattern instead. A
/// module declares it (InterfaceObject.h); one that does not answers with
/// the null list, which is empty.
class iPatterns : public GenericView<const Vantor::Object&> {
 public:
  virtual void Add() = 0;
  virtual void Remove(unsigned int index) = 0;
  virtual void Reorder(unsigned int from, unsigned int to) = 0;
  virtual void EnableSongMode(bool enable) = 0;
  virtual bool SongModeEnabled() const = 0;
  virtual void SetCurrent(unsigned int index) = 0;
  virtual unsigned int GetCurrent() const = 0;
  /// The pattern's loop length in ticks.
  virtual unsigned int GetLength(unsigned int index) const = 0;

  static iPatterns& GetNull() noexcept;

 protected:
  ~iPatterns() = default;
};

}  // namespace Plexa::Engine
