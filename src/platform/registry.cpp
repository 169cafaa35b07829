/*
 * A cursor over the one store that the process shares. Registry holds only a root, a path and two
 * flags: opening a key resolves the path, closes the former key and refreshes the store, reads and
 * writes pass the root and path on to the store, and closing asks it to save. RegistrySaveBatch
 * opens a batch in the same store, which holds those saves back until it ends.
 */
#include "platform/registry.h"

#include "platform/registrystore.h"

#include <QObject>

namespace qx::platform {

namespace {

RegistryStore &store()
{
    return RegistryStore::instance();
}

} // namespace

Registry::Registry(RegistryRoot root)
    : m_root(root)
{
}

Registry::~Registry()
{
    closeKey();
}

void Registry::setRootKey(RegistryRoot root)
{
    // The open path belongs to the old root, so it is closed before the root changes.
    closeKey();
    m_root = root;
}

QStringList Registry::resolve(const QString &path) const
{
    QStringList parts = splitRegistryPath(path);
    // With "A\B" open, "C" resolves to "A\B\C", while "\C" resolves to "C".
    if (m_open && !path.startsWith(QLatin1Char('\\')))
        parts = m_path + parts;
    return parts;
}

bool Registry::openKey(const QString &path, bool canCreate)
{
    // Resolved before closeKey() clears m_path, or a relative path would start at the root. Once
    // the former key is closed, a failure further down leaves the cursor with no key open.
    const QStringList target = resolve(path);
    closeKey();
    store().refresh();
    if (!RegistryStore::isWritableRoot(m_root))
        return false;
    const bool ok = canCreate ? store().createKey(m_root, target) : store().keyExists(m_root, target);
    if (!ok)
        return false;
    m_path = target;
    m_open = true;
    m_readOnly = false;
    return true;
}

bool Registry::openKeyReadOnly(const QString &path)
{
    const QStringList target = resolve(path);
    closeKey();
    store().refresh();
    // There is no test for a writable root here, so this is the way to open keys under a read-only
    // one.
    if (!store().keyExists(m_root, target))
        return false;
    m_path = target;
    m_open = true;
    m_readOnly = true;
    return true;
}

bool Registry::closeKey()
{
    // The cursor's state is cleared before the save, so the key counts as closed even when saving
    // fails. The save is asked for even if no key was open.
    m_open = false;
    m_readOnly = false;
    m_path.clear();
    return store().flushUnlessBatched();
}

QString Registry::currentPath() const
{
    return m_path.join(QLatin1Char('\\'));
}

bool Registry::keyExists(const QString &path) const
{
    // With a key open the store was already refreshed by the opening, and the answer comes from
    // its present state.
    if (!m_open)
        store().refresh();
    return store().keyExists(m_root, resolve(path));
}

bool Registry::valueExists(const QString &name) const
{
    // m_path is empty both at the root and with no key open, so m_open has to tell the two apart.
    return m_open && store().value(m_root, m_path, name).has_value();
}

RegistryType Registry::valueType(const QString &name) const
{
    if (!m_open)
        return RegistryType::None;
    const auto v = store().value(m_root, m_path, name);
    return v ? v->type : RegistryType::None;
}

QStringList Registry::valueNames() const
{
    return m_open ? store().valueNames(m_root, m_path) : QStringList();
}

QStringList Registry::keyNames() const
{
    return m_open ? store().keyNames(m_root, m_path) : QStringList();
}

bool Registry::hasSubKeys() const
{
    return !keyNames().isEmpty();
}

std::optional<uint32_t> Registry::readDword(const QString &name) const
{
    const auto v = m_open ? store().value(m_root, m_path, name) : std::nullopt;
    if (!v || v->type != RegistryType::Dword)
        return std::nullopt;
    return v->dword;
}

std::optional<QString> Registry::readString(const QString &name) const
{
    const auto v = m_open ? store().value(m_root, m_path, name) : std::nullopt;
    if (!v || v->type != RegistryType::String)
        return std::nullopt;
    return v->string;
}

std::optional<QByteArray> Registry::readBinary(const QString &name) const
{
    const auto v = m_open ? store().value(m_root, m_path, name) : std::nullopt;
    if (!v || v->type != RegistryType::Binary)
        return std::nullopt;
    return v->binary;
}

bool Registry::writeValue(const QString &name, const RegistryValue &value)
{
    if (!m_open || m_readOnly)
        return false;
    return store().setValue(m_root, m_path, name, value);
}

bool Registry::writeDword(const QString &name, uint32_t value)
{
    return writeValue(name, RegistryValue::fromDword(value));
}

bool Registry::writeString(const QString &name, const QString &value)
{
    return writeValue(name, RegistryValue::fromString(value));
}

bool Registry::writeBinary(const QString &name, const QByteArray &value)
{
    return writeValue(name, RegistryValue::fromBinary(value));
}

bool Registry::deleteValue(const QString &name)
{
    if (!m_open || m_readOnly)
        return false;
    return store().deleteValue(m_root, m_path, name);
}

bool Registry::renameValue(const QString &oldName, const QString &newName)
{
    if (!m_open || m_readOnly || valueExists(newName))
        return false;
    const auto v = store().value(m_root, m_path, oldName);
    if (!v)
        return false;
    // The new name is written first, so if that is refused the old value is still there.
    return store().setValue(m_root, m_path, newName, *v) && store().deleteValue(m_root, m_path, oldName);
}

bool Registry::deleteKey(const QString &path)
{
    const QStringList target = resolve(path);
    // An empty target is the root itself, which is never deleted.
    if (target.isEmpty())
        return false;
    if (!m_open)
        store().refresh();
    if (!store().deleteKey(m_root, target))
        return false;
    // With a key open the deletion stays pending until closeKey() saves it, so true here does not
    // yet mean it is on disk.
    return m_open || store().flushUnlessBatched();
}

bool Registry::flush()
{
    return store().flush();
}

bool Registry::flushUnlessBatched()
{
    return store().flushUnlessBatched();
}

RegistrySaveBatch::RegistrySaveBatch()
{
    store().beginBatch();
}

RegistrySaveBatch::~RegistrySaveBatch()
{
    end();
    // A std::thread destroyed while joinable ends the program, so the save thread is waited for
    // here.
    if (m_saver.joinable())
        m_saver.join();
}

bool RegistrySaveBatch::end()
{
    if (!m_open)
        return true;
    // Cleared first, so that a later end() or the destructor does not close the batch in the store
    // a second time.
    m_open = false;
    return store().endBatch();
}

// done is called only if a save thread was started; when the batch had already ended, or
// closeBatch() returns false, it is dropped without a call.
void RegistrySaveBatch::endInBackground(QObject *context, std::function<void(bool)> done)
{
    if (!m_open)
        return;
    m_open = false;
    // The batch closes here, so a batch opened after this one is the
    // outermost and its end saves at once.
    if (!store().closeBatch())
        return;
    // The lambda is mutable so that done can be moved on into the queued call; in a const one the
    // move would be a copy.
    m_saver = std::thread([context, done = std::move(done)]() mutable {
        const bool ok = store().flush();
        // Queued, so done runs from the event loop of context's thread and not on this worker. ok
        // is captured by value because the worker's frame is gone by then.
        if (done)
            QMetaObject::invokeMethod(context, [done = std::move(done), ok] { done(ok); }, Qt::QueuedConnection);
    });
}

void RegistrySaveBatch::leaveToNextSave()
{
    if (!m_open)
        return;
    m_open = false;
    // The result, which endInBackground() uses to decide on a save, is ignored here, so no save is
    // started.
    store().closeBatch();
}

bool Registry::saveBatchOpen()
{
    return store().batchOpen();
}

QString Registry::takeStoreReport()
{
    return store().takeReport();
}

QString Registry::storeFilePath()
{
    return store().filePath();
}

void Registry::setDefaultUserFile(const QString &path)
{
    store().setDefaultUserFile(path);
}

} // namespace qx::platform
