#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/Form.h"

namespace Vantor::GLX {

namespace MsgID {
/// Request before an accordion opens; no fields. Refused with AllowEvent false.
inline constexpr Key32 kAccordionOpen{"AccordionOpen"};
/// Request before an accordion closes; no fields.
inline constexpr Key32 kAccordionClose{"AccordionClose"};
}  // namespace MsgID

/// A form whose body opens and closes: a left press on the header toggles
/// it. Opening plays the body's entry animation and scrolls the accordion
/// into its view port; closing plays the exit animation and then detaches
/// the body. Each direction is first asked of the owner (AccordionOpen,
/// AccordionClose); an accordion that dies while it asks stays as it was.
/// While open the header carries "open". Main thread only.
class Accordion : public Form {
  VANTOR_OBJECT_CLASS(Accordion, Form, "GLX::Accordion")
 public:
  struct Private;

  explicit Accordion(bool open);

  /// The body is attached and has entered; false from the start of a close.
  bool IsOpen() const;
  /// Unanimated, the body is there at once and nothing scrolls.
  void Open(bool animate, bool reveal);
  void Close(bool animate);
  void Toggle(bool animate);
  /// Detaches every child of the body.
  void Clear();

  /// The mode of the body's entry animation (EnterMode bits).
  void SetEntryMode(unsigned char mode) noexcept { mEntryMode = mode; }
  unsigned char GetEntryMode() const noexcept { return mEntryMode; }

  bool OnMessage(Object& source, Msg& msg) override;

 private:
  unsigned char mEntryMode = kEnterFade | kEnterSize;
};

}  // namespace Vantor::GLX
