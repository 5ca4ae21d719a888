#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/Graphic.h"
#include "instrument/ui/Tutorial.h"

// The guide's inner workings, shared by its sources: Tutorial.cpp (steps,
// life and messages), TutorialSteps.cpp (a step's ring and frame) and
// TutorialRenderer.cpp (the dimming).

namespace Plexa {

struct Tutorial::Private {
  /// A placement of the frame around the highlight: the anchor point of the
  /// highlight, the direction (its orientations: x = d mod 3, y = d div 3),
  /// the arrow's state and the way the frame slides in.
  struct Placement {
    float anchorX;  ///< 0 left, 0.5 centre, 1 right of the highlight
    float anchorY;  ///< 0 top, 0.5 centre, 1 bottom
    unsigned int direction;
    Vantor::Key32 arrow;
    Vantor::GLX::Point slide;
  };
  /// Tried in this order; the first fully visible one is taken, else the last.
  static const Placement kPlacements[8];

  /// How far the ring reaches beyond the highlight, on every side.
  static constexpr float kRingGrowth = 16;
  /// Window units the frame slides towards its control.
  static constexpr float kSlideDistance = 64;
  /// Kept free at the bottom of the guide for the exit button.
  static constexpr float kExitButtonSpace = 40;
  static constexpr float kFadeSeconds = 0.5f;
  /// The overlay's alpha, 112 of 255.
  static constexpr float kDimming = 0.4392157f;

  /// Draws the dimming: black at kDimming over the guide's size, except in
  /// the ellipse inscribed in the highlight.
  class Renderer final : public Vantor::System::Graphic {
   public:
    Renderer(const Vantor::GLX::Rect& highlight, const Vantor::GLX::Size& size);

    /// The redraw function of the guide's graphic layer.
    static Vantor::System::Graphic& OnAlign(Vantor::GLX::Object& guide);

    /// The colour given is not used: the overlay is always the dimming black.
    void Render(const Vantor::System::Transform& transform, const Vantor::System::Colour& colour) const override;

   private:
    Vantor::Reference<Vantor::System::Graphic> mMask;
    Vantor::Reference<Vantor::System::Graphic> mOverlay;
  };

  /// The box around a control at position of size: a 4-to-1 ellipse's box
  /// for an elongated control, a square with 4 to spare otherwise.
  static Vantor::GLX::Rect GetTargetRect(const Vantor::GLX::Point& position, const Vantor::GLX::Size& size);
  static Vantor::GLX::Rect GetTargetRect(Vantor::GLX::Object& target);
  /// ring narrowed about its centre, on each axis apart, until it lies
  /// within (0, 0) to room: a ring cut by the window's edge shows no edge of
  /// its own there, and the dimming would leave the cut part bright.
  static Vantor::GLX::Rect KeepInside(const Vantor::GLX::Rect& ring, const Vantor::GLX::Size& room);
  /// The highlight rectangle in the guide's bag, stored zero when missing.
  static Vantor::GLX::Rect& GetHighlight(Tutorial& guide);

  /// Clears the last step, then shows the next step whose control the window holds.
  static void Next(Tutorial& guide);
  static void CreateText(Tutorial& guide, Vantor::GLX::Object& target);
  static void CreateTarget(Tutorial& guide, Vantor::GLX::Object& target);
  /// Whether frame, placed in the guide, leaves the exit button's space free.
  static bool IsFullyVisible(Tutorial& guide, Vantor::GLX::Object& frame);
  /// The first descendant of root in pre-order whose ID is id, or null.
  static Vantor::GLX::Object* FindByID(Vantor::GLX::Core::Object& root, Vantor::Key32 id);

  /// The clock's two steps: start once the dialog is closed; end.
  static void Start(Tutorial& guide);
  static void Finish(Tutorial& guide);
  /// Stores the setting and hands the clock to Finish.
  static void End(Tutorial& guide);
  static void ShowExitButton(Tutorial& guide);
  /// The main view's reference that keeps a waiting guide alive.
  static void ReleaseFromView(Tutorial& guide);
};

}  // namespace Plexa
