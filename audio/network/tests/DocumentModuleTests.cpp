/*
 * Tests the layer that turns network modules into documents: how changes are signalled up the
 * tree, when a module is reset, which actions become undo steps, and how messages and moved sample
 * files are passed on. The tests act on a document or the network and then read the history, the
 * change counter, the dirty flags and the calls that Document logged. Work meant for the main
 * timer happens only when a test calls OnTimer, and only while auto-refresh is on. The step done
 * last is read as the item older than the current one.
 */
#include "audio/network/tests/DocumentTesting.h"

#include "framework/core/Signal.h"
#include "framework/system/linux/App.h"

#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

using Vantor::Reference;

/// The codes a module's change signal carries, in order.
class Codes {
 public:
  // The listener's callback points at this object, so it must stay where it was built.
  explicit Codes(Module& module)
      : mListener(module.GetChangeSignal(), [this](unsigned int code) { codes.push_back(code); }) {}
  // Declared before the listener, so the vector exists before the first code can arrive and is
  // still there when the listener goes away.
  std::vector<unsigned int> codes;

 private:
  Vantor::SignalListener<unsigned int> mListener;
};

using DocumentModuleTest = DocumentTest;

TEST_F(DocumentModuleTest, NetworkStartsWithItsVariablesAndAForceActiveRoot) {
  // The fallback of 0 makes a variable that is not set show up as a wrong value.
  EXPECT_EQ(network->GetVariable(Core::kBufferSize, 0).GetInt(), 128);
  EXPECT_EQ(network->GetVariable(Core::kSampleRate, 0).GetFloat(), 44100.0f);
  EXPECT_EQ(network->GetVariable(Core::kPPQ, 0).GetInt(), 384);
  EXPECT_TRUE(network->GetRoot().IsForceActive());
  EXPECT_EQ(network->GetRoot().OnGetClassID(), Vantor::Key32("Network"));
  EXPECT_EQ(network->GetDocumentVersion().version, 257);
  EXPECT_EQ(network->GetDocumentVersion().platform, Vantor::System::kPlatform);
}

TEST_F(DocumentModuleTest, NotifyMarksForRecompileAndBubblesUpdateUnlessTheCodeIs3) {
  Document& parent = AddDocument();
  Document& child = AddDocument(&parent);
  // Clears the flags that adding the modules left, so the checks below see those of Notify alone.
  // The loop does the same after each case.
  network->Refresh();
  const Codes heard(child);
  struct Case {
    unsigned int code;
    unsigned int updates;
  };
  for (const Case& test : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{3, 0}}) {
    const unsigned int changes = network->GetChangeCount();
    const unsigned int childUpdates = child.updates;
    const unsigned int parentUpdates = parent.updates;
    Module::Notify(child, test.code);
    // The counter rises by 2 for code 3 as well: this code holds back the update message, not the
    // marking or the signal.
    EXPECT_EQ(network->GetChangeCount(), changes + 2) << test.code;
    EXPECT_EQ(child.GetDirtyFlags() & Core::Module::kProcessDataChanged, Core::Module::kProcessDataChanged);
    EXPECT_EQ(network->GetDirtyFlags() & Core::Network::kRecompile, Core::Network::kRecompile);
    EXPECT_EQ(child.updates - childUpdates, test.updates) << test.code;
    EXPECT_EQ(parent.updates - parentUpdates, test.updates) << test.code;
    EXPECT_EQ(heard.codes.back(), test.code);
    network->Refresh();
  }
}

TEST_F(DocumentModuleTest, UpdateStopsBubblingWhenAHandlerEndsTheModule) {
  Document& parent = AddDocument();
  Document& child = AddDocument(&parent);
  // Nothing but the parent holds the child, so detaching it inside its own handler destroys it.
  // The message must then stop, since the way up to the parent went through the child.
  child.onUpdate = [](Document& self) { self.Detach(self.Edit()); };
  const unsigned int parentUpdates = parent.updates;
  Detail::EmitMessage(child, Module::kUpdate);
  EXPECT_EQ(parent.GetCount(), 0u) << "the child left and died";
  EXPECT_EQ(parent.updates, parentUpdates);
}

TEST_F(DocumentModuleTest, AttachingResetsOnceWithoutAnUndoStepAndDetachingMakesTheNextAttachResetAgain) {
  Document& document = Make<Document>(*network);
  // Keeps the document alive while it is detached further down.
  const Reference<Document> held(&document);
  EXPECT_FALSE(document.IsInitialised());
  document.Attach(network->GetRoot().GetAccess(document.Edit()));
  EXPECT_TRUE(document.IsInitialised());
  EXPECT_EQ(document.resets, 1u);
  EXPECT_EQ(network->GetNumItem(), 0u);
  // Attaching again to the same parent finds the document initialised, so its components are not
  // reset a second time.
  document.Attach(network->GetRoot().GetAccess(document.Edit()));
  EXPECT_EQ(document.resets, 1u);

  document.Detach(document.Edit());
  EXPECT_FALSE(document.IsInitialised());
  document.Attach(network->GetRoot().GetAccess(document.Edit()));
  EXPECT_EQ(document.resets, 2u);
  EXPECT_EQ(network->GetNumItem(), 0u);
}

TEST_F(DocumentModuleTest, AttachingUnderAModuleOfAnotherNetworkDoesNothing) {
  const Reference<Network, false> other(&Make<Network>(*pool));
  Document& stranger = Make<Document>(*other);
  // Declared after the other network, so the document is released while its network still exists.
  const Reference<Document> held(&stranger);
  stranger.Attach(network->GetRoot().GetAccess(stranger.Edit()));
  EXPECT_EQ(stranger.GetList(), nullptr);
  EXPECT_FALSE(stranger.IsInitialised());
}

TEST_F(DocumentModuleTest, ResetIsOneUndoableStepRunWithContextZero) {
  Document& document = AddDocument();
  Number& number = document.AddNumber(Vantor::Key32(1u));
  number.Set(5);
  ASSERT_EQ(network->GetNumItem(), 1u);
  // The handler is a plain function pointer and its lambda can capture nothing, so the log has to
  // be static. It keeps its content between runs and is therefore cleared.
  static std::vector<std::uint32_t> contexts;
  contexts.clear();
  document.onUpdate = [](Document&) {
    const std::uint32_t* context = TransactionContext::GetCurrent();
    // The value 99 stands for no context at all, which would otherwise look like context zero.
    contexts.push_back(context ? *context : 99);
  };
  document.Reset();
  EXPECT_EQ(number.value_, 0);
  EXPECT_EQ(document.GetEditCounter(), 0u);
  EXPECT_EQ(contexts.front(), kContextReset) << "the reset notifies inside its context";
  ASSERT_EQ(network->GetNumItem(), 2u);
  EXPECT_EQ(Text(Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))), L"Reset");
  // The reset did not clear the history, so the edit before it comes back with its 5.
  network->Undo();
  EXPECT_EQ(number.value_, 5);
  network->Redo();
  EXPECT_EQ(number.value_, 0);
}

TEST_F(DocumentModuleTest, ResetInsideAnOpenTransactionOfTheModuleDoesNothing) {
  Document& document = AddDocument();
  Number& number = document.AddNumber(Vantor::Key32(1u));
  // Written past Set, so no history item exists and the count of 0 at the end is meaningful.
  number.value_ = 3;
  Codes heard(document);
  {
    const Module::Transaction transaction(document, L"Edit");
    // Drops what was signalled before the reset, so that the list shows the reset alone.
    heard.codes.clear();
    document.Reset();
    EXPECT_TRUE(heard.codes.empty());
  }
  EXPECT_EQ(number.value_, 3);
  // The one reset is the one from attaching.
  EXPECT_EQ(document.resets, 1u);
  EXPECT_EQ(network->GetNumItem(), 0u);
}

class Special final : public Document {
  VANTOR_OBJECT_CLASS(Special, Document, "Nodal::Testing::Special")
  using Document::Document;
};

// The tree is root, then first with deep below it, then shallow beside first. Searching for
// Special finds deep, as the whole branch of first is walked before shallow, although shallow is
// nearer to the root.
TEST_F(DocumentModuleTest, RetrieveModuleWalksDepthFirstFromTheRoot) {
  EXPECT_EQ(RetrieveModule<Module>(*network), &network->GetRoot());
  EXPECT_EQ(RetrieveModule<Document>(*network), nullptr);
  Document& first = AddDocument();
  Special& deep = Make<Special>(*network);
  deep.Attach(first.GetAccess(deep.Edit()));
  Special& shallow = Make<Special>(*network);
  shallow.Attach(network->GetRoot().GetAccess(shallow.Edit()));
  EXPECT_EQ(RetrieveModule<Document>(*network), &first);
  EXPECT_EQ(RetrieveModule<Special>(*network), &deep);
}

TEST_F(DocumentModuleTest, MessageQueueHandsOutMessagesInOrderAndNeverOverwritesUnreadOnes) {
  const Codes heard(network->GetRoot());
  EXPECT_EQ(Text(network->GetNextMessage()), L"");
  // One message more than the queue takes. It is dropped, yet its signal is still sent, which
  // gives 33 codes for 32 messages.
  for (int i = 0; i < 33; ++i) network->PostMessage(Vantor::WString(std::to_wstring(i).c_str()));
  EXPECT_EQ(heard.codes, std::vector<unsigned int>(33, 0u));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Text(network->GetNextMessage()), std::to_wstring(i));
  EXPECT_EQ(Text(network->GetNextMessage()), L"") << "the 33rd found the queue full";
  // Reading made room, so the queue accepts messages again after having been full.
  network->PostMessage(L"again");
  EXPECT_EQ(Text(network->GetNextMessage()), L"again");
}

TEST_F(DocumentModuleTest, HistoryItemWithoutDataIsDescribedInit) {
  const Vantor::Data::History::Item empty;
  EXPECT_EQ(Text(Network::GetHistoryDescription(empty)), L"Init");
  Document& document = AddDocument();
  document.AddNumber(Vantor::Key32(1u)).Set(1, L"Gain \U0001F3B5");
  const auto* item = network->GetOlder(*network->GetCurrent());
  EXPECT_EQ(Text(Network::GetHistoryDescription(*item)), L"Gain \U0001F3B5");
}

// Holds the application for the length of a test, because these tests drive its timer.
class PoolNotificationTest : public DocumentModuleTest {
 protected:
  PoolNotificationTest() { app.Retain(); }
  ~PoolNotificationTest() override { app.Release(); }

  /// The pool finds the missing sample old at path: it tells its listeners.
  void Locate(const wchar_t* old, const wchar_t* path) {
    {
      const Vantor::File::FileSystem::Lock lock(*fileSystem);
      // Makes the pool know the old path. The loader returns an empty reference, so the entry has
      // no content and counts as missing. The lock ends with the inner block, before the pool is
      // asked to locate.
      pool->RetrieveToken(
          lock, [](Vantor::File::ResourcePool::Token&, Vantor::File::InStream&) { return Reference<Vantor::Object>(); },
          0, old, {});
    }
    pool->Locate(0, old, path);
  }

  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
};

TEST_F(PoolNotificationTest, RelocationsOfOneTickBecomeOneResolveMissingFilesStep) {
  Document& document = AddDocument();
  network->EnableAutoRefresh(true);
  // These calls go straight to the network's handler, while Locate takes the way through the pool
  // and its listeners.
  network->OnSamplePoolNotification(Vantor::File::kChanged, L"a", L"b");
  network->OnSamplePoolNotification(static_cast<Vantor::File::ResourcePoolNotification>(3), L"a", L"b");
  app.OnTimer();
  EXPECT_TRUE(document.relocated.empty()) << "kinds 0 and 3 add nothing";

  Locate(L"/old/kick.wav", L"/new/kick.wav");
  network->OnSamplePoolNotification(Vantor::File::kDiscarded, L"/old/snare.wav", L"");
  EXPECT_TRUE(document.relocated.empty()) << "they wait for the tick";
  app.OnTimer();
  // A located file comes with its new path, a discarded one with an empty path. Both reach the
  // document in one call and share one undo step.
  EXPECT_EQ(document.relocated, (std::vector<std::pair<std::wstring, std::wstring>>{
                                    {L"/old/kick.wav", L"/new/kick.wav"}, {L"/old/snare.wav", L""}}));
  ASSERT_EQ(network->GetNumItem(), 1u);
  EXPECT_EQ(Text(Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))),
            L"Resolve Missing Files");

  // A tick with nothing collected must not hand on the old entries again.
  app.OnTimer();
  EXPECT_EQ(document.relocated.size(), 2u) << "the table went with its tick";

  network->EnableAutoRefresh(false);
  Locate(L"/old/hat.wav", L"/new/hat.wav");
  app.OnTimer();
  EXPECT_EQ(document.relocated.size(), 2u) << "without auto-refresh the pool is not watched";
}

TEST_F(PoolNotificationTest, AReloadThatMovesNothingIsHandedOnWithoutAStep) {
  Document& document = AddDocument();
  network->EnableAutoRefresh(true);
  // Old and new path are equal, which is how a reload in place looks.
  network->OnSamplePoolNotification(Vantor::File::kLocated, L"/lib/styles.txt", L"/lib/styles.txt");
  app.OnTimer();
  // Every reload used to leave a "Resolve Missing Files" step to undo.
  EXPECT_EQ(document.relocated,
            (std::vector<std::pair<std::wstring, std::wstring>>{{L"/lib/styles.txt", L"/lib/styles.txt"}}))
      << "the modules load it again";
  EXPECT_EQ(network->GetNumItem(), 0u);

  // With a resource that moved in the same tick the step is recorded.
  network->OnSamplePoolNotification(Vantor::File::kLocated, L"/lib/styles.txt", L"/lib/styles.txt");
  Locate(L"/old/kick.wav", L"/new/kick.wav");
  app.OnTimer();
  // One entry from the first tick and two from this one: the reload is handed on together with the
  // move.
  EXPECT_EQ(document.relocated.size(), 3u);
  ASSERT_EQ(network->GetNumItem(), 1u);
  EXPECT_EQ(Text(Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))),
            L"Resolve Missing Files");
  network->EnableAutoRefresh(false);
}

}  // namespace
}  // namespace Nodal::Testing
