#include "documents/editor/edithostpool.h"

#include "documents/editor/editdocument.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {
using Base = QsciScintillaBase;
} // namespace

struct EditHostPool::Host {
    std::unique_ptr<QsciScintilla> editor;
    long pointer = 0; // the document served; 0: an empty one of its own
    int busy = 0;
};

std::shared_ptr<EditHostPool> EditHostPool::shared()
{
    static std::weak_ptr<EditHostPool> current;
    std::shared_ptr<EditHostPool> pool = current.lock();
    if (!pool) {
        pool = std::make_shared<EditHostPool>();
        current = pool;
    }
    return pool;
}

EditHostPool::~EditHostPool() = default;

EditHostPool::Host &EditHostPool::newHost()
{
    auto host = std::make_unique<Host>();
    host->editor = std::make_unique<QsciScintilla>();
    Host *slot = host.get();
    QsciScintilla *editor = slot->editor.get();
    // Only the host reports a document's changes: its views may come and go.
    QObject::connect(editor, &QsciScintilla::textChanged, editor, [this, slot] {
        if (const auto it = m_documents.find(slot->pointer); it != m_documents.end())
            it->second->hostTextChanged();
    });
    QObject::connect(editor, &QsciScintilla::modificationChanged, editor, [this, slot](bool modified) {
        if (const auto it = m_documents.find(slot->pointer); it != m_documents.end())
            it->second->hostModificationChanged(modified);
    });
    m_hosts.push_back(std::move(host));
    return *slot;
}

bool EditHostPool::isFree(const Host &host) const
{
    if (host.busy > 0)
        return false;
    const auto it = m_documents.find(host.pointer);
    return it == m_documents.end() || !it->second->isShown();
}

void EditHostPool::attach(Host &host, long pointer)
{
    // What the document leaving the host was, for the questions asked of
    // it while no host serves it.
    if (const auto it = m_documents.find(host.pointer); it != m_documents.end())
        it->second->m_unservedModified = host.editor->SendScintilla(Base::SCI_GETMODIFY) != 0;
    host.editor->SendScintilla(Base::SCI_SETDOCPOINTER, 0UL, pointer);
    host.pointer = pointer;
}

bool EditHostPool::isServed(long pointer) const
{
    return std::any_of(m_hosts.begin(), m_hosts.end(), [pointer](const auto &host) { return host->pointer == pointer; });
}

EditHostPool::Host *EditHostPool::freeHost()
{
    for (const std::unique_ptr<Host> &host : m_hosts) {
        if (isFree(*host))
            return host.get();
    }
    return &newHost();
}

EditHostPool::Host *EditHostPool::slotFor(long pointer)
{
    // Every call on a document comes here: the served one first, cheaply.
    for (const std::unique_ptr<Host> &host : m_hosts) {
        if (host->pointer == pointer)
            return host.get();
    }
    Host *free = freeHost();
    attach(*free, pointer);
    return free;
}

QsciScintilla *EditHostPool::hostFor(long pointer)
{
    return slotFor(pointer)->editor.get();
}

long EditHostPool::createDocument(EditDocument *doc)
{
    Host *free = freeHost();
    // A null pointer makes a new document held by the host; the owner keeps
    // a reference of its own, so the host can move on.
    attach(*free, 0);
    const long pointer = free->editor->SendScintilla(Base::SCI_GETDOCPOINTER);
    free->editor->SendScintilla(Base::SCI_ADDREFDOCUMENT, 0UL, pointer);
    free->pointer = pointer;
    m_documents[pointer] = doc;
    return pointer;
}

void EditHostPool::releaseDocument(long pointer)
{
    m_documents.erase(pointer);
    for (const std::unique_ptr<Host> &host : m_hosts) {
        if (host->pointer == pointer)
            attach(*host, 0);
    }
    QsciScintilla *any = m_hosts.empty() ? newHost().editor.get() : m_hosts.front()->editor.get();
    any->SendScintilla(Base::SCI_RELEASEDOCUMENT, 0UL, pointer);
}

EditHostPool::Use::Use(EditHostPool &pool, long pointer) : m_slot(pool.slotFor(pointer))
{
    ++m_slot->busy;
}

EditHostPool::Use::~Use()
{
    --m_slot->busy;
}

QsciScintilla *EditHostPool::Use::host() const
{
    return m_slot->editor.get();
}
