/*
 * File-type verbs on the Linux desktop. A verb (say "ValidatePYX") is one
 * .desktop file of ours in $XDG_DATA_HOME/applications that lists the MIME
 * types it serves; each type names the verb's file under [Added Associations]
 * in $XDG_CONFIG_HOME/mimeapps.list, so file managers offer it in their
 * "Open With" menus without taking over the default application. File types
 * the shared MIME database does not know (".htaccess", ".cfm", ...) become
 * types of our own declared in $XDG_DATA_HOME/mime/packages/quillox.xml.
 *
 * Nothing here runs a shell: the program path is written into the Exec line
 * quoted as the desktop entry format asks, and texts holding control
 * characters are refused so they cannot add lines to the files. Every file
 * is rewritten whole through writeFileAtomically; other applications' lines
 * in mimeapps.list are kept as they are.
 */
#pragma once

#include <QString>
#include <QStringList>

namespace qx::platform {

struct DesktopVerb {
    // Verb key ("ValidatePYX"); names the .desktop file.
    QString key;
    // Menu caption; '&' marks of the Windows caption are dropped.
    QString caption;
    // Program to start and its arguments; "%f" stands for the file.
    QString program;
    QStringList arguments;
};

class DesktopAssociations {
public:
    // Uses XDG_DATA_HOME and XDG_CONFIG_HOME (or their defaults below $HOME)
    // as they are when constructed.
    DesktopAssociations();

    QString desktopFilePath(const QString &verbKey) const;
    QString mimeAppsPath() const;
    QString mimePackagePath() const;

    // The MIME type of an extension (".htm"): the shared database's type from
    // our table, else a type of our own declared for it; empty when neither.
    QString typeOfExtension(const QString &extension) const;
    // The description of a type: the database's types always have one; ours
    // have their comment (empty when none was written).
    QString typeDescription(const QString &type) const;
    // Declares `extension` as a file of our own type `type` (created when
    // missing) and gives the type `description` when it has none or when
    // `replaceDescription`. False when the package file cannot be written.
    bool declareOwnType(const QString &type, const QString &extension, const QString &description,
                        bool replaceDescription);
    // Gives our own type a description; false for a database type or a
    // write failure.
    bool setOwnTypeDescription(const QString &type, const QString &description);

    // Adds the verb for a type: the verb's file lists the type (its Exec and
    // Name are rewritten from `verb`) and mimeapps.list names the file for
    // the type. False for texts with control characters or write failures.
    bool addVerb(const QString &type, const DesktopVerb &verb);
    // Removes the verb for a type; the verb's file goes when it serves no
    // type any more. False when a file could not be written.
    bool removeVerb(const QString &type, const QString &verbKey);

    // Desktop file id of a verb ("quillox-validatepyx.desktop").
    static QString desktopFileId(const QString &verbKey);
    // The Exec line value for a program and its arguments.
    static QString execLine(const QString &program, const QStringList &arguments);

private:
    QString m_dataHome;
    QString m_configHome;
};

} // namespace qx::platform
