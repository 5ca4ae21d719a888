#pragma once

#include "framework/core/Array.h"
#include "framework/core/Signal.h"
#include "framework/gui/layers/TextLayerProperties.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// "TextEdit": the text of an object being edited, line by line (a
/// MultiLineText breaks at CR, LF and CR LF), with the selection highlighted
/// and the caret drawn from the object's EditableTextState. Only lines inside
/// the vertical range of the object's scroll view are prepared. Besides the
/// common text attributes it reads "selection-colour" (white) and
/// "selected-text-colour" (black); "colour" is also the edit colour of text
/// and caret.
///
/// Each object's state keeps the prepared pieces; the layer also files itself
/// in the object's property bag under the empty key, so that editing code
/// measures with the same font and metrics.
class TextEditLayer final : public Layer {
  VANTOR_OBJECT_CLASS(TextEditLayer, Layer, "GLX::Detail::TextEditLayer")
 public:
  class ObjectState;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  const TextLayerProperties& GetProperties() const noexcept { return mProperties; }
  /// From the baseline to the caret's top; negative.
  float GetCaretTop() const noexcept { return mCaretTop; }
  float GetCaretHeight() const noexcept { return mCaretHeight; }
  const Colour& GetEditColour() const noexcept { return mEditColour; }
  const Colour& GetSelectionColour() const noexcept { return mSelectionColour; }
  const Colour& GetSelectedTextColour() const noexcept { return mSelectedTextColour; }

  Vantor::Object& CreateState(GLX::Object& object) const override;
  void OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& needed, bool& flag) const override;
  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float& value) const override;
  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const override;

 private:
  TextEditLayer() : Layer(true) {}

  /// From one baseline to the next.
  float Advance() const noexcept;
  /// The pen of line, number index of count: each line is placed across on its own width, all of them
  /// together as one block.
  Point LineOrigin(const ObjectState& state, WStringView line, unsigned int index, unsigned int count) const;
  /// The pieces of one visible line starting at start in text, its pen at pen.
  void AddLine(ObjectState& state, WStringView text, unsigned int start, Point pen) const;
  void AddCaret(ObjectState& state, WStringView text, unsigned int count) const;

  TextLayerProperties mProperties;
  float mCaretTop = 0;
  float mCaretHeight = 0;
  Colour mEditColour = kWhite;
  Colour mSelectionColour = kWhite;
  Colour mSelectedTextColour = kBlack;
};

/// What a TextEdit layer keeps per object.
class TextEditLayer::ObjectState final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ObjectState, Vantor::Object, "GLX::Detail::TextEditLayer::ObjectState")
 public:
  /// One drawable: owner keeps graphic alive.
  struct Piece {
    Reference<Vantor::Object> owner;
    System::Graphic* graphic = nullptr;
    System::Colour colour;
  };

  /// Listening to font, realigning object when it notifies.
  ObjectState(GLX::Object& object, Font& font);

  /// Null until the first accommodate.
  Reference<Text> text;
  Reference<EditableTextState> editing;
  Reference<ViewPortView> view;
  Array<Piece> pieces;
  Rect box{};
  /// The pen of the first line: x, baseline y; each line has its own x.
  Point origin = kOrigin;
  SignalListener<> listener;
  unsigned char accommodated = 0;
};

}  // namespace Vantor::GLX::Detail
