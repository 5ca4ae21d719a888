/*
 * Edits one row of the modulation matrix across the selected groups, and converts between stored
 * amounts and the normalised values that are shown. The focus decides which row is meant: its
 * connection n is compared with connection n of each selected matrix, and those on the same route
 * are changed with it. Edits of an existing row fetch the connection, change the copy and write it
 * back through an Edit. The source and destination setters and AddModulator open a transaction
 * first, while SetAmount works on an Edit its caller already holds.
 */
#include "instrument/ui/ModulationEdits.h"

#include "audio/network/ParamAllocation.h"
#include "audio/network/Transaction.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"

#include <cmath>

namespace Sampler {

namespace {

// The enabled flag and the amount are left out, so rows that differ only in those still count as
// the same route.
bool SameRoute(const Nodal::Matrix::Connection& a, const Nodal::Matrix::Connection& b) noexcept {
  return a.source == b.source && a.destination == b.destination;
}

}  // namespace

Nodal::Matrix::Component* GetMatrix(ModuleSelection& selection, Vantor::Object& object) {
  return static_cast<Nodal::Matrix::Component*>(selection.OnGetComponent(object, Nodal::Matrix::Component::kObjectType));
}

Group* GetFocusGroup(ModuleSelection& selection) {
  Vantor::Object* focus = selection.GetFocus();
  return focus && focus->IsA<Group>() ? static_cast<Group*>(focus) : nullptr;
}

Nodal::Matrix::Component* GetFocusMatrix(ModuleSelection& selection) {
  Vantor::Object* focus = selection.GetFocus();
  return focus ? GetMatrix(selection, *focus) : nullptr;
}

// The position also encodes the effect slot: GetDestinationName takes p / 2 as the slot, so
// position 5 belongs to slot 2.
int FindFxDestination(Vantor::Key32 destination) noexcept {
  for (int p = 0; p < 8; ++p)
    if (kDstFX[p] == destination) return p;
  return -1;
}

MatrixTargets GetMatrixTargets(ModuleSelection& selection, const Nodal::Matrix::Component& component,
                               unsigned int n) {
  MatrixTargets targets;
  // A row past the end gives an empty list, which turns the callers' loops into no-ops.
  if (n >= component.GetNumConnection()) return targets;
  const Nodal::Matrix::Connection& edited = component.GetConnection(n);
  for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection()) {
    Nodal::Matrix::Component* matrix = GetMatrix(selection, *object);
    // Selected groups may have fewer rows than the focus, so n is checked against each matrix
    // before its connection is read.
    if (matrix && n < matrix->GetNumConnection() && SameRoute(matrix->GetConnection(n), edited))
      targets.Append(matrix);
  }
  return targets;
}

void AddModulator(ModuleSelection& selection, Vantor::Key32 source, Vantor::Key32 destination) {
  MatrixTargets matrices;
  for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection())
    if (Nodal::Matrix::Component* matrix = GetMatrix(selection, *object)) matrices.Append(matrix);
  // The transaction below takes its network from the first matrix, so there must be one.
  if (matrices.GetSize() == 0) return;
  const Nodal::Transaction transaction(matrices[0]->GetModule().GetNetwork(), L"Add Modulator");
  // kNewAmount is stored as a raw amount, not a normalised one: on a destination of range 1,
  // GetAmount reads it as cbrt(0.5), about 0.79.
  const Nodal::Matrix::Connection connection{true, source, destination, kNewAmount};
  for (Nodal::Matrix::Component* matrix : matrices) matrix->AddConnection(connection);
}

void SetSource(ModuleSelection& selection, unsigned int n, Vantor::Key32 source) {
  Nodal::Matrix::Component* focus = GetFocusMatrix(selection);
  if (!focus) return;
  const Nodal::Module::Transaction transaction(focus->GetModule(), L"Set Modulation Source");
  // Found before any change: a changed row no longer matches the others.
  for (Nodal::Matrix::Component* target : GetMatrixTargets(selection, *focus, n)) {
    const Vantor::Reference<Nodal::Matrix::Component::Edit> edit = target->Begin(n);
    // The whole connection is copied, so its destination, amount and enabled flag survive the
    // change of source.
    Nodal::Matrix::Connection connection = target->GetConnection(n);
    connection.source = source;
    target->SetConnection(*edit, connection);
  }
}

void SetDestination(ModuleSelection& selection, unsigned int n, Vantor::Key32 destination) {
  Nodal::Matrix::Component* focus = GetFocusMatrix(selection);
  if (!focus) return;
  const Nodal::Module::Transaction transaction(focus->GetModule(), L"Set Modulation Destination");
  // This transaction encloses the one that each per-component call opens, which keeps all the
  // groups in one step.
  for (Nodal::Matrix::Component* target : GetMatrixTargets(selection, *focus, n))
    SetDestination(*target, n, destination);
}

void SetDestination(Nodal::Matrix::Component& component, unsigned int n, Vantor::Key32 destination) {
  if (n >= component.GetNumConnection()) return;
  const Nodal::Module::Transaction transaction(component.GetModule(), L"Set Modulation Destination");
  const Vantor::Reference<Nodal::Matrix::Component::Edit> edit = component.Begin(n);
  // Each component scales its own amount with its own map, so groups with different amounts on the
  // same route keep their differences.
  component.SetConnection(*edit, SetDestination(component.GetMap(), component.GetConnection(n), destination));
}

Nodal::Matrix::Connection SetDestination(const Nodal::Matrix::Map& map, const Nodal::Matrix::Connection& connection,
                                         Vantor::Key32 destination) {
  Nodal::Matrix::Connection changed = connection;
  changed.destination = destination;
  // Range 12 to range 48 turns an amount of 6 into 24: both are half the range, so GetAmount reads
  // the same before and after. The old range is looked up through connection, because changed
  // already holds the new destination.
  changed.amount =
      connection.amount * map.GetDestByID(destination).range / map.GetDestByID(connection.destination).range;
  return changed;
}

void SetAmount(Nodal::Matrix::Component& component, Nodal::Matrix::Component::Edit& edit, float value) {
  if (edit.GetIndex() >= component.GetNumConnection()) return;
  Nodal::Matrix::Connection connection = component.GetConnection(edit.GetIndex());
  // The cube keeps the sign: with a range of 12, 0.5 is stored as 0.125 x 12 = 1.5 and -0.5 as
  // -1.5. The value is not clamped here.
  connection.amount = value * value * value * component.GetMap().GetDestByID(connection.destination).range;
  component.SetConnection(edit, connection);
}

float GetAmount(const Nodal::Matrix::Component& component, unsigned int n) {
  if (n >= component.GetNumConnection()) return 0.0f;
  const Nodal::Matrix::Connection& connection = component.GetConnection(n);
  // cbrt keeps the sign, so negative amounts come back negative.
  return std::cbrt(connection.amount / component.GetMap().GetDestByID(connection.destination).range);
}

Vantor::WString GetDestinationName(const Group& group, Vantor::Key32 destination) {
  const int p = FindFxDestination(destination);
  if (p < 0) return Vantor::WString(group.GetMatrix().GetMap().GetDestByID(destination).name);
  const Nodal::VoiceFX::Component& effects = group.GetVoiceFX();
  const Nodal::VoiceFX::Type& type =
      effects.GetMap().GetTypeByID(Nodal::VoiceFX::GetSlot(effects, static_cast<unsigned int>(p) / 2).type);
  Vantor::WString name(type.name);
  // A map may give its types no parameters at all.
  if (type.parameters.GetSize() == 0) return name;
  // In slot 2, positions 4 and 5 name the first and second parameter of a two-parameter type; with
  // a single parameter the remainder is 0 and both name that one.
  const unsigned int parameter = static_cast<unsigned int>(p) % type.parameters.GetSize();
  name.Append(L' ');
  name.Append(type.parameters[parameter]->GetName().GetView());
  return name;
}

}  // namespace Sampler
