/*
 * Builds the keyboard's shapes in key units, draws them scaled to their place in the view, and
 * turns presses and drags into messages. OnSetLayout hands Measure and Align to the layout pass;
 * Align calls Build, which reads the view that OnSetLayout stored, and Draw later renders the
 * graphics Build left in mGraphics. Changes of the marks touch only mSelection and then call
 * Realign, so shapes and renderer follow at an align. The mouse handlers share the static st_rmb
 * and st_key, so a drag or release relies on the press that set them.
 */
#include "instrument/ui/Keyboard.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/system/Renderer.h"
#include "instrument/ui/NoteNames.h"
#include "instrument/ui/ValueDisplay.h"
#include "instrument/ui/ViewTexts.h"

#include <cmath>

// Geometry, in key units along the key axis a and the cross axis c (x and
// y of a horizontal keyboard, swapped on a vertical one):
//
//   shape            along a                         across c
//   ---------------  ------------------------------  --------------------------------
//   black key        snap(n) to snap(n) + 1          the black zone: d to 1 (vertical:
//                                                    0 to 1 - d), d = 0.36 snapped
//   separator line   snap(b + t) + half a pixel,     0 to 1 + a pixel for E|F and B|C,
//                    t = 1.5 3.5 5 6.5 8.5 10.5 12   else the white zone plus a pixel
//   marked white     snap(n + offset), snap(width)   0 to 1
//   marked span      snap(n) to snap(n) + value      0 to 1
//
// for 11 octaves from b = 0 (the last one runs past the 128 keys): 154 line
// and 330 triangle vertices, rebuilt whenever the keyboard is aligned.
//
// Drawing, in order: the view's visible area in the white colour, the marked
// white keys and spans, the lines, the black keys four times half a pixel
// off diagonally in the outline colour, the black keys, the marked black keys.

namespace Plexa {

using Vantor::GLX::Colour;
using Vantor::GLX::Point;
namespace Core = Vantor::GLX::Core;
namespace Data = Vantor::Data;

// Nested in Keyboard so that its static functions can reach the private colours, marks and
// graphics.
struct Keyboard::Private {
  /// A white key's extent from its note, in semitones (black keys: none).
  struct WhiteExtent {
    // Added to the note to find the key's left edge: D, note 62, has offset -0.5 and width 2, so
    // it runs from 61.5 to 63.5.
    float offset;
    float width;
  };
  // The edges these extents give within an octave (0, 1.5, 3.5, 5, 6.5, 8.5, 10.5, 12) are the
  // positions in kLines. Change both tables together, or a marked key no longer ends at its
  // separators.
  static constexpr WhiteExtent kWhites[12] = {{0, 1.5f},  {0, 0},     {-0.5f, 2}, {0, 0},     {-0.5f, 1.5f}, {0, 1.5f},
                                              {0, 0},     {-0.5f, 2}, {0, 0},     {-0.5f, 2}, {0, 0},        {-0.5f, 1.5f}};
  static constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  static constexpr unsigned int kBlackClasses[5] = {1, 3, 6, 8, 10};
  /// Separator positions within an octave; the full-depth ones are E|F and B|C.
  static constexpr float kLines[7] = {1.5f, 3.5f, 5, 6.5f, 8.5f, 10.5f, 12};
  // No black key stands between E and F or between B and C, so nothing else would divide those
  // neighbours in the black zone.
  static constexpr bool kFullDepth[7] = {false, false, true, false, false, false, true};
  // Ten octaves would stop at note 120, short of the last key, 127.
  static constexpr unsigned int kOctaves = 11;
  /// The white zone's share of the depth, before snapping.
  static constexpr float kWhiteZone = 0.36f;
  static constexpr float kKeys = 128;
  static constexpr Colour kGreen{0, 1, 0, 1};
  static constexpr Colour kSoftBlack{0, 0, 0, 64.0f / 255.0f};
  static constexpr float kOutlineAlpha = 0.25f;
  static constexpr Vantor::Key32 kPlayNoteID{"PlayNote"};
  static constexpr Vantor::Key32 kPlay{"play"};
  static constexpr Vantor::Key32 kNote{"note"};

  using Points = Vantor::Array<Point>;

  /// Key units snapped to the pixels of the view.
  struct Grid {
    bool vertical;
    float sa;
    float sc;
    // Declared after sc because its initialiser reads sc, and members are initialised in the order
    // of their declaration.
    float d;

    // Along the keys a pixel is the view's pixel width when horizontal and its height when
    // vertical. With sc = 0.025, a depth of 40 pixels, 0.36 is 14.4 pixels, so d becomes 14 pixels
    // or 0.35.
    Grid(bool isVertical, const Vantor::GLX::Size& pixel)
        : vertical(isVertical),
          sa(isVertical ? pixel.height : pixel.width),
          sc(isVertical ? pixel.width : pixel.height),
          d(std::rint(kWhiteZone / sc) * sc) {}

    float SnapA(float v) const noexcept { return std::rint(v / sa) * sa; }
    // The one place where the axes are swapped; the other geometry code works in a and c and need
    // not know the orientation.
    Point At(float a, float c) const noexcept { return vertical ? Point{c, a} : Point{a, c}; }
    float BlackNear() const noexcept { return vertical ? 0.0f : d; }
    float BlackFar() const noexcept { return vertical ? 1.0f - d : 1.0f; }

    // Two triangles that share the diagonal from (a0, c0) to (a1, c1), six points in all, because
    // triangles are submitted as a plain list without indices.
    void Quad(Points& points, float a0, float a1, float c0, float c1) const {
      for (const Point& corner : {At(a0, c0), At(a1, c0), At(a1, c1), At(a0, c0), At(a1, c1), At(a0, c1)})
        points.Append(corner);
    }
    void BlackKey(Points& points, float note) const {
      // Only the start is snapped. The end is one unit further, so rounding shifts the key but
      // does not alter its width.
      const float a = SnapA(note);
      Quad(points, a, a + 1, BlackNear(), BlackFar());
    }
    void Line(Points& points, float t, bool fullDepth) const {
      // The half pixel moves the line from a pixel boundary to the middle of a pixel. With sa =
      // 0.1 and t = 1.5 it lies at 1.55.
      const float a = SnapA(t) + sa / 2;
      const float near = fullDepth || !vertical ? 0.0f : 1.0f - d;
      const float far = (fullDepth || vertical ? 1.0f : d) + sc;
      points.Append(At(a, near));
      points.Append(At(a, far));
    }
  };

  /// Draws with or without the marks; the two axes differ only in geometry.
  template <bool kMarks>
  class Renderer final : public Core::Renderer {
   public:
    Core::BackgroundColour GetBackgroundColour() const override { return {}; }
    void OnAccommodate(Core::Object&, Vantor::Object&) override {}
    void OnAlign(Core::Object&, Vantor::Object&) override {}
    // The cast needs the node to be a Keyboard, so these renderers must not be set on any other
    // kind of object.
    void OnDraw(Core::Matrix& matrix, Core::Object& node, bool) override {
      Private::Draw(matrix, static_cast<const Keyboard&>(node), kMarks);
    }
  };
  // One instance of each serves all keyboards, since neither holds any state.
  static Renderer<false> st_plain;
  static Renderer<true> st_marked;

  static bool IsVertical(const Keyboard& keyboard) noexcept {
    return (keyboard.GetLayoutData().layout_flags & Vantor::GLX::kFlowY) != 0;
  }

  // The size is in key units, not pixels; the scale of the surrounding view makes it larger on
  // screen.
  static void Measure(Core::Object& node, Vantor::Object& layoutData) {
    auto& data = static_cast<Vantor::GLX::Detail::LayoutData&>(layoutData);
    data.measured_size = IsVertical(static_cast<Keyboard&>(node)) ? Vantor::GLX::Size{1, kKeys}
                                                                  : Vantor::GLX::Size{kKeys, 1};
  }

  static void Align(Core::Object& node, Vantor::Object&) { Build(static_cast<Keyboard&>(node)); }

  // An empty list is normal: with only C marked, there are no marked black keys. The null graphic
  // lets Draw render every slot without a test.
  static Vantor::System::Graphic& Create(Vantor::System::Primitive kind, const Points& points) {
    if (points.GetSize() == 0) return *Vantor::Detail::NullInstance<Vantor::System::Graphic>::instance;
    return Core::desktop->GetRenderer().CreatePrimitives(kind, points.GetView(), 0, 1.0f);
  }

  // Even the unmarked shapes are built anew, because their snapped positions depend on the view's
  // current pixel size and on the orientation.
  static void Build(Keyboard& keyboard) {
    const Grid grid(IsVertical(keyboard), keyboard.mView->GetPixelSize());
    Points lines;
    Points blacks;
    for (unsigned int octave = 0; octave < kOctaves; ++octave) {
      // The note number of the octave's C: octave 5 gives 60, and its black keys are 61, 63, 66,
      // 68 and 70.
      const auto b = static_cast<float>(octave * 12);
      for (const unsigned int k : kBlackClasses) grid.BlackKey(blacks, b + static_cast<float>(k));
      for (unsigned int i = 0; i < 7; ++i) grid.Line(lines, b + kLines[i], kFullDepth[i]);
    }
    keyboard.mGraphics[0] = &Create(Vantor::System::kPrimitiveLines, lines);
    keyboard.mGraphics[1] = &Create(Vantor::System::kPrimitiveTriangles, blacks);
    BuildMarks(keyboard, grid);
  }

  // Fills the two mark graphics and picks the renderer to match, so a keyboard without marks skips
  // the mark passes in Draw.
  static void BuildMarks(Keyboard& keyboard, const Grid& grid) {
    Vantor::System::Graphic& none = *Vantor::Detail::NullInstance<Vantor::System::Graphic>::instance;
    // Both slots must be reset here, or the graphics of marks that have been removed would stay
    // referenced.
    if (keyboard.mSelection.Empty()) {
      keyboard.mGraphics[2] = &none;
      keyboard.mGraphics[3] = &none;
      keyboard.SetRenderer(st_plain, 0);
      return;
    }
    Points whites;
    Points blacks;
    for (const auto& [note, value] : keyboard.mSelection) {
      const auto n = static_cast<float>(note);
      // A value of 1 asks for the key's own shape. Note 61 has 61 % 12 = 1, a black class, so it
      // goes into the list that is drawn last.
      if (value == 1 && kBlack[note % 12]) {
        grid.BlackKey(blacks, n);
      } else if (value == 1) {
        const WhiteExtent& extent = kWhites[note % 12];
        const float start = grid.SnapA(n + extent.offset);
        grid.Quad(whites, start, start + grid.SnapA(extent.width), 0, 1);
      } else {
        // Value 4 on note 60 gives a bar from 60 to 64, and value 0 a bar without width, which
        // shows nothing. Bars join the white list even on black notes, so separators and black
        // keys are drawn over them.
        const float start = grid.SnapA(n);
        grid.Quad(whites, start, start + static_cast<float>(value), 0, 1);
      }
    }
    keyboard.mGraphics[2] = &Create(Vantor::System::kPrimitiveTriangles, whites);
    keyboard.mGraphics[3] = &Create(Vantor::System::kPrimitiveTriangles, blacks);
    keyboard.SetRenderer(st_marked, 0);
  }

  static void Draw(const Core::Matrix& matrix, const Keyboard& keyboard, bool marks) {
    const Vantor::GLX::Scale& own = keyboard.GetScale();
    const Point& position = keyboard.GetPosition();
    // Maps key units to the screen. With a matrix offset of 10, position 5, matrix scale 2 and own
    // scale 3, key 0 starts at 20 and each key is 6 wide.
    const Vantor::System::Transform keys{matrix.offset.x + position.x * matrix.scale.x,
                                         matrix.offset.y + position.y * matrix.scale.y,
                                         matrix.scale.x * own.x,
                                         matrix.scale.y * own.y,
                                         static_cast<float>(matrix.reserved),
                                         matrix.opacity};
    const Point& offset = keyboard.mView->GetOffset();
    const Vantor::GLX::Size& range = keyboard.mView->GetViewRange();
    // The view's offset and range are in key units too, so they go through the keys' transform: at
    // 10 pixels per key, an offset of 36 starts the background 360 pixels along. Filling just this
    // part avoids painting keys that are scrolled out of view.
    const Vantor::System::Transform visible{keys.offsetX + offset.x * keys.scaleX, keys.offsetY + offset.y * keys.scaleY,
                                            range.width * keys.scaleX,         range.height * keys.scaleY,
                                            keys.reserved,                     keys.opacity};
    Vantor::GLX::Detail::kSolidRectangle->Render(visible, keyboard.mWhite);
    // Comes before the lines and black keys, so that separators stay visible on a marked white key
    // and black keys cover the bars that pass under them.
    if (marks) keyboard.mGraphics[2]->Render(keys, keyboard.mSelectedWhite);
    keyboard.mGraphics[0]->Render(keys, keyboard.mBlack);
    for (const float dx : {-0.5f, 0.5f}) {
      for (const float dy : {-0.5f, 0.5f}) {
        // The shift is added to the finished offset and not to the key units, so the outline keeps
        // its width at any zoom.
        Vantor::System::Transform soft = keys;
        soft.offsetX += dx;
        soft.offsetY += dy;
        keyboard.mGraphics[1]->Render(soft, keyboard.mOutline);
      }
    }
    keyboard.mGraphics[1]->Render(keys, keyboard.mBlack);
    if (marks) keyboard.mGraphics[3]->Render(keys, keyboard.mSelectedBlack);
  }

  /// The key under the pointer; beyond either end, the end key.
  static std::uint8_t KeyUnderPointer(const Keyboard& keyboard) {
    // Only the position along the keys counts, not the depth: 61.2 gives 61 in the white zone as
    // well.
    const Point mouse = Vantor::GLX::GetMousePosition(keyboard);
    const float along = IsVertical(keyboard) ? mouse.y : mouse.x;
    // Written as a negation so that a value that is not a number also ends here and does not reach
    // the integer casts below, where the result would be undefined.
    if (!(along >= 0.0f)) return 0;
    if (along >= kKeys - 1) return static_cast<std::uint8_t>(kKeys - 1);
    return static_cast<std::uint8_t>(along);
  }

  static void EmitPlayNote(Keyboard& keyboard, bool play, std::uint8_t note) {
    Data::Dynamic properties;
    Data::Detail::Setter<bool>::Set(properties, kPlay, play);
    Data::Detail::Setter<std::uint8_t>::Set(properties, kNote, note);
    Vantor::GLX::Event::Emit(keyboard, kPlayNoteID, std::move(properties));
  }

  // Press, drag and release send the same message and differ only in stage and key.
  static void EmitTransaction(Keyboard& keyboard, Vantor::GLX::Transaction stage, std::uint8_t key) {
    Data::Dynamic properties;
    Data::Detail::Setter<Vantor::GLX::Transaction>::Set(properties, Vantor::GLX::Property::kStage, stage);
    Data::Detail::Setter<unsigned int>::Set(properties, Vantor::GLX::Property::kIndex, key);
    Vantor::GLX::Event::Emit(keyboard, Vantor::GLX::MsgID::kTransaction, std::move(properties));
  }

  static void ShowNote(Keyboard& keyboard, std::uint8_t note) {
    // There may be no value display, in which case the note sounds without being named.
    if (ValueDisplay* display = GetValueDisplay(keyboard))
      display->Display(Vantor::WString(Detail::kPlayNote), NoteNumberToText(static_cast<unsigned int>(note)));
  }

  /// The one mark, on key, valued 0: the owner draws it again where it wants it.
  static void HoldMark(Keyboard& keyboard, std::uint8_t key) {
    // Clearing first keeps the count of marks at exactly one, which OnMouseClick requires before
    // it starts the next right gesture.
    keyboard.mSelection.Clear();
    keyboard.mSelection.Retrieve(key) = 0;
  }

  // Returns whether the style holds a text under key. Without one, colour keeps its value, so a
  // partial style changes only what it names.
  static bool ReadColour(Vantor::GLX::Style& style, Vantor::Key32 key, Colour& colour) {
    using Text = Data::Detail::Setter<Vantor::CString>;
    const Text::Box* text = Text::Find(style, Text::AddressOf(key));
    if (!text) return false;
    Vantor::GLX::Detail::ParseColour(text->GetValue().GetView(), colour);
    return true;
  }
};

Keyboard::Private::Renderer<false> Keyboard::Private::st_plain;
Keyboard::Private::Renderer<true> Keyboard::Private::st_marked;

bool Keyboard::st_rmb = false;
std::uint8_t Keyboard::st_key = 0;

// The null instances stand in until the first layout: mView and the four graphics can be
// dereferenced at any time, even before OnSetLayout and Build have run.
Keyboard::Keyboard()
    : mWhite(Vantor::GLX::kWhite),
      mBlack(Vantor::GLX::kBlack),
      mSelectedWhite(Private::kGreen),
      mSelectedBlack(Private::kGreen),
      mOutline(Private::kSoftBlack),
      mView(*Vantor::Detail::NullInstance<Vantor::GLX::ViewPortView>::instance) {
  for (Vantor::Reference<Vantor::System::Graphic>& graphic : mGraphics)
    graphic = Vantor::Detail::NullInstance<Vantor::System::Graphic>::instance;
  SetMouseCursor(Vantor::System::kMouseCursorPointer);
}

Keyboard::~Keyboard() = default;

void Keyboard::ClearSelection() {
  mSelection.Clear();
  // Shapes are renewed only by an align, so a change of the marks has to be followed by this call
  // to become visible.
  Realign();
}

void Keyboard::Select(std::uint8_t note, std::uint8_t value) {
  mSelection.Retrieve(note) = value;
  Realign();
}

void Keyboard::Deselect(std::uint8_t note) {
  mSelection.Remove(mSelection.Search(note));
  Realign();
}

void Keyboard::OnSetStyle(const Vantor::GLX::Style& style) {
  // The lookup in ReadColour takes a non-const style, hence the cast.
  Vantor::GLX::Style& own = const_cast<Vantor::GLX::Style&>(style);
  Private::ReadColour(own, Vantor::Key32("bg"), mWhite);
  // The outline follows the black colour but keeps its own alpha of 0.25, whatever alpha the text
  // gives.
  if (Private::ReadColour(own, Vantor::Key32("black-colour"), mBlack))
    mOutline = {mBlack.red, mBlack.green, mBlack.blue, Private::kOutlineAlpha};
  // The common colour wins: when it is present, the separate white and black entries are not read.
  if (Private::ReadColour(own, Vantor::Key32("selected-colour"), mSelectedWhite)) {
    mSelectedBlack = mSelectedWhite;
    return;
  }
  Private::ReadColour(own, Vantor::Key32("selected-white-colour"), mSelectedWhite);
  Private::ReadColour(own, Vantor::Key32("selected-black-colour"), mSelectedBlack);
}

void Keyboard::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  ApplyStyle();
  // Chosen here as well as in BuildMarks, so the renderer fits the marks before the first align.
  // The cast gives both branches of the conditional one common type.
  SetRenderer(mSelection.Empty() ? static_cast<Core::Renderer&>(Private::st_plain) : Private::st_marked, 0);
  accommodate = &Private::Measure;
  align = &Private::Align;
  // Build takes its pixel size from this view, and Draw the visible area, so it has to be set
  // before either runs.
  mView = &Vantor::GLX::GetContainingView(*this);
}

Core::Return Keyboard::OnMouseClick(unsigned char buttons) {
  // Bit 0 stands for the right button; a press without it plays notes.
  st_rmb = (buttons & 1u) != 0;
  st_key = Private::KeyUnderPointer(*this);
  if (st_rmb) {
    // With no mark, or with several, it would be unclear what to move, so the press starts no
    // gesture.
    if (mSelection.GetSize() != 1) return Core::kMouseCaptureNone;
    // Done before the message goes out, so that a mark the owner sets in response is not wiped by
    // the clearing in HoldMark.
    Private::HoldMark(*this, st_key);
    Private::EmitTransaction(*this, Vantor::GLX::kTransactionBegin, st_key);
    Realign();
    return Core::kMouseCaptureDrag;
  }
  Private::EmitPlayNote(*this, true, st_key);
  Private::ShowNote(*this, st_key);
  return Core::kMouseCaptureDrag;
}

void Keyboard::OnMouseDrag(const Point&) {
  // Kept before st_key is overwritten, because the old key is needed to switch its note off.
  const std::uint8_t previous = st_key;
  st_key = Private::KeyUnderPointer(*this);
  if (st_rmb) {
    Private::HoldMark(*this, st_key);
    Private::EmitTransaction(*this, Vantor::GLX::kTransactionPerform, st_key);
  } else if (st_key != previous) {
    // Off goes out before on, so one note sounds at a time: moving from 60 to 62 sends off 60,
    // then on 62. Movement within a key sends nothing.
    Private::EmitPlayNote(*this, false, previous);
    Private::EmitPlayNote(*this, true, st_key);
    Private::ShowNote(*this, st_key);
  }
  Realign();
}

// Uses the stored key, not the pointer's present place, so a left gesture switches off the note it
// last switched on.
void Keyboard::OnMouseRelease() {
  if (st_rmb) Private::EmitTransaction(*this, Vantor::GLX::kTransactionEnd, st_key);
  Private::EmitPlayNote(*this, false, st_key);
}

}  // namespace Plexa
