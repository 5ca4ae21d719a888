#pragma once

#include "framework/gui/library/SharedPrimitives.h"
#include "framework/system/Graphic.h"

#include <stdexcept>
#include <vector>

namespace Vantor::GLX::Testing {

/// A graphic that writes down every Render, and throws from it when told.
class RenderLog final : public System::Graphic {
 public:
  struct Draw {
    const System::Graphic* graphic;
    System::Transform transform;
    Colour colour;
  };

  explicit RenderLog(std::vector<Draw>& draws) noexcept : mDraws(draws) {}

  void Render(const System::Transform& transform, const Colour& colour) const override {
    mDraws.push_back({this, transform, colour});
    if (throws) throw std::runtime_error("render failed");
  }

  bool throws = false;

 private:
  std::vector<Draw>& mDraws;
};

/// Points the library's five shared unit graphics at render logs for its
/// lifetime; make it after the library, which publishes its own.
class LoggedUnitGraphics {
 public:
  LoggedUnitGraphics() noexcept
      : mKept{Detail::kSolidRectangle, Detail::kHline, Detail::kVline, Detail::kHlineDotted, Detail::kVlineDotted} {
    Detail::kSolidRectangle = &rectangle;
    Detail::kHline = &hline;
    Detail::kVline = &vline;
    Detail::kHlineDotted = &hlineDotted;
    Detail::kVlineDotted = &vlineDotted;
  }
  ~LoggedUnitGraphics() {
    Detail::kSolidRectangle = mKept[0];
    Detail::kHline = mKept[1];
    Detail::kVline = mKept[2];
    Detail::kHlineDotted = mKept[3];
    Detail::kVlineDotted = mKept[4];
  }
  LoggedUnitGraphics(const LoggedUnitGraphics&) = delete;
  LoggedUnitGraphics& operator=(const LoggedUnitGraphics&) = delete;

  std::vector<RenderLog::Draw> draws;
  RenderLog rectangle{draws}, hline{draws}, vline{draws}, hlineDotted{draws}, vlineDotted{draws};

 private:
  System::Graphic* mKept[5];
};

/// The shared unit discs pointed at render logs while it lives.
class LoggedDiscs {
 public:
  LoggedDiscs() noexcept : mKept{Detail::kSolidCircle[0], Detail::kSolidCircle[1]} {
    Detail::kSolidCircle[0] = &plain;
    Detail::kSolidCircle[1] = &multisampled;
  }
  ~LoggedDiscs() {
    Detail::kSolidCircle[0] = mKept[0];
    Detail::kSolidCircle[1] = mKept[1];
  }
  LoggedDiscs(const LoggedDiscs&) = delete;
  LoggedDiscs& operator=(const LoggedDiscs&) = delete;

  std::vector<RenderLog::Draw> draws;
  RenderLog plain{draws}, multisampled{draws};

 private:
  System::Graphic* mKept[2];
};

}  // namespace Vantor::GLX::Testing
