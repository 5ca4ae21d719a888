#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "shell/tether/HttpRequest.h"

// The custom call: one record sent to the service under a command key, the
// service's record back. It carries the sign-in.
//
// Request chunk kCustom (little-endian):
//
// | size | field                                                          |
// |------|----------------------------------------------------------------|
// | 4    | L: length of the token body (0 while nobody is signed in)      |
// | L    | the token body: the sign-in token after the user's id          |
// | 4    | the command key                                                |
// | rest | the record, packed with File::ibinary                          |
//
// The reply's kCustom chunk is the service's record, packed the same way.

namespace tether {

namespace Detail {
inline constexpr Vantor::Key32 kCustom{0xACAEE5A0u};
}  // namespace Detail

using RecordCallback = Vantor::FnOfType<void(const Vantor::Data::Dynamic&)>;

/// Sends record under command. Each reply chunk of the call's own key that
/// unpacks calls onReply with the service's record; every other chunk (also
/// the key 0 of a reply without chunks), a chunk that does not unpack and a
/// failed request call onFail, so a reply can call back more than once. A
/// record the binary format cannot hold fails the call without a transfer.
Detail::HttpRequest& Custom(Vantor::Key32 command, const Vantor::Data::Dynamic& record, RecordCallback onReply,
                            Detail::Callback onFail);

}  // namespace tether
