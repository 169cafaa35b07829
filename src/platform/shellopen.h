/*
 * Opening documents, addresses and help topics with the desktop, and
 * starting programs. Everything goes through two replaceable functions, so
 * tests can see what would be opened or started without a desktop: a URL
 * opener (default: QDesktopServices) and a program starter (default:
 * QProcess::startDetached with an argument list, never a shell string).
 * Help topics are HTML files in the shipped share/help folder.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace qx::platform {

// Hands a URL to a viewer; true when that worked.
using UrlOpener = std::function<bool(const QUrl &)>;
// Starts a program with its arguments, detached; true when it started.
using ProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

// Test seams: replace the opener or the starter (empty restores the
// default). Thread-safe.
void setUrlOpenerForTests(UrlOpener opener);
void setProgramStarterForTests(ProgramStarter starter);

// Opens a URL with the desktop's handler.
bool openUrl(const QUrl &url);
// The URL of a document text: a text with a scheme of two or more letters
// ("https:", "file:", "mailto:") as it is, anything else as a local path.
// Invalid for an empty text.
QUrl documentUrl(const QString &document);
// Opens a document text (see documentUrl); false for an empty text.
bool openDocument(const QString &document);
// Starts a program with an argument list.
bool startProgram(const QString &program, const QStringList &arguments);
// A help topic name is a plain file name: no path separator and no "..",
// so a caller cannot reach files outside the help folder.
bool isSafeHelpTopicName(const QString &name);
// The file URL of a help topic in share/help ("topic.htm", optionally with
// "#fragment"); for a topic the folder does not hold, its index.htm with
// the query "missing=topic.htm". Invalid when the name holds a path
// separator or "..", or neither file exists.
QUrl helpTopicUrl(const QString &topic);
bool openHelpTopic(const QString &topic);
// Whether the URL is a file of the shipped help folder (the program's own
// pages, which its browser panel may show from their place).
bool isHelpPage(const QUrl &url);

} // namespace qx::platform
