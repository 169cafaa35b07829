/*
 * Icons of the desktop's icon theme by name, found as the freedesktop.org
 * icon theme lookup finds them (the theme, the themes it inherits, then a
 * fallback theme and hicolor; a name not found anywhere tried again
 * without its last "-part") but with few file operations: a theme folder's
 * icon cache says which subfolders hold a name, so only a theme folder
 * without a usable cache is searched, subfolder by subfolder and for that
 * name alone. A theme is read when a lookup first reaches it, and each
 * name is looked up once. The icons read their image files only when
 * drawn (ThemeIconEngine).
 */
#pragma once

#include "mainwindow/commands/iconthemecache.h"
#include "mainwindow/commands/themeiconengine.h"

#include <QHash>
#include <QIcon>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class IconTheme {
public:
    // searchPaths: the folders that hold themes, in order; theme and
    // fallbackTheme: theme names, either may be empty.
    IconTheme(QStringList searchPaths, QString theme, QString fallbackTheme);

    // The program's: QIcon's search paths, theme and fallback theme, as
    // they are at the call; the same one while they stay the same. GUI
    // thread only, as every IconTheme is used by one thread.
    static std::shared_ptr<IconTheme> desktop();

    // The icon of a name, the same for every call with the name; a null
    // icon when no theme holds it.
    QIcon icon(const QString &name);

    // The files the icon of a name draws from; empty when no theme holds it.
    QList<ThemeIconEngine::File> files(const QString &name);

    // The names looked up so far, in order: each once, by icon() or files().
    const QStringList &lookedUp() const { return m_lookedUp; }

private:
    struct Theme {
        QStringList folders; // the theme's folder in each search path that has it
        std::vector<std::unique_ptr<IconThemeCache>> caches; // one per folder
        QList<std::pair<QString, IconFolder>> subfolders; // index.theme's, in its order
        QHash<QString, IconFolder> sizes; // the same by subfolder
        QStringList inherits;
    };

    // The theme of that name, read on first use; null when no search path
    // holds its index.
    const Theme *theme(const QString &name);
    struct Found {
        QList<ThemeIconEngine::File> files;
        QIcon icon;
    };
    // The name's files and icon, looked up on the first call.
    const Found &found(const QString &name);
    QList<ThemeIconEngine::File> search(const QString &themeName, const QString &name, QStringList &visited);
    QList<ThemeIconEngine::File> searchChain(const QString &name);
    static QList<ThemeIconEngine::File> filesIn(const Theme &theme, const QString &name);

    QStringList m_searchPaths;
    QString m_theme;
    QString m_fallbackTheme;
    std::map<QString, std::unique_ptr<Theme>> m_themes;
    std::map<QString, Found> m_found;
    QStringList m_lookedUp;
};
