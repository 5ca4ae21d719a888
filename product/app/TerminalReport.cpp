#include "product/app/TerminalReport.h"

#include "audio/dsp/Log.h"
#include "audio/dsp/Sample.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Log.h"
#include "framework/script/Log.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/Log.h"
#include "framework/system/PrintGate.h"
#include "shell/Library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Kerf {

namespace {

constexpr Vantor::CStringView kMissingSample{"sample file not found: ", 23};

/// The logs whose failures are the user's files': the file layer's, the
/// sample library's (a trim the display could not write out, for one) and
/// the scripts' (a program that does not compile).
bool IsUsersFileLog(unsigned int key) noexcept {
  return key == Vantor::File::log.GetKey().GetValue() || key == DSP::log.GetKey().GetValue() ||
         key == Vantor::VM::log.GetKey().GetValue();
}

/// What every script context says of its own workings, no fault of the
/// user's script: a type its bindings give no null object (a program's
/// "Transaction"), and the cycles it breaks at its end.
bool IsRuntimeNote(const Vantor::Debug::RingEntry& entry) noexcept {
  const std::string_view text(entry.GetText().GetData(), entry.GetText().GetSize());
  return entry.key == Vantor::VM::log.GetKey().GetValue() &&
         (text.ends_with(" is non-nullable") || text.starts_with("Cleaned up "));
}

bool IsNoDisplay(const Vantor::Debug::RingEntry& entry) noexcept {
  const Vantor::CStringView text = entry.GetText();
  return entry.key == Vantor::System::log.GetKey().GetValue() &&
         text.GetSize() == std::strlen(Vantor::System::kNoDisplayFailure) &&
         std::memcmp(text.GetData(), Vantor::System::kNoDisplayFailure, text.GetSize()) == 0;
}

}  // namespace

void TerminalReport::SayNoWindow() {
  const char* display = std::getenv("DISPLAY");
  char line[256];
  if (!display || !*display)
    std::snprintf(line, sizeof line, "no window can open: DISPLAY is not set, so there is no X display to open it on");
  else
    std::snprintf(line, sizeof line, "no window can open: no X display answers at DISPLAY=%s", display);
  Say(Vantor::CStringView(line, static_cast<unsigned int>(std::strlen(line))));
}

void TerminalReport::Say(Vantor::CStringView text) {
  std::fprintf(stderr, "kerf: %.*s\n", static_cast<int>(text.GetSize()), text.GetData());
}

void TerminalReport::Update() {
  Vantor::Debug::GetScriptPrintGate().Poll();
  SayFailures();
  SayMissingSamples();
}

void TerminalReport::SayPrinted(Vantor::CStringView line) {
  // "[" + file name + "] " + text, or the gate's count of the lines held back.
  const std::string_view text(line.GetData(), line.GetSize());
  const std::size_t close = text.find("] ");
  if (text.empty() || text[0] != '[' || close == std::string_view::npos) {
    Say(line);
    return;
  }
  std::string said(text.substr(1, close - 1));
  said += ": ";
  said += text.substr(close + 2);
  Say(Vantor::CStringView(said.data(), static_cast<unsigned int>(said.size())));
}

void TerminalReport::SayFailures() {
  const unsigned int count = Vantor::Debug::GetRingCount();
  // Messages the ring no longer holds are lost to the terminal too.
  if (count - mRingPosition > Vantor::Debug::kRingSize) mRingPosition = count - Vantor::Debug::kRingSize;
  for (; mRingPosition != count; ++mRingPosition) {
    const Vantor::Debug::RingEntry entry = Vantor::Debug::GetRingEntry(mRingPosition);
    // A script's printed lines were said as printed, by the print gate's echo.
    if (entry.type != Vantor::Debug::kLogFailure) continue;
    if (IsUsersFileLog(entry.key) && !IsRuntimeNote(entry)) {
      Say(entry.GetText());
    } else if (IsNoDisplay(entry) && !mNoWindowSaid) {
      SayNoWindow();
      mNoWindowSaid = true;
    }
  }
}

void TerminalReport::SayMissingSamples() {
  if (!ORV::Library::Exists()) return;
  Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
  if (!pool.HasMissingItems()) return;
  Vantor::Array<Vantor::WString> names;
  {
    const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
    pool.Enumerate(lock, [&](Vantor::File::ResourcePool::Token& token) {
      if (token.missing && token.type == Vantor::Detail::TypeIndexOf<DSP::Sample>()) names.Append(token.name);
    });
  }
  for (Vantor::WString& name : names) {
    if (mMissingSaid.Search(name) != mMissingSaid.kNotFound) continue;
    Vantor::CString line(kMissingSample);
    Vantor::CString path;
    Vantor::EncodeUTF8(name.GetView(), path);
    line.Append(path.GetView());
    Say(line.GetView());
    mMissingSaid.Insert(std::move(name));
  }
}

}  // namespace Kerf
