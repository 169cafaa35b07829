// The batch job object: the _JOB record as scripts see it, option words and
// pattern lists, progress lines with their levels, flags and hand-over, the
// repeat of the important messages, and every user-function hook with its
// variables, including hooks that fail.
#include "batchfixture.h"
#include "event_wait.h"

#include "batch/jobs/batchenginerunahead.h"
#include "batch/jobs/batchjobheadlessoutput.h"
#include "batch/jobs/batchwizardjobclass.h"
#include "batch/jobs/sharedlinkindex.h"
#include "batch/jobs/sharedlinkstore.h"
#include "documents/links/editorlinkstore.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace qxtest {
namespace {

using J = BatchWizardJobClass;

// One line as the output callback received it. When replaces is set, the line takes the place of
// the one shown before it instead of following it.
struct ShownLine {
    QString text;
    uint32_t flags;
    bool replaces;
};

// Gives each test a fresh job whose output lands in m_shown. Lines get there only when the job
// hands them over, so a test flushes, or sends a line with kMsgFlushNow, before it looks. Hook
// tests load functions with loadFunctions(), fire the hook, then read with globalText() what the
// script left in its variables.
class BatchJobTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_job = std::make_unique<J>(&m_control);
        m_job->attachReceiver(&m_output);
    }
    void TearDown() override
    {
        // The job goes first, while the program object, the receiver and the run-control word it
        // works with still exist; BatchTest::TearDown() then destroys the program object.
        m_job.reset();
        BatchTest::TearDown();
    }

    // Loads user functions into the job as the start phase does.
    void loadFunctions(const char *text)
    {
        ErrorStoreW errors;
        // A true result means failure here. The assertion leaves only this helper, not the calling
        // test, so after a failed load the test goes on without the flag below being set by it.
        ASSERT_FALSE(m_job->interpreter->loadFunctionsText(&errors, StrStoreW(QString::fromUtf8(text))))
            << errors.getErrorString().toQString().toStdString();
        m_job->functionsLoaded = true;
    }
    // Runs a user function (no arguments) as a script would see the run.
    QString run(const char *text)
    {
        loadFunctions(text);
        VariableStore result;
        ErrorStoreW errors;
        m_job->interpreter->callUserFunction(&result, &errors, StrStoreW(u"main"), -1, 0);
        // A script error comes back as the result text, so a comparison in the test fails with the
        // script's own message. Tests that call run() only for its effects have to check those
        // effects themselves.
        if (errors.hasError())
            return "error: " + errors.getErrorString().toQString();
        StrStoreW out;
        VariableStore::writeValueText(out, result);
        return out.toQString();
    }
    VariableStore *global(const char16_t *name) { return m_job->interpreter->variables().findValue(name); }
    QString globalText(const char16_t *name)
    {
        VariableStore *v = global(name);
        // A variable that does not exist gets a text of its own, which keeps it apart from one
        // that exists and is empty. HooksRunOnlyWithAFunctionsFile depends on that difference.
        if (!v)
            return "<missing>";
        StrStoreW out;
        VariableStore::writeValueText(out, *v);
        return out.toQString();
    }
    QStringList shownTexts() const
    {
        QStringList out;
        for (const ShownLine &l : m_shown)
            out << l.text;
        return out;
    }
    QStringList important()
    {
        QStringList out;
        const StringArrayStoreW &list = m_job->importantMessages.messages;
        for (uint32_t i = 0; i < list.inarray; ++i)
            out << list.items[i]->toQString();
        return out;
    }
    // Changes the program's setting, not the job's. The job follows it even when it was made
    // earlier, as LevelsFollowTheWizardsVerbosity shows by changing it three times under one job.
    void setVerbosity(int level) { m_program->batch->setVerbosity(level); }

    // The job keeps a pointer to this word, so it must outlive the job. It is atomic because a
    // test may set kRunStop from another thread while a script runs.
    std::atomic<uint32_t> m_control{0};
    std::vector<ShownLine> m_shown;
    // The callback copies each text into m_shown, which is declared above and is therefore still
    // there for as long as this object is.
    BatchJobHeadlessOutput m_output{[this](const StrStoreW &text, uint32_t flags, bool replaces) {
        m_shown.push_back({text.toQString(), flags, replaces});
    }};
    std::unique_ptr<J> m_job;
};

// ---- the object and the _JOB record ----

TEST(SharedLinkIndexTest, EqualLinksFindTheOneRecordTheyShare)
{
    // The index holds this one record, and every lookup below has to give back this very pointer
    // or null.
    EditorLinkStore_Main shared;
    shared.absoluteURL.setQString(QStringLiteral("http://example.com/a"));
    shared.setCheckURL(shared.absoluteURL);
    SharedLinkIndex index;
    index.add(&shared);

    struct Case {
        const char *url;
        const char *text;     // null: no text
        const char *checkUrl; // null: the absolute URL
        bool found;
    };
    // The cases that must not be found each differ from the shared record in a single point: a
    // link text, the address, or the check URL. In the last one the absolute URL is equal, yet a
    // check URL with a query added is enough to keep the two apart.
    const Case cases[] = {
        {"http://example.com/a", nullptr, nullptr, true},
        {"http://example.com/a", "", nullptr, true}, // an empty text is no text
        {"http://example.com/a", "a", nullptr, false},
        {"http://example.com/b", nullptr, nullptr, false},
        {"http://example.com/a", nullptr, "http://example.com/a?v=2", false},
    };
    // A record hashed where it was made (a run's checking thread) is found
    // as one hashed at the lookup.
    for (const bool prepared : {false, true}) {
        for (const Case &c : cases) {
            LinkOccurrenceArray occurrences;
            auto *loc = new EditorLinkStore_Loc;
            occurrences.appendPointer(loc);
            loc->link = new EditorLinkStore_Main;
            EditorLinkStore_Main &link = *loc->link;
            link.absoluteURL.setQString(QString::fromUtf8(c.url));
            if (c.text)
                link.setLinkText(StrStoreW(QString::fromUtf8(c.text)));
            link.setCheckURL(c.checkUrl ? StrStoreW(QString::fromUtf8(c.checkUrl)) : link.absoluteURL);
            // The hash has to be taken after the address, text and check URL are set, because it
            // stands for what the record holds at that moment.
            if (prepared)
                SharedLinkIndex::prepare(occurrences);
            EXPECT_EQ(index.find(&link), c.found ? &shared : nullptr)
                << c.url << " " << (c.text ? c.text : "(none)") << " " << (c.checkUrl ? c.checkUrl : "(absolute)")
                << (prepared ? " prepared" : "");
        }
    }
}

// A run shares tens of thousands of links: the index grows as they come,
// and records whose hashes meet are still told apart by their texts.
TEST(SharedLinkIndexTest, ManyRecordsAndMeetingHashesAreEachFound)
{
    // The hash is set by hand, so 42 puts 1250 records of different addresses (n = 0, 4, 8 up to
    // 4996) on one value. Only a comparison of their contents can then tell them apart.
    const auto makeLink = [](int n, size_t hash) {
        auto link = std::make_unique<EditorLinkStore_Main>();
        link->absoluteURL.setQString(QStringLiteral("http://example.com/p%1.html").arg(n));
        link->setCheckURL(link->absoluteURL);
        link->shareHash = hash;
        return link;
    };
    std::vector<std::unique_ptr<EditorLinkStore_Main>> added;
    SharedLinkIndex index;
    for (int n = 0; n < 5000; ++n) {
        // Every fourth record hashes alike, as records of a poor hash would.
        added.push_back(makeLink(n, n % 4 == 0 ? 42 : 0));
        index.add(added.back().get());
    }
    for (int n = 0; n < 5000; ++n) {
        // The lookup uses a new record with equal contents, not the stored one, so it cannot
        // succeed by comparing pointers alone.
        const auto again = makeLink(n, n % 4 == 0 ? 42 : 0);
        ASSERT_EQ(index.find(again.get()), added[size_t(n)].get()) << n;
    }
    EXPECT_EQ(index.find(makeLink(5000, 0).get()), nullptr);
    // This record was never added but carries the crowded hash: the search meets the 1250 records
    // that share it, must reject each of them and still come to an end.
    EXPECT_EQ(index.find(makeLink(5001, 42).get()), nullptr);
    EXPECT_EQ(SharedLinkIndex().find(added.front().get()), nullptr) << "an empty index";
}

// Records taken out leave every other findable, those whose hashes meet
// theirs included, and can come back.
TEST(SharedLinkIndexTest, RemovedRecordsAreGoneAndTheOthersStayFound)
{
    std::vector<std::unique_ptr<EditorLinkStore_Main>> added;
    SharedLinkIndex index;
    for (int n = 0; n < 3000; ++n) {
        auto link = std::make_unique<EditorLinkStore_Main>();
        link->absoluteURL.setQString(QStringLiteral("http://example.com/p%1.html").arg(n));
        link->setCheckURL(link->absoluteURL);
        // A thousand records (n = 0, 3, 6 up to 2997) get hash 7; the other two thousand get a
        // hash each, from 1001 to 3999.
        link->shareHash = n % 3 == 0 ? 7 : size_t(1000 + n); // long runs of one hash
        index.add(link.get());
        added.push_back(std::move(link));
    }
    // The even numbers go, 1500 in all, and 500 of them (0, 6, 12 and so on) come from the records
    // with hash 7. Their removal must not cut the search short for those that stay, such as 3 and
    // 9.
    for (int n = 0; n < 3000; n += 2)
        index.remove(added[size_t(n)].get());
    index.remove(added[0].get()); // not in any more: nothing happens
    // Had the second removal of record 0 been counted, this would be 1499.
    EXPECT_EQ(index.count(), 1500u);
    for (int n = 0; n < 3000; ++n)
        ASSERT_EQ(index.find(added[size_t(n)].get()), n % 2 ? added[size_t(n)].get() : nullptr) << n;
    // Record 6 is even and a multiple of 3, so it was taken out above and now returns among the
    // remaining records of hash 7.
    index.add(added[6].get());
    EXPECT_EQ(index.find(added[6].get()), added[6].get());
}

// Drives the store without a job, in the steps a page goes through: table() makes its occurrences,
// share() points them to the run's records, and release() lets them go. The store's callback logs
// the address of each freed record in m_freed, which shows what went and in which order.
class SharedLinkStoreTest : public ::testing::Test {
protected:
    // An occurrence array of new records for the addresses; an address
    // that ends with ".css" is a style sheet's.
    std::unique_ptr<LinkOccurrenceArray> table(const QStringList &urls)
    {
        auto out = std::make_unique<LinkOccurrenceArray>();
        for (const QString &url : urls) {
            auto *loc = new EditorLinkStore_Loc;
            out->appendPointer(loc);
            loc->link = new EditorLinkStore_Main;
            loc->link->absoluteURL.setQString(url);
            loc->link->setCheckURL(loc->link->absoluteURL);
            if (url.endsWith(QStringLiteral(".css")))
                loc->link->flags |= EditorLinkStore_Main::kStyleSheet;
        }
        return out;
    }
    // Lets every occurrence of the table go, as a settled document does.
    void release(LinkOccurrenceArray &links)
    {
        // One release for each occurrence, not for each address, because shareCount counts
        // occurrences. The occurrence still points to the record afterwards, and a later release
        // may free that record, so the links of a released table are not to be read again.
        for (uint32_t i = 0; i < links.inarray; ++i)
            m_store.release(links.items[i]->link);
    }
    bool holds(const QString &url)
    {
        for (uint32_t i = 0; i < m_store.links().inarray; ++i) {
            if (m_store.links().items[i]->absoluteURL.toQString() == url)
                return true;
        }
        return false;
    }

    // This pointer and m_freed must stay declared before m_store: the store takes the pointer by
    // reference and fills it, and its callback writes to m_freed. Members are destroyed in reverse
    // order, so both outlast the store.
    std::unique_ptr<EditorLinkStoreSupport> m_pools;
    QStringList m_freed;
    SharedLinkStore m_store{m_pools, [this](const EditorLinkStore_Main &link) {
                                m_freed << link.absoluteURL.toQString();
                            }};
};

// Equal links share one record, first within their page as it is read,
// then across the run's pages, which counts its occurrences.
TEST_F(SharedLinkStoreTest, EqualLinksShareARecordThatCountsItsOccurrences)
{
    // The first page holds addresses 1, 2, 1 and the second 2, 1, 1. On each page the third
    // occurrence repeats an earlier one: that is item 0 on the first page and item 1 on the
    // second.
    const auto first = table({u"http://a/1"_qs, u"http://a/2"_qs, u"http://a/1"_qs});
    const auto second = table({u"http://a/2"_qs, u"http://a/1"_qs, u"http://a/1"_qs});
    for (LinkOccurrenceArray *page : {first.get(), second.get()}) {
        // Each page is reduced to one record per address first. The third occurrence then points
        // to another occurrence's record, so it must no longer own it.
        SharedLinkStore::shareWithinTable(*page, false);
        EXPECT_FALSE(page->items[2]->ownsLink);
    }
    EXPECT_EQ(first->items[2]->link, first->items[0]->link);
    EXPECT_EQ(second->items[2]->link, second->items[1]->link);
    m_store.share(*first);
    m_store.share(*second);

    EXPECT_EQ(m_store.links().inarray, 2u);
    EXPECT_EQ(second->items[0]->link, first->items[1]->link);
    EXPECT_EQ(second->items[1]->link, first->items[0]->link);
    EXPECT_EQ(second->items[2]->link, first->items[0]->link);
    // Address 1 occurs twice on each page, which makes 4; address 2 occurs once on each, which
    // makes 2. The duplicates within a page count too, although they shared a record before the
    // store saw them.
    EXPECT_EQ(first->items[0]->link->shareCount, 4u);
    EXPECT_EQ(first->items[1]->link->shareCount, 2u);
    for (uint32_t i = 0; i < first->inarray; ++i)
        EXPECT_FALSE(first->items[i]->ownsLink || second->items[i]->ownsLink) << i;
    ASSERT_NE(m_pools, nullptr) << "the pools are made with the store";
}

// A record no occurrence points to is still shared when its link comes
// again, until more are retired than the limit: the oldest go then, and the
// link met later gets a record of its own. Records whose verdict the page
// made, or when a user function decides, stay.
TEST_F(SharedLinkStoreTest, RecordsLetGoAreRetiredThenTheOldestFree)
{
    const auto first = table({u"http://a/kept.css"_qs, u"http://a/old"_qs});
    m_store.share(*first);
    // Kept to compare pointers while the record is retired. It is not used after the record has
    // been freed.
    EditorLinkStore_Main *old = first->items[1]->link;
    release(*first);
    EXPECT_EQ(m_store.links().inarray, 2u) << "retired, not freed";
    const auto again = table({u"http://a/old"_qs});
    m_store.share(*again);
    EXPECT_EQ(again->items[0]->link, old) << "shared again while retired";
    release(*again);

    // Together with the old record, these make one retired record more than the limit. The old one
    // was released before all of them, so it alone has to go.
    QStringList filler;
    for (size_t n = 0; n < SharedLinkStore::kRetiredLimit; ++n)
        filler << u"http://b/%1"_qs.arg(n);
    const auto many = table(filler);
    m_store.share(*many);
    release(*many);

    EXPECT_EQ(m_freed, QStringList{u"http://a/old"_qs});
    EXPECT_FALSE(holds(u"http://a/old"_qs));
    EXPECT_TRUE(holds(u"http://a/kept.css"_qs)) << "a style sheet's record stays";
    // What remains is the filler, exactly as many records as the limit, plus the style sheet,
    // which was released as well but does not count as retired.
    EXPECT_EQ(m_store.links().inarray, SharedLinkStore::kRetiredLimit + 1);
    // Each record carries its own place in links(). Freeing a record from among the others moves
    // some of them, and their slots have to be brought up to date with the move.
    for (uint32_t i = 0; i < m_store.links().inarray; ++i)
        ASSERT_EQ(m_store.links().items[i]->shareSlot, i) << "slots follow the records that moved";
    const auto later = table({u"http://a/old"_qs});
    m_store.share(*later);
    EXPECT_EQ(later->items[0]->link->shareCount, 1u) << "a new record";
    EXPECT_TRUE(holds(u"http://a/old"_qs));

    // The retired records are exactly at the limit here, so without this call each of the two
    // releases below would push one more out and m_freed would grow to 3.
    m_store.keepAll();
    release(*later);
    const auto more = table({u"http://c/1"_qs});
    m_store.share(*more);
    release(*more);
    EXPECT_EQ(m_freed.size(), 1) << "nothing goes once every record is kept";
}

TEST_F(BatchJobTest, NewJobStartsWithItsDefaultsAndTheWizardsSettings)
{
    EXPECT_EQ(m_job->jobType, m_program->batch->toolType);
    EXPECT_EQ(m_job->configHandle, -1);
    EXPECT_TRUE(m_job->moreWork);
    EXPECT_EQ(m_job->downloadLimit, 1000000u);
    EXPECT_EQ(m_job->maxTries, 3);
    // An index has three states: kHookNotLookedUp until the hook is first needed, -1 once the
    // functions turned out not to have it, and 0 or more when it was found.
    for (int index : m_job->hookIndexes)
        EXPECT_EQ(index, J::kHookNotLookedUp);
    EXPECT_EQ(m_job->runControl, &m_control);
    // Without a window the job keeps a run-control word of its own.
    J headless(nullptr);
    ASSERT_NE(headless.runControl, nullptr);
    EXPECT_EQ(headless.runControl->load(), 0u);

    struct Row {
        int wizard;
        int job;
    };
    // A spread from 1 to 5000 is taken as it is, and anything outside, such as 0, -3 or 5001,
    // becomes 150. The constructor reads the setting, so each row needs a new job.
    for (const Row row : {Row{0, 150}, Row{5001, 150}, Row{-3, 150}, Row{1, 1}, Row{5000, 5000}, Row{400, 400}}) {
        m_program->batch->sourceSpread = row.wizard;
        EXPECT_EQ(J(nullptr).sourceSpread, row.job) << "wizard spread " << row.wizard;
    }
    // The limit travels with the option words. The first call brings the wizard's 77 into the job;
    // the second, with both words zero, leaves the 5 that was set by hand.
    m_program->batch->maxTargets = 77;
    m_job->setOptionWords(0x20, 0x1000);
    EXPECT_EQ(m_job->optionFlags1, 0x20u);
    EXPECT_EQ(m_job->optionFlags2, 0x1000u);
    EXPECT_EQ(m_job->maxTargets, 77u);
    m_job->maxTargets = 5;
    m_job->setOptionWords(0, 0);
    EXPECT_EQ(m_job->maxTargets, 5u);
}

TEST_F(BatchJobTest, ScriptsSeeTheJobRecord)
{
    EXPECT_EQ(run("function main() { return json_encode($_JOB); }"),
              R"({"linkcheck":null,"veofile":null,"report":{"filenames":null,"filenameext":""}})");
    m_job->setJobMemberText(u"C:\\opts\\site.veo", u"veofile");
    // A fresh report record has a member filenames but no filename, so this write adds a member,
    // which scripts can then read like the others.
    m_job->setRecordMemberText(m_job->reportRecord(), StrStoreW(u"/tmp/report.htm"), u"filename");
    EXPECT_EQ(run("function main() { return $_JOB.veofile + '|' + $_JOB.report.filename; }"),
              "C:\\opts\\site.veo|/tmp/report.htm");

    // What user functions set, the run reads back.
    StrStoreW text;
    run("function main() { $_JOB.linkcheck = 42; $_JOB.openineditor[] = 'a.html'; $_JOB.ratio = 2.5; }");
    // Numbers come back as text, floats with six decimals. An array, as openineditor has become,
    // and a member that does not exist both give false.
    EXPECT_TRUE(m_job->getJobMemberText(u"linkcheck", text));
    EXPECT_EQ(text.toQString(), "42");
    EXPECT_TRUE(m_job->getJobMemberText(u"ratio", text));
    EXPECT_EQ(text.toQString(), "2.500000");
    EXPECT_FALSE(m_job->getJobMemberText(u"openineditor", text));
    EXPECT_FALSE(m_job->getJobMemberText(u"nothing", text));
    EXPECT_TRUE(m_job->isLinkCheckRequested());

    struct Row {
        const char *script;
        bool requested;
    };
    // The value is reduced to an integer and any result but zero is a request: '12abc' gives 12,
    // 0.9 is cut to 0, and an array or a removed member counts as 0. The rows work on one job, so
    // each starts from what the row before it left.
    const Row rows[] = {
        {"function main() { $_JOB.linkcheck = '12abc'; }", true},
        {"function main() { $_JOB.linkcheck = '0'; }", false},
        {"function main() { $_JOB.linkcheck = 0.9; }", false},
        {"function main() { $_JOB.linkcheck[0] = 1; }", false},
        {"function main() { unset($_JOB.linkcheck); }", false},
    };
    // The comma operator runs the script first and drops its result, so the request is read only
    // after the script has changed it.
    for (const Row &row : rows)
        EXPECT_EQ((run(row.script), m_job->isLinkCheckRequested()), row.requested) << row.script;

    // A function that throws _JOB away leaves the run a record to work on.
    run("function main() { $_JOB = 5; }");
    EXPECT_FALSE(m_job->getJobMemberText(u"veofile", text));
    {
        // The pointers below lead into the interpreter's variables, so its lock is held for as
        // long as they are used. The first check shows that the 5 has given way to an array again.
        const std::lock_guard<std::recursive_mutex> lock(m_job->interpreterLock);
        ASSERT_TRUE(m_job->jobRecord()->isArray());
        m_job->reportExtension()->setString(u"htm");
    }
    EXPECT_EQ(run("function main() { return $_JOB.report.filenameext; }"), "htm");
}

TEST_F(BatchJobTest, ScriptValuesAsIntegers)
{
    // Null, a fresh value and an array give 0, a float loses its fraction (3.99 becomes 3), and a
    // text counts by its leading digits.
    VariableStore v;
    EXPECT_EQ(scriptValueToInt(nullptr), 0);
    EXPECT_EQ(scriptValueToInt(&v), 0);
    v.setInteger(-7);
    EXPECT_EQ(scriptValueToInt(&v), -7);
    v.setFloat(3.99);
    EXPECT_EQ(scriptValueToInt(&v), 3);
    v.setString(StrStoreW(u"12abc"));
    EXPECT_EQ(scriptValueToInt(&v), 12);
    v.setType(VariableStore::kArray);
    EXPECT_EQ(scriptValueToInt(&v), 0);
}

TEST_F(BatchJobTest, PatternListsAndCaseInsensitiveUrls)
{
    // The text splits at the semicolons into four pieces. Blanks around each are cut off and the
    // two pieces left empty are dropped, so two patterns remain and the first has lost its spaces.
    m_job->loadStringList(J::kListExclude, u" *.pdf ; ;*/private/*;");
    ASSERT_EQ(m_job->excludeStrings.inarray, 2u);
    EXPECT_EQ(m_job->excludeStrings.items[0]->toQString(), "*.pdf");

    const StrStoreW url(u"https://Example.com/Page.HTML");
    m_job->loadStringList(J::kListCaseInsensitive, u"*");
    EXPECT_TRUE(m_job->isCaseInsensitiveTarget(url));
    // Loading replaces the earlier list, so the lone star is gone. An empty list matches no
    // address, rather than every one.
    m_job->loadStringList(J::kListCaseInsensitive, u"");
    EXPECT_FALSE(m_job->isCaseInsensitiveTarget(url));
    m_job->loadStringList(J::kListCaseInsensitive, u";;*example.com*;;x;");
    ASSERT_EQ(m_job->caseInsensitiveStrings.inarray, 2u);
    EXPECT_EQ(m_job->caseInsensitiveStrings.items[0]->toQString(), "*example.com*");
    EXPECT_EQ(m_job->caseInsensitiveStrings.items[1]->toQString(), "x");
    // The pattern is in lower case and the host name is not, so the match itself must ignore case.
    EXPECT_TRUE(m_job->isCaseInsensitiveTarget(url));
    EXPECT_FALSE(m_job->isCaseInsensitiveTarget(StrStoreW(u"https://other.org/")));

    J::PageVariableClass *record = m_job->addPageVariables(nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->title);
    EXPECT_FALSE(record->description);
    EXPECT_EQ(m_job->pageVariables->inarray, 1u);
}

// ---- progress lines ----

TEST_F(BatchJobTest, LevelsFollowTheWizardsVerbosity)
{
    struct Row {
        int verbosity;
        bool shown[5]; // levels 0 to 4
    };
    // A line passes when its level is at least 1 and not above the verbosity: at 2, levels 1 and 2
    // pass. Level 0 is never shown, and level 4 is beyond even the verbosity 3.
    const Row rows[] = {
        {1, {false, true, false, false, false}},
        {2, {false, true, true, false, false}},
        {3, {false, true, true, true, false}},
    };
    for (const Row &row : rows) {
        setVerbosity(row.verbosity);
        for (int level = 0; level <= 4; ++level) {
            EXPECT_EQ(m_job->isMessageLevelEnabled(level), row.shown[level])
                << "verbosity " << row.verbosity << " level " << level;
            m_shown.clear();
            // Flushed at once, so an enabled line is in m_shown when the call returns and an empty
            // m_shown really means that the line was refused.
            m_job->addMessage(level, u"line", J::kMsgFlushNow);
            EXPECT_EQ(m_shown.size(), row.shown[level] ? 1u : 0u);
        }
    }
}

TEST_F(BatchJobTest, LinesAreHandedOverInBatchesOfThirty)
{
    for (int i = 1; i <= 29; ++i)
        m_job->addMessage(1, QString("line %1").arg(i).toStdU16String(), J::kMsgOrdinary);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(m_job->waitingLineCount(), 29u);
    m_job->addMessage(1, u"line 30", J::kMsgOrdinary);
    ASSERT_EQ(m_shown.size(), 30u);
    EXPECT_EQ(m_shown.back().text, "line 30");
    EXPECT_EQ(m_job->waitingLineCount(), 0u);

    // A line to be shown at once takes the waiting ones along; a null text
    // and a suppressed line add nothing.
    m_job->addMessage(1, u"waiting", J::kMsgOrdinary);
    m_job->addMessage(1, static_cast<const char16_t *>(nullptr), J::kMsgFlushNow);
    m_job->addMessage(1, u"dropped", J::kMsgSuppressed | J::kMsgFlushNow);
    // Both calls asked for a flush, yet the line "waiting" has not come out: a line that is not
    // added hands nothing over either.
    EXPECT_EQ(m_shown.size(), 30u);
    m_job->addMessage(1, u"now", J::kMsgFlushNow);
    EXPECT_EQ(shownTexts().mid(30), QStringList({"waiting", "now"}));

    // The window's timer takes what waits without a flush.
    m_job->addMessage(1, u"timer", J::kMsgOrdinary);
    BatchJobOutput output;
    ASSERT_TRUE(m_job->takeOutput(output, 200));
    ASSERT_EQ(output.count, 1u);
    EXPECT_EQ(output.lines.items[0]->text.toQString(), "timer");
}

TEST_F(BatchJobTest, ProgressLinesReplaceTheirWaitingPredecessor)
{
    // The 20% line replaces the 10% line although one says "Complete" and the other "complete".
    // The 30% line does not reach back past "other", so it is added at the end, where the closing
    // line then replaces it.
    m_job->addMessage(1, u"Link checking: 10% complete", J::kMsgProgress);
    m_job->addMessage(1, u"Link checking: 20% Complete", J::kMsgProgress);
    m_job->addMessage(1, u"other", J::kMsgOrdinary);
    m_job->addMessage(1, u"Link checking: 30% complete", J::kMsgProgress);
    // Any progress line replaces a waiting percentage line.
    m_job->addMessage(1, u"Link checking done", J::kMsgProgress);
    m_job->flushMessages(true);
    EXPECT_EQ(shownTexts(), QStringList({"Link checking: 20% Complete", "other", "Link checking done"}));
    // Across a hand-over the receiver replaces the shown line instead.
    m_job->addMessage(1, u"Link checking: 40% complete", J::kMsgProgress | J::kMsgFlushNow);
    m_job->addMessage(1, u"Link checking: 50% complete", J::kMsgProgress | J::kMsgFlushNow);
    ASSERT_EQ(m_shown.size(), 5u);
    EXPECT_FALSE(m_shown[3].replaces);
    EXPECT_TRUE(m_shown[4].replaces);
}

TEST_F(BatchJobTest, ErrorsAndImportantLinesAreListedOnce)
{
    m_job->addMessage(1, u"bad thing", J::kMsgError);
    m_job->addMessage(1, u"worth noting", J::kMsgImportant);
    m_job->addMessage(1, u"error not listed", J::kMsgError | J::kMsgNotImportant);
    m_job->addMessage(1, u"from a script", J::kMsgUser | J::kMsgImportant | J::kMsgFlushNow);
    // An error is listed without being marked important, unless kMsgNotImportant keeps it out. The
    // error count below is 1, so it covers only the listed one of the two errors.
    EXPECT_EQ(important(), QStringList({"bad thing", "worth noting", "User: from a script"}));
    EXPECT_EQ(m_job->importantMessages.getErrorCount(), 1);
    EXPECT_EQ(m_shown[0].flags & J::kMsgImportant, J::kMsgImportant);
}

TEST_F(BatchJobTest, AFullBufferDropsOnlyOrdinaryLines)
{
    // A receiver that never takes anything: the job must not grow without end.
    class SlowReceiver : public BatchJobOutputReceiver {
    public:
        void outputWaiting(BatchJobProgressBuffer &) override { ++told; }
        void jobDetached(BatchJobProgressBuffer &, BatchJobOutput &rest) override { left = rest.count; }
        int told = 0;
        uint32_t left = 0;
    } slow;
    // Takes the place of m_output, so nothing reaches m_shown from here on and all lines stay with
    // the job until takeOutput() fetches them.
    m_job->attachReceiver(&slow);
    for (uint32_t i = 0; i < J::kMaxWaitingLines + 100; ++i)
        m_job->addMessage(1, u"ordinary", J::kMsgOrdinary);
    m_job->addMessage(1, u"the error", J::kMsgError);
    // The receiver is told once that output waits and not again for each further line, as long as
    // it has taken nothing.
    EXPECT_EQ(slow.told, 1);
    BatchJobOutput output;
    ASSERT_TRUE(m_job->takeOutput(output, 0));
    // The buffer keeps kMaxWaitingLines ordinary lines and counts the 100 beyond them as dropped.
    // The error is added over the limit, hence the one more.
    EXPECT_EQ(output.count, J::kMaxWaitingLines + 1);
    EXPECT_EQ(output.droppedLines, 100u);
    EXPECT_EQ(output.lines.items[output.count - 1]->text.toQString(), "the error");

    // Lines the receiver never took go to it when the job ends.
    m_job->addMessage(1, u"last words", J::kMsgOrdinary);
    // Ended here rather than in TearDown(), because the job tells its receiver about the remaining
    // lines and this receiver is a local of the test.
    m_job.reset();
    EXPECT_EQ(slow.left, 1u);
}

TEST_F(BatchJobTest, StopNoticesFromBothThreadsGiveOneAbortLine)
{
    m_job->addMessage(1, u"waiting", J::kMsgOrdinary);
    std::thread other([this] { m_job->addMessage(1, u"ignored", J::kMsgAbort); });
    m_job->addMessage(1, u"ignored", J::kMsgAbort);
    other.join();
    // An abort notice ignores the text it is given, so even a null one is valid here, but the
    // notice has already been shown and this third call adds nothing.
    m_job->addMessage(1, nullptr, J::kMsgAbort);
    // The notice answers the stop: shown at once, with the lines before it.
    ASSERT_EQ(m_shown.size(), 2u);
    // Takes off the line "waiting", so that the notice is the first.
    m_shown.erase(m_shown.begin());
    EXPECT_EQ(m_shown[0].text, "*** Processing aborted due to problem or by user request. ***");
    EXPECT_EQ(m_shown[0].flags & J::kMsgError, J::kMsgError);
}

TEST_F(BatchJobTest, WindowRequestsTravelWithTheLines)
{
    m_job->requestPercentage(J::kPercentSet, 40, true);
    // Only the latest percentage request is kept: this one overwrites the 40 before it, and the
    // output carries the kind kPercentAdd with the value 5.
    m_job->requestPercentage(J::kPercentAdd, 5, true);
    m_job->requestLinkCheckProgress(true);
    // A busy lock skips a request that may not wait.
    std::thread holder([this] {
        // The mutex is recursive, so a thread that already holds it gets it again. The request
        // goes through although it may not wait.
        const std::lock_guard<std::recursive_mutex> lock(m_job->statusLock);
        m_job->requestEndState(J::kEndStateComplete, false);
    });
    holder.join();
    std::atomic<bool> held{false}, release{false};
    std::thread busy([&] {
        const std::lock_guard<std::recursive_mutex> lock(m_job->statusLock);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    // The request below must find the lock taken. Without this wait the main thread could be
    // first, and kPercentFull would replace the pending kPercentAdd.
    while (!held)
        std::this_thread::yield();
    m_job->requestPercentage(J::kPercentFull, 0, false);
    release = true;
    busy.join();

    BatchJobOutput output;
    ASSERT_TRUE(m_job->takeOutput(output, 0));
    EXPECT_TRUE(output.requests.percentagePending);
    EXPECT_EQ(output.requests.percentageKind, J::kPercentAdd);
    EXPECT_EQ(output.requests.percentageValue, 5);
    EXPECT_TRUE(output.requests.endStatePending);
    EXPECT_EQ(output.requests.endState, J::kEndStateComplete);
    EXPECT_TRUE(output.requests.linkProgressPending);
    EXPECT_EQ(output.requests.linkProgressKind, J::kLinkProgressKind);
    EXPECT_EQ(output.requests.linkProgress[1], -1);
    // Taking the output also clears the requests, so each reaches the window once.
    ASSERT_TRUE(m_job->takeOutput(output, 0));
    EXPECT_FALSE(output.requests.percentagePending);
}

TEST_F(BatchJobTest, ImportantMessagesAreRepeatedAtTheEnd)
{
    m_job->repeatImportantMessages();
    m_job->flushMessages(true);
    EXPECT_EQ(shownTexts(), QStringList({"-----------", "No important messages or errors were generated for this job.",
                                         "-----------"}));

    m_shown.clear();
    m_job->addMessage(1, u"only one", J::kMsgImportant | J::kMsgFlushNow);
    m_shown.clear();
    m_job->repeatImportantMessages();
    m_job->flushMessages(true);
    EXPECT_EQ(shownTexts(),
              QStringList({"-----------", "Error messages: 0 (out of 1 important message)",
                           "The following is a repeat of the 1 important message (or error) that was generated:",
                           "1: only one", "The above is a repeat of the 1 important message (or error) that was generated.",
                           "-----------"}));

    // The list is not emptied by a repeat: the next one names "only one" again beside the new
    // error, and its wording changes from one message to several.
    m_job->addMessage(1, u"broken", J::kMsgError | J::kMsgFlushNow);
    m_shown.clear();
    m_job->repeatImportantMessages();
    m_job->flushMessages(true);
    EXPECT_EQ(shownTexts(),
              QStringList({"-----------", "Error messages: 1 (out of 2 important messages)",
                           "The following is a repeat of the 2 important messages and errors that were generated:",
                           "1: only one", "2: broken",
                           "The above is a repeat of 2 important messages and errors that were generated.",
                           "-----------"}));
    // The summary carries the error and important flags, and kMsgNotImportant keeps it out of the
    // list that it sums up. Without that, each repeat would lengthen the next one.
    EXPECT_EQ(m_shown[1].flags, J::kMsgError | J::kMsgImportant | J::kMsgNotImportant);
    // The repeat lists nothing twice.
    EXPECT_EQ(important().size(), 2);
}

// ---- hooks ----

TEST_F(BatchJobTest, HooksRunOnlyWithAFunctionsFile)
{
    // With no functions loaded callHook() reports that nothing ran, while the fire functions give
    // the run's own decision: a target is accepted and the report opens as asked. No hook variable
    // is made on the way.
    EXPECT_FALSE(m_job->callHook(u"onFunctionsLoad", -1, nullptr, 0));
    EXPECT_TRUE(m_job->fireTargetCanAdd(StrStoreW(u"a.html")));
    EXPECT_TRUE(m_job->fireBeforeReportOpen(true));
    EXPECT_FALSE(m_job->fireBeforeReportOpen(false));
    EXPECT_EQ(globalText(u"otca_add"), "<missing>");

    // A file without the hook: looked up once, found missing, no variables.
    loadFunctions("function other() { }");
    // The pattern lists decide without a hook too, and "*.pdf" also covers the name in capitals.
    m_job->loadStringList(J::kListExclude, u"*.pdf");
    EXPECT_TRUE(m_job->fireTargetCanAdd(StrStoreW(u"a.html")));
    EXPECT_FALSE(m_job->fireTargetCanAdd(StrStoreW(u"a.PDF")));
    EXPECT_EQ(m_job->hookIndexes[J::kHookTargetCanAdd], -1);
    EXPECT_EQ(globalText(u"otca_add"), "<missing>");
    EXPECT_EQ(globalText(u"otca_target"), "<missing>");
    // A phase hook that does not exist counts as success, so true does not mean that a function
    // was run.
    EXPECT_TRUE(m_job->callPhaseHook(J::kHookBeforeMainStart));
}

TEST_F(BatchJobTest, PhaseHooksAreAnnouncedAndSeeTheJob)
{
    setVerbosity(3);
    loadFunctions("function onFunctionsLoad() { $_JOB.veofile = 'changed.veo'; $_JOB.linkcheck = '1'; }"
                  "function onProcessingComplete() { $done = 'yes'; }");
    m_job->setJobMemberText(u"first.veo", u"veofile");
    EXPECT_TRUE(m_job->callPhaseHook(J::kHookFunctionsLoad));
    EXPECT_TRUE(m_job->callPhaseHook(J::kHookProcessingComplete));
    m_job->flushMessages(true);
    // Only the announced hook writes its line, and only at maximum verbosity.
    EXPECT_EQ(shownTexts(), QStringList({"Executing user function onFunctionsLoad()..."}));
    StrStoreW veo;
    m_job->getJobMemberText(u"veofile", veo);
    EXPECT_EQ(veo.toQString(), "changed.veo");
    EXPECT_TRUE(m_job->isLinkCheckRequested());
    // The function set this as a plain variable, yet it can still be read after the call. Several
    // tests look into their hooks in this way.
    EXPECT_EQ(globalText(u"done"), "yes");
    EXPECT_EQ(QString::fromUtf16(J::hookName(J::kHookFinishedMainProcessing)), "onFinishedMainProcessing");
}

TEST_F(BatchJobTest, TargetCanAddSeesThePatternDecisionAndMayChangeIt)
{
    // The hook finds the pattern decision in $otca_add, and what it leaves there decides. The text
    // '0' and the number 1 both work. A variable removed with unDefine() counts as yes, while one
    // emptied with unset() counts as no.
    loadFunctions("function onTargetCanAdd() {"
                  "  $seen[] = $otca_target + '=' + $otca_add;"
                  "  if ($otca_target == 'reject.html') { $otca_add = '0'; }"
                  "  if ($otca_target == 'force.pdf') { $otca_add = 1; }"
                  "  if ($otca_target == 'gone.html') { unDefine('otca_add'); }"
                  "  if ($otca_target == 'cleared.html') { unset($otca_add); }"
                  "}");
    m_job->loadStringList(J::kListExclude, u"*.pdf");
    EXPECT_TRUE(m_job->fireTargetCanAdd(StrStoreW(u"keep.html")));
    EXPECT_FALSE(m_job->fireTargetCanAdd(StrStoreW(u"reject.html")));
    EXPECT_TRUE(m_job->fireTargetCanAdd(StrStoreW(u"force.pdf")));
    EXPECT_FALSE(m_job->fireTargetCanAdd(StrStoreW(u"other.pdf")));
    EXPECT_TRUE(m_job->fireTargetCanAdd(StrStoreW(u"gone.html")));
    EXPECT_FALSE(m_job->fireTargetCanAdd(StrStoreW(u"cleared.html")));
    EXPECT_EQ(globalText(u"seen"), R"(array("keep.html=1", "reject.html=1", "force.pdf=0", "other.pdf=0", "gone.html=1", "cleared.html=1"))")
        << "as the pattern lists decided";
    EXPECT_GE(m_job->hookIndexes[J::kHookTargetCanAdd], 0);

    // The process-only list comes first.
    m_job->loadStringList(J::kListProcessOnly, u"*.html");
    EXPECT_FALSE(m_job->fireTargetCanAdd(StrStoreW(u"image.png")));
    // The hook is called even for a target that the process-only list refuses, and it is shown
    // that decision. The previous call left the variable emptied, so the 0 was written for this
    // one.
    EXPECT_EQ(globalText(u"otca_add"), "0");
}

// The engine takes targets in the order they were queued, whatever slots
// the pops in between emptied: a run's order must not follow the timing.
TEST_F(BatchJobTest, TheQueueKeepsTheOrderTargetsCameIn)
{
    std::vector<std::unique_ptr<BatchWizTargetClass>> targets;
    for (const char16_t *name : {u"/s/a.html", u"/s/b.html", u"/s/c.html", u"/s/d.html", u"/s/e.html", u"/s/f.html"})
        targets.push_back(make(name, BatchWizTargetClass::kMakeFile));
    // The queue gets bare pointers; the vector above owns the targets and has to outlive their
    // use.
    auto push = [&](size_t i) { m_job->queueForEngine(targets[i].get(), false); };
    auto pop = [&]() -> QString {
        BatchWizTargetClass *t = m_job->tryPopForEngine();
        return t ? t->targetText.toQString() : QString();
    };
    push(0);
    push(1);
    push(2);
    EXPECT_EQ(pop(), "/s/a.html");
    push(3); // after c, not into a's slot
    EXPECT_EQ(pop(), "/s/b.html");
    push(4);
    push(5);
    // Six went in and two came out, so c, d, e and f are left, although d, e and f were queued
    // after slots at the front had become free.
    EXPECT_EQ(m_job->getQueueCount(), 4);
    QStringList rest;
    for (QString t = pop(); !t.isEmpty(); t = pop())
        rest << t;
    EXPECT_EQ(rest, QStringList({"/s/c.html", "/s/d.html", "/s/e.html", "/s/f.html"}));
    // An emptied queue starts again from its first slot.
    push(0);
    EXPECT_EQ(pop(), "/s/a.html");
    EXPECT_EQ(pop(), "");
}

// Targets are checked ahead of their turns on other threads; in a run that
// downloads them only a few are, since each holds its result and its links
// until its turn.
TEST_F(BatchJobTest, ARunThatDownloadsChecksFewTargetsAheadOfTheirTurns)
{
    constexpr int kTargets = 200;
    constexpr int kThreads = 2;
    std::vector<std::unique_ptr<BatchWizTargetClass>> targets;
    for (int i = 0; i < kTargets; ++i) {
        const std::u16string name = u"/s/" + QString::number(i).toStdU16String() + u".html";
        targets.push_back(make(name.c_str(), BatchWizTargetClass::kMakeFile));
    }
    struct Case {
        bool networkPaced;
        int mostAhead;  // targets the helpers may take beside the turn's
        int leastAhead; // and do take, given the time
    };
    // With 2 threads the downloading run may take at most 16 targets ahead, the other at most 64.
    // The other must take at least 17, one more than the first may, so a single limit for both
    // kinds of run cannot pass.
    for (const Case c : {Case{true, 2 * kThreads * 4, 1}, Case{false, kThreads * 32, 2 * kThreads * 4 + 1}}) {
        SCOPED_TRACE(c.networkPaced);
        for (auto &target : targets)
            m_job->queueForEngine(target.get(), false);
        // Set before the helper threads start, which happens only after all 200 targets are
        // queued.
        m_job->networkPaced = c.networkPaced;
        {
            BatchEngineRunAhead ahead(*m_job, kThreads);
            EXPECT_NE(ahead.next().target, nullptr);
            const int rest = kTargets - 1;
            EXPECT_TRUE(waitUntil([&] { return m_job->getQueueCount() <= rest - c.leastAhead; }));
            // The wait above ends as soon as enough targets are taken. The pause gives the helpers
            // time to go beyond their limit, which the next check would then see: of 199, at least
            // 183 must remain in the downloading run and 135 in the other.
            QThread::msleep(300);
            EXPECT_GE(m_job->getQueueCount(), rest - c.mostAhead);
            // Empties the queue before the helpers are destroyed, because the next case queues the
            // same targets again.
            while (ahead.next().target) {
            }
        }
    }
}

TEST(BatchEngineThreads, ADownloadingRunChecksOnFewerThreadsUnlessAskedForMore)
{
    // hardware_concurrency() may return 0 when the number is not known, so at least one core is
    // assumed.
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    // 0 means that no number was asked for: the cores decide, held to kNetworkPacedThreads when
    // the run downloads. A number that was asked for is taken as it is, even in a downloading run.
    EXPECT_EQ(BatchEngineRunAhead::threadsFor(0, false), cores);
    EXPECT_EQ(BatchEngineRunAhead::threadsFor(0, true), std::min(cores, BatchEngineRunAhead::kNetworkPacedThreads));
    EXPECT_EQ(BatchEngineRunAhead::threadsFor(6, true), 6);
}

TEST_F(BatchJobTest, TargetHooksSeeTheirTarget)
{
    const auto target = make(u"/srv/site/page.html", BatchWizTargetClass::kMakeFile);
    loadFunctions("function onTargetProcessed() { $name = CurrentTarget; ProgressMessage('checked ' + CurrentTarget); }"
                  "function onTargetExpandFolder() { $before = $otef_folder; $otef_folder = $otef_folder + '/sub'; }");
    EXPECT_TRUE(m_job->fireTargetProcessed(target.get()));
    EXPECT_EQ(globalText(u"name"), "/srv/site/page.html");
    m_job->flushMessages(true);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].text, "User: checked /srv/site/page.html");

    StrStoreW folder(u"/srv/site");
    // The path goes both ways: the hook reads it from $otef_folder, and what the hook leaves there
    // is written back to folder.
    m_job->fireTargetExpandFolder(target.get(), folder);
    EXPECT_EQ(folder.toQString(), "/srv/site/sub");
    EXPECT_EQ(globalText(u"before"), "/srv/site");

    // A folder hook that leaves no text empties the path.
    loadFunctions("function onTargetExpandFolder() { $otef_folder = 12; }");
    // A number still has a text, so the path becomes "12". The array loaded next has none, and the
    // path ends up empty instead of keeping the "12".
    folder.setString(u"/x");
    m_job->fireTargetExpandFolder(target.get(), folder);
    EXPECT_EQ(folder.toQString(), "12");
    loadFunctions("function onTargetExpandFolder() { $otef_folder[0] = 1; }");
    m_job->fireTargetExpandFolder(target.get(), folder);
    EXPECT_EQ(folder.toQString(), "");
}

TEST_F(BatchJobTest, CookieHooksDecideWhatIsSentAndKept)
{
    // Both hooks start with their accept variable at 1 and may set it to 0 to refuse the cookie.
    // The sending hook may also change the data, and the receiving hook the address the cookie is
    // kept for.
    loadFunctions("function onCookieSending() { $sent = $ocs_url + ' ' + $ocs_data + ' ' + $ocs_accept;"
                  "  if ($ocs_url == 'https://a.example/none') { $ocs_accept = 0; }"
                  "  else { $ocs_data = 'b=2'; } }"
                  "function onCookieReceived() { $got = $ocr_url + ' ' + $ocr_data + ' ' + $ocr_accept;"
                  "  if ($ocr_data == 'drop=1') { $ocr_accept = 0; } else { $ocr_url = 'https://b.example/'; } }");
    StrStoreW cookie(u"a=1");
    EXPECT_TRUE(m_job->fireCookieSending(nullptr, StrStoreW(u"https://a.example/"), cookie));
    EXPECT_EQ(cookie.toQString(), "b=2");
    EXPECT_EQ(globalText(u"sent"), "https://a.example/ a=1 1");
    // The first call wrote b=2 back into this string, so it is set anew.
    cookie.setString(u"a=1");
    EXPECT_FALSE(m_job->fireCookieSending(nullptr, StrStoreW(u"https://a.example/none"), cookie));

    StrStoreW received(u"s=9"), url(u"https://a.example/");
    EXPECT_TRUE(m_job->fireCookieReceived(nullptr, received, url));
    EXPECT_EQ(globalText(u"got"), "https://a.example/ s=9 1");
    EXPECT_EQ(url.toQString(), "https://b.example/");
    received.setString(u"drop=1");
    EXPECT_FALSE(m_job->fireCookieReceived(nullptr, received, url));
}

TEST_F(BatchJobTest, LinkHooksDecideChecksAndReportRows)
{
    loadFunctions("function onLinkCanLinkCheck() {"
                  "  if ($olclc_link == 'https://skip.example/') { $olclc_check = 0; }"
                  "  if ($olclc_link == 'https://agent.example/') { $olclc.useragent = 'Bot'; }"
                  "}"
                  "function onLinkReportAdding() { $rows[] = $olra_link + '|' + $olra_comment + '|' + $olra_linktype"
                  "  + '|' + $olra_statusstring; if ($olra_link == 'hide') { $olra_add = 0; } }");
    // The hook does not touch $olclc_check for the zip file, so the refusal by this pattern
    // stands.
    m_job->loadStringList(J::kListExcludeLinks, u"*.zip");
    EditorLinkStore_Main plain, skipped, excluded, agent;
    plain.absoluteURL.setString(u"https://ok.example/");
    skipped.absoluteURL.setString(u"https://skip.example/");
    excluded.absoluteURL.setString(u"https://ok.example/file.zip");
    agent.absoluteURL.setString(u"https://agent.example/");
    EXPECT_TRUE(m_job->fireLinkCanLinkCheck(plain));
    EXPECT_EQ(plain.flags & EditorLinkStore_Main::kHookAccepted, EditorLinkStore_Main::kHookAccepted);
    // A link gets a script value only when the hook writes to $olclc, as it does for the agent
    // link, whose user agent is then read back from it.
    EXPECT_FALSE(plain.scriptValue());
    EXPECT_FALSE(m_job->fireLinkCanLinkCheck(skipped));
    EXPECT_EQ(skipped.flags & EditorLinkStore_Main::kHookAccepted, 0u);
    EXPECT_FALSE(m_job->fireLinkCanLinkCheck(excluded));
    EXPECT_TRUE(m_job->fireLinkCanLinkCheck(agent));
    ASSERT_TRUE(agent.scriptValue());
    EXPECT_EQ(QString::fromUtf16(agent.getUserAgent()), "Bot");

    // A link without a comment sees the comment of the link before it.
    const StrStoreW comment(u"moved"), type(u"a"), status(u"OK");
    EXPECT_TRUE(m_job->fireLinkReportAdding(nullptr, StrStoreW(u"first"), &comment, &type, &status));
    // The refused row is in $rows all the same, because the hook notes each link before it
    // decides.
    EXPECT_FALSE(m_job->fireLinkReportAdding(nullptr, StrStoreW(u"hide"), nullptr, &type, &status));
    EXPECT_EQ(globalText(u"rows"), R"(array("first|moved|a|OK", "hide|moved|a|OK"))");
}

TEST_F(BatchJobTest, BeforeReportOpenMayKeepTheReportClosed)
{
    loadFunctions("function onBeforeReportOpen() { $asked = $obro_open; $obro_open = 0; }");
    EXPECT_FALSE(m_job->fireBeforeReportOpen(true));
    EXPECT_EQ(globalText(u"asked"), "1");
    loadFunctions("function onBeforeReportOpen() { unDefine('obro_open'); }");
    // With the variable removed the answer is yes, even though the call itself asked for the
    // report to stay closed.
    EXPECT_TRUE(m_job->fireBeforeReportOpen(false));
}

TEST_F(BatchJobTest, AFailingHookIsReportedOnceAndTheRunGoesOn)
{
    // Both functions set their answer to 0 before they fail. An answer from a failed hook is not
    // used, so the target is still accepted and the report still opens.
    loadFunctions("function onTargetCanAdd() { $otca_add = 0; $x = $undefinedThing; }"
                  "function onBeforeReportOpen() { $obro_open = 0; missing(); }");
    m_job->loadStringList(J::kListExclude, u"*.pdf");
    // The decision keeps what the pattern lists said.
    EXPECT_TRUE(m_job->fireTargetCanAdd(StrStoreW(u"page.html")));
    EXPECT_TRUE(m_job->fireBeforeReportOpen(true));
    m_job->flushMessages(true);
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_TRUE(m_shown[0].text.startsWith("An error occurred in the onTargetCanAdd() user function: "))
        << m_shown[0].text.toStdString();
    EXPECT_TRUE(m_shown[1].text.startsWith("An error occurred in the onBeforeReportOpen() user function: "));
    EXPECT_TRUE(m_shown[1].text.contains("missing()")) << m_shown[1].text.toStdString();
    EXPECT_EQ(m_shown[0].flags & J::kMsgError, J::kMsgError);
    // A failed hook counts as an error, so both lines also join the important messages and are
    // repeated at the end of the run.
    EXPECT_EQ(important().size(), 2);
    EXPECT_EQ(m_job->importantMessages.getErrorCount(), 2);
    // The next call starts with no errors of its own.
    loadFunctions("function onTargetCanAdd() { }");
    m_shown.clear();
    EXPECT_TRUE(m_job->fireTargetCanAdd(StrStoreW(u"page.html")));
    m_job->flushMessages(true);
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(BatchJobTest, AStopRequestEndsAHookThatNeverReturns)
{
    loadFunctions("function onBeforeMainStart() { ProgressMessage('looping'); while (1) { $n = $n + 1; } }");
    m_job->interpreter->setStopCheckInterval(64);
    std::thread stopper([this] {
        // Waits until the script's own message has been counted, so that the stop is not raised
        // before the hook has begun. The counter is atomic because it changes on the other thread.
        while (m_job->progress.messageCount.load() == 0)
            std::this_thread::yield();
        m_control |= J::kRunStop;
    });
    // A hook that ends with an error gives false, unlike a missing one, which gives true.
    EXPECT_FALSE(m_job->callPhaseHook(J::kHookBeforeMainStart));
    stopper.join();
    m_job->flushMessages(true);
    // The two lines are the script's "looping" and the report of the error that ended the hook.
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_TRUE(m_shown[1].text.startsWith("An error occurred in the onBeforeMainStart() user function: "));
}

} // namespace
} // namespace qxtest
