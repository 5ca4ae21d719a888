/*
 * Defines the type counter, zero before any dynamic initialiser increments it.
 */
#include "framework/core/TypeIndex.h"

namespace Vantor::Detail {

unsigned int RunTimeTypeCounter::value = 0;

}  // namespace Vantor::Detail
