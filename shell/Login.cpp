#include "shell/Login.h"

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/TextEdit.h"
#include "shell/AgreedTerms.h"
#include "shell/DialogButton.h"
#include "shell/DialogTexts.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Library.h"
#include "shell/LoginTerms.h"
#include "shell/MessageBox.h"
#include "shell/Property.h"
#include "shell/StyledType.h"
#include "shell/tether/Account.h"
#include "shell/tether/Validation.h"

#include <algorithm>

namespace ORV {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Object;
using tether::Detail::Messages;

namespace {

enum Page : unsigned int {
  kServiceTermsPage = 0,
  kLoginPage = 1,
  kSignUpPage1 = 2,
  kSignUpPage2 = 3,
  kAccountTermsPage = 4,
};

/// Which terms a terms page shows; any kind but the service terms shows the account terms.
constexpr unsigned int kServiceTerms = 1;
constexpr unsigned int kAccountTerms = 2;

// The flow's own entries in the wizard's store.
constexpr Key32 kContinuation{"LoginContinuation"};
constexpr Key32 kCloseOnDone{"LoginCloseOnDone"};
constexpr Key32 kLoginFunction{"LoginFunction"};
constexpr Key32 kRequest{"LoginRequest"};
constexpr Key32 kLeavingPage{"LoginLeavingPage"};
constexpr Key32 kScrollTimer{"LoginScrollTimer"};
constexpr Key32 kLook{"LoginLook"};

/// The ids of a page's two text fields, whatever the fields mean there.
constexpr Key32 kFieldIDs[2] = {Key32("email"), Key32("pwd")};
constexpr Key32 kStep{"step"};
constexpr Key32 kOptional{"optional"};
constexpr Key32 kComplete{"Complete"};

/// How often a terms page looks whether its text has been read to the end.
constexpr float kScrollCheckSeconds = 0.25f;
constexpr unsigned int kMinPasswordBytes = 4;
constexpr unsigned int kMinNameBytes = 2;

using PageForm = StyledType<GLX::Form, 3>;
using TermsForm = StyledType<GLX::Form, 2>;
using TermsView = StyledType<GLX::ViewPort, 0>;
using InputRow = StyledType<Property<Object, GLX::TextEdit, GLX::Label>, 3>;
using Link = StyledType<GLX::Button, 3>;
using Action = FnOfType<void()>;
using Strings = Setter<CString>;

Object& CreateTermsPage(Wizard& wizard, unsigned int kind);
Object& CreateLoginPage(Wizard& wizard);
Object& CreateSignUpPage1(Wizard& wizard);
Object& CreateSignUpPage2(Wizard& wizard);
Object& CreateSubmitPage(Wizard& wizard, unsigned int page);

PageFunction TermsPage(unsigned int kind) {
  return [kind](Wizard& wizard) -> Object& { return CreateTermsPage(wizard, kind); };
}
PageFunction LoginPage() {
  return [](Wizard& wizard) -> Object& { return CreateLoginPage(wizard); };
}
PageFunction SignUpPage1() {
  return [](Wizard& wizard) -> Object& { return CreateSignUpPage1(wizard); };
}
PageFunction SignUpPage2() {
  return [](Wizard& wizard) -> Object& { return CreateSignUpPage2(wizard); };
}
PageFunction SubmitPage(unsigned int page) {
  return [page](Wizard& wizard) -> Object& { return CreateSubmitPage(wizard, page); };
}

/// The typed input of a page's field, made empty on first use.
CString& GetString(Wizard& wizard, unsigned int page, unsigned int field) {
  const Key32 key(page * 65536u + field);
  if (!Strings::Find(wizard, Strings::AddressOf(key))) Strings::Set(wizard, key, CString());
  return Strings::Find(wizard, Strings::AddressOf(key))->GetValue();
}

/// Empties text, overwriting its bytes first: a password leaves no copy behind.
void Wipe(CString& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.Clear();
}

CStringView View(const CString& text) { return CStringView(text.GetData(), text.GetSize()); }

WString Wide(const CString& text) {
  WString wide;
  DecodeUTF8(View(text), wide);
  return wide;
}

/// Where the terms-read flag lives: the foreground of the wizard's window,
/// or the object the wizard's overlay covers while it is in none.
Object& TermsHolder(Wizard& wizard) {
  if (wizard.HasWindow()) {
    GLX::Core::Window& window = wizard.GetWindow();
    if (window.IsA<GLX::Window>()) return static_cast<GLX::Window&>(window).GetForeground();
  }
  return static_cast<Object&>(wizard.GetParent().GetParent());
}

/// Whether the wizard still shows in its overlay: a closed one has let go
/// of the overlay's key while it leaves.
bool IsShowing(Wizard& wizard) { return static_cast<Object&>(wizard.GetParent()).GetID() == kOverlayID; }

/// At least two bytes, each an ASCII letter or "-".
bool IsName(const CString& name) {
  if (name.GetSize() < kMinNameBytes) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; });
}

/// The page after page when its inputs allow one; the empty function otherwise.
PageFunction GetNextPage(Wizard& wizard, unsigned int page) {
  switch (page) {
    case kServiceTermsPage:
      return GLX::GetFlag(TermsHolder(wizard), kTermsRead, false) ? LoginPage() : PageFunction();
    case kLoginPage:
      return tether::ValidateEmail(View(GetString(wizard, kLoginPage, 0))) &&
                     GetString(wizard, kLoginPage, 1).GetSize() >= kMinPasswordBytes
                 ? SubmitPage(kLoginPage)
                 : PageFunction();
    case kSignUpPage1:
      return tether::ValidateEmail(View(GetString(wizard, kSignUpPage1, 0))) ? SignUpPage2() : PageFunction();
    case kSignUpPage2: {
      const CString& last = GetString(wizard, kSignUpPage2, 1);
      return IsName(GetString(wizard, kSignUpPage2, 0)) && (last.Empty() || IsName(last)) ? TermsPage(kAccountTerms)
                                                                                          : PageFunction();
    }
    case kAccountTermsPage:
      return SubmitPage(kSignUpPage1);
    default:
      return PageFunction();
  }
}

/// Shows the page after page forward, when there is one.
void GoOn(Wizard& wizard, unsigned int page) {
  if (const PageFunction next = GetNextPage(wizard, page)) ShowPage(wizard, next, true);
}

/// The page's right button as "Agree" leading forward to next, selected.
void Agree(Wizard& wizard, Object& page, const PageFunction& next) {
  SetWizardButton(wizard, page, true, kAgree, next, 1).Select(true);
}

/// Every message handler of page goes, so that a page sliding out reacts to nothing.
void RemoveHandlers(Object& page) { page.OnRemoveObject(Address::Of<Object::Delegates>(Key32())); }


void StoreInput(Wizard& wizard, Object& page, unsigned int pageID) {
  for (unsigned int field = 0; field < 2; ++field) {
    CString& stored = GetString(wizard, pageID, field);
    Wipe(stored);
    if (GLX::TextEdit* edit = Detail::FindField(page, kFieldIDs[field]))
      EncodeUTF8(GLX::GetText(edit->GetContent(), Key32()), stored);
  }
  const PageFunction next = GetNextPage(wizard, pageID);
  GLX::Button& button = SetWizardButton(page, true, kNext, BindPage(wizard, next, true));
  button.Select(static_cast<bool>(next));
}

bool OnMessage(Wizard& wizard, Object& page, unsigned int pageID, GLX::Msg& msg) {
  if (msg.GetID() == kComplete) {
    // The field that completed goes on running after this message; without
    // a slide the page would die under it, so the wizard holds it a while.
    Setter<Object>::Set(wizard, kLeavingPage, page);
    GoOn(wizard, pageID);
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kTransaction) {
    StoreInput(wizard, page, pageID);
    return true;
  }
  return false;
}

void RestoreField(InputRow& row, const CString& stored) {
  GLX::SetText(row.value.GetContent(), Wide(stored), Key32());
  GLX::CallState update(GLX::kUpdateCall);
  row.value(GLX::kUpdateCall, update);
}

/// Fills the page's fields from the stored inputs, focuses the first empty
/// one, and lets the page keep the inputs as they change.
void RestoreInput(Wizard& wizard, Object& page, unsigned int pageID, InputRow& first, InputRow* second) {
  bool focused = false;
  const CString& stored0 = GetString(wizard, pageID, 0);
  if (stored0.Empty()) {
    first.value.Focus();
    focused = true;
  } else {
    RestoreField(first, stored0);
  }
  if (!second) {
    first.value.Focus();
  } else if (const CString& stored1 = GetString(wizard, pageID, 1); stored1.Empty()) {
    if (!focused) second->value.Focus();
  } else {
    RestoreField(*second, stored1);
  }
  StoreInput(wizard, page, pageID);
  Wizard* target = &wizard;
  Object* held = &page;
  page.SetDelegate(Key32(),
                   [target, held, pageID](Object&, GLX::Msg& msg) { return OnMessage(*target, *held, pageID, msg); });
}

/// A new input page titled title; the page it replaces stops listening.
PageForm& NewPage(Wizard& wizard, WStringView title) {
  RemoveHandlers(wizard.GetContent());
  return *new (Heap{}) PageForm(*graphics, WString(title));
}

void AddRow(GLX::Form& form, Object& row) {
  row.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  row.SetParent(form.GetBody());
}

InputRow& AddInput(GLX::Form& form, WStringView label, Key32 id) {
  InputRow& row = *new (Heap{}) InputRow(*graphics, label, WStringView());
  row.value.SetID(id);
  AddRow(form, row);
  return row;
}

void AddLink(Object& row, WStringView label, const Action& action) {
  Link& link = *new (Heap{}) Link(*graphics);
  EnableButton(link, label, action);
  link.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationNear);
  link.SetParent(row);
}

void OnScrollTerms(Wizard& wizard, Object& form, GLX::ViewPort& view) {
  GLX::ViewPort::View& coordinates = view.GetView();
  if (coordinates.GetMaxRange().height - 1 > coordinates.GetOffset().y + coordinates.GetViewRange().height) return;
  Agree(wizard, form, LoginPage());
  GLX::SetFlag(TermsHolder(wizard), kTermsRead, true);
  GLX::Detail::StopTimer(form, kScrollTimer);
}

void AddParagraphs(Object& content, const Array<WString>& paragraphs) {
  for (const WString& text : paragraphs) {
    Object& paragraph = *new (Heap{}) Object();
    paragraph.SetStyle(graphics->paragraph);
    GLX::SetTextClip(paragraph, GLX::Text::kClipWrap, Key32());
    GLX::SetText(paragraph, text, Key32());
    paragraph.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    paragraph.SetParent(content);
  }
}

/// The e-mail submitted last, as the global settings keep it; empty when none.
CString LastEmail() {
  if (!Library::Exists()) return CString();
  const Bytes* stored = FindSetting(global->GetSettings(), kLastLoginEmail);
  if (!stored) return CString();
  const Array<unsigned char>& bytes = stored->GetValue();
  return CString(CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()));
}

/// Marks the window's terms as read when the account that signed in last
/// agreed to this version of them already: they are read once per account
/// and version, not at every sign-in.
void RecallAgreement(Wizard& wizard, Key32 version) {
  Object& holder = TermsHolder(wizard);
  if (GLX::GetFlag(holder, kTermsRead, false) || !Library::Exists()) return;
  if (HasAgreedTerms(global->GetSettings(), View(LastEmail()), version)) GLX::SetFlag(holder, kTermsRead, true);
}

void SetServiceTermsButtons(Wizard& wizard, TermsForm& form, TermsView& view) {
  Wizard* target = &wizard;
  SetWizardButton(form, false, kCancel, [target] { target->Close(); });
  if (GLX::GetFlag(TermsHolder(wizard), kTermsRead, false)) {
    Agree(wizard, form, LoginPage());
    return;
  }
  SetWizardButton(form, true, kAgree, Action());
  Object* page = &form;
  GLX::ViewPort* text = &view;
  GLX::Detail::StartTimer(
      form, kScrollCheckSeconds, [target, page, text] { OnScrollTerms(*target, *page, *text); }, kScrollTimer);
}

Object& CreateTermsPage(Wizard& wizard, unsigned int kind) {
  const bool service = kind == kServiceTerms;
  const Terms terms = ReadTerms(service ? CloudServicesTerms : UserAccountTerms);
  TermsForm& form = *new (Heap{}) TermsForm(*graphics, terms.title);
  TermsView& view = *new (Heap{}) TermsView(*graphics, false, false, true);
  view.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  view.SetParent(form.GetBody());
  Object& content = *new (Heap{}) Object();
  view.SetContent(content);
  content.SetStyle(
      view.GetBaseStyle().QueryChildByID(Key32("content"), *Vantor::Detail::NullInstance<GLX::Style>::instance));
  content.SetAxis(true, false, false, false);
  content.EnableAutoFit(false, true, true);
  AddParagraphs(content, terms.paragraphs);
  if (service) {
    RecallAgreement(wizard, terms.version);
    SetServiceTermsButtons(wizard, form, view);
  } else {
    SetWizardButton(wizard, form, false, kBack, SignUpPage2(), 0);
    Agree(wizard, form, SubmitPage(kSignUpPage1));
  }
  Wizard* target = &wizard;
  const unsigned int page = service ? kServiceTermsPage : kAccountTermsPage;
  // Every key stops here, Escape too: a terms page is left by its buttons only.
  GLX::SetEventHandler(form, GLX::MsgID::kKeyDown, [target, page](Object&, GLX::Msg& msg) {
    if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) == System::kKeyReturn) GoOn(*target, page);
    return true;
  });
  view.Focus();
  return form;
}

Object& CreateLoginPage(Wizard& wizard) {
  PageForm& form = NewPage(wizard, L"Please enter your account details");
  CString& email = GetString(wizard, kLoginPage, 0);
  if (email.Empty()) email = LastEmail();
  InputRow& emailRow = AddInput(form, L"Email", kFieldIDs[0]);
  InputRow& passwordRow = AddInput(form, L"Password", kFieldIDs[1]);
  GLX::EnableMask(passwordRow.value, true);
  Wipe(GetString(wizard, kLoginPage, 1));
  AddLink(passwordRow, L"I don't have an account yet", BindPage(wizard, SignUpPage1(), true));
  SetWizardButton(wizard, form, false, kBack, TermsPage(kServiceTerms), 0);
  RestoreInput(wizard, form, kLoginPage, emailRow, &passwordRow);
  return form;
}

Object& CreateSignUpPage1(Wizard& wizard) {
  PageForm& form = NewPage(wizard, L"Create Account");
  GLX::SetText(form.GetHeader(), WString(L"1/2"), kStep);
  CString& email = GetString(wizard, kSignUpPage1, 0);
  if (email.Empty()) email = GetString(wizard, kLoginPage, 0);
  InputRow& emailRow = AddInput(form, L"Email", kFieldIDs[0]);
  // A row that only holds the link: its field is neither drawn nor clicked.
  InputRow& linkRow = *new (Heap{}) InputRow(*graphics, WStringView(), WStringView());
  linkRow.value.EnableMouse(false, false);
  linkRow.value.Detach();
  AddRow(form, linkRow);
  AddLink(linkRow, L"I already have an Orvane account", BindPage(wizard, LoginPage(), false));
  Wizard* target = &wizard;
  SetWizardButton(form, false, kCancel, [target] { target->Close(); });
  RestoreInput(wizard, form, kSignUpPage1, emailRow, nullptr);
  return form;
}

Object& CreateSignUpPage2(Wizard& wizard) {
  PageForm& form = NewPage(wizard, L"Create Account");
  GLX::SetText(form.GetHeader(), WString(L"2/2"), kStep);
  InputRow& firstRow = AddInput(form, L"First Name", kFieldIDs[0]);
  InputRow& lastRow = AddInput(form, L"Last Name", kFieldIDs[1]);
  GLX::SetText(lastRow.key, WString(L"Optional"), kOptional);
  SetWizardButton(wizard, form, false, kBack, SignUpPage1(), 0);
  RestoreInput(wizard, form, kSignUpPage2, firstRow, &lastRow);
  return form;
}

void OnMsg(const Messages& messages, Wizard& wizard, unsigned int page, bool success) {
  if (!IsShowing(wizard)) return;
  const GLX::Core::Context access;
  MessageBoxForm& box =
      CreateMessageBox(*graphics, success ? WStringView(L"Success") : WStringView(L"Error"), messages);
  if (success) {
    SetWizardButton(box, false, kBack, Action());
    SetWizardButton(wizard, box, true, kOK, LoginPage(), 1).Select(true);
  } else {
    SetWizardButton(wizard, box, false, kBack, page == kLoginPage ? LoginPage() : SignUpPage1(), 0);
    SetWizardButton(box, true, kNext, Action());
  }
  wizard.SetContent(box, true);
}

void OnDone(Wizard& wizard) {
  if (!IsShowing(wizard)) return;
  // Signed in with the terms read in this window: this account has agreed
  // to them.
  if (GLX::GetFlag(TermsHolder(wizard), kTermsRead, false) && Library::Exists())
    StoreAgreedTerms(global->GetSettings(), View(GetString(wizard, kLoginPage, 0)), ReadTerms(CloudServicesTerms).version);
  const GLX::Core::Context access;
  const Action continuation = Setter<Action>::Get(wizard, kContinuation, Action());
  if (Setter<bool>::Get(wizard, kCloseOnDone, true)) wizard.Close();
  if (continuation) continuation();
}

tether::Detail::HttpRequest& SubmitLogin(Wizard& wizard, const CString& email) {
  Wizard* target = &wizard;
  // The typed password leaves the wizard's store as it goes to the login:
  // only this copy exists while the call takes it.
  CString password(GetString(wizard, kLoginPage, 1));
  Wipe(GetString(wizard, kLoginPage, 1));
  const LoginFunction login = Setter<LoginFunction>::Get(wizard, kLoginFunction, LoginFunction());
  tether::Detail::HttpRequest& request =
      login ? login(
                  View(email), View(password), [target] { OnDone(*target); },
                  [target](const Messages& messages) { OnMsg(messages, *target, kLoginPage, false); })
            : *Vantor::Detail::NullInstance<tether::Detail::HttpRequest>::instance;
  Wipe(password);
  return request;
}

tether::Detail::HttpRequest& SubmitAccount(Wizard& wizard, const CString& email) {
  Wizard* target = &wizard;
  return tether::CreateAccount(
      View(email), View(GetString(wizard, kSignUpPage2, 0)), View(GetString(wizard, kSignUpPage2, 1)),
      [target](const Messages& messages) { OnMsg(messages, *target, kSignUpPage2, true); },
      [target](const Messages& messages) { OnMsg(messages, *target, kSignUpPage2, false); });
}

Object& CreateSubmitPage(Wizard& wizard, unsigned int page) {
  RemoveHandlers(wizard.GetContent());
  const CString email(GetString(wizard, page, 0));
  tether::Detail::HttpRequest& request = page == kLoginPage ? SubmitLogin(wizard, email) : SubmitAccount(wizard, email);
  Setter<tether::Detail::HttpRequest>::Set(wizard, kRequest, request);
  if (Library::Exists())
    StoreSetting(global->GetSettings(), kLastLoginEmail,
                 Array<unsigned char>(ArrayViewOfType<const unsigned char>(
                     reinterpret_cast<const unsigned char*>(email.GetData()), email.GetSize())));
  return CreateProgressPage(wizard, L"Please wait...");
}

}  // namespace

GLX::TextEdit* Detail::FindField(Object& root, Key32 id) {
  for (GLX::Core::Object* child = root.GetLast(); child; child = child->GetPrevious()) {
    Object& object = static_cast<Object&>(*child);
    if (object.GetID() == id && object.IsA<GLX::TextEdit>()) return static_cast<GLX::TextEdit*>(&object);
    if (GLX::TextEdit* found = FindField(object, id)) return found;
  }
  return nullptr;
}

void ShowLoginOverlay(GLX::Window& window, const FnOfType<void()>& continuation, bool closeOnDone, const GLX::Style&,
                      const LoginFunction& login, bool startWithTerms) {
  const Reference<Graphics> look(Graphics::Aquire());
  Wizard& wizard = Wizard::Aquire(window.GetForeground(), L"Login", false, look->overlay);
  wizard.SetContent(CreateLoginFlow(wizard, continuation, closeOnDone, login, startWithTerms), true);
}

Object& CreateLoginFlow(Wizard& wizard, const FnOfType<void()>& continuation, bool closeOnDone,
                        const LoginFunction& login, bool startWithTerms) {
  // The pages take their look from the shell's registry, kept while the wizard lives.
  Setter<Graphics>::Set(wizard, kLook, Graphics::Aquire());
  Setter<Action>::Set(wizard, kContinuation, continuation);
  Setter<bool>::Set(wizard, kCloseOnDone, closeOnDone);
  Setter<LoginFunction>::Set(wizard, kLoginFunction, login);
  return startWithTerms ? CreateTermsPage(wizard, kServiceTerms) : CreateLoginPage(wizard);
}

}  // namespace ORV
