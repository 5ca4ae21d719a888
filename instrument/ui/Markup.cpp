/*
 * Turns markup into a tree of GUI objects. ParseMarkup empties and lays out the root, then hands
 * ParseXml the Make callback, which builds at most one object per call under the parent it is
 * given. Open elements become containers for what follows, others become labels, and Place styles
 * both from their parent.
 */
#include "instrument/ui/Markup.h"

#include "framework/core/Conversions.h"
#include "framework/core/Key.h"
#include "framework/core/file/ParseXml.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Label.h"

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::File::Detail::XmlAttributes;

constexpr Vantor::Key32 kParagraph{"p"};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// The parent's sub-style named name, aligned and deaf to the mouse.
void Place(GLX::Object& object, GLX::Object& parent, Vantor::Key32 name) {
  // The parent must carry its own style by now, so Make places a container before anything is made
  // inside it.
  object.SetStyle(parent.GetBaseStyle().QueryChildByID(name, NullStyle()));
  object.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  object.EnableMouse(false, false);
  object.SetParent(parent);
}

void LayOut(GLX::Object& object) {
  object.SetFlow(1);
  object.EnableAutoFit(false, true, true);
  object.EnableMouse(false, false);
}

Vantor::Reference<Vantor::Object> Make(const Vantor::Reference<Vantor::Object>& parentObject,
                                       Vantor::CStringView name, const XmlAttributes& attributes, bool open) {
  GLX::Object& parent = static_cast<GLX::Object&>(*parentObject);
  const Vantor::Key32 key(name);
  if (open) {
    Vantor::Reference<GLX::Object> object(new (Vantor::Heap{}) GLX::Object());
    LayOut(*object);
    Place(*object, parent, key);
    return Vantor::Reference<Vantor::Object>(object.Get());
  }
  if (attributes.Empty()) return Vantor::Reference<Vantor::Object>();
  const GLX::Text::Clip clip = key == kParagraph ? GLX::Text::kClipWrap : GLX::Text::kClipNone;
  // Only the first attribute's value becomes the text; further attributes are ignored.
  Vantor::Reference<GLX::Label> label(
      new (Vantor::Heap{}) GLX::Label(Vantor::ToWString(attributes[0].Get<1>()), clip));
  Place(*label, parent, key);
  return Vantor::Reference<Vantor::Object>(label.Get());
}

}  // namespace

void ParseMarkup(Vantor::ArrayViewOfType<const unsigned char> markup, GLX::Object& root) {
  // Parsing into the same root again therefore replaces its content instead of adding to it.
  root.Clear();
  LayOut(root);
  Vantor::File::Detail::ParseXml(markup, Vantor::File::Detail::XmlNodeFactory(&Make),
                                 Vantor::Reference<Vantor::Object>(&root));
}

}  // namespace Plexa::Nimbus
