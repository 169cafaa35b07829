#include "engine/pageanchorindex.h"

#include "engine/documentreader.h"
#include "engine/linkcheck/linktarget.h"

namespace qx::engine {

namespace {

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

std::shared_ptr<const PageAnchors> PageAnchorIndex::file(const QString &path)
{
    std::shared_ptr<FileSlot> slot;
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<FileSlot> &entry = m_files[path];
        if (!entry)
            entry = std::make_shared<FileSlot>();
        slot = entry;
    }
    std::call_once(slot->read, [&] {
        std::u16string error;
        const std::optional<DecodedDocument> document = readDocument(path, -1, u"", error);
        if (document)
            slot->anchors = std::make_shared<const PageAnchors>(pageAnchors(document->text));
    });
    return slot->anchors;
}

void PageAnchorIndex::forgetFiles()
{
    std::lock_guard lock(m_mutex);
    m_files.clear();
}

void PageAnchorIndex::clear()
{
    std::lock_guard lock(m_mutex);
    m_pages.clear();
    m_files.clear();
}

} // namespace qx::engine
