#pragma once

// The question a hit test asks every node under the pointer, and the
// answers, which also serve as a press's capture request.

namespace Vantor::GLX::Core {

/// Why a hit test runs; handed unchanged to every OnMouseOver.
enum MouseOver : unsigned char {
  kMouseOverMove = 0,   ///< the pointer moved (the frame's hover test)
  kMouseOverPress = 1,  ///< a button went down; the extra value holds the button flags
  kMouseOverWheel = 2,
  kMouseOverDrop = 3,  ///< drag and drop looks for a target
};

/// OnMouseOver's answer in a hit test, OnMouseClick's as a capture request.
enum Return : unsigned char {
  kReturnChildren = 0,     ///< not a target itself; its children are searched
  kReturnTake = 1,         ///< a target; a child that is one replaces it
  kReturnTakeAlone = 2,    ///< a target; its children are not searched
  kReturnTransparent = 3,  ///< neither it nor its children are targets
  kReturnCount = 4,

  kMouseCaptureNone = 0,
  kMouseCaptureClick = 1,
  kMouseCaptureDrag = 2,
  kMouseCaptureIncremental = 3,
};

}  // namespace Vantor::GLX::Core
