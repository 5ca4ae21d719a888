/*
 * Lists the MIDI ports of other ALSA sequencer clients, connects to them and passes incoming
 * messages to their readers. Each connection gets a port of its own, and Deliver uses an event's
 * destination port to find the connection it belongs to. A background thread polls the sequencer
 * and an eventfd, which the destructor signals to end it. mLock guards the connection table shared
 * by that thread, Open and Close. Without a sequencer, mSequencer stays null and the public
 * methods return empty results.
 */
#include "framework/system/standalone/linux/AlsaSequencer.h"

#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/standalone/linux/AlsaErrors.h"

#include <alsa/asoundlib.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Vantor::System::Linux {

namespace {

/// The longest message the reader passes on; longer ones (system exclusive)
/// are dropped by the host anyway.
constexpr long kMaxMessage = 256;
constexpr unsigned int kMaxPollDescriptors = 8;

// Both bits are required: one permits the access itself, the other lets clients subscribe to the
// port.
constexpr unsigned int kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// An endpoint packs the client number above an 8-bit port: client 20, port 1 is 20 * 256 + 1 =
// 5121, and these two helpers take it apart.
int ClientOf(std::uint32_t endpoint) noexcept { return static_cast<int>(endpoint >> 8); }
int PortOf(std::uint32_t endpoint) noexcept { return static_cast<int>(endpoint & 0xFFu); }

}  // namespace

AlsaSequencer::AlsaSequencer() {
  QuietAlsaErrors();
  snd_seq_t* sequencer = nullptr;
  // Non-blocking input lets ReadEvents drain the queue and return to poll, where the stop signal
  // is noticed.
  if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    Debug::Detail::Print(System::log, Debug::kLogTrace, "ALSA sequencer unavailable: no MIDI ports");
    return;
  }
  snd_midi_event_t* decoder = nullptr;
  mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Either resource may have failed, so each is released on its own test before the object is left
  // in its unavailable state.
  if (snd_midi_event_new(kMaxMessage, &decoder) < 0 || mWake < 0) {
    if (decoder) snd_midi_event_free(decoder);
    if (mWake >= 0) close(mWake);
    mWake = -1;
    snd_seq_close(sequencer);
    Debug::Detail::Print(System::log, Debug::kLogFailure, "ALSA sequencer cannot start its reader");
    return;
  }
  // Every message with its own status byte: the host reads messages one by one.
  snd_midi_event_no_status(decoder, 1);
  snd_seq_set_client_name(sequencer, "Kerf");
  mSequencer = sequencer;
  mDecoder = decoder;
  mClient = snd_seq_client_id(sequencer);
  // Started last, because Read uses the sequencer, the decoder and the wake descriptor from its
  // first moment.
  mReader = std::thread([this] { Read(); });
}

AlsaSequencer::~AlsaSequencer() {
  if (!mSequencer) return;
  const std::uint64_t one = 1;
  if (write(mWake, &one, sizeof one) != sizeof one) {
    // The eventfd cannot be full with a single writer; the reader still sees it readable.
  }
  // The reader must be gone before the decoder, sequencer and eventfd it uses are released.
  mReader.join();
  snd_midi_event_free(mDecoder);
  snd_seq_close(mSequencer);
  close(mWake);
}

// Rebuilds the endpoint list of this direction on each call. GetEndpoint reads that stored list,
// so call this first; indices may shift after the next call.
unsigned int AlsaSequencer::GetCount(bool output) {
  Array<std::uint32_t>& endpoints = mEndpoints[output];
  endpoints.Clear();
  if (!mSequencer) return 0;
  const unsigned int wanted = output ? kWritable : kReadable;
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // Starting from -1 makes the query return the first client; the port query below works the same
  // way.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(mSequencer, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    // The system client's timer and announcements are no music, and our own ports are not another's.
    if (id == SND_SEQ_CLIENT_SYSTEM || id == mClient) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(mSequencer, port) >= 0) {
      if ((snd_seq_port_info_get_capability(port) & wanted) != wanted) continue;
      const int number = snd_seq_port_info_get_port(port);
      // A larger number would spill into the client bits of the packed endpoint.
      if (number > 0xFF) continue;
      endpoints.Append(static_cast<std::uint32_t>(id) << 8 | static_cast<std::uint32_t>(number));
    }
  }
  return endpoints.GetSize();
}

std::uint32_t AlsaSequencer::GetEndpoint(bool output, unsigned int index) {
  const Array<std::uint32_t>& endpoints = mEndpoints[output];
  // 0 can mean "none" because client 0 is the system client, which GetCount skips, so no listed
  // endpoint packs to 0.
  return index < endpoints.GetSize() ? endpoints[index] : 0;
}

// Either string stays empty when its query fails, for instance because the device was unplugged
// after it was listed.
void AlsaSequencer::GetStrings(std::uint32_t endpoint, CString& model, CString& name) {
  model.Clear();
  name.Clear();
  if (!mSequencer) return;
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  if (snd_seq_get_any_client_info(mSequencer, ClientOf(endpoint), client) >= 0)
    model = snd_seq_client_info_get_name(client);
  if (snd_seq_get_any_port_info(mSequencer, ClientOf(endpoint), PortOf(endpoint), port) >= 0)
    name = snd_seq_port_info_get_name(port);
}

std::uint32_t AlsaSequencer::Open(bool output, std::uint32_t endpoint, std::uint16_t index, MidiReader& reader) {
  if (!mSequencer) return 0;
  // Capabilities look reversed because they describe access by others: an output port of ours is
  // read by the destination, an input port is written by the source.
  const int port =
      snd_seq_create_simple_port(mSequencer, output ? "MIDI_OUT" : "MIDI_IN", output ? kReadable : kWritable,
                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0) return 0;
  const int connected = output ? snd_seq_connect_to(mSequencer, port, ClientOf(endpoint), PortOf(endpoint))
                               : snd_seq_connect_from(mSequencer, port, ClientOf(endpoint), PortOf(endpoint));
  if (connected < 0) {
    snd_seq_delete_simple_port(mSequencer, port);
    return 0;
  }
  // Locked because appending may move the array while the reader walks it. Events arriving before
  // this point find no connection and are dropped.
  const std::lock_guard<std::mutex> lock(mLock);
  mConnections.Append(Connection{port, endpoint, output, index, output ? nullptr : &reader});
  // Offset by one, since ALSA numbers ports from 0 and 0 reports failure here; Close subtracts it
  // again.
  return static_cast<std::uint32_t>(port) + 1;
}

void AlsaSequencer::Close(std::uint32_t connection) {
  if (!mSequencer || connection == 0) return;
  const int port = static_cast<int>(connection - 1);
  std::uint32_t endpoint = 0;
  bool output = false;
  {
    // Deliver holds this lock during its callback, so once the entry is removed no call to that
    // reader is in progress or can follow. The ALSA calls below need no lock.
    const std::lock_guard<std::mutex> lock(mLock);
    unsigned int i = 0;
    while (i < mConnections.GetSize() && mConnections[i].port != port) ++i;
    if (i == mConnections.GetSize()) return;
    endpoint = mConnections[i].endpoint;
    output = mConnections[i].output;
    // Gone from the table, the reader drops whatever still arrives at the port.
    mConnections.Remove(i);
  }
  if (output)
    snd_seq_disconnect_to(mSequencer, port, ClientOf(endpoint), PortOf(endpoint));
  else
    snd_seq_disconnect_from(mSequencer, port, ClientOf(endpoint), PortOf(endpoint));
  snd_seq_delete_simple_port(mSequencer, port);
}

// Waits without a timeout until events or the wake-up arrive. The eventfd takes the slot after the
// sequencer's descriptors, hence the extra array element.
void AlsaSequencer::Read() noexcept {
  pollfd descriptors[kMaxPollDescriptors + 1];
  int count = snd_seq_poll_descriptors_count(mSequencer, POLLIN);
  if (count > static_cast<int>(kMaxPollDescriptors)) count = kMaxPollDescriptors;
  count = snd_seq_poll_descriptors(mSequencer, descriptors, static_cast<unsigned int>(count), POLLIN);
  descriptors[count] = pollfd{mWake, POLLIN, 0};
  for (;;) {
    if (poll(descriptors, static_cast<nfds_t>(count + 1), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the sequencer's descriptors, so shutdown does not wait for pending events to
    // be delivered.
    if (descriptors[count].revents) return;
    for (int i = 0; i < count; ++i)
      if (descriptors[i].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    ReadEvents();
  }
}

void AlsaSequencer::ReadEvents() noexcept {
  for (;;) {
    snd_seq_event_t* event = nullptr;
    const int result = snd_seq_event_input(mSequencer, &event);
    // -ENOSPC reports events lost to an overrun; what follows is still good.
    if (result == -ENOSPC) continue;
    // Ends the drain, normally with -EAGAIN once the queue is empty.
    if (result < 0) return;
    if (event) Deliver(event);
  }
}

void AlsaSequencer::Deliver(const void* data) noexcept {
  auto* event = static_cast<snd_seq_event_t*>(const_cast<void*>(data));
  unsigned char bytes[kMaxMessage];
  // Held through OnMidiPacket, so a reader must not call Open or Close from that callback: the
  // mutex is not recursive and the thread would deadlock.
  const std::lock_guard<std::mutex> lock(mLock);
  for (const Connection& connection : mConnections) {
    if (connection.output || connection.port != event->dest.port) continue;
    // Clears decoder state left by the previous event, as one decoder serves all connections.
    snd_midi_event_reset_decode(mDecoder);
    const long length = snd_midi_event_decode(mDecoder, bytes, kMaxMessage, event);
    // Events with no MIDI byte form, or too long for the buffer, give a negative length and are
    // skipped.
    if (length > 0) connection.reader->OnMidiPacket(connection.index, {bytes, static_cast<unsigned int>(length)});
    return;
  }
}

}  // namespace Vantor::System::Linux
