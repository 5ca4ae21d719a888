#pragma once

#include "framework/core/Reference.h"
#include "framework/system/Graphic.h"
#include "instrument/ui/LfoDisplay.h"

namespace Plexa::Detail {

/// Polling, drawing and the mouse of both forms of the LFO display: it
/// watches up to three floats (shape, phase, and the script form's third)
/// and redraws when their bytes change. A form binds with Watch and says
/// how an edit is opened, applied and closed. Main thread.
class LfoDisplayImpl : public LfoDisplay {
 public:
  static constexpr unsigned int kMaxValues = 3;

  LfoDisplayImpl();
  ~LfoDisplayImpl() override;

  void OnClock(float) override;
  Vantor::GLX::Core::Return OnMouseClick(unsigned char buttons) override;
  void OnMouseDrag(const Vantor::GLX::Point& offset) override;
  void OnMouseRelease() override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;
  Vantor::Reference<Vantor::System::Graphic> OnRefresh(const Vantor::GLX::ViewPort::View& view) override;
  /// The form's OnDisconnect, then unbound: no values, clocks and mouse off.
  void Disconnect() override;

  /// The number of floats watched: 0 while unbound.
  unsigned int GetWatchedCount() const noexcept { return mCount; }
  /// The watched floats as the last poll saw them.
  const float* GetCache() const noexcept { return mCache; }

 protected:
  /// Watches count floats (at most kMaxValues) at values, kept alive by
  /// holder; polls at once and takes the mouse.
  void Watch(Vantor::Object& holder, const void* values, unsigned int count);
  /// A copy watching what source watches, the drawing not yet styled.
  void CopyWatch(const LfoDisplayImpl& source);
  /// What keeps the watched values alive; the null object while unbound.
  Vantor::Object& GetHolder() const noexcept { return *mHolder; }

 private:
  void Poll();
  void Unwatch();
  void OpenShapeMenu();

  Vantor::Reference<Vantor::Object> mHolder;
  const void* mValues = mCache;
  unsigned int mCount = 0;
  float mCache[kMaxValues] = {};
  float mDragStart = 0.0f;
  float mLineWidth = kDefaultLineWidth;
  /// The stroke, refilled in place at each rebuild so that zooming allocates nothing.
  Vantor::Reference<Vantor::System::Graphic> mCurve;
};

/// Makes the script form of the display (LfoDisplay::kScriptVM), unbound.
using LfoDisplayMaker = Vantor::Reference<LfoDisplay> (*)();
/// Filled at start-up by the unit that knows the script LFOs; while it is
/// null every connection type makes the parameter-set form.
extern LfoDisplayMaker gScriptLfoDisplay;

}  // namespace Plexa::Detail
