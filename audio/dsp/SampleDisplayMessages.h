#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Key.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MsgType.h"

// What the sample-view objects report instead of acting on it. Each typed
// message keeps its arguments as members and, for untyped handlers, in its
// bag under the argument's key:
//
//   message          id          arguments (bag key)                   sent by   when
//   ---------------  ----------  ------------------------------------  --------  ------------------------------
//   SampleMsg        0x1BDC346F  sample ("sample")                     display   a loaded file, a drop
//   ContentClickMsg  0x96877AC3  rmb, dbl (as the mouse-down's),       display   a plain click in the content
//                                position ("position"), frames
//   PositionMsg      0x1FC41EA3  position ("position")                 display   its own content click
//   MissingPathMsg   0x8294FC17  path ("path")                         display   a click on the missing notice
//   kLocateEvent     0xB7B2043A  path ("path"), an untyped event       label     a click on the locate button
//
// Positions are frames from the start of the display's range.

namespace DSP {

namespace Property {
inline constexpr Vantor::Key32 kSample{"sample"};
inline constexpr Vantor::Key32 kPosition{"position"};
inline constexpr Vantor::Key32 kPath{"path"};
}  // namespace Property

/// A sample the user asked to see; the owner decides whether to show it.
class SampleMsg final
    : public Vantor::GLX::MsgType<SampleMsg, 0x1BDC346Fu, Vantor::GLX::MsgArg<Sample&, Property::kSample.GetValue()>> {
  VANTOR_OBJECT_CLASS(SampleMsg, Vantor::GLX::Msg, "DSP::SampleMsg")
 public:
  using MsgType::MsgType;
  Sample& GetSample() const { return Get<0>(); }
};

/// A click inside the content at a frame.
class ContentClickMsg final
    : public Vantor::GLX::MsgType<ContentClickMsg, 0x96877AC3u,
                                  Vantor::GLX::MsgArg<bool, Vantor::GLX::Property::kRmb.GetValue()>,
                                  Vantor::GLX::MsgArg<bool, Vantor::GLX::Property::kDbl.GetValue()>,
                                  Vantor::GLX::MsgArg<unsigned int, Property::kPosition.GetValue()>> {
  VANTOR_OBJECT_CLASS(ContentClickMsg, Vantor::GLX::Msg, "DSP::ContentClickMsg")
 public:
  using MsgType::MsgType;
  bool IsRightButton() const { return Get<0>(); }
  bool IsDoubleClick() const { return Get<1>(); }
  unsigned int GetPosition() const { return Get<2>(); }
};

/// The frame of a content click, for owners that want only the position.
class PositionMsg final
    : public Vantor::GLX::MsgType<PositionMsg, 0x1FC41EA3u,
                                  Vantor::GLX::MsgArg<unsigned int, Property::kPosition.GetValue()>> {
  VANTOR_OBJECT_CLASS(PositionMsg, Vantor::GLX::Msg, "DSP::PositionMsg")
 public:
  using MsgType::MsgType;
  unsigned int GetPosition() const { return Get<0>(); }
};

/// The full name of a sample whose file was not found.
class MissingPathMsg final
    : public Vantor::GLX::MsgType<MissingPathMsg, 0x8294FC17u,
                                  Vantor::GLX::MsgArg<Vantor::WString, Property::kPath.GetValue()>> {
  VANTOR_OBJECT_CLASS(MissingPathMsg, Vantor::GLX::Msg, "DSP::MissingPathMsg")
 public:
  using MsgType::MsgType;
  const Vantor::WString& GetPath() const { return Get<0>(); }
};

/// The name label's request to locate the sample's file; the full name is
/// under Property::kPath.
inline constexpr Vantor::Key32 kLocateEvent{0xB7B2043Au};

}  // namespace DSP
