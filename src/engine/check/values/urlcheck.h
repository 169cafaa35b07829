/*
 * URLs in attribute values (href, src, action, cite, ping, itemtype, the
 * value of a URL input...): each is parsed by the URL Standard's parser that
 * the support library shares (support/url), and every validation error it
 * meets is said in one message at the attribute, with what in the value is
 * wrong. A URL a browser would still follow, with a space or a backslash in
 * it, is an error all the same.
 *
 * Relative URLs are parsed against a fixed "http:" base: what a page's base
 * is does not change whether the URL is written well.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/html5messages.h"

#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::engine {

/// What an attribute needs of its URLs. The value may have ASCII spaces
/// around it in every case.
enum class UrlNeed : uint8_t {
    None,       ///< no URL attribute
    Any,        ///< a valid URL, the empty one included
    NonEmpty,   ///< a valid URL, not empty
    Absolute,   ///< empty, or a valid URL with a scheme (a URL input's value)
    AbsoluteSet, ///< one or more absolute URLs separated by spaces (itemtype)
    HttpSet,    ///< "http:" and "https:" URLs separated by spaces, maybe none (ping)
};

/// The need of an attribute of an HTML element (lower-case names); the
/// element's other attributes decide some ("value" of a URL input).
UrlNeed urlNeedOf(std::string_view element, std::string_view attribute, const GumboElement *attributes = nullptr);

/// The need of an attribute of an element that may stand in a run of
/// phrasing markup (no other attribute decides it).
inline UrlNeed urlNeedInRun(std::string_view element, std::string_view attribute)
{
    return urlNeedOf(element, attribute, nullptr);
}

/// Why url (UTF-8, spaces around it allowed) is not a valid URL, in words
/// that can follow "The URL is not valid: "; empty when it is one. The
/// empty URL is valid here.
std::u16string urlFault(std::string_view url);

/// Checks one URL value of attribute on element and adds its error, if it
/// has one, at the attribute (byteOffset, byteSpan in the parser's bytes).
/// The URLs of srcset and the like go through here one by one with need
/// NonEmpty.
void checkUrlValue(std::string_view value, UrlNeed need, std::string_view element, std::string_view attribute,
    size_t byteOffset, size_t byteSpan, Html5Messages &out);

/// Whether a URL attribute's value as the text holds it (quotes included,
/// character references not decoded) surely gives no message: a value with
/// a reference is not known to.
bool urlTextIsClean(std::u16string_view text, UrlNeed need);

} // namespace qx::engine
