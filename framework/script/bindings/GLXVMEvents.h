#pragma once

#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/script/TBindings.h"

namespace Vantor::GLXVM {

/// The transaction phases scripts read under kPhaseKey.
inline constexpr unsigned char kTransactionBegin = 0;
inline constexpr unsigned char kTransactionPerform = 1;
inline constexpr unsigned char kTransactionEnd = 2;
inline constexpr unsigned char kTransactionCancel = 3;

/// The message ids with their own script copies and the keys of those copies.
namespace Event {
inline constexpr Key32 kClick{2919216806u};
inline constexpr Key32 kDropExternal{1285290493u};
inline constexpr Key32 kDragOver{1851292159u};
inline constexpr Key32 kDragDrop{1850892824u};
inline constexpr Key32 kDragEnter{950968417u};
inline constexpr Key32 kDragLeave{958926288u};
inline constexpr Key32 kKeyPress{2237478950u};
inline constexpr Key32 kCharacter{3919705083u};
inline constexpr Key32 kTransaction{2682830571u};
inline constexpr Key32 kListRequest{4224598497u};

inline constexpr Key32 kRightKey{193504838u};
inline constexpr Key32 kDoubleKey{193489239u};
inline constexpr Key32 kCaptureKey{3002455609u};
inline constexpr Key32 kKeyCodeKey{615894409u};
inline constexpr Key32 kRepeatKey{422440038u};
inline constexpr Key32 kModifiersKey{163737351u};
inline constexpr Key32 kCharacterKey{885744530u};
inline constexpr Key32 kPhaseKey{274810969u};
inline constexpr Key32 kIndexKey{262739357u};
inline constexpr Key32 kSelectedKey{274811398u};
inline constexpr Key32 kAllowKey{253189156u};
inline constexpr Key32 kAcceptKey{4049267125u};
inline constexpr Key32 kDataKey{2090176863u};
inline constexpr Key32 kDraggedKey{2656130689u};
}  // namespace Event

struct Adapters;

/// Registers the script's message handlers in nameSpace: the "kTransaction"
/// constants, the two handler function types, both "opSet",
/// "ClearEventHandler" and "CreateListener"; files the adapters of the ten
/// message kinds with fields of their own in the library. A handler or listener runs in
/// the context that made it, which it does not keep: once that context has
/// ended the message passes the handler by and the listener calls nothing.
void BindEvents(VM::TBindings& environment, Key32 nameSpace);

/// The adapters of every message id the library's table does not hold.
const Adapters& GetPlainAdapters() noexcept;

}  // namespace Vantor::GLXVM
