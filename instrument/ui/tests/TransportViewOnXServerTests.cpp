/*
 * Drives the transport view in a real editor window and checks both directions between it and the
 * engine's host input: messages sent to the view change the transport, and changes on the
 * transport show in the view. The engine, transport and view are built while the editor opens, and
 * SetUp ends once the view has a window and the network has been refreshed. Tests read the
 * transport right after a message, but run Tick or TickUntil before reading what the view shows in
 * response. The transport holds the tempo in beats per second and the field shows beats per
 * minute, a factor of 60.
 */
#include "instrument/ui/TransportView.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/engine/Transport.h"
#include "instrument/engine/tests/HostedEngine.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/Styles.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

// The header's transport view in an editor window on a virtual X server of
// the test's own, over an engine whose network has its host input.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;

class TransportViewOnXServerTest : public ORV::Testing::EditorTest {
 protected:
  void SetUp() override {
    // The server starts before the base fixture and is reset after that fixture's TearDown, so it
    // is there for the editor's whole life.
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    // googletest runs TearDown for a skipped test too, so the base SetUp has to come first. The
    // rig is still empty at this point, which keeps TearDown from closing an editor that was never
    // opened.
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    // Stored here and run when the editor makes its view. The rig comes before the transport,
    // which is built on its engine, and the styles are acquired only if they are not held yet.
    StartHost().makeView = [this] {
      if (!mStyles.Get()) mStyles = &Styles::Aquire(mClass);
      rig.emplace();
      transport = new (Vantor::Heap{}) Engine::Transport(rig->engine);
      Reference<GLX::Object> root(new (Vantor::Heap{}) GLX::Testing::SizedObject({300, 60}));
      view = TransportView::Create(*transport).Get();
      view->SetStyle(GetTransportStyle());
      view->SetParent(*root);
      // The root places nothing: the view gets a header's height.
      view->SetRect({0, 0, 300, 28});
      return root;
    };
    OpenEditor(0);
    // The view is null until makeView has run, so it is tested before its window is asked for.
    ASSERT_TRUE(TickUntil([&] { return view.Get() && view->HasWindow(); }));
    // The host input hears its listeners once its network is compiled again.
    rig->network->Refresh();
    Tick(2);
  }
  void TearDown() override {
    view = nullptr;
    // The styles go before the GUI library, which the editor's close ends;
    // the engine after the editor, whose view drives it.
    mStyles = nullptr;
    if (rig) CloseEditor(0);
    // The transport was built on the rig's engine, so it is let go before the rig.
    transport = nullptr;
    rig.reset();
    EditorTest::TearDown();
    mServer.reset();
  }

  // Falls back to the shared null style when the header has no Transport child, so callers can
  // compare against that instance to detect a missing style.
  static const GLX::Style& GetTransportStyle() {
    auto& header = const_cast<GLX::Style&>(StyleOrNull(StyleID::kHeader));
    return header.QueryChildByID(Key32("Transport"), *Vantor::Detail::NullInstance<GLX::Style>::instance);
  }

  Nodal::ExtIn& In() { return rig->in; }
  float Tempo() { return In().GetTransport().tempo; }

  /// A press of button as the toolkit reports it; secondary is the right button.
  static bool Press(GLX::Object& button, bool secondary) {
    Vantor::Data::Dynamic properties;
    Vantor::Data::Detail::Setter<bool>::Set(properties, GLX::Property::kRmb, secondary);
    // The result says whether the message was taken, not whether it had an effect: a press on a
    // detached view returns true and changes nothing.
    return GLX::Event::Emit(button, GLX::MsgID::kMouseDown, std::move(properties));
  }
  /// One value-transaction message of the tempo field at stage.
  void Transact(GLX::Transaction stage) {
    Vantor::Data::Dynamic properties;
    Vantor::Data::Detail::Setter<GLX::Transaction>::Set(properties, GLX::Property::kStage, stage);
    Vantor::Data::Detail::Setter<unsigned int>::Set(properties, GLX::Property::kIndex, 0u);
    EXPECT_TRUE(GLX::Event::Emit(view->GetTempoField(), GLX::MsgID::kTransaction, std::move(properties)));
  }
  std::wstring FieldText() {
    const Vantor::WString& text = view->GetTempoField().GetText().GetValue();
    return std::wstring(text.GetData(), text.GetSize());
  }
  // Synced and Free are opposite in each of their three parts, so a view halfway through the
  // change satisfies neither. That is why the tests wait for one of them with TickUntil.
  bool Synced() const {
    return GLX::HasExited(view->GetPlayGroup()) && view->GetSyncButton().CheckState(GLX::kSelected) &&
           view->GetTempoField().CheckState(GLX::kDisabled);
  }
  bool Free() const {
    return GLX::HasEntered(view->GetPlayGroup()) && !view->GetSyncButton().CheckState(GLX::kSelected) &&
           !view->GetTempoField().CheckState(GLX::kDisabled);
  }

  Engine::Class mClass{0x3004u, L"Transported", Key32("Transported"), 1u, 1u, L"trn"};
  Reference<Styles, false> mStyles;
  // Empty until the editor makes its view; TearDown uses this to tell whether there is an editor
  // to close.
  std::optional<Engine::Testing::HostedEngine> rig;
  Reference<Engine::Transport, false> transport;
  Reference<TransportView, false> view;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(100)};
};

TEST_F(TransportViewOnXServerTest, ItsChildrenAreThePlayGroupTheFieldAndEXTStyledByTheirNames) {
  // Oldest first.
  GLX::Core::Object* oldest = view->GetLast();
  ASSERT_EQ(oldest, &view->GetPlayGroup());
  EXPECT_EQ(oldest->GetPrevious(), &view->GetTempoField());
  EXPECT_EQ(oldest->GetPrevious()->GetPrevious(), &view->GetSyncButton());
  EXPECT_EQ(view->GetPlayGroup().GetLast(), &view->GetRestartButton());
  EXPECT_EQ(view->GetRestartButton().GetPrevious(), &view->GetPlayButton());
  auto& style = const_cast<GLX::Style&>(GetTransportStyle());
  GLX::Style& none = *Vantor::Detail::NullInstance<GLX::Style>::instance;
  // Without this check a missing Transport style could let the comparisons below match one null
  // style with another.
  ASSERT_NE(&style, &none);
  EXPECT_EQ(&view->GetRestartButton().GetBaseStyle(), &style.QueryChildByID(Key32("Restart"), none));
  EXPECT_EQ(&view->GetPlayButton().GetBaseStyle(), &style.QueryChildByID(Key32("Play"), none));
  EXPECT_EQ(&view->GetTempoField().GetBaseStyle(), &style.QueryChildByID(Key32("Tempo"), none));
  EXPECT_EQ(&view->GetSyncButton().GetBaseStyle(), &style.QueryChildByID(Key32("EXT"), none));
  EXPECT_NE(&view->GetSyncButton().GetBaseStyle(), &none);

  GLX::DragEdit& field = view->GetTempoField();
  EXPECT_EQ(field.GetRange(), std::make_pair(1.0f, 999.0f));
  EXPECT_EQ(field.GetStep(), 0.0f);
  EXPECT_EQ(field.GetDefault(), 120.0f);
  EXPECT_EQ(field.GetSensitivityFactor(), 6.0f);
  EXPECT_EQ(field.GetID(), Key32("BPM"));
  ASSERT_NE(GetHint(field), nullptr) << "the framework's hint file has BPM";
  EXPECT_EQ(FieldText(), L"120.0") << "one decimal of the default tempo";
}

// The view limits the tempo to 1 to 999.9 beats a minute and multiplies by 1/60: 150 gives 2.5,
// 1200 becomes 999.9 and gives 16.665, and 0.5 becomes 1. Zero is not raised to 1; it sends
// nothing.
TEST_F(TransportViewOnXServerTest, EveryFieldTransactionSendsItsValueClampedAsBeatsPerSecond) {
  // Wider than the view's own range, so that the values the view must clamp reach it.
  view->GetTempoField().SetRange(0.0f, 2000.0f, 0.0f);
  struct Case {
    float field;
    float sent;  ///< beats per second; 0 when nothing is sent
  };
  for (const Case& c :
       {Case{150.0f, 2.5f}, Case{1200.0f, static_cast<float>(999.9 * 0.016666668f)}, Case{0.5f, 0.016666668f},
        Case{999.9f, static_cast<float>(999.9f * 0.016666668f)}, Case{0.0f, 0.0f}}) {
    // 3 beats per second is 180 a minute, which no case sends, so a tempo that was not sent can be
    // told from one that was.
    In().SetBPS(3.0);
    view->GetTempoField().SetValue(c.field);
    Transact(GLX::kTransactionBegin);
    EXPECT_FLOAT_EQ(Tempo(), c.sent ? c.sent : 3.0f) << c.field;
    Tick();
    if (!c.sent) {
      EXPECT_EQ(FieldText(), L"180.0") << "a zero shows the transport's tempo again";
    }
  }
}

// The field moves by 10 at each stage, so a stage that sent nothing would leave the tempo equal to
// the last one. From 120, the first stage sends 130 / 60, about 2.167.
TEST_F(TransportViewOnXServerTest, ADragSendsATempoAtItsBeginEveryStepAndItsEnd) {
  GLX::DragEdit& field = view->GetTempoField();
  float sent = Tempo();
  for (GLX::Transaction stage :
       {GLX::kTransactionBegin, GLX::kTransactionPerform, GLX::kTransactionPerform, GLX::kTransactionEnd}) {
    field.SetValue(field.GetValue() + 10.0f);
    Transact(stage);
    EXPECT_NE(Tempo(), sent) << "stage " << stage;
    EXPECT_FLOAT_EQ(Tempo(), field.GetValue() * 0.016666668f) << "stage " << stage;
    sent = Tempo();
  }
}

TEST_F(TransportViewOnXServerTest, DraggingTheFieldWithThePointerChangesTheTempoAtEveryStep) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  GLX::DragEdit& field = view->GetTempoField();
  // Until the field has been laid out it has no width, and the centre worked out below would miss
  // it.
  ASSERT_TRUE(TickUntil([&] { return field.GetSize().width > 0; }));
  const GLX::Rect rect = GLX::GetAbsRect(field);
  auto& shell = static_cast<ORV::Window&>(GLX::Core::Desktop::GetWindow(0));
  const std::string id = std::to_string(
      static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  ORV::Testing::RunTool("xdotool mousemove --window " + id + " " + std::to_string(int(rect.x + rect.width / 2)) + " " +
                        std::to_string(int(rect.y + rect.height / 2)));
  // The pointer's move arrives as an X event during some later tick, so the press must wait until
  // the field is known to be under it.
  ASSERT_TRUE(TickUntil([&] { return &GLX::Core::desktop->GetMouseOver() == &field; })) << "over the field";
  ORV::Testing::RunTool("xdotool mousedown 1");
  Tick(2);
  for (int step = 0; step < 3; ++step) {
    const float before = Tempo();
    // Moving up raises the tempo. The double dash ends the options, so that -12 is read as a
    // distance. Each step waits for its own change before the next, which shows that values are
    // sent during the drag and not just at its end.
    ORV::Testing::RunTool("xdotool mousemove_relative -- 0 -12");
    EXPECT_TRUE(TickUntil([&] { return Tempo() > before; })) << "step " << step << ", before the release";
    EXPECT_FLOAT_EQ(Tempo(), field.GetValue() * 0.016666668f) << "step " << step;
  }
  ORV::Testing::RunTool("xdotool mouseup 1");
  Tick(2);
  EXPECT_FLOAT_EQ(Tempo(), field.GetValue() * 0.016666668f);
}

TEST_F(TransportViewOnXServerTest, ATempoSetElsewhereShowsInTheFieldAFrameLater) {
  In().SetBPS(2.5);
  Tick();
  ASSERT_EQ(FieldText(), L"150.0");
  In().SetBPS(2.0);
  Tick();
  EXPECT_EQ(FieldText(), L"120.0");
  // 60 / 0.7 is 85.714, a tempo that has to be rounded to be shown.
  In().SetBPS(1.0 / 0.7);
  Tick();
  EXPECT_EQ(FieldText(), L"85.7") << "one decimal";
}

TEST_F(TransportViewOnXServerTest, PlayAndRestartActOnAnyButtonWhileShownAndEXTTogglesSync) {
  ASSERT_TRUE(Free());
  In().Play(false);
  for (bool secondary : {false, true}) {
    // The first pass starts playback with the main button and the second stops it with the right
    // one, so both buttons and both directions are covered.
    const bool playing = In().GetTransport().playing;
    EXPECT_TRUE(Press(view->GetPlayButton(), secondary));
    EXPECT_NE(In().GetTransport().playing, playing) << "secondary " << secondary;
    EXPECT_TRUE(TickUntil([&] { return view->GetPlayButton().CheckState(GLX::kSelected) == !playing; }));
    // A position other than 0, so that the restart has something to reset.
    In().SetSongPosition(96);
    EXPECT_TRUE(Press(view->GetRestartButton(), secondary));
    EXPECT_EQ(In().GetTickCounter(), 0u) << "secondary " << secondary;
  }

  // Out of the window (the product's header detaches the play group, which
  // leaves the shortcuts): taken, doing nothing.
  GLX::Core::Object& root = view->GetParent();
  view->Detach();
  const bool playing = In().GetTransport().playing;
  In().SetSongPosition(96);
  EXPECT_TRUE(Press(view->GetPlayButton(), false));
  EXPECT_TRUE(Press(view->GetRestartButton(), false));
  // The direct calls must respect the missing window as the button presses do; playback and the
  // position of 96 stay as they were.
  view->TogglePlay();
  view->Restart();
  EXPECT_EQ(In().GetTransport().playing, playing);
  EXPECT_EQ(In().GetTickCounter(), 96u);
  view->SetParent(static_cast<GLX::Object&>(root));
  ASSERT_TRUE(view->HasWindow());

  EXPECT_TRUE(Press(view->GetSyncButton(), true));
  EXPECT_TRUE(In().ExternalSyncEnabled());
  EXPECT_TRUE(TickUntil([&] { return Synced(); })) << "the play group leaves, the field only shows";
  // The button has left the view by now, but its message is still taken; only its effect is
  // withheld while sync is on.
  EXPECT_TRUE(Press(view->GetPlayButton(), false));
  EXPECT_EQ(In().GetTransport().playing, playing) << "the host plays under sync";
  EXPECT_TRUE(Press(view->GetSyncButton(), false));
  EXPECT_FALSE(In().ExternalSyncEnabled());
  EXPECT_TRUE(TickUntil([&] { return Free(); })) << "the play group comes back";
  EXPECT_EQ(view->GetPlayButton().CheckState(GLX::kSelected), playing);
}

TEST_F(TransportViewOnXServerTest, EachUpdateWritesItsLineOnTheToolkitsNamespace) {
  const unsigned int start = Vantor::Debug::GetRingCount();
  view->Update();
  Tick();
  unsigned int lines = 0;
  // Walks the log from the count noted before the update. Comparing with != keeps the loop right
  // even if the unsigned count wraps round. Lines under other keys or with other text are passed
  // over, so unrelated logging does not disturb the count.
  for (unsigned int at = start; at != Vantor::Debug::GetRingCount(); ++at) {
    const Vantor::Debug::RingEntry& entry = Vantor::Debug::GetRingEntry(at);
    if (entry.key != Key32("GLX").GetValue()) continue;
    if (std::string(entry.GetText().GetData(), entry.GetText().GetSize()) != "TransportView::OnUpdate") continue;
    EXPECT_EQ(entry.type, Vantor::Debug::kLogTrace);
    ++lines;
  }
  EXPECT_EQ(lines, 1u);
}

TEST_F(TransportViewOnXServerTest, OtherSourcesAndMessagesAreNotTaken) {
  GLX::Object stranger;
  // As a child of the view, the stranger sends its messages from below it, as the real buttons do;
  // the view has to tell them apart by their source.
  stranger.SetParent(*view);
  EXPECT_FALSE(Press(stranger, false));
  Vantor::Data::Dynamic properties;
  Vantor::Data::Detail::Setter<GLX::Transaction>::Set(properties, GLX::Property::kStage, GLX::kTransactionBegin);
  const float tempo = Tempo();
  EXPECT_FALSE(GLX::Event::Emit(stranger, GLX::MsgID::kTransaction, std::move(properties)));
  EXPECT_EQ(Tempo(), tempo);
  // The stranger lives on the stack, so it leaves the view before the end of the test destroys it.
  stranger.Detach();
}

}  // namespace
}  // namespace Plexa::Testing
