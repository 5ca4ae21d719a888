#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/Label.h"

namespace Vantor::IDE::Detail {

/// The key/value row the console's panels list their facts with: the key
/// label near the left, the value label taking the rest of the row. The
/// row's style gives the labels its children "Key" and "Value". Neither
/// label takes the pointer; the row fits its height to them.
class InfoItem final : public GLX::Object {
  VANTOR_OBJECT_CLASS(InfoItem, GLX::Object, "IDE::Detail::InfoItem")
 public:
  InfoItem(const WString& key, WStringView value, GLX::Text::Clip clip);

  GLX::Label& GetKey() noexcept { return mKey; }
  GLX::Label& GetValue() noexcept { return mValue; }

  void OnSetStyle(const GLX::Style& style) override;

 private:
  GLX::Label mKey;
  GLX::Label mValue;
};

/// A new row of key and value, the value's text clipped as clip says; the
/// caller takes the first reference.
Reference<InfoItem> CreateInfoItem(const WString& key, WStringView value, GLX::Text::Clip clip);

}  // namespace Vantor::IDE::Detail
