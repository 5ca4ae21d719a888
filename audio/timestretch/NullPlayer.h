#pragma once

#include "audio/timestretch/Player.h"

namespace Chrona {

/// The library's do-nothing player: it keeps no analysis and renders
/// silence. Its positioning entry points also serve a real player that has
/// no analysis bound.
class NullPlayer final : public Player {
 public:
  void ClearSample() override {}
  void SetSample(const Analysis&, double, double) override {}
  /// The library's null analysis.
  const Analysis& GetSample() const override;
  void SetParameter(Vantor::Key32, DataType, const void*) override {}
  void Bind(Bindings& bindings) override;

  static void SetPosition(Player&, double) noexcept {}
  static double GetPosition(const Player&) noexcept { return 0.0; }
  /// Zeros to out[0 .. count - 1]; false. Audio thread.
  static bool RenderMono(Player& player, unsigned int count, float* out) noexcept;
  /// Zeros to left and right [0 .. count - 1]; false. Audio thread.
  static bool RenderStereo(Player& player, unsigned int count, float* left, float* right) noexcept;
};

}  // namespace Chrona
