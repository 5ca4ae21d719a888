#include "instrument/ui/AssignmentEditorAutomationID.h"

namespace Plexa {

namespace {

using Manager = Engine::AssignmentManager;

bool InUse(const Manager::Assignments& assignments, unsigned int id) {
  return assignments.Search(Manager::Source::Slot(id)) != Manager::Assignments::kNotFound;
}

}  // namespace

unsigned int ChooseAutomationID(const Manager& manager) {
  const Manager::Assignments& assignments = manager.GetAssignments(Manager::kHostAutomation);
  unsigned int candidate = 0;
  // Sources sort by their slot byte, the highest bits of the word.
  if (!assignments.Empty()) candidate = (assignments[assignments.GetSize() - 1].key.GetNumber() + 1) & 0xFFu;
  if (manager.IsValid(Manager::Source::Slot(candidate))) return candidate;
  const unsigned int count = manager.GetNumParameter();
  // With no slot at all the candidate stays, and the manager refuses it.
  if (count == 0) return candidate;
  for (unsigned int id = 0; id < count; ++id)
    if (!InUse(assignments, id)) return id;
  return count - 1;
}

}  // namespace Plexa
