/*
 * The web address under the caret of an editor view: whether there is one
 * (the popups show their link items then), the address itself, and the
 * Copy Link and Open Link commands. An address is the run of URL characters
 * around the caret that begins "http:" or "https:", or "//" right after a
 * quote.
 */
#pragma once

#include <QString>

#include <cstdint>

class QObject;
class TPYXQEForm;

namespace qx::editing {

// Flag of getLinkAtCaret and the commands: leave character references in
// the address as they are.
inline constexpr uint32_t kLinkKeepReferences = 0x1;

// Whether an address begins at or before the caret of the editor component.
bool isLinkAtCaret(QObject *component);

// The address around the caret (empty when there is none): "https:" goes in
// front of a "//" address; an unquoted address loses one trailing "." and
// then one trailing ")"; character references are decoded unless
// kLinkKeepReferences or the view shows a style sheet.
QString getLinkAtCaret(QObject *component, uint32_t flags);

// Puts the address on the clipboard and shows "Copied: " and it.
void copyLinkAtCaret(TPYXQEForm &form, QObject *component, uint32_t flags);
// Opens the address with the engine's opener of URLs.
void openLinkAtCaret(TPYXQEForm &form, QObject *component, uint32_t flags);

} // namespace qx::editing
