#include "instrument/script/VantorVMState.h"

#include "framework/core/file/DiskPath.h"
#include "framework/script/Log.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"
#include "instrument/script/VantorVMImpl.h"

#include <cstring>

namespace Plexa::Engine {

using Vantor::WString;
using Vantor::WStringView;

namespace {

/// What a start says of a session's program it may not run: it is kept, with
/// its state, for a start that may. Short: a log line holds 128 bytes, the
/// path included.
constexpr char kRefusedProgram[] = "program outside the allowed folders not loaded, still remembered:";

}  // namespace

bool VantorVMState::IsReadable(std::uint16_t version) noexcept {
  return version == kVersion || version == kVersionWithoutNumber ||
         (version >= kFirstPathOnlyVersion && version <= kLastPathOnlyVersion);
}

bool VantorVMState::HasBytes(std::uint16_t version) noexcept {
  return version == kVersion || version == kVersionWithoutNumber;
}

void VantorVMState::Encode(Vantor::Data::Encoder& encoder) const {
  Vantor::Data::Encode(encoder, program.GetView());
  Vantor::Data::Encode(encoder, enabled);
  Vantor::Data::Encode(encoder, number);
  Vantor::Data::Encode(encoder, bytes);
}

bool VantorVMState::Decode(std::uint16_t version, Vantor::Data::Decoder& decoder) {
  if (!IsReadable(version)) return false;
  VantorVMState read;
  Vantor::Data::Decode(decoder, read.program);
  Vantor::Data::Decode(decoder, read.enabled);
  if (version == kVersion) Vantor::Data::Decode(decoder, read.number);
  if (HasBytes(version)) Vantor::Data::Decode(decoder, read.bytes);
  if (decoder.IsFailed()) return false;
  *this = std::move(read);
  return true;
}

WString ResolveAllowedProgram(WStringView path, Vantor::ArrayViewOfType<const WString> folders) {
  if (path.Empty()) return WString();
  for (const WString& folder : folders) {
    // What the path leads to is checked, not how it is written: a link inside
    // the folder may point anywhere.
    const WString real = Vantor::File::ResolveOnDiskInside(folder.GetView(), path);
    if (!real.Empty() && Vantor::System::Exists(real.GetView()) && !Vantor::System::IsFolder(real.GetView()))
      return real;
  }
  return WString();
}

std::uint16_t VantorVMImpl::OnEncode(Vantor::Data::Encoder& encoder) const {
  VantorVMState state;
  if (mProgramPath.Empty() && !mRefused.program.Empty()) {
    state.program = mRefused.program;
    state.enabled = mEnabled;
    state.number = mRefused.number;
    state.bytes = {mRefused.bytes.GetData(), mRefused.bytes.GetSize()};
    state.Encode(encoder);
    return VantorVMState::kVersion;
  }
  state.program = mProgramPath;
  state.enabled = mEnabled;
  if (mStore) {
    state.number = Store();
    const auto& bytes = static_cast<const Bytes&>(*mBytes);
    state.bytes = {bytes.GetView(), bytes.GetSize()};
  }
  state.Encode(encoder);
  return VantorVMState::kVersion;
}

void VantorVMImpl::OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool) {
  VantorVMState state;
  if (!state.Decode(version, decoder)) return;
  mEnabled = state.enabled;
  mRefused = Refused();
  WString program;
  if (!state.program.Empty())
    program = ResolveAllowedProgram(state.program.GetView(), mHost->GetAllowedFolders().GetView());
  const WString named = mHost->GetNamedProgram();
  if (!named.Empty()) {
    // The user's choice for this run wins; the stored state is the other
    // program's, and goes with it.
    if (!state.program.Empty() && program != named)
      Vantor::Debug::Detail::Print(Vantor::VM::log, Vantor::Debug::kLogFailure,
                                   Vantor::CStringView("the named program runs in place of the session's:"),
                                   state.program.GetView());
    const bool same = program == named;
    SetProgram(named);
    if (same) RestoreDecoded(version, state);
    return;
  }
  if (!state.program.Empty() && program.Empty())
    Vantor::Debug::Detail::Print(Vantor::VM::log, Vantor::Debug::kLogFailure,
                                 Vantor::CStringView(kRefusedProgram),
                                 state.program.GetView());
  // A refused program leaves the component without one, as an empty path
  // does, but its state stays for the next encode.
  SetProgram(program);
  if (program.Empty() && !state.program.Empty()) {
    mRefused.program = std::move(state.program);
    mRefused.number = state.number;
    mRefused.bytes = Vantor::Array<unsigned char>(state.bytes);
    return;
  }
  RestoreDecoded(version, state);
}

void VantorVMImpl::RestoreDecoded(std::uint16_t version, const VantorVMState& state) {
  if (!VantorVMState::HasBytes(version) || state.bytes.Empty() || !mRestore) return;
  auto& bytes = static_cast<Bytes&>(*mBytes);
  bytes.Resize(nullptr, 0);
  std::memcpy(bytes.Extend(state.bytes.GetSize()), state.bytes.GetData(), state.bytes.GetSize());
  Restore(state.number);
}

}  // namespace Plexa::Engine
