/*
 * The process-wide store behind every Registry cursor (internal to the
 * registry layer; use Registry). It holds the current user's tree, loaded
 * from one file in the configuration folder, the default user's tree
 * (".DEFAULT" under the Users root, read-only, from the shipped defaults
 * file), and the changes this process made since it last saved.
 *
 * Saving takes the lock file, re-reads the file, replays this process's
 * changes over it and writes it atomically (mode 0600), so values another
 * running instance saved meanwhile are kept. A file that cannot be parsed is
 * moved aside and reported; a file that cannot be read is never overwritten.
 * All members are thread-safe.
 */
#pragma once

#include "platform/fileidentity.h"
#include "platform/registry.h"
#include "platform/registrytree.h"

#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qx::platform {

class RegistryStore {
public:
    static RegistryStore &instance();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // Re-reads the file when another process replaced it (or the
    // configuration folder changed); this process's unsaved changes stay.
    void refresh();
    // Saves this process's changes; true when there were none or they were
    // written. On failure they stay pending and a report is added.
    bool flush();
    // As flush(), but while a batch is open only notes that a save is due.
    bool flushUnlessBatched();
    // Batches nest; the end of the outermost one saves.
    void beginBatch();
    bool endBatch();
    // Ends a batch without saving; true when it was the outermost one, so a
    // save is due.
    bool closeBatch();
    bool batchOpen();
    bool hasPendingChanges();

    static bool isWritableRoot(RegistryRoot root);
    bool keyExists(RegistryRoot root, const QStringList &path);
    // Creates the key and its parents; false on a read-only root, a bad name
    // or when the file could not be read.
    bool createKey(RegistryRoot root, const QStringList &path);
    // False when the key is missing (nothing to delete) or cannot be written.
    bool deleteKey(RegistryRoot root, const QStringList &path);
    std::optional<RegistryValue> value(RegistryRoot root, const QStringList &path, const QString &name);
    bool setValue(RegistryRoot root, const QStringList &path, const QString &name, const RegistryValue &value);
    // False when the value is missing or cannot be written.
    bool deleteValue(RegistryRoot root, const QStringList &path, const QString &name);
    QStringList valueNames(RegistryRoot root, const QStringList &path);
    QStringList keyNames(RegistryRoot root, const QStringList &path);

    QString takeReport();
    QString filePath();
    void setDefaultUserFile(const QString &path);

private:
    enum class LoadResult { Loaded, Missing, MovedAside, Unreadable };

    RegistryStore() = default;

    void ensureLoadedLocked();
    void refreshLocked();
    bool flushLocked();
    void resetLocked(const QString &path);
    LoadResult loadFileLocked(RegistryNode &tree);
    void replayPendingLocked();
    void removeLeftoverTempFilesLocked();
    void ensureDefaultsLocked();
    const RegistryNode *rootNodeLocked(RegistryRoot root);
    bool canChangeLocked(RegistryRoot root, const QStringList &path, const QString *name);
    void recordLocked(RegistryChange change);
    void reportLocked(const QString &text);
    // The lock file beside the settings file; makes their folder first.
    QString lockPathLocked() const;

    std::mutex m_mutex;
    QString m_path;            // the user's registry file; empty until first use
    bool m_loaded = false;
    bool m_unreadable = false; // the file exists but could not be read: never overwrite it
    FileIdentity m_identity;   // of the file as last read or written
    RegistryNode m_user;       // file contents with m_pending applied
    std::vector<RegistryChange> m_pending;
    int m_batchDepth = 0;
    RegistryNode m_users;      // the Users root: ".DEFAULT" holds the defaults file
    bool m_defaultsLoaded = false;
    QString m_defaultsPath;    // override of the shipped defaults file
    RegistryNode m_empty;      // roots this platform does not have
    QStringList m_reports;
};

} // namespace qx::platform
