/*
 * Builds the bar with its repository popup attached, passes each part its own child style, and on
 * destruction takes every part out of whatever parent it was given.
 */
#include "services/quarry/Header.h"

#include "framework/core/NullInstance.h"

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;

// Looks the child up by the key of its name, with the null style as the fallback. The cast is
// needed because the lookup is made on a non-const style.
GLX::Style& Child(const GLX::Style& style, const char* name) {
  return const_cast<GLX::Style&>(style).QueryChildByID(Vantor::Key32(name),
                                                       *Vantor::Detail::NullInstance<GLX::Style>::instance);
}

}  // namespace

// mTabStyle starts at the null style, so GetTabStyle has something to dereference before the first
// OnSetStyle.
Header::Header() : mTabStyle(Vantor::Detail::NullInstance<GLX::Style>::instance) {
  SetFlow(2);
  mRepository.SetID(kRepositoryID);
  mRepository.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mRepository.SetParent(*this);
}

Header::~Header() {
  // Members may sit in one another (the tab bar in "Left"), so each leaves
  // its parent before any of them ends.
  for (GLX::Object& area : mAreas) area.Detach();
  for (GLX::Object* part : {&mActivity, static_cast<GLX::Object*>(&mEdit), static_cast<GLX::Object*>(&mBrowse),
                            static_cast<GLX::Object*>(&mRepository), &mRight, &mLeft})
    part->Detach();
}

void Header::OnSetStyle(const GLX::Style& style) {
  mTabStyle = &Child(style, "Tab");
  mLeft.SetStyle(Child(style, "Left"));
  mRight.SetStyle(Child(style, "Right"));
  mRepository.SetStyle(Child(style, "Repository"));
  mBrowse.SetStyle(Child(style, "Browse"));
  mEdit.SetStyle(Child(style, "Edit"));
  mActivity.SetStyle(Child(style, "Activity"));
}

}  // namespace Quarry
