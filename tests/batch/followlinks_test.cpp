// Following links: which links may be followed (a table of links judged by
// their type, extension, session id, limit-to prefix and the parent's kind),
// and the targets made of them: one per page however the link is written,
// with the depth limit one level less, never again for a page the run has.
#include "batchfixture.h"

#include "batch/jobs/batchwizardjobclass.h"
#include "core/batchwizclass.h"
#include "documents/links/editorlinkstore.h"
#include "documents/web/fileinfoextraclass.h"

namespace qxtest {
namespace {

using J = BatchWizardJobClass;
using T = BatchWizTargetClass;

// Links keep the address of their type, not a copy of the text, so both type strings stand at
// namespace scope and outlive the links that point to them.
const StrStoreW kImgSrc(u"img src");
const StrStoreW kAHref(u"a href");

class FollowLinksTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        prg->batch->flags |= BatchWizClass::kVerbose;
        prg->batch->flags2 &= ~BatchWizClass::kMinimumVerbosity;
        // The job gets the address of m_control. That member is declared before m_job and so is
        // destroyed after it, which keeps the address valid for the job's whole life.
        m_job = std::make_unique<J>(&m_control);
    }
    void TearDown() override
    {
        m_job.reset();
        BatchTest::TearDown();
    }

    // Makes a target and enters it in the job's tempTargets, so it counts as a page of the run: a
    // link to its address makes no new target. The tests rely on this for a link back to the
    // parent itself and for c.html in the depth test. The reference is good only until TearDown
    // drops the job.
    T &parent(const char16_t *text, uint32_t kind = T::kMakeUrl)
    {
        const StrStoreW value(text);
        auto made = T::createFromText(m_job.get(), &value, nullptr, kind | T::kMakeNoListEntry);
        // From release() on, no unique_ptr holds the target; the job's list holds it instead, so
        // the tests must not delete it.
        T *raw = made.release();
        raw->flags |= T::kFollowLinks;
        m_job->tempTargets.addPointer(raw, compareTargetPointers);
        return *raw;
    }
    // A link as the engine reads it: absolute URL, own text, type.
    static void addLink(T &target, const QString &absolute, const QString &written = {},
                        const StrStoreW *type = &kAHref, const QString &localPath = {})
    {
        // The table is made with the first link. A target that never gets one keeps a null table,
        // and addFLLinks answers -1 for it, as the last test of this file checks.
        if (!target.linkTable)
            target.linkTable = std::make_unique<LinkOccurrenceArray>();
        auto *entry = new EditorLinkStore_Loc;
        entry->link = new EditorLinkStore_Main;
        entry->link->absoluteURL.setQString(absolute);
        // Without a text of its own the link is taken as written in absolute form. Only the
        // limit-to and local path tests pass a different text.
        entry->link->setLinkText(StrStoreW(written.isEmpty() ? absolute : written));
        entry->link->linkType = type;
        // localPath stays null unless a path is given, and that is what makes a file parent refuse
        // the link.
        if (!localPath.isEmpty())
            entry->link->localPath = std::make_unique<StrStoreW>(localPath);
        // Links keep the order of the addLink calls, so items[0] is the first one added; the tests
        // pick links by that index.
        target.linkTable->appendPointer(entry);
    }
    QStringList followed() const { return texts(m_job->followTargets); }
    // Compares the whole text exactly, so callers must pass the address in its tidied form:
    // lower-case host, no port 80, no fragment. Gives nullptr when no such target waits, which the
    // tests also use to prove that nothing was added.
    T *waiting(const QString &text) const
    {
        for (uint32_t i = 0; i < m_job->followTargets.inarray; ++i) {
            if (m_job->followTargets.items[i]->targetText.toQString() == text)
                return m_job->followTargets.items[i];
        }
        return nullptr;
    }

    std::atomic<uint32_t> m_control{0};
    std::unique_ptr<J> m_job;
};

// One link judged by two parents. There is no field for the plain parent's out value because it is
// 0 in each row. The type comes last so that a row can leave it out and get an ordinary a href
// link.
struct LinkRow {
    const char *name;
    const char16_t *link;
    bool plainFollows;   // from a parent using the wizard's lists
    bool typedFollows;   // from a parent with its own media types
    uint32_t typedOut;
    const StrStoreW *type = &kAHref;
};

TEST_F(FollowLinksTest, WhichLinksAreFollowed)
{
    // The session id rows show that the extension is read before the semicolon: page.jsp passes
    // and download.zip does not. The folder and data.xyz rows are the two where the typed parent
    // sets out to 1, as their addresses show no known extension; data.xyz is also the one row
    // where the parents disagree.
    const LinkRow rows[] = {
        {"page with query and fragment", u"http://h.example/page.html?x=1#top", true, true, 0},
        {"session id after a followed extension", u"http://h.example/page.jsp;jsessionid=A1B2", true, true, 0},
        {"session id after a refused extension", u"http://h.example/download.zip;jsessionid=A1B2", false, false, 0},
        {"folder", u"http://h.example/docs/", true, true, 1},
        {"no-follow extension", u"http://h.example/picture.png", false, false, 0},
        {"image link, any extension", u"http://h.example/page.html", false, false, 0, &kImgSrc},
        {"unknown extension", u"http://h.example/data.xyz", false, true, 1},
        {"mail address", u"mailto:ann@h.example", false, false, 0},
        {"extension case", u"http://h.example/PAGE.HTML", true, true, 0},
    };
    T &plain = parent(u"http://h.example/index.html");
    T &typed = parent(u"http://h.example/typed.html");
    const StrStoreW types(u"text/html,text/css");
    // This is the one setting in which the two parents differ. The target stores the address, so
    // types has to live through all calls of the loop.
    typed.mimeTypes = &types;
    for (const LinkRow &row : rows) {
        // A fresh owner for each row keeps the link at items[0] and leaves the parents without
        // links. The verdict comes from the parent asked, not from the target that holds the link.
        T scratch(m_job.get());
        addLink(scratch, QString::fromUtf16(row.link), {}, row.type);
        const EditorLinkStore_Main *link = scratch.linkTable->items[0]->link;
        // Starts at a value that no row expects, so the check for 0 proves that canFollowLink
        // writes out even when it refuses the link.
        uint32_t out = 7;
        EXPECT_EQ(plain.canFollowLink(link, out), row.plainFollows) << row.name;
        EXPECT_EQ(out, 0u) << row.name;
        EXPECT_EQ(typed.canFollowLink(link, out), row.typedFollows) << row.name;
        EXPECT_EQ(out, row.typedOut) << row.name;
    }
}

TEST_F(FollowLinksTest, AFolderLinkIsFollowedFromAnyUrlParent)
{
    T &plain = parent(u"http://h.example/index.html");
    addLink(plain, QStringLiteral("http://h.example/docs/"));
    uint32_t out = 0;
    EXPECT_TRUE(plain.canFollowLink(plain.linkTable->items[0]->link, out));
    // The same kind of link gives 1 for a parent with media types of its own; this parent has
    // none.
    EXPECT_EQ(out, 0u);
}

TEST_F(FollowLinksTest, LimitToKeepsTheFollowingInsideAPrefix)
{
    T &site = parent(u"http://h.example/docs/index.html");
    const StrStoreW prefix(u"http://h.example/docs/");
    site.limitTo = &prefix;
    addLink(site, QStringLiteral("http://h.example/docs/a.html"));
    addLink(site, QStringLiteral("http://h.example/other/b.html"));
    // The absolute URL lies under /other/, but the written text starts with the prefix, because
    // its ".." step is still in it. A match of the written text is enough, while b.html, outside
    // the prefix in both forms, is refused.
    addLink(site, QStringLiteral("http://h.example/other/c.html"), QStringLiteral("http://h.example/docs/../other/c.html"));
    addLink(site, QStringLiteral("HTTP://H.EXAMPLE/DOCS/d.html"));
    uint32_t out = 0;
    EXPECT_TRUE(site.canFollowLink(site.linkTable->items[0]->link, out));
    EXPECT_FALSE(site.canFollowLink(site.linkTable->items[1]->link, out));
    EXPECT_TRUE(site.canFollowLink(site.linkTable->items[2]->link, out)); // its own text has the prefix
    EXPECT_TRUE(site.canFollowLink(site.linkTable->items[3]->link, out)); // without case
}

TEST_F(FollowLinksTest, AFileTargetFollowsOnlyLocalPaths)
{
    T &file = parent(u"/srv/site/index.html", T::kMakeFile);
    addLink(file, QStringLiteral("file:///srv/site/a.html"), QStringLiteral("a.html"), &kAHref,
            QStringLiteral("/srv/site/a.html"));
    // A URL parent would follow this .html link. It has no local path, so the file parent refuses
    // it; the drive letter path of the next link is accepted like the /srv one.
    addLink(file, QStringLiteral("http://h.example/b.html"));
    addLink(file, QStringLiteral("file:///C:/site/c.html"), QStringLiteral("c.html"), &kAHref,
            QStringLiteral("C:\\site\\c.html"));
    uint32_t out = 0;
    EXPECT_TRUE(file.canFollowLink(file.linkTable->items[0]->link, out));
    EXPECT_FALSE(file.canFollowLink(file.linkTable->items[1]->link, out));
    EXPECT_TRUE(file.canFollowLink(file.linkTable->items[2]->link, out));
}

TEST_F(FollowLinksTest, TheUserFunctionMayRefuseALink)
{
    ErrorStoreW errors;
    // A false result means that the text was loaded. The function clears $otca_add for one address
    // and leaves it alone otherwise.
    ASSERT_FALSE(m_job->interpreter->loadFunctionsText(
        &errors, StrStoreW(u"function onTargetCanAdd() { if ($otca_target == 'http://h.example/private/a.html') { $otca_add = 0; } }")));
    // Set by hand because the text went straight into the interpreter. Both links have a followed
    // extension, so the refusal below can only come from the function.
    m_job->functionsLoaded = true;
    T &site = parent(u"http://h.example/index.html");
    addLink(site, QStringLiteral("http://h.example/private/a.html"));
    addLink(site, QStringLiteral("http://h.example/public/a.html"));
    uint32_t out = 0;
    EXPECT_FALSE(site.canFollowLink(site.linkTable->items[0]->link, out));
    EXPECT_TRUE(site.canFollowLink(site.linkTable->items[1]->link, out));
}

TEST_F(FollowLinksTest, OneTargetPerPageHoweverTheLinkIsWritten)
{
    T &site = parent(u"http://h.example/dir/index.html");
    site.depthLimit = 2;
    addLink(site, QStringLiteral("http://h.example/dir/page.html#top"));
    addLink(site, QStringLiteral("http://h.example/dir/page.html#bottom"));
    addLink(site, QStringLiteral("HTTP://H.Example:80/dir/sub/../page.html"));
    addLink(site, QStringLiteral("http://h.example/dir/index.html#self")); // the parent itself
    addLink(site, QStringLiteral("http://h.example/dir/other.html"));

    EXPECT_EQ(site.addFLLinks(), 0);

    // Five links leave two targets. They are expected in sorted order, not in the order of the
    // links: other.html was added last but comes first.
    EXPECT_EQ(followed(), (QStringList{QStringLiteral("http://h.example/dir/other.html"),
                                      QStringLiteral("http://h.example/dir/page.html")}));
    T *page = waiting(QStringLiteral("http://h.example/dir/page.html"));
    ASSERT_TRUE(page);
    // The parent's limit of 2 less one level.
    EXPECT_EQ(page->depthLimit, 1);
    EXPECT_EQ(page->origin, &site);
    EXPECT_TRUE(page->isUrl());
    ASSERT_TRUE(page->webRequest);
    EXPECT_EQ(page->webRequest->url.toQString(), QStringLiteral("http://h.example/dir/page.html"));

    // Found again from another page: nothing new.
    T &second = parent(u"http://h.example/dir/other2.html");
    addLink(second, QStringLiteral("http://h.example/dir/page.html"));
    EXPECT_EQ(second.addFLLinks(), 0);
    // The count also shows that second itself is not among the waiting targets, since parent()
    // puts it in tempTargets.
    EXPECT_EQ(m_job->followTargets.inarray, 2u);
}

TEST_F(FollowLinksTest, TheDepthLimitShrinksByOneLevel)
{
    T &leaf = parent(u"http://h.example/leaf.html");
    leaf.depthLimit = 0;
    addLink(leaf, QStringLiteral("http://h.example/a.html"));
    // A limit of 0 is no error: the result is still 0, not the -1 of a target without links, but
    // no target is made.
    EXPECT_EQ(leaf.addFLLinks(), 0);
    EXPECT_TRUE(followed().isEmpty());

    T &last = parent(u"http://h.example/last.html");
    last.depthLimit = 1;
    addLink(last, QStringLiteral("http://h.example/b.html"));
    last.addFLLinks();
    ASSERT_TRUE(waiting(QStringLiteral("http://h.example/b.html")));
    EXPECT_EQ(waiting(QStringLiteral("http://h.example/b.html"))->depthLimit, 0);

    // Found again from an unlimited parent: the waiting target becomes
    // unlimited; a target already in the run keeps its limit.
    T &inRun = parent(u"http://h.example/c.html");
    // Set to 0 so that a change by the unlimited parent below would show.
    inRun.depthLimit = 0;
    // The depth limit is left as made, which is unlimited: the target found through it gets -1,
    // not a number one lower.
    T &open = parent(u"http://h.example/open.html");
    addLink(open, QStringLiteral("http://h.example/b.html"));
    addLink(open, QStringLiteral("http://h.example/c.html"));
    open.addFLLinks();
    EXPECT_EQ(waiting(QStringLiteral("http://h.example/b.html"))->depthLimit, -1);
    EXPECT_EQ(inRun.depthLimit, 0);
    EXPECT_FALSE(waiting(QStringLiteral("http://h.example/c.html")));

    // A limited parent never lowers an unlimited waiting target.
    T &limited = parent(u"http://h.example/limited.html");
    // This parent would hand down 3 - 1 = 2. As a number 2 is greater than -1, so simply keeping
    // the larger limit would be wrong here: -1 has to be treated as above every other value.
    limited.depthLimit = 3;
    addLink(limited, QStringLiteral("http://h.example/b.html"));
    limited.addFLLinks();
    EXPECT_EQ(waiting(QStringLiteral("http://h.example/b.html"))->depthLimit, -1);
}

TEST_F(FollowLinksTest, NewTargetsOfAParentWithItsOwnMediaTypesAreCheckedWhenDownloaded)
{
    T &site = parent(u"http://h.example/index.html");
    const StrStoreW types(u"text/html");
    site.mimeTypes = &types;
    addLink(site, QStringLiteral("http://h.example/folder/"));
    addLink(site, QStringLiteral("http://h.example/page.html"));
    site.addFLLinks();
    // The flag goes with the out value 1 in the table of links: the folder's address does not tell
    // its media type, the .html extension does.
    EXPECT_TRUE(waiting(QStringLiteral("http://h.example/folder/"))->stateFlags & T::kStateCheckMediaType);
    EXPECT_FALSE(waiting(QStringLiteral("http://h.example/page.html"))->stateFlags & T::kStateCheckMediaType);
    // The new targets inherit the parent's options.
    EXPECT_EQ(waiting(QStringLiteral("http://h.example/page.html"))->mimeTypes, &types);
}

TEST_F(FollowLinksTest, NoLinksOrNoRoomForMoreTargets)
{
    T &bare = parent(u"http://h.example/bare.html");
    EXPECT_EQ(bare.addFLLinks(), -1);
    T &site = parent(u"http://h.example/index.html");
    addLink(site, QStringLiteral("http://h.example/a.html"));
    m_job->noMoreTargets = true;
    // The three results seen in this file are -1 without a link table, 0 after a normal pass and 1
    // when the job takes no more targets.
    EXPECT_EQ(site.addFLLinks(), 1);
    EXPECT_TRUE(followed().isEmpty());
}

} // namespace
} // namespace qxtest
