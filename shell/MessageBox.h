#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/widgets/Form.h"
#include "shell/CSS.h"
#include "shell/StyledType.h"

namespace ORV {

/// The form of a message box: the registry's section form.
using MessageBoxForm = StyledType<Vantor::GLX::Form, 1>;

/// A wizard page titled title with one wrapped line of text per line, in
/// the registry's look; give it buttons with SetWizardButton.
MessageBoxForm& CreateMessageBox(const CSS& registry, Vantor::WStringView title,
                                 const Vantor::Array<Vantor::WString>& lines);
/// The same for UTF-8 lines.
MessageBoxForm& CreateMessageBox(const CSS& registry, Vantor::WStringView title,
                                 const Vantor::Array<Vantor::CString>& lines);

}  // namespace ORV
