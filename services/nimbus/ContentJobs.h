#pragma once

#include "framework/core/Object.h"

namespace Plexa::Nimbus {

/// The content panel's background job that gathers what a publication
/// sends. Its class record's key is the key of its name, 0xB18A5F25.
class CollectData : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CollectData, Vantor::Object, "CollectData")
};

/// The content panel's background job that sends a publication. Its class
/// record's key is the key of its name, 0x5B04E736.
class PublishData : public Vantor::Object {
  VANTOR_OBJECT_CLASS(PublishData, Vantor::Object, "PublishData")
};

}  // namespace Plexa::Nimbus
