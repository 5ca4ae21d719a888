#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "framework/core/Array.h"
#include "framework/gui/render/MultiGraphic.h"
#include "framework/gui/tree/Geometry.h"
#include "instrument/ui/Display.h"

namespace Plexa {

/// The curve of an attack-hold-decay(-sustain-release) envelope, drawn from
/// the parameter values of a component: attack at the bound index, then
/// hold, decay, sustain and release. It polls the values once a frame, never
/// edits them, and is as wide (in milliseconds) as the whole envelope plus
/// one. Place it in a Display, then Connect. Main thread only.
class EnvelopeDisplay : public Display::Content {
  VANTOR_OBJECT_CLASS(EnvelopeDisplay, Display::Content, "Plexa::EnvelopeDisplay")
 public:
  /// The stages in the order of their parameters.
  enum Stage : unsigned int { kAttack, kHold, kDecay, kSustain, kRelease, kStages };
  /// The timed stages.
  enum Time : unsigned int { kAttackTime, kHoldTime, kDecayTime, kReleaseTime, kTimes };

  /// Unbound: the shape of the default times, no clock.
  EnvelopeDisplay();
  ~EnvelopeDisplay() override;

  /// Watches the five (sustainAndRelease) or three cells of component from
  /// index. A component too short for them keeps the cells watched so far.
  /// Without hold the hold stage is 0; without sustainAndRelease the decay
  /// falls to 0 and there is no release.
  void Connect(Nodal::Param::Component& component, bool hold, bool sustainAndRelease, unsigned int index);
  void Disconnect();
  bool IsConnected() const noexcept { return mCount != 0; }

  /// Stage durations in milliseconds (attack, hold, decay, release) as of the
  /// last poll.
  float GetTime(Time time) const noexcept { return mTimes[time]; }

  /// Compares the watched cells with the last ones seen; only a change
  /// re-times and redraws.
  void OnClock(float seconds) override;

  /// Appends n points from (x0, a) to (x0 + dx, b), one every four pixels of
  /// pixelWidth (content units a pixel) plus four, 1 to 64 of them: on a
  /// line, or (curved) leaving a steeply and approaching b slowly.
  static void CreateSegment(Vantor::Array<Vantor::GLX::Point>& points, float x0, float dx, float a, float b,
                            float pixelWidth);
  static void CreateCurvedSegment(Vantor::Array<Vantor::GLX::Point>& points, float x0, float dx, float a, float b,
                                  float pixelWidth);

 protected:
  Vantor::Reference<Display::Content> OnClone() const override;
  Vantor::Reference<Vantor::System::Graphic> OnRefresh(const Vantor::GLX::ViewPort::View& view) override;

 private:
  static constexpr float kDefaultTimes[kTimes] = {0.0f, 0.25f, 0.25f, 0.5f};

  /// The clone: the same cells, polled on its own.
  EnvelopeDisplay(const EnvelopeDisplay& source);
  EnvelopeDisplay& operator=(const EnvelopeDisplay&) = delete;

  /// Points every stage at its cell from mValues, or at kNull when unbound
  /// or beyond the cells kept.
  void PointStages(bool hold, bool sustainAndRelease);
  float Read(Stage stage) const noexcept;
  bool UsesOwnCache() const noexcept { return mValues == mCache; }

  Vantor::Reference<Nodal::Param::Allocation> mHolder;
  const DSP::Integral32* mValues;
  unsigned int mCount = 0;
  DSP::Integral32 mCache[kStages] = {};
  bool mSustainAndRelease = false;
  /// Cells of the component or kNull: read as floats through a byte copy.
  const void* mStages[kStages];
  float mTimes[kTimes] = {kDefaultTimes[0], kDefaultTimes[1], kDefaultTimes[2], kDefaultTimes[3]};
  /// The attack, decay and release fills and the curve that draws them,
  /// refilled in place at each rebuild so that zooming allocates nothing.
  Vantor::Reference<Vantor::System::Graphic> mShapes[3];
  Vantor::Reference<Vantor::GLX::Detail::MultiGraphic> mCurve;
};

}  // namespace Plexa
