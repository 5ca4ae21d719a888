#pragma once

#include "framework/gui/library/Object.h"
#include "framework/gui/library/WeakObject.h"

namespace Vantor::GLX::Detail {

/// The last step of an animated exchange, run once when its play list has
/// played: the new content shows again in its own style and both snapshots
/// leave the container, which measures again. It holds the three objects
/// weakly (a copy makes its own references), so whatever died meanwhile is
/// skipped. Main thread only.
class ExchangeCompletion {
 public:
  ExchangeCompletion(Object& outgoing, Object& incoming, Object& content) noexcept
      : mOutgoing(outgoing), mIncoming(incoming), mContent(content) {}

  void operator()() const;

 private:
  WeakObject mOutgoing;
  WeakObject mIncoming;
  WeakObject mContent;
};

/// Takes child out of its parent (and its window), which measures again;
/// nothing for an object without a parent.
void RemoveFromParent(Core::Object& child);

}  // namespace Vantor::GLX::Detail
