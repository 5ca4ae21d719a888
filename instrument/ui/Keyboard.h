#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/system/Graphic.h"

#include <cstdint>

namespace Plexa {

/// The on-screen MIDI keyboard: the 128 keys side by side along x, or along
/// y when the first axis flag is set (SetAxis), one key unit per semitone
/// and one unit deep. Place it in a view port, whose view scales and scrolls
/// it; its shapes are rebuilt at each align to sit on whole pixels there.
///
/// A left press plays the key under the pointer (PlayNote on, then off and
/// on at each key change, off at the release) and names it in the main
/// view's value display. The owner marks keys with Select: value 1 shows a
/// key in its own shape, a larger value a bar of that many semitones. While
/// exactly one key is marked, a right drag moves it and reports the moves as
/// a Transaction gesture indexed by the key. Main thread.
class Keyboard : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Keyboard, Vantor::GLX::Object, "Plexa::Keyboard")
 public:
  /// Marked keys: note to value.
  using Marks = Vantor::Sequence<std::uint8_t, std::uint8_t>;
  struct Private;

  /// Whether the gesture in progress, in any keyboard, uses the right button.
  static bool st_rmb;
  /// The key the gesture in progress is on.
  static std::uint8_t st_key;

  Keyboard();
  ~Keyboard() override;

  void ClearSelection();
  /// Marks note with value (replacing its mark).
  void Select(std::uint8_t note, std::uint8_t value);
  void Deselect(std::uint8_t note);
  const Marks& GetSelection() const noexcept { return mSelection; }
  /// The shapes of the last align: 0 separator lines, 1 black keys, 2 marked
  /// white keys and spans, 3 marked black keys; the null graphic when empty.
  const Vantor::System::Graphic& GetGraphic(unsigned int shape) const noexcept { return *mGraphics[shape]; }

  const Vantor::GLX::Colour& GetWhiteColour() const noexcept { return mWhite; }
  const Vantor::GLX::Colour& GetBlackColour() const noexcept { return mBlack; }
  const Vantor::GLX::Colour& GetSelectedWhiteColour() const noexcept { return mSelectedWhite; }
  const Vantor::GLX::Colour& GetSelectedBlackColour() const noexcept { return mSelectedBlack; }
  const Vantor::GLX::Colour& GetOutlineColour() const noexcept { return mOutline; }

  /// Reads "bg", "black-colour", "selected-colour", "selected-white-colour"
  /// and "selected-black-colour", each a colour text.
  void OnSetStyle(const Vantor::GLX::Style& style) override;
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  Vantor::GLX::Core::Return OnMouseClick(unsigned char buttons) override;
  void OnMouseDrag(const Vantor::GLX::Point& offset) override;
  void OnMouseRelease() override;

 private:
  Vantor::GLX::Colour mWhite;
  Vantor::GLX::Colour mBlack;
  Vantor::GLX::Colour mSelectedWhite;
  Vantor::GLX::Colour mSelectedBlack;
  Vantor::GLX::Colour mOutline;
  Marks mSelection;
  Vantor::Reference<Vantor::GLX::ViewPortView> mView;
  /// Separator lines, black keys, marked white keys and bars, marked black keys.
  Vantor::Reference<Vantor::System::Graphic> mGraphics[4];
};

}  // namespace Plexa
