/*
 * Builds the class record: the base receives the fixed chunk version, then configure fills
 * mConfig, after all members are initialised.
 */
#include "audio/sampler/Class.h"

namespace Sampler {

Class::Class(std::uint32_t id, Vantor::WStringView name, Vantor::Key32 key, std::uint32_t version,
             Vantor::WStringView extension, ConfigFn configure, Vantor::Key32 componentKey)
    : Plexa::Engine::Class(id, name, key, version, kChunkVersion, extension, componentKey), mConfigure(configure) {
  mConfigure(mConfig);
}

}  // namespace Sampler
