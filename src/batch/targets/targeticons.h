/*
 * The image list of the target list view, in place of the shell's system
 * icon list: one entry per file type met, found by MIME type (from a name's
 * extension, so nothing is read from the file), with the icon the desktop
 * theme gives that type. Indexes stay valid while the program runs. The
 * list takes a lock (a run's copies of targets may ask for their index);
 * icons themselves are made on the UI thread.
 */
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <mutex>

class StrStoreW;

class TargetIconList {
public:
    static TargetIconList &instance();

    // The index of a MIME type's entry, added on first use.
    int indexOf(const QString &mimeType);
    // The icon of an entry: the theme's icon of the type, its generic icon,
    // or an empty icon. An index out of range gives an empty icon.
    QIcon icon(int index) const;
    // The MIME type of an entry; empty out of range.
    QString mimeType(int index) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_types;
};

// The entry of a local file or folder (by its extension, or the folder
// type); -1 when the path does not exist.
int iconIndexForPath(const StrStoreW &path);
// The entry of a URL's file type ("*." + its extension; "*.html" without
// one).
int iconIndexForUrl(const StrStoreW &url);
