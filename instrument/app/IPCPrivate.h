#pragma once

#include "framework/core/StepFilter.h"
#include "instrument/app/IPC.h"

#include <atomic>
#include <cstdint>

namespace Plexa {

/// The service's work on folders, files and rings. The background task runs
/// SendMessages, CheckTouched and CollectClients; CollectInbox and
/// PurgeTheDead belong to no loop of the service, their callers choose the
/// moment. Folders end in "/".
struct IPC::Private {
  static constexpr Vantor::WStringView kDesc{L"desc", 4};
  static constexpr Vantor::WStringView kAlive{L"alive", 5};
  static constexpr Vantor::WStringView kTouch{L"touch", 5};
  static constexpr Vantor::WStringView kCounter{L"counter", 7};
  static constexpr Vantor::WStringView kInbox{L"inbox", 5};

  /// The client ids this process tried last; every attempt takes the next.
  static std::atomic<unsigned int> st_id;

  /// hex(value): eight lower-case digits, least significant byte first.
  static Vantor::WString ToHex(unsigned int value);
  /// hex(value) and "/".
  static Vantor::WString MakePath(unsigned int value);
  /// The value of an eight-digit hex name; false for any other name.
  static bool ToBytes(Vantor::WStringView name, unsigned int& value);

  /// Sets the time of folder + name to now, making the file empty when it
  /// is missing. Waits 25 ms between attempts while the lock is held
  /// elsewhere, but gives up (false) after about a second, so a file that
  /// can never be made (its folder is gone) ends the wait.
  static bool Touch(Vantor::WStringView folder, Vantor::WStringView name);
  /// Whether the time of folder's touch file differs from the one seen last.
  static bool CheckTouched(Vantor::WStringView folder, Vantor::StepFilter<std::uint64_t>& seen);
  /// Adds 1 to the counter in folder + name and returns it, waiting 10 ms
  /// between attempts while the lock is held elsewhere; a counter that is
  /// not 4 bytes long starts again at 1. 0 once the service is ending.
  static unsigned int Increment(IPC& service, Vantor::WStringView folder, Vantor::WStringView name);
  /// The whole of file; returns its size.
  static unsigned int Load(Vantor::System::File& file, Vantor::Array<unsigned char>& bytes);

  /// Puts size bytes into the inbox of the client folder under name, whole
  /// or not at all; false when the client has no inbox or the disk refused.
  static bool Deliver(Vantor::WStringView folder, Vantor::WStringView name, const unsigned char* data,
                      unsigned int size);
  /// Writes every outgoing entry into its destination's inbox under the next
  /// counter number, then touches the root when any was written. Entries
  /// too short to hold a destination, and clients without an inbox, are
  /// skipped. Background task.
  static void SendMessages(IPC& service);
  /// Lists the clients on disk with their descriptions, publishes them and
  /// makes previous the list just published. Background task.
  static void CollectClients(IPC& service, Vantor::Reference<ClientMap>& previous);
  /// Queues one incoming entry of (client) for every message in the inbox
  /// folder that can be opened; a full incoming ring refuses the rest. One
  /// thread at a time.
  static void CollectInbox(IPC& service, const ClientID& client, Vantor::WStringView inbox);
  /// Refreshes the alive files of this process's clients, then deletes
  /// every client whose alive file is older than 60 seconds.
  static void PurgeTheDead(IPC& service);

  /// The clock's first tick: starts the background task.
  static void OnForegroundFirst(void* service);
  /// Every later tick: notes a published client list and empties the
  /// incoming ring.
  static void OnForeground(void* service);
  static void OnBackground(IPC& service);

  /// The rings, for the tests.
  static Ring& GetOutgoing(IPC& service) noexcept { return service.mOutgoing; }
  static Ring& GetIncoming(IPC& service) noexcept { return service.mIncoming; }
};

}  // namespace Plexa
