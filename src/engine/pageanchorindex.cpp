/*
 * Keeps anchors under two kinds of key: web pages by a key made from their URL, local files by
 * path. Web pages are only looked up, while a file is loaded on demand through a slot that all its
 * askers share. The mutex guards the three tables but is not held while a file is read.
 */
#include "engine/pageanchorindex.h"

#include "engine/documentreader.h"
#include "engine/linkcheck/linktarget.h"

namespace qx::engine {

namespace {

// An empty key means the URL is not an HTTP target; such pages are neither noted nor found.
QString pageKey(const QString &url)
{
    const linkcheck::LinkTarget target = linkcheck::classifyLink(url);
    return target.kind == linkcheck::LinkTarget::Http ? target.cacheKey() : QString();
}

} // namespace

PageAnchorIndex &PageAnchorIndex::instance()
{
    static PageAnchorIndex index;
    return index;
}

void PageAnchorIndex::notePage(const QString &url, std::shared_ptr<const PageAnchors> anchors)
{
    const QString key = pageKey(url);
    if (key.isEmpty() || !anchors)
        return;
    std::lock_guard lock(m_mutex);
    m_pages.insert(key, std::move(anchors));
}

std::shared_ptr<const PageAnchors> PageAnchorIndex::page(const QString &url) const
{
    const QString key = pageKey(url);
    std::lock_guard lock(m_mutex);
    return key.isEmpty() ? nullptr : m_pages.value(key);
}

void PageAnchorIndex::noteFile(const QString &path, const platform::FileIdentity &identity,
                               std::shared_ptr<const PageAnchors> anchors)
{
    if (path.isEmpty() || !identity.exists || !anchors)
        return;
    std::lock_guard lock(m_mutex);
    // A file read already for this round of checks (a link to it came
    // before its own check) is judged by what was read: a second copy of
    // its anchors would only serve a later round.
    if (m_files.contains(path))
        return;
    m_notedFiles.insert(path, NotedFile{identity, std::move(anchors)});
}

std::shared_ptr<const PageAnchors> PageAnchorIndex::file(const QString &path)
{
    std::shared_ptr<FileSlot> slot;
    std::optional<NotedFile> noted;
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<FileSlot> &entry = m_files[path];
        if (!entry) {
            entry = std::make_shared<FileSlot>();
            // Only the thread that creates the slot picks up the noted anchors. If another thread
            // gets to call_once first, it reads the file itself.
            if (const auto found = m_notedFiles.constFind(path); found != m_notedFiles.cend())
                noted = *found;
        }
        slot = entry;
    }
    // Runs outside m_mutex, so a slow read holds up only those who want the same file.
    std::call_once(slot->read, [&] {
        // Noted anchors count only while the file's present identity equals the noted one;
        // otherwise the file is read afresh.
        if (noted && platform::fileIdentityOf(path) == noted->identity) {
            slot->anchors = noted->anchors;
            return;
        }
        std::u16string error;
        const std::optional<DecodedDocument> document = readDocument(path, -1, u"", error);
        if (document)
            slot->anchors = std::make_shared<const PageAnchors>(pageAnchors(document->text));
    });
    // After a failed read this stays null for later callers too, until forgetFiles or clear drops
    // the slot.
    return slot->anchors;
}

void PageAnchorIndex::forgetFiles()
{
    // Threads still using a slot hold their own shared pointer to it, so dropping the table entry
    // does not disturb them.
    std::lock_guard lock(m_mutex);
    m_files.clear();
}

void PageAnchorIndex::clear()
{
    std::lock_guard lock(m_mutex);
    m_pages.clear();
    m_files.clear();
    m_notedFiles.clear();
}

} // namespace qx::engine
