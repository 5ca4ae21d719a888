#pragma once

#include "audio/network/ParamComponent.h"
#include "audio/network/ParamValues.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/render/Font.h"
#include "framework/system/Graphic.h"
#include "instrument/ui/XyPad.h"

#include <cstdint>
#include <utility>

namespace Plexa {

namespace Detail {

/// One axis of a drag: a pointer movement of pixels moves value across the
/// whole of minimum..maximum.
struct Incrementer {
  float pixels = 128.0f;
  float minimum = 0;
  float maximum = 1;
  float value = 0;
  /// The pointer's movement since the press at the last step.
  float last = 0;

  /// value after the pointer moved to moved (since the press), 30 times
  /// slower when fine; clamped.
  float Move(float moved, bool fine) noexcept;
};

}  // namespace Detail

/// The XY pad. What the "XyPad" layer draws lives in its LayerData, which
/// the pad also files in its own bag (LayerData type, empty key), where the
/// layer finds it.
class XyPadImpl final : public XyPad {
  VANTOR_OBJECT_CLASS(XyPadImpl, XyPad, "Plexa::XyPadImpl")
 public:
  class LayerData;
  class Layer;
  /// A gesture's drag, x then y, in the bag under the empty key.
  using DragState = std::pair<Detail::Incrementer, Detail::Incrementer>;

  /// The keys of the script calls.
  static constexpr Vantor::Key32 kSetCellInfoCall{0xC0B514FDu};
  static constexpr Vantor::Key32 kConnectCall{0x342EB5AFu};
  static constexpr Vantor::Key32 kSetGridCall{0xECD653B7u};
  /// A drag with Shift held moves this many times slower.
  static constexpr float kFineFactor = 30.0f;

  XyPadImpl();
  ~XyPadImpl() override;

  void SetGrid(const Vantor::System::Size<int>& grid) override;
  Vantor::System::Size<int> GetGrid() const override;
  void SetCellInfo(unsigned int index, bool used, const Vantor::GLX::Colour& colour,
                   Vantor::WStringView label) override;
  void EnableMorph(bool morph) override;
  void Connect(Nodal::Param::Component& component, unsigned int first, unsigned int count) override;
  void Disconnect() override;
  void SetPosition(const Vantor::GLX::Point& position) override;
  Vantor::GLX::Point GetPosition() const override;
  Cell GetIntegerPosition() const override;

  /// The script calls SetCellInfo, Connect and SetGrid with a Data::Dynamic
  /// of arguments; always the null object.
  Vantor::Object& operator()(Vantor::Key32 key, Vantor::Object& argument) override;
  /// Polls the bound values once a frame.
  void OnClock(float seconds) override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  LayerData& GetLayerData() const noexcept { return *mLayerData; }
  Nodal::Param::Component& GetComponent() const noexcept { return *mComponent; }
  unsigned int GetCount() const noexcept { return mCount; }

 private:
  bool IsBound() const noexcept;
  void UnbindValues();
  /// Opens a gesture: the value transaction, or "Set XY" with one
  /// parameter transaction per bound value.
  void Begin();
  /// Applies p: as the pad's position, or to the bound parameters.
  void Perform(const Vantor::GLX::Point& p);
  /// Ends a gesture.
  void End();
  bool OnMouseDown(Vantor::GLX::Msg& msg);
  bool OnDrag(Vantor::GLX::Msg& msg);
  void OpenCellMenu();
  /// The click position: the cell's centre as 0..1, or with Shift the
  /// pointer, the first cell's centre at 0 and the last's at 1.
  Vantor::GLX::Point ClickPosition(const Vantor::GLX::Point& mouse, bool fine) const;

  Vantor::Reference<Nodal::Param::Component> mComponent;
  unsigned int mFirst = 0;
  Vantor::Reference<Vantor::Object> mValueHolder;
  Nodal::Param::Values mValues;
  unsigned int mCount = 0;
  float mCache[2] = {0, 0};
  Vantor::Reference<LayerData> mLayerData;
};

/// What the pad shows, and what the layer built from it at its last align.
class XyPadImpl::LayerData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(LayerData, Vantor::Object, "Plexa::XyPadImpl::LayerData")
 public:
  struct Cell {
    bool used = false;
    Vantor::WString label;
    Vantor::GLX::Colour own{0, 0, 0, 0};
    Vantor::GLX::Colour shown{0, 0, 0, 0};
  };
  struct Drawn {
    Vantor::Reference<Vantor::System::Graphic> graphic;
    Vantor::GLX::Colour colour;
  };

  /// Realigns pad when the font it is subscribed to changes.
  explicit LayerData(Vantor::GLX::Core::Object& pad);

 private:
  /// Where the listener waits until a layer subscribes it to a font; built
  /// before the listener, which links into it.
  Vantor::Signal<> mUnsubscribed;

 public:
  /// The position clamped to 0..1, NaN to 0: what the cell arithmetic uses,
  /// so that a position from outside never indexes past the cells.
  Vantor::GLX::Point GetClampedPosition() const noexcept;

  std::uint8_t connected = 0;
  std::uint8_t morph = 1;
  Vantor::System::Size<int> grid{2, 2};
  Vantor::GLX::Point position{0.5f, 0.5f};
  Vantor::Array<Cell> cells;
  Vantor::SignalListener<> realign;
  Vantor::Array<Vantor::Reference<Vantor::GLX::Detail::Font::Text>> texts;
  Vantor::Array<Drawn> drawList;
};

/// The "XyPad" style layer: the pad's cells, coloured by their closeness to
/// the position, their labels, and when bound a marker at the position (a
/// crosshair in morph mode, else a cell frame). Attributes: "font" (the
/// labels'), "bg-from" (the cells' colour, black), "bg-to" (the colour the
/// cells near the position blend towards, the cells' colour), "colour" (the
/// marker's, white) and "width" (the marker's lines, 2). The geometry is
/// built at align and drawn from the list.
class XyPadImpl::Layer final : public Vantor::GLX::Detail::Layer {
  VANTOR_OBJECT_CLASS(Layer, Vantor::GLX::Detail::Layer, "Plexa::XyPadImpl::Layer")
 public:
  static constexpr Vantor::Key32 kCellColour{0x6F36690Fu};
  static constexpr Vantor::Key32 kMorphColour{0x0F25AB5Eu};

  static const Vantor::GLX::Detail::Layer& Create(const Vantor::GLX::Style& style,
                                                  const Vantor::GLX::Detail::PropertyTable& properties);
  /// The kind's record in the toolkit's list of layer kinds, appended at
  /// start-up (enabled), so style sheets can name the layer.
  static const Vantor::GLX::Detail::Layer::Class& GetKind() noexcept;

  /// The object's LayerData, made and filed when it has none.
  Vantor::Object& CreateState(Vantor::GLX::Object& object) const override;
  void OnAlign(Vantor::GLX::Object& object, Vantor::Reference<Vantor::Object>& state, float& value) const override;
  void OnDraw(Vantor::GLX::Core::Matrix& matrix, const Vantor::GLX::Size& size, Vantor::Object& state,
              bool changed) const override;

  const Vantor::GLX::Colour& GetCellColour() const noexcept { return mCellColour; }
  const Vantor::GLX::Colour& GetMorphColour() const noexcept { return mMorphColour; }
  const Vantor::GLX::Colour& GetMarkerColour() const noexcept { return mMarkerColour; }
  float GetWidth() const noexcept { return mWidth; }
  Vantor::GLX::Detail::Font& GetFont() const noexcept { return *mFont; }

 private:
  Layer() : Vantor::GLX::Detail::Layer(true) {}

  /// Each cell's shown colour from its closeness to the position.
  void Blend(LayerData& data) const;
  void AddCells(LayerData& data, float cw, float ch) const;
  void AddMarker(LayerData& data, const Vantor::GLX::Size& size, float cw, float ch) const;

  Vantor::Reference<Vantor::GLX::Detail::Font> mFont;
  Vantor::GLX::Colour mCellColour = Vantor::GLX::kBlack;
  Vantor::GLX::Colour mMorphColour = Vantor::GLX::kBlack;
  Vantor::GLX::Colour mMarkerColour = Vantor::GLX::kWhite;
  float mWidth = 2.0f;
};

}  // namespace Plexa
