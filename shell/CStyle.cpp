/*
 * Looks up a row style's two sub-styles once and retains them, with the null style standing in for
 * a missing one.
 */
#include "shell/CStyle.h"

#include "framework/core/NullInstance.h"

namespace ORV {

using namespace Vantor;

namespace {

constexpr Key32 kKeyStyle{"key"};
constexpr Key32 kValueStyle{"value"};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

}  // namespace

CStyle::CStyle(GLX::Style& style)
    : key(style.QueryChildByID(kKeyStyle, NullStyle())), value(style.QueryChildByID(kValueStyle, NullStyle())) {}

CStyle::~CStyle() = default;

}  // namespace ORV
