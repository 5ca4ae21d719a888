#pragma once

#include "framework/system/standalone/linux/MidiSystem.h"

#include <mutex>

namespace Vantor::System::Linux {

/// MIDI endpoints without hardware: sources and destinations that exist
/// because someone added them, and sources fed through Send from any thread.
/// Tests plug and unplug them; a program can feed notes of its own.
class VirtualMidi final : public MidiSystem {
  VANTOR_OBJECT_CLASS(VirtualMidi, MidiSystem, "System::Linux::VirtualMidi")
 public:
  /// Appends an endpoint; either string may be empty.
  void Add(bool output, CStringView model, CStringView name);
  /// Unplugs the endpoint at index; its open connection hears nothing more.
  void Remove(bool output, unsigned int index);
  /// Hands packet to the inputs open on the source at index, on the calling
  /// thread; false when none is open.
  bool Send(unsigned int index, ArrayViewOfType<const unsigned char> packet);

  unsigned int GetCount(bool output) override;
  std::uint32_t GetEndpoint(bool output, unsigned int index) override;
  void GetStrings(std::uint32_t endpoint, CString& model, CString& name) override;
  std::uint32_t Open(bool output, std::uint32_t endpoint, std::uint16_t port, MidiReader& reader) override;
  void Close(std::uint32_t connection) override;

 private:
  struct Endpoint {
    std::uint32_t id;
    CString model;
    CString name;
  };

  struct Connection {
    std::uint32_t id;
    std::uint32_t endpoint;
    std::uint16_t port;
    MidiReader* reader;
  };

  Array<Endpoint> mEndpoints[2];
  Array<Connection> mConnections;
  std::uint32_t mNextID = 1;
  /// Send runs on other threads than the rest.
  std::mutex mLock;
};

}  // namespace Vantor::System::Linux
