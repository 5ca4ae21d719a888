#pragma once

// The labelled-row types by name alone, for code that only names them (the
// style registries key their stylers by type).

namespace ORV {

/// A row of a name label (Key) and a value widget (Value) in a Container.
template <class Container, class Value, class Key>
class Property;
/// A row container that opens a popup menu when clicked.
class Popup;

}  // namespace ORV
