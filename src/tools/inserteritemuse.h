/*
 * What using an inserter item does, apart from the window: the texts it
 * inserts (the caret marker, Shift, XHTML empty tags, the placeholder that
 * keeps an empty line's indentation) and the program a shell item starts
 * with its expanded arguments, or the reason it cannot.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class ticlass;

namespace inserters {

// The insertion an item asks for.
struct ItemInsertion {
    QString start;
    QString end;
    // Insertion flags (insertion::k*).
    uint32_t flags = 0;
    // The item's per-line texts apply (the text had a caret marker).
    bool withItem = false;
};

// The insertion of an item with an insert text (none otherwise). xhtml: the
// current document is XHTML; shift: Shift is held; selection: the view has
// a selection.
std::optional<ItemInsertion> itemInsertion(const ticlass &item, bool xhtml, bool shift, bool selection);

// What a shell item needs of the current document and view.
struct ShellContext {
    bool hasDocument = false;
    // The document's URL when it came from the web, else its file path.
    QString urlOrPath;
    // The selected text of the active editor view; none without such a view.
    std::optional<QString> selectedText;
    // The folder the engine gives as the site root of a local path; empty
    // when it gives none.
    std::function<QString(const QString &path)> rootFolderOf;
};

struct ShellCommand {
    QString program;
    QStringList arguments;
    // Why nothing may run; empty when it may.
    QString reason;
};

// Splits the parameters into arguments (quotes group, as a shell would, but
// no shell runs), then expands in each "%%" to "%", "%1" to the document's
// URL or path and "%2" to the selected link resolved against it. With shell
// flag 1 a file that %1 or %2 names must exist.
ShellCommand expandShellItem(const QString &program, const QString &parameters, int32_t shellFlags,
                             const ShellContext &context);

} // namespace inserters
