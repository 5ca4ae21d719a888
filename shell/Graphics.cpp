/*
 * Looks up the shell's styles by name in one sheet and binds them to widget types. The constructor
 * reads the sheet first, then resolves each handle from the sheet or from a handle bound before
 * it, and only then registers the stylers, which use those handles. A type is registered either
 * with a plain style or with a function from Private that also sets layout, mouse or clipping.
 */
#include "shell/Graphics.h"

#include "framework/core/NullInstance.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/Vector.h"
#include "shell/Library.h"
#include "shell/PropertyDeclarations.h"
#include "shell/StyledType.h"

namespace ORV {

using namespace Vantor;
using GLX::Style;

namespace {

using Instance = Vantor::Detail::The<Graphics>;

// The length is written out and leaves off the terminator: 14 characters, to be changed along with
// the name.
constexpr WStringView kSheetName{L"orv-styles.txt", 14};

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

/// The child of parent with the id of name, or the null style.
const Style& Child(const Style& parent, const char* name) {
  // The second argument is the answer when no child has the id. A missing parent block is no
  // special case: the next lookup simply runs on the null style.
  return const_cast<Style&>(parent).QueryChildByID(Key32(name), NullStyle());
}

/// The sheet, read once per pool. Before any shell library there is no IDE
/// to tell of it.
Reference<GLX::StyleSheet> RetrieveSheet() {
  IDE::Client& client =
      Library::Exists() ? global->GetIDEClient() : *Vantor::Detail::NullInstance<IDE::Client>::instance;
  // The pool belongs to the desktop, so the desktop must exist before the first Aquire.
  return GLX::Detail::RetrieveStyleSheet(GLX::Core::desktop->GetResourcePool(), kSheetName, 1.0f, client);
}

/// The oldest child of object that is a T, or null.
template <class T>
T* FindChild(GLX::Object& object) {
  for (GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<T>()) return static_cast<T*>(child);
  return nullptr;
}

}  // namespace

/// The stylers that do more than set a style.
struct Graphics::Private {
  /// A wizard page lays its body out on the first and third axis bits.
  static void InitWizardPage(GLX::Object& object, const Reference<Style>& style) {
    // Only a form has a body; Apply takes any object.
    if (object.IsA<GLX::Form>()) static_cast<GLX::Form&>(object).GetBody().SetAxis(true, false, true, false);
    object.SetStyle(*style);
  }
  static void InitWizardSection(GLX::Object& object, const Reference<Style>& style) {
    // Unlike the page, the section sets the axis on the object itself, and only the first bit.
    object.SetAxis(true, false, false, false);
    object.SetStyle(*style);
  }
  /// The row's text field takes the mouse itself and cuts its text at the right.
  static void InitTextEdit(GLX::Object& row, const Reference<Style>& style) {
    if (GLX::TextEdit* edit = FindChild<GLX::TextEdit>(row)) {
      edit->EnableMouse(true, false);
      GLX::SetTextClip(edit->GetContent(), GLX::Text::kClipRight, Key32());
    }
    row.SetStyle(*style);
  }
  /// A path keeps its last folders and its name when it does not fit.
  static void InitListPathItem(GLX::Object& label, const Reference<Style>& style) {
    GLX::SetTextClip(label, GLX::Text::kClipPath, Key32());
    label.SetStyle(*style);
  }

  /// A styler that runs function with style.
  static Styler Bind(void (*function)(GLX::Object&, const Reference<Style>&), const Style& style) {
    // The functor keeps its own reference, so the style stays alive as long as the styler does.
    // The const is cast away because Reference takes a mutable pointer.
    Reference<Style> held(const_cast<Style*>(&style));
    return Styler([function, held](GLX::Object& object) { function(object, held); });
  }
};

// The storage is cast to Instance, the type built there, and then converted to its base; a cast
// straight to Graphics would skip that conversion.
Graphics* const graphics = reinterpret_cast<Instance*>(Vantor::Detail::StaticStorage<Instance>::bytes);

Graphics& Graphics::Aquire() { return Instance::Aquire(); }

bool Graphics::Exists() noexcept { return Instance::IsAwake(); }

// C++ initialises members in the order the header declares them, not the order written here, so a
// parent has to be declared above its children. buttonBarButton, for one, is reached through
// Section, body, ButtonBar and Button, each step reading a handle already bound.
Graphics::Graphics()
    : sheet(RetrieveSheet()),
      dragOver(Child(*sheet, "DragOver")),
      menu(Child(*sheet, "Menu")),
      dialog(Child(*sheet, "Dialog")),
      dialogHeader(Child(dialog, "header")),
      dialogFooter(Child(dialog, "footer")),
      dialogButton(Child(dialogFooter, "Button")),
      largeDialog(Child(*sheet, "LargeDialog")),
      prefs(Child(*sheet, "Prefs")),
      overlay(Child(*sheet, "Overlay")),
      wizard(Child(*sheet, "Wizard")),
      paragraph(Child(*sheet, "Paragraph")),
      message(Child(*sheet, "Message")),
      busy(Child(*sheet, "Busy")),
      section(Child(*sheet, "Section")),
      sectionBody(Child(section, "body")),
      list(Child(sectionBody, "List")),
      listItem(Child(list, "item")),
      keyValueItem(Child(list, "KeyValueItem")),
      propertySection(Child(*sheet, "PropertySection")),
      propertyBody(Child(propertySection, "body")),
      propertyInfo(Child(propertyBody, "Info")),
      propertyPopup(Child(propertyBody, "Popup")),
      propertyTextEdit(Child(propertyBody, "TextEdit")),
      propertyOption(Child(propertyBody, "Option")),
      propertyAction(Child(propertyBody, "Action")),
      buttonBar(Child(sectionBody, "ButtonBar")),
      buttonBarButton(Child(buttonBar, "Button")) {
  RegisterStylers();
}

Graphics::~Graphics() = default;

// The number tells looks of one widget type apart: a Form is a section as 1, a property section as
// 2 and a wizard page as 3.
void Graphics::RegisterStylers() {
  using GLX::Button;
  using GLX::Form;
  using GLX::Label;
  using GLX::TextEdit;
  using Object = GLX::Object;
  Register<StyledType<Form, 1>>(section);
  Register<StyledType<Form, 3>>(Private::Bind(&Private::InitWizardPage, Child(wizard, "Page")));
  Register<StyledType<Property<Object, TextEdit, Label>, 3>>(
      Private::Bind(&Private::InitWizardSection, Child(wizard, "InputSection")));
  Register<StyledType<Property<Object, Button, Label>, 3>>(
      Private::Bind(&Private::InitWizardSection, Child(wizard, "ActionButton")));
  Register<StyledType<Button, 3>>(Child(wizard, "Option"));
  Register<StyledType<Form, 2>>(propertySection);
  Register<StyledType<GLX::TabGroup, 2>>(propertySection);
  Register<StyledType<Property<Object, Label, Label>, 4>>(propertyInfo);
  Register<StyledType<Property<Popup, Label, Label>, 4>>(propertyPopup);
  Register<StyledType<Property<Object, TextEdit, Label>, 4>>(Private::Bind(&Private::InitTextEdit, propertyTextEdit));
  // The same style as the popup row above, so that a button with two labels looks like one.
  Register<StyledType<Property<Button, Label, Label>, 4>>(propertyPopup);
  Register<StyledType<Button, 5>>(propertyAction);
  Register<StyledType<Button, 4>>(propertyOption);
  Register<StyledType<Object, 29>>(buttonBar);
  Register<StyledType<Button, 29>>(buttonBarButton);
  // The viewport and both scrollers share the list block, and the labels below share its item
  // block.
  Register<StyledType<GLX::ViewPort, 0>>(list);
  Register<StyledType<GLX::ScrollerType<GLX::Vector>, 0>>(list);
  Register<StyledType<GLX::ScrollerType<GLX::List>, 0>>(list);
  Register<StyledType<Label, 6>>(listItem);
  // Look 7 is look 6 with path clipping added.
  Register<StyledType<Label, 7>>(Private::Bind(&Private::InitListPathItem, listItem));
}

}  // namespace ORV
