#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Label.h"

namespace Vantor::GLX {

/// A titled section: a header label above a body into which the caller
/// puts the content. The form's style gives the header its "header" child
/// style and the body its "body" one. Main thread only.
class Form : public Object {
  VANTOR_OBJECT_CLASS(Form, Object, "GLX::Form")
 public:
  /// The form's reading of its style, kept in the style and shared by
  /// every form of that style.
  class CStyle final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::Form::CStyle")
   public:
    explicit CStyle(Style& style);

    /// The null style where the form's style has no such child.
    Reference<Style> header;
    Reference<Style> body;
  };

  /// An empty header.
  Form();
  explicit Form(const WString& title);

  Label& GetHeader() noexcept { return mHeader; }
  const Label& GetHeader() const noexcept { return mHeader; }
  Object& GetBody() noexcept { return mBody; }
  const Object& GetBody() const noexcept { return mBody; }

  void OnSetStyle(const Style& style) override;

 private:
  Label mHeader;
  Object mBody;
};

}  // namespace Vantor::GLX
