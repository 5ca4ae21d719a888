#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"

// Usage analytics: one record per run of the product, kept scrambled in a
// queue in the global setting "Analytics" and sent to the service at the
// start of a later run, in one custom call.
//
// Queue (little-endian):
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       4     reserved, 0
//   4       4     threshold: the queue is sent when its whole size is above
//                 it; 8 for a new queue, 2048 after the service confirmed one
//   8       ...   records: 32-bit length n, then n bytes, the record
//                 scrambled (Data::EncryptDecrypt32 with the session's key)
//
// A record before scrambling: the run's properties packed with File::ibinary,
// then the event buffer as a 32-bit length and its bytes (empty in this
// product). The properties, each a byte array:
//
//   key              value                                       set
//   ---------------  ------------------------------------------  -----------------
//   Timestamp        32-bit minute timestamp of the start         at the start
//   Product          the product's name                           by the shell library
//   UserID           32-bit id of the signed-in user              at the end
//   OperatingSystem  "Linux"                                      at the end
//   Platform         "Standalone", "VST" or "AU"                  at the end
//   PluginHost       the plug-in host's name; empty otherwise     at the end
//   Architecture     "x64" on x86-64, else the build's own name   at the end
//
// The custom call "Analytics" sends the record "version" = one byte 1 and
// "data" = the unscrambled records one after another, without their length
// words. A reply whose "status" starts with a non-zero byte empties the
// queue (threshold 2048); anything else keeps it for a later run.

namespace ORV::Analytics {

inline constexpr Vantor::Key32 kProduct{"Product"};

/// The process's analytics session: made by the shell library's start (or
/// the first Instance), it ends with its last reference, normally the
/// library's end, and then queues its record when someone was signed in
/// and the run lasted a second or more. Main thread only.
class Session : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Session, Vantor::Object, "ORV::Analytics::Session")

  /// The session, made and started when there is none (the shell library
  /// must exist); the caller retains it.
  static Session& Aquire();

  /// Whether the record is queued at the end; on at the start.
  virtual void Enable(bool on) = 0;
  /// Stores the bytes of text under key in the record.
  virtual void SetProperty(Vantor::Key32 key, Vantor::CStringView text) = 0;
  /// The bytes stored under key; empty when none are.
  virtual Vantor::CString GetProperty(Vantor::Key32 key) = 0;
};

/// What an engine module keeps of its usage: its states by name, each with
/// the key of its last value. It holds the session while it lives, making
/// it (as Session::Aquire does) when there is none. Main thread.
class Instance {
 public:
  using States = Vantor::Sequence<Vantor::Key32, Vantor::Key32>;
  /// How often each event was logged, by the key of its name.
  using Events = Vantor::Sequence<Vantor::Key32, unsigned int>;

  /// name is not kept.
  explicit Instance(Vantor::CStringView name);
  ~Instance();

  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  /// Counts the event under the key of name; the run's record carries
  /// nothing of it in this product.
  void LogEvent(Vantor::CStringView name);
  /// Remembers the key of value as the state's last one.
  void SetState(Vantor::CStringView name, Vantor::CStringView value);
  /// The state's value becomes the empty text.
  void ClearState(Vantor::CStringView name);

  const States& GetStates() const noexcept { return mStates; }
  const Events& GetEvents() const noexcept { return mEvents; }

 private:
  Vantor::Reference<Session> mSession;
  States mStates;
  Events mEvents;
};

}  // namespace ORV::Analytics
