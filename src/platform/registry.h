/*
 * The registry layer: a typed key/value tree per user that stands where the
 * Windows registry stood. It is kept in one file in the configuration folder
 * ("registry.json", mode 0600); the default user's tree (HKEY_USERS
 * "\.DEFAULT") is a read-only defaults file shipped in share/registry/.
 *
 * Registry is a cursor in the manner of the platform registry class the
 * program was written against: choose a root, open one key, read and write
 * its values, close it. Key paths are "\"-separated; a path that begins with
 * "\" starts at the root, any other path starts at the open key (or at the
 * root when none is open). Key and value names compare without regard to case
 * and keep the case they were created with.
 *
 * All cursors of a process share one store. Writes are visible to the whole
 * process at once and are saved when the cursor's key is closed (or when a
 * save batch ends, and at exit): the file is re-read under a lock file, this
 * process's changes are replayed over it and it is replaced atomically, so
 * two running instances never lose each other's values. A cursor is used by one thread at a time;
 * the store itself is thread-safe.
 */
#pragma once

#include <functional>
#include <thread>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QObject;

namespace qx::platform {

// Types of registry values.
enum class RegistryType { None, String, Dword, Binary };

struct RegistryValue;

// Roots, numbered as the Windows ones. Only CurrentUser is writable; Users
// holds ".DEFAULT" only; ClassesRoot and LocalMachine exist on Windows only:
// no key opens there.
enum class RegistryRoot : uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
};

class Registry {
public:
    explicit Registry(RegistryRoot root = RegistryRoot::CurrentUser);
    // Closes the open key (saving pending writes).
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // Closes the open key and switches root.
    void setRootKey(RegistryRoot root);
    RegistryRoot rootKey() const { return m_root; }

    // Opens the key for reading and writing, creating it (and its parents)
    // when `canCreate`; the previous key is closed first. False when it is
    // missing and may not be created, or the root is read-only.
    bool openKey(const QString &path, bool canCreate);
    // Opens an existing key for reading only.
    bool openKeyReadOnly(const QString &path);
    // Closes the open key (if any) and saves the process's pending writes
    // (unless a RegistrySaveBatch is open); false only when saving failed
    // (see takeStoreReport()).
    bool closeKey();
    bool hasCurrentKey() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    // The open key's path from the root, names as given ("" at the root).
    QString currentPath() const;

    // Whether the key exists (path rules as openKey).
    bool keyExists(const QString &path) const;
    // The tests below read the open key; without one they give nothing.
    bool valueExists(const QString &name) const;
    RegistryType valueType(const QString &name) const;
    // Names as stored, in case-insensitive order.
    QStringList valueNames() const;
    QStringList keyNames() const;
    bool hasSubKeys() const;

    // The value when it exists with that type, else nothing.
    std::optional<uint32_t> readDword(const QString &name) const;
    std::optional<QString> readString(const QString &name) const;
    std::optional<QByteArray> readBinary(const QString &name) const;

    // Writes need a key opened with openKey; false otherwise, and for a name
    // that is not well-formed UTF-16.
    bool writeDword(const QString &name, uint32_t value);
    bool writeString(const QString &name, const QString &value);
    bool writeBinary(const QString &name, const QByteArray &value);
    // False when the value is missing or the key is read-only.
    bool deleteValue(const QString &name);
    // Copies the value to the new name and deletes the old one, when the old
    // name exists and the new one does not; false otherwise.
    bool renameValue(const QString &oldName, const QString &newName);
    // Deletes the key with everything below it (path rules as openKey); false
    // when it is missing or on a read-only root. Saved at once when no key is
    // open, else with the open key.
    bool deleteKey(const QString &path);

    // Saves the process's pending writes now; false when the file could not
    // be written (the writes stay pending and are retried with the next save).
    static bool flush();
    // As flush(), but while a RegistrySaveBatch is open leaves the save to
    // its end.
    static bool flushUnlessBatched();
    // Whether a RegistrySaveBatch is open in this process: its end saves.
    static bool saveBatchOpen();
    // Problems the store met since the last call (a damaged file moved aside,
    // a file that could not be read or written), one per line; then cleared.
    static QString takeStoreReport();
    // The current user's registry file.
    static QString storeFilePath();
    // Points the default user's tree at another file (tests, tools); empty
    // restores the shipped one.
    static void setDefaultUserFile(const QString &path);

private:
    QStringList resolve(const QString &path) const;
    bool writeValue(const QString &name, const RegistryValue &value);

    RegistryRoot m_root;
    QStringList m_path;
    bool m_open = false;
    bool m_readOnly = false;
};

// While one exists, closing a key saves nothing: the writes of the whole
// process stay pending (visible to the process at once) and the end of the
// outermost batch saves them in one go. For runs of many small writes, such
// as the start-up and the exit, where saving the file at every close would
// cost more than the work itself. Registry::flush() still saves at once.
class RegistrySaveBatch {
public:
    RegistrySaveBatch();
    ~RegistrySaveBatch(); // ends the batch unless end() did
    RegistrySaveBatch(const RegistrySaveBatch &) = delete;
    RegistrySaveBatch &operator=(const RegistrySaveBatch &) = delete;

    // Ends the batch now. False when the save of the outermost end failed
    // (Registry::takeStoreReport() says why; the writes stay pending).
    bool end();
    // Ends the batch now and leaves its save to a worker thread, so the
    // file's write and its waits on the disk run beside the caller's event
    // loop. done(ok) runs on context's thread unless context is gone by
    // then; context must outlive the batch. Saves started later wait for
    // this one, and the batch's destructor waits for it to end.
    void endInBackground(QObject *context, std::function<void(bool)> done);
    // Ends the batch without saving: its writes stay pending for the next
    // save, for a batch whose writes a save about to follow covers anyway
    // (the exit's).
    void leaveToNextSave();

private:
    bool m_open = true;
    std::thread m_saver;
};

} // namespace qx::platform
