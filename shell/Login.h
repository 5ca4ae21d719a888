#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Window.h"
#include "shell/Wizard.h"
#include "shell/tether/HttpRequest.h"

// Signing in to the online service, or creating an account, as a wizard
// flow: the service terms (when asked for), the login page, two pages of
// account creation, the account terms, a busy page while the request runs,
// and a box with the server's messages. Main thread only.
//
// Pages and the inputs the wizard keeps for them, each a UTF-8 string
// under page * 65536 + field:
//
// | page | shows                    | field 0    | field 1   |
// |------|--------------------------|------------|-----------|
// | 0    | service terms            |            |           |
// | 1    | login                    | e-mail     | password  |
// | 2    | create account, 1/2      | e-mail     |           |
// | 3    | create account, 2/2      | first name | last name |
// | 4    | account terms            |            |           |

namespace ORV {

/// Signs in with an e-mail and a password (UTF-8), calling back on the main
/// thread; the request it returns keeps the call alive. In practice
/// tether::Login.
using LoginFunction = Vantor::FnOfType<tether::Detail::HttpRequest&(
    Vantor::CStringView email, Vantor::CStringView password, tether::Detail::Callback onSuccess,
    tether::Detail::MessagesCallback onFail)>;

/// The global setting holding the e-mail last submitted, as UTF-8.
inline constexpr Vantor::Key32 kLastLoginEmail{0x03D7B8A6u};
/// The flag on a window's foreground saying its user has read the service terms.
inline constexpr Vantor::Key32 kTermsRead{"read"};

/// The "Login" wizard over the window's foreground (not modal), showing the
/// flow's first page. style is not used.
void ShowLoginOverlay(Vantor::GLX::Window& window, const Vantor::FnOfType<void()>& continuation, bool closeOnDone,
                      const Vantor::GLX::Style& style, const LoginFunction& login, bool startWithTerms);

/// Keeps continuation, closeOnDone and login on the wizard (replacing
/// earlier ones) and returns the first page: the service terms when
/// startWithTerms, else the login page. After a successful login the wizard
/// closes when closeOnDone, then continuation runs.
Vantor::GLX::Object& CreateLoginFlow(Wizard& wizard, const Vantor::FnOfType<void()>& continuation, bool closeOnDone,
                                     const LoginFunction& login, bool startWithTerms);

}  // namespace ORV
