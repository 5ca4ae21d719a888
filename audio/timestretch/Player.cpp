#include "audio/timestretch/Player.h"

namespace Chrona {

Player::~Player() = default;

}  // namespace Chrona
