#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ArrayView.h"

namespace ORV {

/// Which accounts have agreed to which version of the service terms, kept
/// in the shell's global settings: a user who read the terms to their end
/// and signed in is not made to read them again, on that machine, until the
/// terms change. An account is its e-mail address, trimmed and with ASCII
/// capitals folded; a version is the terms text's Key32 (LoginTerms.h).
///
/// The setting kAgreedTerms, a byte array of records, the newest last:
///
/// | offset | size | field                                   |
/// |--------|------|-----------------------------------------|
/// | 0      | 4    | the account's Key32, little-endian      |
/// | 4      | 4    | the terms' version, little-endian       |
///
/// It holds at most kMaxAgreedAccounts records, one per account; a
/// trailing piece shorter than a record is ignored.
inline constexpr Vantor::Key32 kAgreedTerms{"AgreedTerms"};
/// Enough for everyone who shares a machine; the oldest goes first.
inline constexpr unsigned int kMaxAgreedAccounts = 64;

/// Whether the account of email agreed to the terms of version.
bool HasAgreedTerms(Vantor::Data::Dynamic& settings, Vantor::CStringView email, Vantor::Key32 version);
/// Notes that the account of email agreed to the terms of version, in
/// place of the version it agreed to before.
void StoreAgreedTerms(Vantor::Data::Dynamic& settings, Vantor::CStringView email, Vantor::Key32 version);

}  // namespace ORV
