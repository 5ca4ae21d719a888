#pragma once

#include "audio/network/Integral32.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"

namespace Nodal::Core {

class Access;

/// What travels along a connection for one block: an event stream or a
/// stereo stream. Every stream has a uid that names the layout of its
/// contents; modules that read a stream are re-connected when its uid changes.
/// Main thread, except the contents, which the audio thread reads and writes
/// during a block.
class Stream : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Stream, Vantor::Object, "Nodal::Core::Stream")
 public:

  /// Takes a new uid.
  Stream() noexcept : mUid(st_uidcounter++) {}

  /// The stream adapts to a network variable (block size, sample rate...).
  virtual void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) = 0;

  unsigned int GetUid() const noexcept { return mUid; }

  /// Takes a new uid and marks the access module's network for a re-parse;
  /// no module is marked: the new uid changes the connection hash of every
  /// module that reads the stream.
  void Reconnect(Access& access) const;

  /// The class-wide uid counter; each draw returns it and adds 1. Main thread.
  static inline unsigned int st_uidcounter = 1;

 private:
  mutable unsigned int mUid;
};

}  // namespace Nodal::Core
