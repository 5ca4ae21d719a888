#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/resources/Item.h"

namespace ORV {

/// The service terms the login pages show before the user goes on: UTF-8
/// text, the first line the title, each further line a paragraph.
extern Vantor::Resources::Item CloudServicesTerms;
extern Vantor::Resources::Item UserAccountTerms;

/// A terms text read for showing.
struct Terms {
  Vantor::WString title;
  Vantor::Array<Vantor::WString> paragraphs;
  /// The Key32 of the whole text: another text is another version.
  Vantor::Key32 version;
};

/// Reads text: the first line is the title; every further line that is not
/// empty is a paragraph, a leading "[...]" (up to the first "]") and the
/// spaces after it dropped. Line ends may be "\n" or "\r\n".
Terms ReadTerms(Vantor::ArrayViewOfType<const unsigned char> text);
/// ReadTerms of the item's content.
Terms ReadTerms(const Vantor::Resources::Item& item);

}  // namespace ORV
