/*
 * What an element needs besides valid values of its own attributes: one of
 * a few attributes (a base's href or target, a link's relation and target,
 * a meta's content), an attribute that another one calls for (an area
 * link's alt, an img's src beside its srcset), and content of its own (a
 * title's and an option's text, a ruby's annotation after its text and the
 * "rp" pairs around annotations, a details' one summary first, a figure's
 * one caption first or last, an iframe's nothing), and when an img may go
 * without "alt". Runs on the tree the HTML standard's parser built,
 * or on an XHTML document's.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/html5messages.h"

#include <gumbo.h>

namespace qx::engine {

/// Checks an HTML element written in the page (node is one of GUMBO_NODE_ELEMENT or _TEMPLATE).
void checkElementNeeds(const GumboNode &node, Html5Messages &out);

/// Whether an HTML img may go without "alt": it has a title that is not
/// empty, or it is the only content of the figure around it besides a
/// caption that holds something.
bool imageMayLackAlt(const GumboNode &img);

} // namespace qx::engine
