#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Object.h"
#include "product/engine/BatchImport.h"

namespace ORV {
class Wizard;
}

namespace Kerf {

class Engine;

/// The end of an import started from an import page, called once by the
/// importer: on success the main view's file browser shows the presets and
/// the wizard closes; on failure the wizard shows "Import Failed" with the
/// importer's text and a way back to a new page. The wizard is held weakly:
/// it holds the job, which holds this. Nothing happens once the GUI or the
/// wizard has gone. Main thread.
class BatchImportCompletion {
 public:
  BatchImportCompletion(ORV::Wizard& wizard, Engine& engine, BatchImport kind, Vantor::WStringView browsePath);

  void operator()(bool success, Vantor::WStringView message) const;

 private:
  void Succeeded(ORV::Wizard& wizard) const;
  void Failed(ORV::Wizard& wizard, Vantor::WStringView message) const;

  Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> mWizard;
  /// Lives as long as the wizard: both belong to one editor window.
  Engine* mEngine;
  BatchImport mKind;
  Vantor::WString mBrowsePath;
};

}  // namespace Kerf
