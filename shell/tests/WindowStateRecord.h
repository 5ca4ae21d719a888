#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "shell/GlobalSettings.h"
#include "shell/tests/ShellTesting.h"

#include <string>

namespace ORV::Testing {

/// The editor window's state as the shell stores it under WindowState.
struct WindowStateRecord {
  unsigned char mode = 0;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool operator==(const WindowStateRecord&) const = default;
};

inline constexpr Vantor::Key32 kWindowStateKey{"WindowState"};
inline constexpr unsigned int kWindowStateSize = 17;

inline std::string Encode(const WindowStateRecord& state) {
  return Little(state.mode) + Little(state.x) + Little(state.y) + Little(state.width) + Little(state.height);
}

inline void StoreWindowState(Vantor::Data::Dynamic& settings, const std::string& record) {
  StoreSetting(settings, kWindowStateKey, Vantor::Array<unsigned char>(View(record)));
}

/// The record in settings; mode 0xFF when there is none or it is not 17 bytes.
inline WindowStateRecord StoredWindowState(Vantor::Data::Dynamic& settings) {
  WindowStateRecord state{0xFF};
  const Bytes* stored = FindSetting(settings, kWindowStateKey);
  if (!stored || stored->GetValue().GetSize() != kWindowStateSize) return state;
  Vantor::Data::Decoder decoder(stored->GetValue());
  Vantor::Data::Detail::DecodeArgumentsR(decoder, state.mode, state.x, state.y, state.width, state.height);
  return state;
}

}  // namespace ORV::Testing
