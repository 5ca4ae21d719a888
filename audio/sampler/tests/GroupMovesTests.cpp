#include "audio/sampler/tests/SamplerTesting.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/GroupOrder.h"

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Group moves as a re-slice makes them: every group placed in turn, new ones
// made and placed between, some discarded, in one undo step. The step's bytes
// and the state after it are compared with those the one-move-at-a-time code
// wrote (tests/data/group_moves_*.bin; KERF_UPDATE_REFERENCES=1 writes them),
// and the module's components must follow the group order, whether each
// move orders them or a GroupOrder does once at its end. Random moves,
// appends and removals keep every group where a plain list puts it.

namespace Sampler::Testing {
namespace {

using ByteVector = std::vector<unsigned char>;

constexpr unsigned int kGroups = 12;

ByteVector ToVector(const Vantor::Array<unsigned char>& array) {
  return ByteVector(array.GetData(), array.GetData() + array.GetSize());
}

ByteVector Reference(const std::string& name, const ByteVector& made) {
  const std::string path = std::string(KERF_SAMPLER_TEST_DATA) + "/" + name;
  if (const char* update = std::getenv("KERF_UPDATE_REFERENCES"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(made.data()),
                                                static_cast<std::streamsize>(made.size()));
  }
  std::ifstream file(path, std::ios::binary);
  return ByteVector(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class GroupMoves : public SamplerTest, public ::testing::WithParamInterface<bool> {
 protected:
  GroupMoves() {
    while (Component().GetGroups().GetCount() < kGroups) Group::Create(engine);
    // Each group told apart in the state by its output.
    unsigned int bus = 0;
    for (Group& group : Component().GetGroups()) group.SetOutput(static_cast<std::uint8_t>(bus++ % 8));
  }

  ByteVector Chunk() const {
    Vantor::Array<unsigned char> chunk;
    Vantor::Data::Encoder encoder(chunk);
    engine.OnEncodeChunk(encoder);
    return ToVector(chunk);
  }
  ByteVector NewestStepBytes() const { return ToVector(network->GetOlder(*network->GetCurrent())->GetBytes()); }

  std::vector<Group*> Groups() const {
    std::vector<Group*> groups;
    for (Group& group : Component().GetGroups()) groups.push_back(&group);
    return groups;
  }

  /// Whether the module's last components, in the order walks visit them,
  /// are every group's four parts in group order.
  bool PartsFollowGroups() const {
    std::vector<const Nodal::Component*> walked;
    for (const Nodal::Component& component : engine.GetComponents()) walked.push_back(&component);
    std::vector<const Nodal::Component*> expected;
    for (const Group& group : Component().GetGroups())
      for (const Nodal::Component* part : GroupImpl::Of(group).GetParts()) expected.push_back(part);
    if (walked.size() < expected.size()) return false;
    return std::equal(expected.begin(), expected.end(), walked.end() - static_cast<long>(expected.size()));
  }

  /// Reverses the groups one move at a time, puts two new groups between
  /// them and discards three, as one undo step; held, under a GroupOrder.
  void Reslice(bool held) {
    const Nodal::Transaction step(*network, Vantor::WStringView(L"Reslice", 7));
    std::optional<Sampler::GroupOrder> order;
    if (held) order.emplace(engine);
    const std::vector<Group*> old = Groups();
    std::vector<Group*> placed(old.rbegin(), old.rend());
    placed.insert(placed.begin() + 4, &Group::Create(engine));
    placed.insert(placed.begin() + 9, &Group::Create(engine));
    for (unsigned int i = 0; i + 3 < placed.size(); ++i) placed[i]->SetIndex(i);
    for (unsigned int i = static_cast<unsigned int>(placed.size()) - 3; i < placed.size(); ++i)
      placed[i]->Discard(false);
  }
};

TEST_P(GroupMoves, ResliceRecordsTheStepAndLeavesTheStateTheOneMoveAtATimeCodeDid) {
  const ByteVector before = Chunk();
  Reslice(GetParam());
  const ByteVector after = Chunk();
  const ByteVector step = NewestStepBytes();
  EXPECT_TRUE(PartsFollowGroups());
  EXPECT_EQ(step, Reference("group_moves_step.bin", step));
  EXPECT_EQ(after, Reference("group_moves_chunk.bin", after));

  network->Undo();
  EXPECT_EQ(Chunk(), before);
  EXPECT_TRUE(PartsFollowGroups());
  network->Redo();
  EXPECT_EQ(Chunk(), after);
  EXPECT_TRUE(PartsFollowGroups());
}

INSTANTIATE_TEST_SUITE_P(EachMoveOrOnceAtTheEnd, GroupMoves, ::testing::Bool());

TEST_F(GroupMoves, RandomMovesAppendsAndRemovalsKeepEveryGroupWhereAPlainListPutsIt) {
  std::vector<Group*> model = Groups();
  std::mt19937 random(146);
  for (int step = 0; step < 600; ++step) {
    const unsigned int count = static_cast<unsigned int>(model.size());
    const unsigned int choice = random() % 10;
    if (choice == 0) {
      model.push_back(&Group::Create(engine));
    } else if (choice == 1 && count > 2) {
      const auto gone = model.begin() + static_cast<long>(random() % count);
      (*gone)->Discard(false);
      model.erase(gone);
    } else {
      // Mostly near the last move, as a re-slice makes them; sometimes anywhere, past the end too.
      const unsigned int from = random() % count;
      const unsigned int to = random() % (count + 2);
      Group* moved = model[from];
      moved->SetIndex(to);
      model.erase(model.begin() + from);
      model.insert(model.begin() + std::min<unsigned int>(to, count - 1), moved);
    }
    ASSERT_EQ(Groups(), model) << "step " << step;
    const unsigned int probe = random() % model.size();
    ASSERT_EQ(Component().PositionOf(*model[probe]), probe) << "step " << step;
  }
  EXPECT_TRUE(PartsFollowGroups());
}

}  // namespace
}  // namespace Sampler::Testing
