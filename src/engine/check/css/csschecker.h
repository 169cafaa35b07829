/*
 * The engine's own CSS check: a small tokenizer over a style sheet, the
 * contents of a <style> element or a style attribute. It reports unbalanced
 * braces, brackets and parentheses, unterminated comments, strings and
 * url(), declarations without ":" or value, unknown at-rules and properties,
 * an @import after other rules, properties set twice in one block (but for a fallback right before its
 * newer form), names an at-rule such as @font-face does not take, and
 * values their property or descriptor does not take (CssValueMatcher); the
 * queries of @media, @container and @import, the preludes of @layer,
 * @property, @keyframes and its keyframes, the descriptors a @property
 * needs, and selectors (cssselectors.h); and it
 * collects url() and @import links. Style rules may
 * nest, and a group rule (@media, @supports...) nested in one holds
 * declarations too.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/checker.h"
#include "engine/check/messagesink.h"

namespace qx::engine {

enum class CssSource {
    StyleSheet,   ///< rules (a style sheet or a <style> element)
    Declarations, ///< a style attribute: declarations only, references allowed
};

/// Checks the document's text in [begin, end) as CSS; message positions are
/// document positions. links (may be null) receives url() and @import links.
/// The check ends early once budget (may be null) is gone.
void checkCss(MessageSink &sink, size_t begin, size_t end, CssSource source, std::vector<CheckLink> *links,
    CheckBudget *budget = nullptr);

} // namespace qx::engine
