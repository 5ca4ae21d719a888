#pragma once

namespace Vantor::System {

/// One screen as the window layer sees it: its frame in screen points (origin
/// at the bottom-left corner of the main screen) and its backing scale, the
/// pixels per point.
struct Screen {
  double left = 0;
  double bottom = 0;
  double width = 0;
  double height = 0;
  double scale = 1;
};

}  // namespace Vantor::System
