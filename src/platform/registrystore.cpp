/*
 * Holds registry settings in memory and keeps the current user's tree in step with one JSON file
 * that several running processes may share. Reads go through rootNodeLocked, which loads on first
 * need and picks the tree to search. Changes are checked by canChangeLocked, then recordLocked
 * applies them to m_user and queues them in m_pending until a flush writes the file under the lock
 * file. Helpers ending in Locked expect m_mutex to be held already; it is not recursive, so they
 * must not call public methods that take it.
 */
#include "platform/registrystore.h"

#include "platform/atomicfile.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace qx::platform {

namespace {

constexpr char kFileName[] = "registry.json";
constexpr char kLockName[] = "registry.lock";
constexpr char kDefaultsFile[] = "/registry/default-user.json";
constexpr char kDefaultUserKey[] = ".DEFAULT";
// Owner read and write, for the lock file as well as the settings file.
constexpr mode_t kFileMode = 0600;
// Saves are short; a lock held longer than this belongs to a stuck instance.
constexpr auto kLockTimeout = std::chrono::seconds(10);
constexpr auto kLockPoll = std::chrono::milliseconds(5);

// An exclusive flock on the lock file, held for the object's life. The
// kernel drops it when the process dies, so a killed instance never blocks
// the others.
class FileLock {
public:
    explicit FileLock(const QString &path)
    {
        // O_CLOEXEC matters because a flock belongs to the open file: a program started from this
        // process would otherwise inherit the descriptor and could keep the lock held after this
        // object is gone.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
        if (m_fd < 0) {
            m_error = QStringLiteral("cannot open the lock file \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // The steady clock keeps the limit at ten seconds even if the system time is changed
        // during the wait.
        const auto until = std::chrono::steady_clock::now() + kLockTimeout;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // EWOULDBLOCK means another holder and EINTR a signal, so both are retried until the
            // deadline; other errors would not go away by waiting and fail at once.
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until) {
                m_error = QStringLiteral("cannot lock \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                ::close(m_fd);
                // isLocked() tests the descriptor, and the destructor must not close it a second
                // time.
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(kLockPoll);
        }
    }
    // The lock file stays on disk. Unlinking it would let one process hold the old file while
    // another creates and locks a new one of the same name.
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    // A copy would close the same descriptor twice and release the lock while the other object
    // still relies on it.
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

// Refuses names with a lone surrogate. An empty name passes, so a key can hold a value with an
// empty name.
bool isStorableName(const QString &name)
{
    return name.isValidUtf16();
}

// Key names are stricter than value names: a backslash separates keys in a path, and empty parts
// are dropped when a path is split, so such a key could not be reached by its path.
bool isStorableKeyName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\\')) && isStorableName(name);
}

// Picks a name that is still free, because rename() silently replaces an existing target. A second
// damaged file within the same second gets the suffix "-2", a third "-3".
QString damagedName(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

} // namespace

RegistryStore &RegistryStore::instance()
{
    // Never destroyed: cursors held by other static objects may still close
    // (and save) after exit handlers ran. What the process wrote and never
    // closed is saved at exit.
    static RegistryStore *store = [] {
        auto *s = new RegistryStore;
        // atexit takes a plain function pointer, so the lambda cannot capture s and asks
        // instance() again.
        std::atexit([] { RegistryStore::instance().flush(); });
        return s;
    }();
    return *store;
}

bool RegistryStore::isWritableRoot(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser;
}

void RegistryStore::reportLocked(const QString &text)
{
    qWarning("registry: %s", qUtf8Printable(text));
    m_reports.append(text);
}

// A failure to make the folder is not checked here; it shows up when FileLock cannot open the
// returned path.
QString RegistryStore::lockPathLocked() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(kLockName);
}

// Unsaved changes are dropped together with the tree, so whoever wants them written has to flush
// first, while m_path still names the old file.
void RegistryStore::resetLocked(const QString &path)
{
    m_path = path;
    m_loaded = false;
    m_unreadable = false;
    m_identity = {};
    m_user.clear();
    m_pending.clear();
}

// Called with the file lock held, since a damaged file is renamed here. The tree is left empty for
// every result but Loaded.
RegistryStore::LoadResult RegistryStore::loadFileLocked(RegistryNode &tree)
{
    tree.clear();
    QFile file(m_path);
    if (!file.exists())
        return LoadResult::Missing;
    auto unreadable = [&](const QString &why) {
        reportLocked(QStringLiteral("The settings file \"%1\" cannot be read (%2); it is left as it is and settings are not saved.")
                         .arg(m_path, why));
        return LoadResult::Unreadable;
    };
    // Checked before opening, because opening something like a named pipe for reading could block.
    if (!QFileInfo(m_path).isFile())
        return unreadable(QStringLiteral("not a regular file"));
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error. Without this check a partly read file
    // would fail to parse and be moved aside as damaged.
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());
    file.close();
    QString why;
    if (registryTreeFromJson(bytes, tree, &why))
        return LoadResult::Loaded;
    const QString aside = damagedName(m_path);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0) {
        reportLocked(QStringLiteral("The settings file \"%1\" is damaged (%2) and cannot be moved aside: %3; settings are not saved.")
                         .arg(m_path, why, QString::fromLocal8Bit(std::strerror(errno))));
        return LoadResult::Unreadable;
    }
    reportLocked(QStringLiteral("The settings file \"%1\" was damaged (%2); it was moved to \"%3\" and settings start from their defaults.")
                     .arg(m_path, why, aside));
    return LoadResult::MovedAside;
}

// The order of recording counts: deleting a key and then creating it must end with an empty key,
// while the reverse order would leave none.
void RegistryStore::replayPendingLocked()
{
    for (const RegistryChange &c : m_pending)
        c.applyTo(m_user);
}

void RegistryStore::refreshLocked()
{
    // Asked at every key opened, so the folder is made only to lock or write.
    const QString path = configFolderPath() + QLatin1Char('/') + QLatin1String(kFileName);
    if (path != m_path) {
        // flushLocked takes its own FileLock and releases it on return, so it has to run before
        // the lock below is taken. Two descriptors on one file exclude each other even within a
        // process, and nesting them would wait out the timeout.
        if (!m_path.isEmpty() && !m_pending.empty())
            flushLocked();
        resetLocked(path);
    }
    // The usual case ends here without touching the lock file: the tree is loaded and the file is
    // the one last seen.
    const FileIdentity id = fileIdentityOf(m_path);
    if (m_loaded && id == m_identity)
        return;
    FileLock lock(lockPathLocked());
    if (!lock.isLocked()) {
        reportLocked(lock.error());
        m_loaded = true; // keep what is in memory; the next change of the file retries
        return;
    }
    RegistryNode fresh;
    const LoadResult r = loadFileLocked(fresh);
    // Asked again under the lock, because the file may have been replaced since the first look or
    // just been moved aside by the load.
    m_identity = fileIdentityOf(m_path);
    m_loaded = true;
    m_unreadable = r == LoadResult::Unreadable;
    // m_user keeps its earlier contents here; the empty tree from the failed load is thrown away.
    if (m_unreadable)
        return;
    // The fresh tree holds just what the file had, so unsaved changes have to be put back on top.
    m_user = std::move(fresh);
    replayPendingLocked();
}

// Loads once and does not look for later changes of the file; that is left to refreshLocked.
void RegistryStore::ensureLoadedLocked()
{
    if (!m_loaded)
        refreshLocked();
}

void RegistryStore::removeLeftoverTempFilesLocked()
{
    // Only a process holding the lock writes temporary files, so any found
    // now were left by an instance that died while saving.
    const QFileInfo info(m_path);
    // The directory listing gives bare file names, so the folder is cut from the prefix before
    // comparing.
    const QString prefix = QFileInfo(atomicTempPrefix(m_path)).fileName();
    // Matched here rather than by a name filter, which Qt turns into a
    // compiled regular expression on every save.
    const QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            QFile::remove(info.absolutePath() + QLatin1Char('/') + name);
    }
}

bool RegistryStore::flushLocked()
{
    if (m_pending.empty())
        return true;
    FileLock lock(lockPathLocked());
    if (!lock.isLocked()) {
        reportLocked(lock.error());
        return false;
    }
    // Unless another process replaced the file since this one last read or
    // wrote it, the tree in memory is the file with the changes applied.
    if (m_unreadable || fileIdentityOf(m_path) != m_identity) {
        RegistryNode fresh;
        const LoadResult r = loadFileLocked(fresh);
        if (r == LoadResult::Unreadable) {
            m_unreadable = true;
            return false;
        }
        m_identity = fileIdentityOf(m_path);
        m_unreadable = false;
        // If the file now holds A=1 from another process and B=2 is pending here, the saved tree
        // has both. Where both changed the same value, the one pending here wins.
        for (const RegistryChange &c : m_pending)
            c.applyTo(fresh);
        m_user = std::move(fresh);
    }
    QString error;
    if (!writeFileAtomically(m_path, registryTreeToJson(m_user), kFileMode, &error)) {
        reportLocked(QStringLiteral("The settings file \"%1\" cannot be saved: %2").arg(m_path, error));
        return false;
    }
    removeLeftoverTempFilesLocked();
    m_pending.clear();
    m_unreadable = false;
    // Remembers this process's own write, so the next refreshLocked does not take it for a foreign
    // change and reload.
    m_identity = fileIdentityOf(m_path);
    return true;
}

void RegistryStore::refresh()
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
}

bool RegistryStore::flush()
{
    std::lock_guard lock(m_mutex);
    return flushLocked();
}

// While a batch is open the result is true although nothing was written; the outcome of the save
// comes from the later flush.
bool RegistryStore::flushUnlessBatched()
{
    std::lock_guard lock(m_mutex);
    return m_batchDepth > 0 || flushLocked();
}

void RegistryStore::beginBatch()
{
    std::lock_guard lock(m_mutex);
    ++m_batchDepth;
}

// With two batches open the first call lowers the depth to 1 and returns true, and the second
// reaches 0 and saves. A call with no batch open leaves the depth at 0 and acts as a plain flush.
bool RegistryStore::endBatch()
{
    std::lock_guard lock(m_mutex);
    if (m_batchDepth > 0 && --m_batchDepth > 0)
        return true;
    return flushLocked();
}

// A call with no batch open returns false and does not take the depth below zero.
bool RegistryStore::closeBatch()
{
    std::lock_guard lock(m_mutex);
    return m_batchDepth > 0 && --m_batchDepth == 0;
}

bool RegistryStore::batchOpen()
{
    std::lock_guard lock(m_mutex);
    return m_batchDepth > 0;
}

bool RegistryStore::hasPendingChanges()
{
    std::lock_guard lock(m_mutex);
    return !m_pending.empty();
}

void RegistryStore::ensureDefaultsLocked()
{
    if (m_defaultsLoaded)
        return;
    // Set before reading, so a bad defaults file is reported once and not at every look-up.
    m_defaultsLoaded = true;
    m_users.clear();
    // Made before the file is looked for, so this key exists under the Users root even without a
    // defaults file.
    RegistryNode &defaults = m_users.ensureChild(QLatin1String(kDefaultUserKey));
    const QString path = m_defaultsPath.isEmpty() ? shareFolder() + QLatin1String(kDefaultsFile) : m_defaultsPath;
    QFile file(path);
    if (!file.exists())
        return;
    QString why;
    if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else if (!registryTreeFromJson(file.readAll(), defaults, &why))
        defaults.clear();
    else
        return;
    reportLocked(QStringLiteral("The default settings file \"%1\" cannot be used (%2).").arg(path, why));
}

// Does not return null: roots without data give an empty node, so callers can call find() on the
// result directly. The pointer is to be used while m_mutex is held.
const RegistryNode *RegistryStore::rootNodeLocked(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::CurrentUser:
        ensureLoadedLocked();
        return &m_user;
    case RegistryRoot::Users:
        ensureDefaultsLocked();
        return &m_users;
    case RegistryRoot::ClassesRoot:
    case RegistryRoot::LocalMachine:
        break;
    }
    return &m_empty;
}

// Callers pass a null name for operations on keys. An empty path names the root itself and passes
// the name check.
bool RegistryStore::canChangeLocked(RegistryRoot root, const QStringList &path, const QString *name)
{
    if (!isWritableRoot(root))
        return false;
    ensureLoadedLocked();
    if (m_unreadable)
        return false;
    if (name && !isStorableName(*name))
        return false;
    return std::all_of(path.begin(), path.end(), isStorableKeyName);
}

// Applied at once so that later reads see it, and queued so that it can be replayed over a newer
// file.
void RegistryStore::recordLocked(RegistryChange change)
{
    change.applyTo(m_user);
    m_pending.push_back(std::move(change));
}

bool RegistryStore::keyExists(RegistryRoot root, const QStringList &path)
{
    std::lock_guard lock(m_mutex);
    return rootNodeLocked(root)->find(path) != nullptr;
}

bool RegistryStore::createKey(RegistryRoot root, const QStringList &path)
{
    std::lock_guard lock(m_mutex);
    // An existing key is success without a queued change, so opening keys again gives no reason to
    // save.
    if (isWritableRoot(root) && rootNodeLocked(root)->find(path))
        return true;
    if (!canChangeLocked(root, path, nullptr))
        return false;
    recordLocked({RegistryChange::Kind::CreateKey, path, {}, {}});
    return true;
}

bool RegistryStore::deleteKey(RegistryRoot root, const QStringList &path)
{
    std::lock_guard lock(m_mutex);
    // An empty path finds the root, so deleting it is accepted and empties the user's whole tree.
    if (!canChangeLocked(root, path, nullptr) || !m_user.find(path))
        return false;
    recordLocked({RegistryChange::Kind::DeleteKey, path, {}, {}});
    return true;
}

std::optional<RegistryValue> RegistryStore::value(RegistryRoot root, const QStringList &path, const QString &name)
{
    std::lock_guard lock(m_mutex);
    const RegistryNode *key = rootNodeLocked(root)->find(path);
    const RegistryValue *v = key ? key->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    // Returned as a copy, because the node may change as soon as the mutex is released.
    return *v;
}

bool RegistryStore::setValue(RegistryRoot root, const QStringList &path, const QString &name, const RegistryValue &value)
{
    std::lock_guard lock(m_mutex);
    if (!canChangeLocked(root, path, &name))
        return false;
    // Writing what is already there leaves nothing to save (settings are
    // written back whole at every exit).
    const RegistryNode *key = m_user.find(path);
    if (const RegistryValue *old = key ? key->value(name) : nullptr; old && *old == value)
        return true;
    recordLocked({RegistryChange::Kind::SetValue, path, name, value});
    return true;
}

bool RegistryStore::deleteValue(RegistryRoot root, const QStringList &path, const QString &name)
{
    std::lock_guard lock(m_mutex);
    if (!canChangeLocked(root, path, &name))
        return false;
    const RegistryNode *key = m_user.find(path);
    if (!key || !key->value(name))
        return false;
    recordLocked({RegistryChange::Kind::DeleteValue, path, name, {}});
    return true;
}

QStringList RegistryStore::valueNames(RegistryRoot root, const QStringList &path)
{
    std::lock_guard lock(m_mutex);
    const RegistryNode *key = rootNodeLocked(root)->find(path);
    // A missing key and a key without values both give an empty list; keyExists tells them apart.
    return key ? key->valueNames() : QStringList();
}

QStringList RegistryStore::keyNames(RegistryRoot root, const QStringList &path)
{
    std::lock_guard lock(m_mutex);
    const RegistryNode *key = rootNodeLocked(root)->find(path);
    return key ? key->childNames() : QStringList();
}

// Joins the waiting reports one per line and forgets them, so each is handed out once; the result
// is empty when there are none.
QString RegistryStore::takeReport()
{
    std::lock_guard lock(m_mutex);
    const QString out = m_reports.join(QLatin1Char('\n'));
    m_reports.clear();
    return out;
}

QString RegistryStore::filePath()
{
    std::lock_guard lock(m_mutex);
    refreshLocked(); // follows XDG_CONFIG_HOME when it changed
    return m_path;
}

// Takes effect at the next look-up under the Users root. An empty path goes back to the shipped
// file.
void RegistryStore::setDefaultUserFile(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_defaultsPath = path;
    m_defaultsLoaded = false;
}

} // namespace qx::platform
