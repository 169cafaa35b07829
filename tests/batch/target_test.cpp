// Batch targets: counters and texts, kinds made from texts, flags and
// setters, copies for a run, and the order that decides what is a repeat.
#include "batchfixture.h"

#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetlistmodel.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/jyxexception.h"

#include <QDir>
#include <QFile>

namespace qxtest {
namespace {

using T = BatchWizTargetClass;

QString text(const StrStoreW &s)
{
    return s.toQString();
}

// The buffer starts with a text of its own so that an empty expected result proves something: it
// passes only if getStringAux() did not hand the old content back.
QString aux(const BatchWizTargetClass &t, uint32_t selector)
{
    StrStoreW out(u"stale");
    return t.getStringAux(out, selector).toQString();
}

class TargetTest : public BatchTest {};

// Pins the state of a target before a run. Errors and misspellings start at -1, which means not
// counted yet, while bad links start at 0; with errors at -1 the results text stays empty instead
// of showing zeros.
TEST_F(TargetTest, NewTargetStartsUnprocessedAndSelectedForTheRun)
{
    auto t = make(u"C:\\site\\index.html", T::kMakeFile);
    EXPECT_EQ(t->flags, 0x3FC00011u);
    EXPECT_EQ(t->errors, -1);
    EXPECT_EQ(t->misspellings, -1);
    EXPECT_EQ(t->badLinks, 0);
    EXPECT_EQ(t->depthLimit, -1);
    EXPECT_EQ(t->reportPage, -1);
    EXPECT_EQ(t->resultHandle, -1);
    EXPECT_EQ(aux(*t, T::kTextProcess), u"Yes"_qs);
    EXPECT_EQ(aux(*t, T::kTextResults), u""_qs);
    EXPECT_EQ(aux(*t, T::kTextDisplay), u"index.html"_qs);
    EXPECT_TRUE(text(t->getAnchorId()).startsWith(u'p'));
    // The second target is a temporary that lives to the end of the full expression, so its view
    // is still valid during the comparison. Different texts must give different anchors, as the
    // anchor is derived from the target and not from the object.
    EXPECT_NE(t->getAnchorId().view(), make(u"x", T::kMakeFile)->getAnchorId().view());
    // The same target in another run (another object) keeps its anchor.
    EXPECT_EQ(t->getAnchorId().view(), make(u"C:\\site\\index.html", T::kMakeFile)->getAnchorId().view());
}

// Each count is written with two digits and capped at 99, so comparing the texts orders them as
// numbers: unpadded, "7" would sort after "12". The row {150, 0, 3, -1} gives "99e,00w,03b,00m":
// 150 is cut to 99, and misspellings of -1 show as 00. Errors of -1 empty the whole text, even
// though the other three counts of that row are 5.
TEST_F(TargetTest, ResultsTextCapsCountsSoTheyStillSortAsText)
{
    struct Row {
        int errors, warnings, badLinks, misspellings;
        const char16_t *expected;
    } rows[] = {
        {150, 0, 3, -1, u"99e,00w,03b,00m"},
        {0, 7, 0, 12, u"00e,07w,00b,12m"},
        {-1, 5, 5, 5, u""}, // not processed
    };
    // One target serves all rows, so a results text kept from an earlier row would fail the next
    // one.
    auto t = make(u"/srv/a.html", T::kMakeFile);
    for (const Row &r : rows) {
        t->errors = r.errors;
        t->warnings = r.warnings;
        t->badLinks = r.badLinks;
        t->misspellings = r.misspellings;
        EXPECT_EQ(aux(*t, T::kTextResults), QString::fromUtf16(r.expected)) << r.errors;
    }
}

// The kind text begins with the kind and appends a word for post data, sent credentials and each
// flag set here, in a fixed order. The display text is the last segment of the path without its
// query string, or the start of the URL if there is no such segment.
TEST_F(TargetTest, KindAndDisplayTexts)
{
    auto url = make(u"https://example.com/docs/page.html?x=1", T::kMakeUrl);
    url->webRequest->setPostData(u"a=1");
    url->webRequest->flags |= fileinfoextraclass::kSendCredentials;
    url->flags |= T::kFollowLinks | T::kNeverValidate;
    EXPECT_EQ(aux(*url, T::kTextKind), u"URL, POST, Password, Follow Links, Never Validate"_qs);
    EXPECT_EQ(aux(*url, T::kTextDisplay), u"page.html"_qs);

    // The URL has 20 + 100 + 1 = 121 characters and ends in a slash, so there is no last segment
    // to show. The display text keeps the first 77 characters and adds three dots, 80 in total.
    const QString longUrl = u"https://example.com/"_qs + QString(100, u'a') + u"/"_qs;
    // utf16() points into longUrl's own buffer, so longUrl must stay alive and unchanged while
    // make() reads it.
    auto bare = make(reinterpret_cast<const char16_t *>(longUrl.utf16()), T::kMakeUrl);
    EXPECT_EQ(aux(*bare, T::kTextDisplay), longUrl.left(77) + u"..."_qs) << "no last segment: the whole URL";

    auto folder = make(u"C:\\site\\", T::kMakeFolder | T::kMakeWithSubfolders);
    EXPECT_EQ(aux(*folder, T::kTextKind), u"Folder + Subfolders"_qs);
    auto posix = make(u"/srv/site/about.html", T::kMakeFile);
    EXPECT_EQ(aux(*posix, T::kTextDisplay), u"about.html"_qs);
    EXPECT_EQ(aux(*posix, T::kTextKind), u"File"_qs);
    EXPECT_EQ(aux(*posix, T::kTextParentPath), u"/srv/site"_qs);
    // 1069547537 is 0x3FC00011 in decimal, the same flags the first test expects of a new file
    // target.
    EXPECT_EQ(aux(*posix, T::kTextDiagnostic), u"target: \"/srv/site/about.html\", flags: 1069547537, flags2: 0"_qs);
}

// A followed link comes without a kind, so createFromText() works it out: a scheme in any case
// makes a URL, a closing backslash a folder, an absolute path to a page a file, and a relative
// path leaves the kind bits at 0. The other options are taken from the parent.
TEST_F(TargetTest, FollowedLinksGetTheirKindFromTheText)
{
    const QString existing = tempPath(u"sub"_qs);
    // This row's text ends in no separator, unlike "C:\missing\folder\", so the folder is made on
    // disk before the link is turned into a target.
    QDir().mkpath(existing);
    auto parent = make(u"https://example.com/", T::kMakeUrl);
    parent->webRequest->setAgent(u"Parent Agent");
    parent->depthLimit = 3;
    parent->flags |= T::kFollowLinks;
    struct Row {
        QString link;
        uint32_t kind;
        QString text;
    } rows[] = {
        {u"HTTPS://example.com/A.html#top"_qs, T::kKindUrl, u"HTTPS://example.com/A.html"_qs},
        {u"C:\\missing\\folder\\"_qs, T::kKindFolder, u"C:\\missing\\folder\\"_qs},
        {u"C:\\site\\page.html"_qs, T::kKindFile, u"C:\\site\\page.html"_qs},
        {existing, T::kKindFolder, existing},
        {u"/srv/site/page.html"_qs, T::kKindFile, u"/srv/site/page.html"_qs},
        {u"relative/page.html"_qs, 0, u"relative/page.html"_qs},
    };
    for (const Row &r : rows) {
        const StrStoreW link(r.link);
        auto t = T::createFromText(nullptr, &link, parent.get(), T::kMakeFollowedLink | T::kMakeNoListEntry);
        ASSERT_TRUE(t) << r.link.toStdString();
        EXPECT_EQ(t->flags & T::kKindBits, r.kind) << r.link.toStdString();
        EXPECT_EQ(text(t->targetText), r.text);
        EXPECT_EQ(t->origin, parent.get());
        EXPECT_EQ(t->depthLimit, 3) << "options come from the parent";
        EXPECT_TRUE(t->flags & T::kFollowLinks);
        // A URL target gets a request of its own, with the parent's agent and the link's URL. The
        // fragment is gone from both texts: "#top" is cut from the target text and from the
        // request's URL.
        if (r.kind == T::kKindUrl) {
            ASSERT_TRUE(t->webRequest);
            EXPECT_EQ(text(t->webRequest->agentText()), u"Parent Agent"_qs);
            EXPECT_EQ(text(t->webRequest->url), r.text);
        }
    }
    // A followed link needs both a text and a parent to take its options from; if either is null,
    // createFromText() returns null instead of raising.
    const StrStoreW link(u"x");
    EXPECT_FALSE(T::createFromText(nullptr, &link, nullptr, T::kMakeFollowedLink));
    EXPECT_FALSE(T::createFromText(nullptr, nullptr, parent.get(), T::kMakeFollowedLink));
}

// The fragment is dropped in each case; the query string stays only if the current list options
// have kIgnoreQueryStrings cleared.
TEST_F(TargetTest, FollowedLinksDropQueryStringsOnlyWhenTheListSaysSo)
{
    auto parent = make(u"https://example.com/", T::kMakeUrl);
    const StrStoreW link(u"https://example.com/page.html?x=1#top");
    // Each call makes a new target, because the option takes effect when the text is set at
    // creation. text() copies the result into a QString before the temporary target is destroyed.
    const auto follow = [&] {
        return text(T::createFromText(nullptr, &link, parent.get(), T::kMakeFollowedLink)->targetText);
    };
    EXPECT_EQ(follow(), u"https://example.com/page.html"_qs);
    options().optionFlags &= ~batchwizclass2::kIgnoreQueryStrings;
    EXPECT_EQ(follow(), u"https://example.com/page.html?x=1"_qs);
    // Without current list options the query string is dropped again, although the bit is still
    // cleared in the list's own options. Ignoring query strings is thus the default.
    setCurrentListOptions(nullptr);
    EXPECT_EQ(follow(), u"https://example.com/page.html"_qs);
}

TEST_F(TargetTest, SettersKeepTheirRules)
{
    auto t = make(u"https://example.com/a.html", T::kMakeUrl);
    BatchTargetList &l = list();
    // Set by hand so that the checks below see what setIntValue() does to the mark: it is cleared
    // when the stored value changes, not on each call. Negative depth limits are stored as -1, so
    // -5 changes nothing here, while 2 does.
    l.isUnchanged = true;
    t->setIntValue(&l, -5, T::kIntDepthLimit);
    EXPECT_EQ(t->depthLimit, -1);
    EXPECT_TRUE(l.isUnchanged) << "-5 is stored as -1, which it was";
    t->setIntValue(&l, 2, T::kIntDepthLimit);
    EXPECT_FALSE(l.isUnchanged);
    EXPECT_EQ(t->getInfo(T::kInfoDepthLimit), 2);

    // The list may be null, in which case there is no list to mark as changed and the value is
    // still stored.
    t->setIntValue(nullptr, 1, T::kIntSendCredentials);
    EXPECT_EQ(t->getInfo(T::kInfoSendCredentials), 1);
    t->setStringValue(u"user", T::kSetUserName);
    t->setStringValue(u"Secret", T::kSetPassword);
    t->setStringValue(u"de", T::kSetAcceptLanguage);
    t->setStringValue(u"Agent/1", T::kSetAgent);
    EXPECT_EQ(aux(*t, T::kTextUserName), u"user"_qs);
    EXPECT_EQ(aux(*t, T::kTextPassword), u"Secret"_qs);
    EXPECT_EQ(aux(*t, T::kTextAcceptLanguage), u"de"_qs);
    EXPECT_EQ(aux(*t, T::kTextAgent), u"Agent/1"_qs);

    t->setStringValue(u"https://example.com/", T::kSetLimitTo);
    EXPECT_EQ(aux(*t, T::kTextLimitTo), u"https://example.com/"_qs);
    // The cast gives the null the type of a text pointer. A null text removes the limit and leaves
    // limitTo null, rather than pointing at an empty text.
    t->setStringValue(static_cast<const char16_t *>(nullptr), T::kSetLimitTo);
    EXPECT_EQ(t->limitTo, nullptr);

    // Errors add up instead of replacing each other, and an empty text adds nothing: the joined
    // string goes straight from "first" to "second", with no empty entry between them.
    t->setStringValue(u"first", T::kSetError);
    t->setStringValue(u"", T::kSetError);
    t->setStringValue(u"second", T::kSetError);
    ASSERT_TRUE(t->errorList);
    EXPECT_EQ(t->errorList->getCode(), T::kTargetErrorCode);
    EXPECT_EQ(text(t->errorList->getErrorString()), u"2008052802: 2008052802: first; second"_qs);

    auto file = make(u"/srv/a.html", T::kMakeFile);
    file->setStringValue(u"Secret", T::kSetPassword); // no web request: nothing
    EXPECT_EQ(aux(*file, T::kTextPassword), u""_qs);
    // An unsupported selector raises even on a target without a web request, whereas the password
    // above is silently ignored.
    EXPECT_THROW(file->setStringValue(static_cast<const char16_t *>(nullptr), T::kSetReserved), JyxException);
}

TEST_F(TargetTest, RenamedTargetGetsItsNewParentFolder)
{
    auto t = make(u"/srv/old/page.html", T::kMakeFile);
    // The parent path is read once before the rename, so that a value kept from this first read
    // would show up as "/srv/old" afterwards.
    EXPECT_EQ(aux(*t, T::kTextParentPath), u"/srv/old"_qs);
    // The icon was found for the old text, so renaming must mark it as unknown again.
    t->ensureListEntry().iconKnown = true;
    t->setStringValue(u"/srv/new/page.html", T::kSetTarget);
    EXPECT_EQ(aux(*t, T::kTextParentPath), u"/srv/new"_qs);
    EXPECT_FALSE(t->listEntry->iconKnown);
}

TEST_F(TargetTest, FailedTextOperationIsReportedToTheJobAndRaised)
{
    // Static, so the sink's lambda can reach the list without a capture. It outlives the test
    // body, which is why it is cleared first.
    static QStringList lines;
    lines.clear();
    setTargetJobErrorSink([](BatchWizardJobClass *, const StrStoreW &line) { lines << line.toQString(); });
    auto t = make(u"/srv/a.html", T::kMakeFile);
    EXPECT_THROW(aux(*t, T::kTextReserved), JyxException);
    EXPECT_TRUE(lines.isEmpty()) << "a target of the wizard's list has no job";
    // The address names no real job. The sink ignores its job argument and the expected line shows
    // the pointer as a number, "ptr:4096", so this test works only as long as nothing on that path
    // reads through the pointer.
    t->job = reinterpret_cast<BatchWizardJobClass *>(uintptr_t(4096));
    EXPECT_THROW(aux(*t, T::kTextReserved), JyxException);
    ASSERT_EQ(lines.size(), 1);
    // The line starts with the code and name of the failing operation and also holds the code of
    // the error that caused it, so both can be found in the job's output.
    EXPECT_TRUE(lines[0].startsWith(u"2011032407 in getStringAux(): jobconfig: ptr:4096. "_qs)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"2012091000"_qs));
    // Put back before the target is destroyed, so that no later code meets the made-up address.
    t->job = nullptr;
}

// The base folder ends in a separator in each row: a page loses its last segment, a URL that
// already ends in a slash stays as it is, and a folder gains the slash it lacks.
TEST_F(TargetTest, BaseFolderAndFollowFlag)
{
    struct Row {
        const char16_t *text;
        uint32_t kind;
        const char16_t *base;
    } rows[] = {
        {u"https://example.com/docs/page.html", T::kMakeUrl, u"https://example.com/docs/"},
        {u"https://example.com/docs/", T::kMakeUrl, u"https://example.com/docs/"},
        {u"C:\\site\\docs\\page.html", T::kMakeFile, u"C:\\site\\docs\\"},
        {u"/srv/site/page.html", T::kMakeFile, u"/srv/site/"},
        {u"/srv/site", T::kMakeFolder, u"/srv/site/"},
    };
    StrStoreW out;
    for (const Row &r : rows) {
        auto t = make(r.text, r.kind);
        EXPECT_EQ(t->getBaseFolder(out, nullptr).toQString(), QString::fromUtf16(r.base)) << text(t->targetText).toStdString();
    }
    auto t = make(u"https://example.com/docs/page.html", T::kMakeUrl);
    // The two results match the flag's state before each call: off here, on below. Turning the
    // flag on with a last argument of 1 also limits the target to its base folder.
    EXPECT_FALSE(t->setFlag(T::kFollowLinks, true, 1));
    EXPECT_EQ(aux(*t, T::kTextLimitTo), u"https://example.com/docs/"_qs);
    EXPECT_TRUE(t->setFlag(T::kFollowLinks, false, 0));
    EXPECT_FALSE(t->flags & T::kFollowLinks);
}

TEST_F(TargetTest, ADoneTargetKeepsTheTextsOtherThreadsOfTheRunRead)
{
    // While a run orders followed links on one thread, another thread is
    // done with a target: the text and parent folder the ordering reads stay
    // where they are, whatever slack the target was made with.
    auto parent = make(u"/srv/site/index.html", T::kMakeFile);
    // The "a/../" makes the resolved URL shorter than the text it is made from, as the fragments
    // below do for the two followed links. That leaves spare room which a later compaction could
    // be tempted to give back.
    auto page = make(u"https://example.com/a/../b.html", T::kMakeUrl);
    const StrStoreW fileLink(u"/srv/site/sub/page.html#part-two");
    const StrStoreW webLink(u"https://example.com/c.html#part-two");
    std::unique_ptr<T> targets[] = {
        T::createFromText(nullptr, &fileLink, parent.get(), T::kMakeFollowedLink | T::kMakeNoListEntry),
        T::createFromText(nullptr, &webLink, page.get(), T::kMakeFollowedLink | T::kMakeNoListEntry),
        page->cloneForJob(T::kCloneForJob | T::kCloneNoListEntry | T::kCloneResolveUrl),
    };
    for (const std::unique_ptr<T> &t : targets) {
        ASSERT_TRUE(t);
        // The views keep the addresses and the two strings keep copies of the characters. Both are
        // needed: equal addresses prove that the buffers did not move, and the copies prove that
        // their content is unchanged, which a view of the same memory could not show.
        const std::u16string_view textBefore = t->targetText.view();
        const std::u16string_view parentBefore = t->sortParentPath();
        const std::u16string textValue(textBefore);
        const std::u16string parentValue(parentBefore);
        t->compactAfterProcessing();
        EXPECT_EQ(t->targetText.view().data(), textBefore.data()) << text(t->targetText).toStdString();
        EXPECT_EQ(t->sortParentPath().data(), parentBefore.data()) << text(t->targetText).toStdString();
        EXPECT_EQ(t->targetText.view(), textValue);
        EXPECT_EQ(t->sortParentPath(), parentValue);
    }
}

// A clone takes the counts and limits, points back through origin and gets its own web request and
// list entry, but neither the report page nor the list item, which belong to the original's place
// in a report and a list.
TEST_F(TargetTest, ClonesCarryTheRunFieldsAndPointBack)
{
    auto t = make(u"HTTP://Example.COM/a/../b.html", T::kMakeUrl);
    t->ensureListEntry().iconIndex = 7;
    t->listEntry->iconKnown = true;
    t->errors = 4;
    t->warnings = 2;
    t->reportPage = 9;
    t->daysLimit = 2.5;
    t->depthLimit = 1;
    t->setStringValue(u"/x", T::kSetLimitTo);
    t->webRequest->setPostData(u"q=1");
    t->flags |= T::kFollowLinks;

    auto copy = t->clone(0);
    EXPECT_EQ(copy->origin, t.get());
    EXPECT_EQ(copy->errors, 4);
    EXPECT_EQ(copy->warnings, 2);
    EXPECT_EQ(copy->reportPage, -1);
    EXPECT_EQ(copy->daysLimit, 2.5);
    // Compares pointers, not texts: the clone refers to the same pooled text, unlike the web
    // request, which must be a separate object so that changes to one do not reach the other.
    EXPECT_EQ(copy->limitTo, t->limitTo) << "pooled texts are shared";
    ASSERT_TRUE(copy->webRequest);
    EXPECT_NE(copy->webRequest.get(), t->webRequest.get());
    EXPECT_EQ(text(*copy->webRequest->postData), u"q=1"_qs);
    ASSERT_TRUE(copy->listEntry);
    EXPECT_EQ(copy->listEntry->getIconIndex(), 7);
    EXPECT_EQ(copy->listEntry->listItem, nullptr);
    EXPECT_FALSE(t->clone(T::kCloneNoListEntry)->listEntry);
    EXPECT_EQ(text(t->clone(T::kCloneResolveUrl)->targetText), u"http://example.com/b.html"_qs);

    // Flags of 0 give no target at all, so a caller must be ready for null; the calls that do get
    // one pass kCloneForJob.
    EXPECT_FALSE(t->cloneForJob(0));
    auto forJob = t->cloneForJob(T::kCloneForJob | T::kCloneFollowFlag);
    EXPECT_TRUE(forJob->flags & T::kFollowLinks);

    auto other = make(u"/srv/x", T::kMakeFolder);
    // Set on the receiver alone. Copying the options by plain assignment of the flags would lose
    // it, while adding the bits of the source keeps it.
    other->flags |= T::kIncludeSubfolders;
    other->copyOptionsFrom(*t, T::kCloneOptions | T::kCloneFollowFlag);
    EXPECT_EQ(other->depthLimit, 1);
    EXPECT_EQ(other->daysLimit, 2.5);
    EXPECT_TRUE(other->flags & T::kFollowLinks);
    EXPECT_TRUE(other->flags & T::kIncludeSubfolders) << "bits are only added";
}

TEST_F(TargetTest, ResetResultsAndInfo)
{
    auto t = make(u"/srv/a.html", T::kMakeFile);
    t->errors = 0;
    t->warnings = 0;
    t->badLinks = 2;
    // Bad links do not count for kInfoClean, which is 1 with no errors and no warnings, but they
    // do for kInfoNoProblems. A selector without a value gives -1, which keeps it apart from a
    // plain "no" of 0.
    EXPECT_EQ(t->getInfo(T::kInfoClean), 1);
    EXPECT_EQ(t->getInfo(T::kInfoNoProblems), 0);
    EXPECT_EQ(t->getInfo(T::kInfoHasBadLinks), 1);
    EXPECT_EQ(t->getInfo(T::kInfoNone), -1);
    EXPECT_EQ(t->getInfo(0x10000), -1);
    // Each flag is put in the opposite state to the one expected after the reset, so that a reset
    // that skipped it would fail. Afterwards the counts are those of a new target: errors -1, bad
    // links 0.
    t->flags |= T::kProcessed | T::kDownloadStarted;
    t->flags &= ~T::kProcess;
    t->stateFlags |= T::kStateFailed;
    t->resetResults(T::kResetForRun | T::kResetSetProcess);
    EXPECT_EQ(t->errors, -1);
    EXPECT_EQ(t->badLinks, 0);
    EXPECT_FALSE(t->flags & (T::kProcessed | T::kDownloadStarted));
    EXPECT_TRUE(t->flags & T::kProcess);
    EXPECT_FALSE(t->stateFlags & T::kStateFailed);
}

// A target owns the file its request names as the downloaded body and deletes it when destroyed. A
// path set there must therefore not name a file that is needed later.
TEST_F(TargetTest, DestroyingATargetDeletesItsDownloadedBody)
{
    const QString body = writeFile(u"body.html"_qs, "<p>downloaded</p>");
    auto t = make(u"https://example.com/", T::kMakeUrl);
    t->webRequest->bodyFilePath.setQString(body);
    t.reset();
    EXPECT_FALSE(QFile::exists(body));
}

// What addTargetToList refuses as a repeat.
TEST_F(TargetTest, RepeatsAreRefusedAndLookAlikesKept)
{
    EXPECT_EQ(add(u"C:\\Site\\Index.html", T::kMakeFile), kAddAdded);
    EXPECT_EQ(add(u"c:\\site\\index.HTML", T::kMakeFile), kAddExists) << "drive paths compare without case";
    EXPECT_EQ(add(u"/srv/Site/index.html", T::kMakeFile), kAddAdded);
    EXPECT_EQ(add(u"/srv/site/index.html", T::kMakeFile), kAddAdded) << "POSIX paths compare with case";
    EXPECT_EQ(add(u"/srv/site/index.html", T::kMakeFile), kAddExists);
    EXPECT_EQ(add(u"/srv/site/index.html", T::kMakeFile | kAddNoRepeatCheck), kAddAdded);
    EXPECT_EQ(add(u"https://example.com/A", T::kMakeUrl), kAddAdded);
    EXPECT_EQ(add(u"https://example.com/a", T::kMakeUrl), kAddAdded) << "URLs compare with case";

    // Builds requests for one and the same URL, so that any difference between them comes from the
    // agent or the post data. A null post leaves the request without post data.
    auto request = [](const char16_t *agent, const char16_t *post) {
        auto r = std::make_unique<fileinfoextraclass>();
        r->url.setString(u"https://example.com/form");
        r->setAgent(agent);
        if (post)
            r->setPostData(post);
        return r;
    };
    // The agent and the post data are part of what makes a target a repeat: three requests to one
    // URL are kept, and only the fourth, equal in both, is refused.
    EXPECT_EQ(addRequestTarget(nullptr, &list(), request(u"One", nullptr), 0).code, kAddAdded);
    EXPECT_EQ(addRequestTarget(nullptr, &list(), request(u"Two", nullptr), 0).code, kAddAdded);
    EXPECT_EQ(addRequestTarget(nullptr, &list(), request(u"Two", u"q=1"), 0).code, kAddAdded);
    EXPECT_EQ(addRequestTarget(nullptr, &list(), request(u"Two", u"q=1"), 0).code, kAddExists);
    // Nine were accepted: one drive path, two POSIX spellings, one more let in by
    // kAddNoRepeatCheck, two URLs and three requests. The refused ones left no entry and, without
    // kAddReportRepeat, opened no message box.
    EXPECT_EQ(list().inarray, 9u) << texts(list()).join(u'|').toStdString();
    EXPECT_EQ(m_boxes.count(), 0);

    EXPECT_EQ(add(u"/srv/site/index.html", T::kMakeFile | kAddReportRepeat), kAddExists);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Target Already Exists"_qs);
    EXPECT_EQ(m_boxes.last().content, u"Can't add the target \"/srv/site/index.html\" because it already exists."_qs);

    // The list is checked before the text: with both missing the answer is kAddNoList.
    EXPECT_EQ(addTargetToList(nullptr, nullptr, nullptr, 0), kAddNoList);
    EXPECT_EQ(addTargetToList(nullptr, &list(), nullptr, 0), kAddNoText);
}

// The targets are added out of order and must come out sorted: the URL, the folder, then the files
// by parent folder and by name within it. So "/srv/a.html" stands before the files of "/srv/b".
TEST_F(TargetTest, ListOrderIsUrlsFoldersFilesThenByFolder)
{
    add(u"/srv/b/z.html", T::kMakeFile);
    add(u"/srv/a.html", T::kMakeFile);
    add(u"/srv/b", T::kMakeFolder);
    add(u"https://example.com/", T::kMakeUrl);
    add(u"/srv/b/a.html", T::kMakeFile);
    EXPECT_EQ(texts(list()), (QStringList{u"https://example.com/"_qs, u"/srv/b"_qs, u"/srv/a.html"_qs,
                                          u"/srv/b/a.html"_qs, u"/srv/b/z.html"_qs}));
    EXPECT_FALSE(list().isUnchanged);
}

TEST_F(TargetTest, NewUrlTargetMayBeCancelledInItsPropertiesWindow)
{
    auto request = std::make_unique<fileinfoextraclass>();
    request->url.setString(u"https://example.com/");
    // An answer of 1 from the properties window means cancelled. The request has been moved into
    // the call by then, and the list must stay empty.
    m_host.propertiesAnswer = 1;
    EXPECT_EQ(addRequestTarget(nullptr, &list(), std::move(request), kAddAskProperties).code, kAddCancelled);
    // A list with one entry also proves that the window was asked for exactly once.
    EXPECT_EQ(m_host.propertiesFlags, QList<uint32_t>{3u});
    EXPECT_EQ(list().inarray, 0u);
}

TEST_F(TargetTest, WizardOptionsSetTheIAndLFlagsOfNewTargets)
{
    // With kAddWizardFlags the wizard's two options decide the flags of a new target. Following
    // links also sets the limit to the target's base folder, "/srv/site/" for "/srv/site".
    prg->batch->flags |= BatchWizClass::kAutoSetIFlag | BatchWizClass::kAutoFollowLinks;
    const StrStoreW folder(u"/srv/site");
    const AddTargetResult added = addTarget(nullptr, &list(), &folder, T::kMakeFolder | kAddWizardFlags);
    ASSERT_TRUE(added.target);
    EXPECT_TRUE(added.target->flags & T::kIncludeSubfolders);
    EXPECT_TRUE(added.target->flags & T::kFollowLinks);
    EXPECT_EQ(aux(*added.target, T::kTextLimitTo), u"/srv/site/"_qs);
    // The same call with the options off shows that the flags come from the options and not from
    // kAddWizardFlags itself. It needs another folder, as "/srv/site" would now be refused as a
    // repeat.
    prg->batch->flags &= ~(BatchWizClass::kAutoSetIFlag | BatchWizClass::kAutoFollowLinks);
    const StrStoreW other(u"/srv/other");
    const AddTargetResult plain = addTarget(nullptr, &list(), &other, T::kMakeFolder | kAddWizardFlags);
    EXPECT_FALSE(plain.target->flags & (T::kIncludeSubfolders | T::kFollowLinks));
}

} // namespace
} // namespace qxtest
