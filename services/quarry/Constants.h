#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/system/DebugNamespace.h"

namespace Quarry {

/// The record store's debug namespace, "Quarry".
extern Vantor::Debug::Namespace log;

/// The name of the null namespace; its key is the domain of the null database.
inline constexpr Vantor::WStringView kNullDomain{L"null", 4};
inline constexpr Vantor::Key32 kNullClass{"null"};
/// The folder name of the store's shared files.
inline constexpr Vantor::WStringView kQuarry{L"Quarry", 6};

/// Activity texts a database shows while it is busy.
inline constexpr Vantor::WStringView kContactingServer{L"Contacting server", 17};
inline constexpr Vantor::WStringView kInitalising{L"Initalising", 11};
inline constexpr Vantor::WStringView kSynchronising{L"Synchronising", 13};

/// Sub-folders of a namespace's store folder.
inline constexpr Vantor::WStringView kSchemaDir{L"schema", 6};
inline constexpr Vantor::WStringView kDatabaseDir{L"db", 2};
inline constexpr Vantor::WStringView kContentDir{L"content", 7};

}  // namespace Quarry
