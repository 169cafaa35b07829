/*
 * Attribute values whose grammar, or whether they may stand at all, depends
 * on the element at hand: responsive images (srcset, sizes, and what a
 * source may have inside a picture or a video), picture's children, media
 * queries, MIME types, dates and times, an input's values by its type,
 * autocomplete, an iframe's sandbox and allow, the content of a pragma
 * (refresh, content-type, X-UA-Compatible), accesskey and the names of
 * custom data attributes, what only a link (an "a" or "area" with "href")
 * takes, an area's coordinates by its shape, a link's disabled (style
 * sheets only), and an image's server-side map inside one. The table of
 * attributes marks these "Contextual" (a pragma's content depends on
 * "http-equiv" and has no row).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/html5messages.h"

#include <gumbo.h>

#include <string_view>

namespace qx::engine {

/// Checks the values of an HTML element written in the page (node is one of GUMBO_NODE_ELEMENT or _TEMPLATE).
void checkValueSyntaxes(const GumboNode &node, Html5Messages &out);

/// Whether value (as written, quotes and all) of attribute is one that needs
/// no check: a letter or digit as accesskey, as navigation links have, and
/// an id without spaces or character references.
bool isPlainValue(std::string_view attribute, std::u16string_view value);

/// Whether an "a" or "area" may not have attribute (a lower-case name), with
/// an "href" or without (href false): "media" never, and what describes a
/// link ("rel", "target"...) only with one.
bool linkAttributeOutOfPlace(std::string_view attribute, bool href);

/// Whether node is an element that may hold neither text nor phrasing elements (a picture).
bool holdsNoText(const GumboNode &node);

} // namespace qx::engine
