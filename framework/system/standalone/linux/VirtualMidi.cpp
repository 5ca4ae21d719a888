/*
 * Keeps lists of made-up MIDI endpoints and the connections opened on them, and passes packets
 * straight from the sender to the connected readers. Every method takes the same lock, so Send may
 * run on one thread while endpoints and connections change on another. Endpoints and connections
 * draw their ids from one counter starting at 1, which leaves 0 to mean none.
 */
#include "framework/system/standalone/linux/VirtualMidi.h"

namespace Vantor::System::Linux {

void VirtualMidi::Add(bool output, CStringView model, CStringView name) {
  const std::lock_guard<std::mutex> lock(mLock);
  mEndpoints[output].Append(Endpoint{mNextID++, CString(model), CString(name)});
}

void VirtualMidi::Remove(bool output, unsigned int index) {
  const std::lock_guard<std::mutex> lock(mLock);
  // Connections stay listed until Close. Their endpoint id is gone from the list, so Send no
  // longer matches them.
  if (index < mEndpoints[output].GetSize()) mEndpoints[output].Remove(index);
}

// The reader must not call back into this object from OnMidiPacket: the mutex is held and is not
// recursive.
bool VirtualMidi::Send(unsigned int index, ArrayViewOfType<const unsigned char> packet) {
  const std::lock_guard<std::mutex> lock(mLock);
  if (index >= mEndpoints[false].GetSize()) return false;
  const std::uint32_t source = mEndpoints[false][index].id;
  bool heard = false;
  // Delivering under the lock keeps Close from returning while a packet is on its way.
  for (const Connection& connection : mConnections) {
    if (connection.endpoint != source || !connection.reader) continue;
    connection.reader->OnMidiPacket(connection.port, packet);
    heard = true;
  }
  return heard;
}

unsigned int VirtualMidi::GetCount(bool output) {
  const std::lock_guard<std::mutex> lock(mLock);
  return mEndpoints[output].GetSize();
}

std::uint32_t VirtualMidi::GetEndpoint(bool output, unsigned int index) {
  const std::lock_guard<std::mutex> lock(mLock);
  return index < mEndpoints[output].GetSize() ? mEndpoints[output][index].id : 0;
}

void VirtualMidi::GetStrings(std::uint32_t endpoint, CString& model, CString& name) {
  const std::lock_guard<std::mutex> lock(mLock);
  model.Clear();
  name.Clear();
  for (const Array<Endpoint>& endpoints : mEndpoints) {
    for (const Endpoint& candidate : endpoints) {
      if (candidate.id != endpoint) continue;
      model = candidate.model;
      name = candidate.name;
      return;
    }
  }
}

std::uint32_t VirtualMidi::Open(bool output, std::uint32_t endpoint, std::uint16_t port, MidiReader& reader) {
  const std::lock_guard<std::mutex> lock(mLock);
  bool present = false;
  // Only the requested direction is searched, so a source's id cannot be opened as a destination.
  for (const Endpoint& candidate : mEndpoints[output]) present |= candidate.id == endpoint;
  if (!present) return 0;
  const std::uint32_t id = mNextID++;
  // Destinations are only held open: nothing is sent to them.
  mConnections.Append(Connection{id, endpoint, port, output ? nullptr : &reader});
  return id;
}

void VirtualMidi::Close(std::uint32_t connection) {
  const std::lock_guard<std::mutex> lock(mLock);
  for (unsigned int i = 0; i < mConnections.GetSize(); ++i) {
    if (mConnections[i].id != connection) continue;
    mConnections.Remove(i);
    return;
  }
}

}  // namespace Vantor::System::Linux
