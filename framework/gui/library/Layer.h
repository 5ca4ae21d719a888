#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/StaticItem.h"
#include "framework/gui/render/LayerProperties.h"
#include "framework/gui/tree/Geometry.h"

namespace Vantor::GLX {

class Object;
class Style;

namespace Core {
struct Matrix;
}

namespace Detail {

/// One entry of a style's "bg" or "fg" list, such as "Fill(colour: 242)":
/// made once when the style compiles and shared, unchanged, by every object
/// and every compiled style that uses it. What differs per object lives in
/// the state the layer makes for it (CreateState), which a stateful renderer
/// keeps and hands back to the layer in each pass; a layer that reads object
/// data says so (NeedsState).
///
/// Kinds register by name (Layer::Class); Create makes the layer a name
/// stands for, or the null layer for a name no enabled kind has.
class Layer : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Layer, Vantor::Object, "GLX::Detail::Layer")
 public:
  /// Makes the layer of one kind from the style being compiled (some kinds
  /// look resources up in it) and the properties of its layer string. The
  /// caller retains the result.
  using CreateFn = const Layer& (*)(const Style& style, const PropertyTable& properties);
  class Class;

  /// The layer of the kind registered under name, or the null layer.
  static const Layer& Create(Key32 name, const Style& style, const PropertyTable& properties);

  bool NeedsState() const noexcept { return mNeedsState != 0; }

  /// The state of object for this layer; the shared empty object by default.
  /// The caller retains it.
  virtual Vantor::Object& CreateState(GLX::Object& object) const;
  /// What the layer needs of the measure pass: at least needed, and flag.
  virtual void OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& needed, bool& flag) const;
  /// What the layer needs of the align pass, in value.
  virtual void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float& value) const;
  /// Draws the layer over size with object's state; changed is the object's
  /// changed mark.
  virtual void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const = 0;

 protected:
  constexpr explicit Layer(bool needsState = false) noexcept : mNeedsState(needsState ? 1 : 0) {}

 private:
  unsigned char mNeedsState;
};

/// The layer of unknown and disabled kinds: it draws nothing and takes no
/// space.
class NullLayer final : public Layer {
  VANTOR_OBJECT_CLASS(NullLayer, Layer, "GLX::Detail::NullLayer")
 public:
  constexpr NullLayer() noexcept = default;

  /// g_nulllayer, whatever the style and properties.
  static const Layer& Create(const Style& style, const PropertyTable& properties);

  void OnDraw(Core::Matrix&, const Size&, Vantor::Object&, bool) const override {}
};

/// The one null layer; never freed.
extern constinit NullLayer g_nulllayer;

/// The registration of one layer kind; declare one as a static beside the
/// kind and Append it at start-up, before the first GUI library: the list
/// keeps the order of appending. Each GUI library builds its name lookup
/// from the enabled records (a later record of a name wins), so switching a
/// kind off takes effect with the next library.
///
///   | field   | meaning                                    |
///   |---------|--------------------------------------------|
///   | next    | the record registered after this one       |
///   | name    | the kind's name in layer strings, a view   |
///   | create  | the kind's creation function               |
///   | enabled | 1 at start; 0 leaves the kind out          |
class Layer::Class : public Vantor::Detail::StaticItem<Class> {
 public:
  Class(CStringView name, CreateFn create) noexcept : StaticItem(Unlisted{}), mName(name), mCreate(create) {}
  /// A record made before any dynamic initialisation (constinit), so that a
  /// start-up running in another file's static initialisation finds it.
  template <unsigned int kLength>
  constexpr Class(const char (&name)[kLength], CreateFn create) noexcept
      : StaticItem(Unlisted{}), mName(name, kLength - 1), mCreate(create) {}

  /// Lists the kind after those appended before it; once only.
  void Append() noexcept { Link(); }

  CStringView GetName() const noexcept { return mName; }
  CreateFn GetCreate() const noexcept { return mCreate; }

  unsigned char enabled = 1;

 private:
  CStringView mName;
  CreateFn mCreate;
};

/// The creation functions of the enabled kinds by the key of their names.
using LayerFactory = Sequence<Key32, Layer::CreateFn, StandardCompare, true>;

/// Appends the toolkit's own kinds after those listed so far, once; the
/// layer catalogue sets it as it loads (appending nothing until then).
extern void (*gAppendToolkitLayerKinds)() noexcept;

/// Fills factory from the registered kinds that are enabled, the toolkit's
/// own appended first where the program has not yet done so.
void BuildLayerFactory(LayerFactory& factory);

}  // namespace Detail

}  // namespace Vantor::GLX

template <>
Vantor::GLX::Detail::Layer* Vantor::Detail::NullInstance<Vantor::GLX::Detail::Layer>::instance;
