#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/gui/widgets/TextEditBehaviour.h"

namespace Vantor::GLX {

/// Makes the edits inside it one change: the outermost scope that closes on
/// a changed text performs the object's transaction once and appends one
/// undo record from the text as the outermost scope found it. A paste is a
/// scope around Insert, which opens its own. Stack only.
class TextEditBehaviour::TransactionScope {
 public:
  /// The text, caret and selection when the outermost scope opened, kept in
  /// the edited object's bag under its type and the empty key while a scope
  /// is open.
  class State : public Vantor::Object {
    VANTOR_OBJECT_CLASS(State, Vantor::Object, "GLX::TextEditBehaviour::TransactionScope::State")
   public:
    WString text;
    unsigned int caret = 0;
    unsigned int selectionStart = 0;
    unsigned int selectionLength = 0;
    unsigned int depth = 0;
  };

  explicit TransactionScope(TextEditBehaviour& behaviour);
  ~TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;

 private:
  void Close(State& state);

  TextEditBehaviour& mBehaviour;
};

}  // namespace Vantor::GLX
