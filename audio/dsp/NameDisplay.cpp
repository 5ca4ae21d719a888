/*
 * Shows the displayed sample's name beside a button and turns a click on that button into a locate
 * event. OnUpdate works out everything visible from the sample's current name, so a change of
 * sample shows only after another update. One test for an empty name decides the label's text, the
 * button's state and the hold on the overlay.
 */
#include "audio/dsp/NameDisplay.h"

#include "audio/dsp/Overlay.h"
#include "audio/dsp/SampleDisplayMessages.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"

namespace DSP {

using namespace Vantor::GLX;
using Vantor::Key32;

SampleDisplay::NameDisplay::NameDisplay(SampleDisplay& display)
    : mDisplay(display), mLocate(new (Vantor::Heap{}) Button()), mLabel(new (Vantor::Heap{}) Object()) {
  SetID(kInfo);
  mLabel->EnableMouse(false, false);
  EnableMouse(false, false);
  for (Object* part : {static_cast<Object*>(mLocate.Get()), mLabel.Get()}) {
    part->SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
    part->SetParent(*this);
  }
  SetAlignment(kPositioningFloat, kOrientationNear, kOrientationNear);
  SetParent(display.GetOverlay());
  // Runs last, since OnUpdate uses both parts and the display's overlay.
  Update();
}

void SampleDisplay::NameDisplay::OnUpdate() {
  Object::OnUpdate();
  const Vantor::WString& name = mDisplay.GetSample().GetName();
  const bool named = !name.Empty();
  SetText(*mLabel, named ? Vantor::WString(Vantor::File::SplitFilename(name).Get<1>()) : Vantor::WString(L"No Sample"),
          Key32());
  mLocate->EnableMouse(named, false);
  mLocate->Activate(named);
  // Follows SetText so that the label is fitted to the new text.
  mLabel->Accommodate();
  // "No Sample" stays in view: over an empty page it is all there is to read.
  mDisplay.GetOverlay().Hold(!named);
}

bool SampleDisplay::NameDisplay::OnMessage(Object& source, Msg& msg) {
  if (IsClick(msg) == 0 || &source != mLocate.Get()) return false;
  Vantor::Data::Dynamic properties;
  // Sends the sample's name whole, not the piece of it that the label shows.
  Vantor::Data::Detail::Setter<Vantor::WString>::Set(properties, Property::kPath, mDisplay.GetSample().GetName());
  Event::Emit(*this, kLocateEvent, std::move(properties));
  return true;
}

void SampleDisplay::NameDisplay::OnSetStyle(const Style& style) {
  Object::OnSetStyle(style);
  Style& own = const_cast<Style&>(style);
  // The shared null style is the fallback handed to both lookups.
  Style& none = *Vantor::Detail::NullInstance<Style>::instance;
  mLocate->SetStyle(own.QueryChildByID(kLocate, none));
  mLabel->SetStyle(own.QueryChildByID(kText, none));
}

}  // namespace DSP
