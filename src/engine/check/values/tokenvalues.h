/*
 * Attribute values made of keywords: autocomplete's autofill tokens (and
 * which fields suit which controls), an iframe's sandbox keywords and
 * allow policy, accesskey's keys, and the names of custom data attributes.
 * Each check takes the value as written (UTF-8) and answers why it is wrong,
 * empty when it is fine.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/values/datetimes.h"

#include <string>
#include <string_view>

namespace qx::engine {

/// The autocomplete value of a control: "textarea", "select", or an input's type ("text", "hidden"...).
std::u16string autocompleteFault(std::string_view value, std::string_view control);

/// Whether an input of this type may have autocomplete at all.
bool inputTakesAutocomplete(std::string_view type);

/// The sandbox keywords of an iframe; a warning for a pair that undoes the sandbox.
ValueVerdict checkSandbox(std::string_view value);

/// The permissions policy of an iframe's allow.
std::u16string allowFault(std::string_view value);

/// The keys of accesskey: single characters, each once.
std::u16string accesskeyFault(std::string_view value);

/// A custom data attribute's whole name ("data-x"): why it cannot be written in XML.
std::u16string customDataNameFault(std::string_view name);

} // namespace qx::engine
