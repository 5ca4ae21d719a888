#pragma once

#include "framework/core/WeakReference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPortView.h"

namespace Vantor::GLX {

/// The state of a view port's coordinates, shared by the zoomable and the
/// plain form. Offset and view range changes are batched: however many
/// values one outermost call changes, listeners hear once, after the
/// content's parent (the view port's body) has been marked to realign, and
/// never when nothing changed. The max range is the content's measured size,
/// read again (after bringing the content up to date) whenever the offset or
/// range is set or the max range asked for. Main thread only.
class AbstractViewImpl : public ViewPortView {
  VANTOR_OBJECT_CLASS(AbstractViewImpl, ViewPortView, "GLX::ViewPort::AbstractViewImpl")
 public:
  AbstractViewImpl(bool invertX, bool invertY) noexcept;

  const Size& GetMinRange() const override { return mMinRange; }
  const Size& GetMaxRange() override;
  void SetView(const Point& offset, const Size& range) override;
  void SetOffset(const Point& offset) override;
  const Point& GetOffset() const override { return mOffset; }
  const Size& GetViewRange() const override { return mViewRange; }
  const Size& GetViewSize() const override { return mViewSize; }
  const Inversion& GetInversion() const override { return mInversion; }
  const Size& GetPixelScale() const override { return mPixelScale; }
  const Size& GetPixelSize() const override { return mPixelSize; }
  void SetOrigin(const Point& origin) override { mOrigin = origin; }
  const Point& GetOrigin() const override { return mOrigin; }
  void SetContent(GLX::Object& content) override;

 protected:
  /// Holds the view and defers announcements until the outermost one ends.
  class Batch {
   public:
    explicit Batch(AbstractViewImpl& view) noexcept;
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    AbstractViewImpl& mView;
  };

  /// Re-reads the content's size; on a change asks for the range that keeps
  /// the content's visible share (zoomable) or re-clamps it (plain).
  void UpdateRange();
  virtual Size RangeForNewMax(const Size& oldMax) const = 0;
  /// Announces now, or at the end of the running batch.
  void Announce();
  /// The pixel scale and size of the current view range and size.
  void UpdatePixelScale() noexcept;

  Size mMinRange = kNormal;
  Size mMaxRange = kNormal;
  Size mViewRange = kNormal;
  Size mViewSize = kNormal;
  Size mPixelSize = kNormal;
  Size mPixelScale = kNormal;
  Point mOffset = kOrigin;

 private:
  void Notify();

  Vantor::Detail::WeakReference<Core::Object> mContent;
  Point mOrigin = kOrigin;
  Inversion mInversion;
  int mBatchDepth = 0;
  bool mPending = false;
};

/// The zoomable form (kZoomable): the view range is free within
/// [min range, max range] and the content is scaled by view size ÷ view
/// range. The plain form: the view range is the view size capped at the max
/// range, one pixel a unit.
template <bool kZoomable>
class CoordinatesImpl final : public AbstractViewImpl {
 public:
  CoordinatesImpl(bool invertX, bool invertY) noexcept : AbstractViewImpl(invertX, invertY) {}

  /// Kept for the next SetViewRange (zoomable); the plain form has no minimum.
  void SetMinRange(const Size& range) override;
  void SetViewRange(const Size& range) override;
  /// A component of 0 (or not a number) keeps its value.
  void SetViewSize(const Size& size) override;

 private:
  Size RangeForNewMax(const Size& oldMax) const override;
};

extern template class CoordinatesImpl<true>;
extern template class CoordinatesImpl<false>;

}  // namespace Vantor::GLX
