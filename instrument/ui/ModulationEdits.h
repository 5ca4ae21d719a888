#pragma once

#include "audio/network/MatrixComponent.h"
#include "audio/network/MatrixMap.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "instrument/ui/Selection.h"

// The edits of the modulation matrix that the sampler views make, each on
// every selected group at once. An edit of connection n reaches the groups
// whose connection n has the same source and destination as the one edited
// (GetMatrixTargets), so rows that differ between groups stay apart.
//
// Amounts are shown normalised: v in -1..1 is the amount v^3 x the
// destination's range, fine near 0 and reaching the range at the ends.

namespace Sampler {

class Group;

using ModuleSelection = Plexa::Selection<Nodal::Module, Vantor::Object>;
using MatrixTargets = Vantor::Array<Nodal::Matrix::Component*>;

/// The amount of a new connection.
inline constexpr float kNewAmount = 0.5f;

/// The matrix component of a selected object, or null when it has none.
Nodal::Matrix::Component* GetMatrix(ModuleSelection& selection, Vantor::Object& object);
/// The focus as a group, or null without one.
Group* GetFocusGroup(ModuleSelection& selection);
/// The focus's matrix component, or null without a focus or a matrix.
Nodal::Matrix::Component* GetFocusMatrix(ModuleSelection& selection);
/// The position (0 to 7) of destination among kDstFX, or -1 when it is none of them.
int FindFxDestination(Vantor::Key32 destination) noexcept;

/// The matrix components of the selection, in selection order, that hold a
/// connection n from the source to the destination of component's connection n.
MatrixTargets GetMatrixTargets(ModuleSelection& selection, const Nodal::Matrix::Component& component,
                               unsigned int n);

/// As one step "Add Modulator": an enabled connection from source to
/// destination (the empty key: none) at kNewAmount in every selected group.
void AddModulator(ModuleSelection& selection, Vantor::Key32 source, Vantor::Key32 destination);
/// As one step "Set Modulation Source": the source of connection n of the
/// focus and of every group that matches it.
void SetSource(ModuleSelection& selection, unsigned int n, Vantor::Key32 source);
/// As one step "Set Modulation Destination": the destination of connection
/// n of the focus and of every group that matches it.
void SetDestination(ModuleSelection& selection, unsigned int n, Vantor::Key32 destination);
/// As one step "Set Modulation Destination": the destination of connection
/// n of component, its normalised amount kept.
void SetDestination(Nodal::Matrix::Component& component, unsigned int n, Vantor::Key32 destination);
/// connection with destination and its amount scaled by the new range over the old.
Nodal::Matrix::Connection SetDestination(const Nodal::Matrix::Map& map, const Nodal::Matrix::Connection& connection,
                                         Vantor::Key32 destination);

/// Writes the normalised value (-1..1) as the amount of edit's connection.
void SetAmount(Nodal::Matrix::Component& component, Nodal::Matrix::Component::Edit& edit, float value);
/// The normalised value of connection n's amount.
float GetAmount(const Nodal::Matrix::Component& component, unsigned int n);

/// What a destination reads as for group: an effect slot's destinations
/// name the slot's type and parameter ("None X" when it is empty), the rest
/// their name in the matrix map.
Vantor::WString GetDestinationName(const Group& group, Vantor::Key32 destination);

}  // namespace Sampler
