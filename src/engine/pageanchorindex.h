/*
 * The anchors of the pages whose links' fragments the link checker judges:
 * the web pages a batch run fetched and checked anyway (noted as they are
 * checked; none is fetched for its anchors) and local HTML files (noted as
 * a batch run checks them while the file stays unchanged, else read when a
 * fragment first asks for them). Safe to use from any thread.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/pageanchors.h"
#include "platform/fileidentity.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace qx::engine {

class PageAnchorIndex {
public:
    static PageAnchorIndex &instance();

    /// A web page checked in a batch run, under the URL it was fetched from.
    void notePage(const QString &url, std::shared_ptr<const PageAnchors> anchors);
    /// The anchors of a noted page (its URL's fragment ignored); null when
    /// the page was not noted.
    std::shared_ptr<const PageAnchors> page(const QString &url) const;
    /// The anchors of a local file read as a page; null when it cannot be read.
    std::shared_ptr<const PageAnchors> file(const QString &path);
    /// Files are read again when next asked (a new check may find them changed).
    void forgetFiles();
    void clear();

    /// A local file a batch run checked, with the anchors of the text its
    /// check read and the file's identity from before that read: file()
    /// takes them instead of reading the file again while it is the same.
    void noteFile(const QString &path, const platform::FileIdentity &identity,
                  std::shared_ptr<const PageAnchors> anchors);

private:
    // A file is read by the first thread that asks; the others wait for it.
    struct FileSlot {
        std::once_flag read;
        std::shared_ptr<const PageAnchors> anchors;
    };

    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<const PageAnchors>> m_pages; // by the checker's key of the URL
    QHash<QString, std::shared_ptr<FileSlot>> m_files;          // by path
    struct NotedFile {
        platform::FileIdentity identity;
        std::shared_ptr<const PageAnchors> anchors;
    };
    QHash<QString, NotedFile> m_notedFiles; // by path; kept by forgetFiles
};

} // namespace qx::engine
