/*
 * The browser panel's rules that need no browser: which documents and
 * addresses may be previewed and which navigations are allowed.
 */
#pragma once

#include <QString>
#include <QUrl>

namespace browserpolicy {

// The extension of a file name or address (without the dot, lower case);
// a trailing language code (".en", ".de-at") is skipped when another
// extension comes before it. Empty when there is none.
QString previewExtension(const QString &name);

// Whether `extension` is in the comma-separated list (any case, blanks
// around the entries ignored).
bool extensionListed(const QString &extension, const QString &list);

// True for an absolute local file path ("/...", "C:\...", "\\server\...")
// or a file: URL.
bool isLocalFileText(const QString &text);

// Addresses the browser may be sent to: anything but a local file whose
// extension is not in the preview list.
bool canPreviewAddress(const QString &text, const QString &previewExtensions);

// A navigation of the browser: local files are refused, except the preview
// copy (and places inside it).
bool navigationAllowed(const QUrl &url, const QString &previewCopyPath);

// The address typed into the address box as a URL: a local path becomes a
// file: URL, a bare host name gets "http://".
QUrl addressToUrl(const QString &text);

} // namespace browserpolicy
