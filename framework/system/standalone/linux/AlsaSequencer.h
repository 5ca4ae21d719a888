#pragma once

#include "framework/system/standalone/linux/MidiSystem.h"

#include <mutex>
#include <thread>

struct _snd_seq;
struct snd_midi_event;

namespace Vantor::System::Linux {

/// The ALSA sequencer's MIDI ports: every port of another client that can be
/// subscribed to for reading is a source, every one that can be written to a
/// destination. Each open source gets a port "MIDI_IN" of our own, subscribed
/// to it, so the port an event arrives at tells its source; a reader thread
/// turns each event into the bytes of one MIDI message.
///
/// Without a sequencer (no /dev/snd/seq) it says so once on the "System" log,
/// lists no port and opens none.
class AlsaSequencer final : public MidiSystem {
  VANTOR_OBJECT_CLASS(AlsaSequencer, MidiSystem, "System::Linux::AlsaSequencer")
 public:
  AlsaSequencer();
  ~AlsaSequencer() override;

  bool IsOpen() const noexcept { return mSequencer != nullptr; }

  /// Walks the system's ports afresh.
  unsigned int GetCount(bool output) override;
  std::uint32_t GetEndpoint(bool output, unsigned int index) override;
  void GetStrings(std::uint32_t endpoint, CString& model, CString& name) override;
  std::uint32_t Open(bool output, std::uint32_t endpoint, std::uint16_t port, MidiReader& reader) override;
  void Close(std::uint32_t connection) override;

 private:
  struct Connection {
    /// Our own port, which is the connection's reference less one.
    int port;
    std::uint32_t endpoint;
    bool output;
    std::uint16_t index;
    MidiReader* reader;
  };

  /// The reader thread: waits for events until woken to end.
  void Read() noexcept;
  /// Takes every event waiting.
  void ReadEvents() noexcept;
  /// Hands one event to the reader of the port it arrived at.
  void Deliver(const void* event) noexcept;

  _snd_seq* mSequencer = nullptr;
  int mClient = -1;
  snd_midi_event* mDecoder = nullptr;
  /// Wakes the reader thread to end it.
  int mWake = -1;
  /// Endpoints (client × 256 + port) of the last walk, sources and destinations.
  Array<std::uint32_t> mEndpoints[2];
  Array<Connection> mConnections;
  /// The reader thread looks up connections that the main thread changes.
  std::mutex mLock;
  std::thread mReader;
};

}  // namespace Vantor::System::Linux
