#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "instrument/ui/MainView.h"
#include "product/editor/tests/PageTesting.h"
#include "services/quarry/View.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <gtest/gtest.h>

// The main view's session record on a Kerf instance: what reading a stored
// record leaves in the global settings.

namespace Kerf::Editor::Testing {
namespace {

using Repository = Quarry::View::Repository;

using MainViewSessionTest = PageTest;

// A stored record is checked whole before any of it is read. The check read
// the content pane's part into a scratch store view, which kept the
// repository it had read as the open one in the settings as it ended, for a
// record then refused as well.
TEST_F(MainViewSessionTest, CheckingAStoredRecordLeavesTheOpenRepositoryAsItWas) {
  KerfInstance& kerf = NewInstance();
  const Vantor::Reference<Plexa::MainView> view = Plexa::MainView::Create(kerf, kerf.GetEngine());
  Vantor::File::PropertySet& settings = ORV::global->GetSettings();
  const Repository kept{Vantor::Key32("local"), Vantor::Key32(1u)};
  Quarry::View::WriteOpenRepository(settings, kept);

  // The preferences' two bytes and a content pane's part naming another
  // repository, then nothing: a record cut short, which is refused.
  Vantor::Array<unsigned char> record;
  Vantor::Data::Encoder encoder(record);
  Vantor::Data::Encode(encoder, std::uint8_t{0});
  Vantor::Data::Encode(encoder, std::uint8_t{0});
  Quarry::View::WriteState(encoder, {Vantor::Key32("Nimbus"), Vantor::Key32(0x1234u)}, Quarry::View::States());
  // Set as a host sets a state, which the main view reads when decoded.
  Vantor::File::PropertySet stored;
  ORV::StoreSetting(stored, Plexa::MainView::kMainViewStateKey, std::move(record));
  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder stateEncoder(state);
  stored.Encode(stateEncoder);
  Vantor::Data::Decoder decoder(state.GetView());
  ASSERT_TRUE(kerf.GetSettings().Decode(decoder));

  Repository open;
  ASSERT_TRUE(Quarry::View::ReadOpenRepository(settings, open));
  EXPECT_EQ(open, kept);
}

}  // namespace
}  // namespace Kerf::Editor::Testing
