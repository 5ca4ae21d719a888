#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"

#include <cstdint>

namespace Vantor::System::Linux {

/// Whom an open MIDI input hands its packets.
class MidiReader {
 public:
  /// One packet of MIDI bytes from the input opened for port; on the MIDI
  /// system's own thread (or the caller's, for a virtual source).
  virtual void OnMidiPacket(std::uint16_t port, ArrayViewOfType<const unsigned char> packet) noexcept = 0;

 protected:
  ~MidiReader() = default;
};

/// A family of MIDI endpoints as the standalone host lists them: sources
/// (inputs) and destinations (outputs), each opened and closed on request.
/// Main thread, except the reader's calls.
class MidiSystem : public Object {
  VANTOR_OBJECT_CLASS(MidiSystem, Object, "System::Linux::MidiSystem")
 public:
  /// Sources when output is false, destinations when true.
  virtual unsigned int GetCount(bool output) = 0;
  /// The endpoint at that position; 0 past the last.
  virtual std::uint32_t GetEndpoint(bool output, unsigned int index) = 0;
  /// The endpoint's model and name as UTF-8, each empty when it has none.
  virtual void GetStrings(std::uint32_t endpoint, CString& model, CString& name) = 0;
  /// Opens the endpoint; an input hands its packets to reader, tagged with
  /// port. Returns the reference of the connection, 0 on failure.
  virtual std::uint32_t Open(bool output, std::uint32_t endpoint, std::uint16_t port, MidiReader& reader) = 0;
  /// Ends a connection Open made. No packet of it is handed on afterwards.
  virtual void Close(std::uint32_t connection) = 0;
};

}  // namespace Vantor::System::Linux
