#pragma once

#include "audio/timestretch/Analysis.h"
#include "audio/timestretch/Properties.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"

namespace Chrona {

/// The tag of a parameter value.
enum DataType : unsigned int { kFloat32 = 0, kFloat64 = 1, kInt32 = 2 };

/// Plays an analysed sample at another speed and pitch. Drive it in this
/// order: SetSample, SetParameter, Bind, then the bound SetPosition once and
/// the bound render once per block. All calls, entry points included, come
/// from one thread at a time (normally the audio thread); there is no lock.
class Player : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Player, Vantor::Object, "Chrona::Player")
 public:
  /// The entry points that suit the player's state at the time of Bind:
  /// plain functions, so real-time code calls them without a virtual call.
  /// Bind again after SetSample, ClearSample or a parameter that changes the
  /// player's variant.
  struct Bindings {
    /// Places the player, in frames of the source sample from the region's start.
    void (*SetPosition)(Player& player, double position) noexcept = nullptr;
    double (*GetPosition)(const Player& player) noexcept = nullptr;
    /// Render count frames; true while the player is still playing. Audio thread.
    bool (*RenderMono)(Player& player, unsigned int count, float* out) noexcept = nullptr;
    bool (*RenderStereo)(Player& player, unsigned int count, float* left, float* right) noexcept = nullptr;
  };

  /// A new player bound to the null analysis, unretained, with every buffer
  /// it will use allocated.
  static Player* Create(const Properties& properties);

  ~Player() override;

  /// Unbinds the analysis.
  virtual void ClearSample() = 0;
  /// Binds analysis and the region to play, in frames of the source sample.
  virtual void SetSample(const Analysis& analysis, double start, double length) = 0;
  virtual const Analysis& GetSample() const = 0;
  /// Sets one parameter; value points at data of type.
  virtual void SetParameter(Vantor::Key32 key, DataType type, const void* value) = 0;
  /// Writes the entry points that suit the present state.
  virtual void Bind(Bindings& bindings) = 0;

 protected:
  Player() = default;
};

}  // namespace Chrona

namespace Vantor::Detail {
/// The library's null player; valid while the library lives.
template <>
Chrona::Player* NullInstance<Chrona::Player>::instance;
}  // namespace Vantor::Detail
