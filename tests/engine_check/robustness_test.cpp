// Bad input never crashes the checks, and every place they report lies in
// the text; real pages (Debian's Python documentation) check the same way
// twice.
#include "check_test_util.h"
#include "buildpaths.h"

#include "engine/check/memory/largestack.h"

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <string>
#include <random>
#include <set>
#include <thread>

#include <pthread.h>

using namespace checktest;

namespace {

// The order matters: EndlessParserReportsStopTheCheckWithWhatItFound picks a kind from this table
// by index, so moving an entry changes which kind its control bytes stand for.
constexpr int kAllKinds[] = {kKindHtml, kKindLinksOnly, kKindSpelling, kKindCss, kKindJavaScript, kKindText};

void expectPlacesInside(const std::u16string &text, const CheckResult &result)
{
    const int lines =
        1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n') + std::count(text.begin(), text.end(), u'\r'));
    for (const auto &m : result.messages) {
        // Messages about the check as a whole, such as the one for a parser out of memory, have
        // line -1 and no place to test.
        if (m.line == -1)
            continue;
        EXPECT_GE(m.line, 1);
        EXPECT_LE(m.line, lines);
        EXPECT_GE(m.character, 1);
        EXPECT_LE(m.character, static_cast<int>(text.size()) + 1);
    }
}

CheckOptions everythingOn()
{
    // The document kind is left alone, so the caller sets it for each run.
    CheckOptions options;
    options.accessibility = true;
    options.accessibilityLevel = 3;
    // A spelling callback has to be present for the spelling code to have something to call; this
    // one answers 0 whatever it is given.
    options.spelling = [](const char16_t *, int) -> intptr_t { return 0; };
    return options;
}

TEST(Robustness, NastyInputsInEveryKind)
{
    // Mostly constructs cut off in the middle, so that each scanner meets the end of the text in
    // an open state. The text of three NULs is built by count, because a literal would end at its
    // first NUL; the one with 0xD800 and 0xDC00 holds surrogates that form no pair.
    std::vector<std::u16string> inputs{u"", u"<", u"</", u"<!", u"<!--", u"<![CDATA[", u"<?", u"<a href=",
        u"<a href=\"", u"&", u"&#", u"&#x;", u"&#99999999999;", u"&#xEEEEEEEE;", std::u16string(3, u'\0'),
        std::u16string{u'<', u'p', 0xD800, u'>', 0xDC00, u'x'}, u"<script>", u"<style>", u"<style>{{{{",
        u"<script>`${`${", u"<title>", u"<textarea>", u"<plaintext>x", u"<p style=\"", u"<p style=\"a:b;c\">", u"/*",
        u"'", u"`", u"/", u"{[(", u")]}", u"@import", u"url(", u"\r\r\n\n\t", std::u16string(5000, u'<') + u"p",
        u"<svg><title>x</title></svg>",
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">"
        u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><p>x</html>",
        u"<table><tr><td><table><tr><td>x</td></table></form></frameset><frameset><frame>"};
    std::u16string deep;
    // Nothing is closed, so this leaves 40000 elements open, two for each round.
    for (int i = 0; i < 20000; ++i)
        deep += u"<div><span>";
    inputs.push_back(deep);
    // The fixed seed gives the same noise in every run, so a failure can be repeated. The C++
    // standard fixes this generator's output, and taking remainders keeps the choice free of
    // library distributions, whose results may differ.
    std::mt19937 random(12345);
    // Characters are drawn one UTF-16 unit at a time, so the halves of the emoji at the end are
    // usually torn apart and the noise holds lone surrogates as well as markup.
    const std::u16string alphabet = u"<>/=\"' \n\tabcdpiv!-&#;{}()[]:@`\\*\x00e9\xd83d\xde00\xd800";
    for (int n = 0; n < 40; ++n) {
        std::u16string noise;
        const size_t length = random() % 400;
        for (size_t i = 0; i < length; ++i)
            noise.push_back(alphabet[random() % alphabet.size()]);
        inputs.push_back(noise);
    }
    const CheckOptions options = everythingOn();
    for (const auto &text : inputs) {
        for (int kind : kAllKinds) {
            // A copy for each run, as only the kind may differ between them.
            CheckOptions o = options;
            o.documentKind = kind;
            const CheckResult result = checkDocument(text, o);
            // Bad markup is no failure of the check: it must come back as a normal result in each
            // kind. The text is cut to 80 bytes to keep the report readable.
            EXPECT_FALSE(result.failed) << kind << " " << qxtest::u8(text).substr(0, 80);
            expectPlacesInside(text, result);
        }
    }
}

// The sizes of a result's four lists, compared as a whole between two runs over the same page.
// Equal counts do not prove equal contents, but need no copy of the results.
struct PageCounts {
    size_t messages = 0, links = 0, structure = 0, elements = 0;
    bool operator==(const PageCounts &) const = default;
};

// Debian's python3-doc pages (installed by scripts/setup).
QStringList pythonDocPages()
{
    QStringList pages;
    QDirIterator it(QStringLiteral("/usr/share/doc/python3/html"), {QStringLiteral("*.html")}, QDir::Files,
        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        pages << it.next();
    // Directory iteration has no fixed order. Sorting makes the sample that the test takes by
    // index the same in each run.
    pages.sort();
    return pages;
}

TEST(RealPages, PythonDocumentationChecksStably)
{
    const QStringList all = pythonDocPages();
    if (all.isEmpty())
        GTEST_SKIP() << "python3-doc is not installed";
    // A spread of 60 pages keeps the run short under the sanitizers.
    QStringList pages;
    // With 500 pages the step is 8, and the loop stops at 60 pages, the last being index 472. With
    // fewer than 60 the division gives 0, and the lower bound of 1 keeps the loop moving.
    const int step = std::max<int>(1, static_cast<int>(all.size()) / 60);
    for (int i = 0; i < all.size() && pages.size() < 60; i += step)
        pages << all[i];
    CheckOptions options;
    options.accessibility = true;
    size_t totalMessages = 0, totalLinks = 0;
    for (const QString &path : pages) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Bytes that are not valid UTF-8 become replacement characters here, so the check and the
        // place test see the same text.
        const std::u16string text = QString::fromUtf8(file.readAll()).toStdU16String();
        PageCounts runs[2];
        // Both rounds use the same text and options, so a difference can come only from state left
        // by an earlier check or from an unstable order of work.
        for (auto &counts : runs) {
            const CheckResult result = checkDocument(text, options);
            ASSERT_FALSE(result.failed) << path.toStdString();
            expectPlacesInside(text, result);
            counts = {result.messages.size(), result.links.size(), result.structure.size(), result.elements.size()};
        }
        EXPECT_TRUE(runs[0] == runs[1]) << path.toStdString();
        EXPECT_GT(runs[0].elements, 0u) << path.toStdString();
        totalMessages += runs[0].messages;
        totalLinks += runs[0].links;
    }
    // Without these two sums the loop could pass on pages for which the check reported nothing at
    // all.
    EXPECT_GT(totalMessages, 0u);
    EXPECT_GT(totalLinks, pages.size());
}

} // namespace

namespace {

// Opens the given markup depth times and closes none of it. If the markup holds several tags, each
// round adds as many levels: three for "<table><tr><td>".
std::u16string nested(const char16_t *open, int depth)
{
    std::u16string text = u"<!DOCTYPE html><title>T</title>";
    for (int i = 0; i < depth; ++i)
        text += open;
    return text;
}

TEST(Robustness, DeepNestingIsParsedOnALargeStackOrRefused)
{
    // At the limit the parser runs; 2000 nested divs with accessibility checks
    // overflow a sanitizer build's 8 MB stack in libtidy.
    CheckOptions options;
    options.accessibility = true;
    const CheckResult deep = checkDocument(nested(u"<div>", 2000), options);
    EXPECT_FALSE(deep.failed);
    EXPECT_EQ(findId(deep, static_cast<int>(OwnMessage::NestingTooDeep)), nullptr);
    EXPECT_FALSE(deep.elements.empty());
    const CheckResult withText = checkDocument(nested(u"<div>x", 1500), options);
    // The outline's last entry is the innermost div, as nothing is closed. html has depth 0 and
    // body 1, so the first div is at 2 and the one numbered 1500 at 1501.
    EXPECT_EQ(withText.structure.back().depth, 1500 + 1); // html > body > 1500 divs
    // Beyond the limit the markup is not parsed, and the check says so.
    const CheckResult absurd = checkDocument(nested(u"<table><tr><td>", 3000), options);
    // Refusing the markup is an ordinary outcome, reported as an error message and not as a failed
    // check.
    EXPECT_FALSE(absurd.failed);
    const CheckMessage *m = findId(absurd, static_cast<int>(OwnMessage::NestingTooDeep));
    ASSERT_NE(m, nullptr) << dump(absurd);
    EXPECT_EQ(m->kind, MessageKind::Error);
    EXPECT_EQ(m->line, 1);
}

// Shallow pages are parsed on the caller's thread, but only when its stack
// has the room asked for; otherwise on a thread of their own.
TEST(Robustness, WorkStaysOnTheCallersThreadOnlyWithRoomToSpare)
{
    // Records on which thread the work ran. The work writes here through a pointer or reference,
    // so the object must outlive the call, and runWithStackRoom must not return before the work is
    // done: the fields are read right after it.
    struct Run {
        pthread_t ranOn{};
        bool ran = false;
        // Static because pthread_create takes a plain function with one untyped pointer; the Run
        // comes in through that pointer.
        static void *onSmallStack(void *self)
        {
            auto *run = static_cast<Run *>(self);
            run->ran = runWithStackRoom(size_t(1) << 20, size_t(8) << 20, [run] { run->ranOn = pthread_self(); });
            return nullptr;
        }
    };
    Run here;
    // The work needs 1 MB of room here, which the test's own thread is expected to have, so it
    // must run on this very thread.
    ASSERT_TRUE(runWithStackRoom(size_t(1) << 20, size_t(8) << 20, [&here] { here.ranOn = pthread_self(); }));
    EXPECT_TRUE(pthread_equal(here.ranOn, pthread_self()));

    Run small;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 256 << 10 is 262144 bytes, a quarter of the megabyte that the work asks for, so this caller
    // can never have enough room.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, size_t(256) << 10), 0);
    pthread_t caller;
    ASSERT_EQ(pthread_create(&caller, &attributes, &Run::onSmallStack, &small), 0);
    pthread_attr_destroy(&attributes);
    // The join comes before small is read: it guarantees that the thread has finished and that its
    // writes are visible here, and it keeps small alive while the thread uses it.
    pthread_join(caller, nullptr);
    EXPECT_TRUE(small.ran);
    EXPECT_FALSE(pthread_equal(small.ranOn, caller)) << "a 256 KB stack has no megabyte to spare";
}

TEST(Robustness, NestingIsCountedAsTheParserNests)
{
    struct Row {
        const char *name;
        std::u16string repeated;
        int times;
        bool refused;
    };
    // Depth counts, not the number of tags. "<div></div>" opens 20000 divs but never more than one
    // at a time, and in "<div><span><b></div>" the end tag also closes the span and the b, so each
    // round ends where it began. In the last row br and img take no content, and the end tags of p
    // and li may be left out.
    const Row rows[] = {
        // The parser drops a stray end tag: every div stays open (this overflowed the stack once).
        {"StrayEndTags", u"<div></x>", 150000, true},
        {"ClosedDivs", u"<div></div>", 20000, false},
        {"EndTagClosesWhatItContains", u"<div><span><b></div>", 20000, false},
        {"VoidAndOptionalEndTags", u"<p><br><li><img>", 20000, false},
    };
    for (const Row &row : rows) {
        std::u16string text = u"<!DOCTYPE html><title>T</title>";
        for (int i = 0; i < row.times; ++i)
            text += row.repeated;
        const CheckResult result = checkDocument(text, CheckOptions{});
        EXPECT_FALSE(result.failed) << row.name;
        // Compares two truth values, so a page refused without need fails just as one that should
        // have been refused and was not.
        EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::NestingTooDeep)) != nullptr, row.refused) << row.name;
    }
}

TEST(Robustness, TooManyAttributesOnOneTagAreRefusedAtTheTag)
{
    std::string text = "<!DOCTYPE html><title>T</title>\n<p";
    // The loop includes 1000, which makes 1001 attributes, a0 to a1000: one more than allowed. The
    // numbers keep the names distinct, so none is a duplicate.
    for (int i = 0; i <= 1000; ++i)
        text += " a" + std::to_string(i) + "=1";
    text += ">x</p>";
    const CheckResult result = check(text);
    EXPECT_FALSE(result.failed);
    const CheckMessage *m = findId(result, static_cast<int>(OwnMessage::TooManyAttributes));
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(m->line, 2);
    EXPECT_EQ(m->character, 1);
    EXPECT_EQ(qxtest::u8(m->text), "This tag has more than 1000 attributes: the markup of this document was not checked.");
}

TEST(Robustness, AParserOutOfMemoryStopsTheCheckWithWhatItFound)
{
    std::string page = "<!DOCTYPE html><title>T</title>";
    for (int i = 0; i < 5000; ++i)
        page += "<p class=c" + std::to_string(i) + ">text <b>bold</b></p>\n";
    CheckOptions options;
    // 65536 bytes, far too little for a tree of 5000 paragraphs with a class and a bold element
    // each. The message below names this limit as 1 MB.
    options.markupMemoryLimit = 64 * 1024;
    // The image at the very end is the page's only link, so finding it later shows that the search
    // for links went through the whole text although the parser had given up.
    const CheckResult starved = check(page + "<p><img src=a></p>", kKindHtml, options);
    EXPECT_FALSE(starved.failed);
    const CheckMessage *m = findId(starved, static_cast<int>(OwnMessage::CheckOutOfMemory));
    ASSERT_NE(m, nullptr) << dump(starved);
    EXPECT_EQ(m->line, -1);
    EXPECT_EQ(qxtest::u8(m->text), "Checking stopped: the markup needs more than the 1 MB the check may use. Only the "
                                   "messages found until then are shown.");
    EXPECT_FALSE(starved.links.empty()) << "the rest of the check ran";
    // The arena gave back what the half-built document held; the next check is whole.
    const CheckResult next = check(page);
    EXPECT_FALSE(next.failed);
    EXPECT_FALSE(next.elements.empty());
}

TEST(Robustness, MessagesAreCappedAsTheyArriveWithoutLosingLaterErrors)
{
    std::string page = "<!DOCTYPE html><title>T</title><p>";
    for (size_t i = 0; i < kMaxMessages + 5000; ++i)
        page += "&x; ";
    page += "\n<blargh>";
    const CheckResult full = check(page);
    // The cap's worth of messages plus the one that says there were too many.
    ASSERT_EQ(full.messages.size(), kMaxMessages + 1);
    EXPECT_NE(findId(full, static_cast<int>(OwnMessage::TooManyMessages)), nullptr);
    CheckOptions errorsOnly;
    errorsOnly.mode = 1;
    const CheckResult errors = check(page, kKindHtml, errorsOnly);
    // Messages that the mode leaves out must not use up the cap, or this error, the last in the
    // page, would be lost.
    const CheckMessage *last = findText(errors, "blargh");
    ASSERT_NE(last, nullptr) << dump(errors);
    EXPECT_EQ(last->line, 2);
}

TEST(Robustness, AStopRequestEndsTheCheckWithWhatWasFound)
{
    std::string page = "<!DOCTYPE html><title>T</title>";
    for (int i = 0; i < 20000; ++i)
        page += "<p><img src=a></p>\n";
    // The undisturbed check gives the number to compare with; it has to be large, so that staying
    // under a tenth of it proves an early end.
    const size_t all = check(page).messages.size();
    ASSERT_GT(all, 10000u);
    std::atomic<bool> stop{false};
    CheckOptions options;
    options.stop = &stop;
    // The callback runs while messages are being reported, so the first report already sets the
    // flag. It captures stop by reference, and options holds its address, so stop must live as
    // long as the check.
    options.idEnabled = [&](int) {
        stop = true; // asked from inside the parser's run
        return true;
    };
    const CheckResult stopped = check(page, kKindHtml, options);
    EXPECT_FALSE(stopped.failed);
    ASSERT_FALSE(stopped.messages.empty());
    EXPECT_LT(stopped.messages.size(), all / 10) << "stopped soon after the request";
    const CheckMessage *m = findId(stopped, static_cast<int>(OwnMessage::CheckStopped));
    ASSERT_NE(m, nullptr) << dump(stopped);
    EXPECT_EQ(m->kind, MessageKind::Error);
    // The user must not be able to turn this message off, or a partial result would look like a
    // complete one.
    EXPECT_FALSE(m->canBeDisabled);
    EXPECT_GT(stopped.messages.size(), 1u) << "what was found before the stop is kept";
}

// Whichever scan or parser of a large page's check is running when the stop
// comes, the check ends there, keeps what it found and invents nothing (a
// scan cut short must not read as unclosed markup).
TEST(Robustness, AStopAtAnyPointOfALargePageEndsTheCheckThere)
{
    std::string page = "<!DOCTYPE html><html lang=en><title>T</title><style>p { colr: red }</style>\n";
    // The ids repeat after 5000, so the last 1000 paragraphs carry duplicates of p0 to p999. Each
    // line also has a bad style, a link, a stray </q> and an image without alt, to give the
    // different scans something to find.
    for (int i = 0; i < 6000; ++i)
        page += "<p id=p" + std::to_string(i % 5000) + ">Text <span style=\"colr:red\">s</span> <a href=\"p" +
            std::to_string(i) + ".html\">next</a> a</q> <img src=x.png></p>\n";
    ASSERT_GT(page.size(), size_t(512) << 10) << "a large page: measured first, scanned after the parsers";
    // A key of id and place, such as "1019@4:5", by which a message of a stopped check is looked
    // up in the whole one. The text is not part of it.
    const auto placeOf = [](const CheckMessage &m) { return std::to_string(m.id) + "@" + std::to_string(m.line) + ":" + std::to_string(m.character); };
    CheckOptions counting;
    int looks = 0;
    counting.onBudgetLook = [&] { ++looks; };
    // This run never stops. It supplies both the number of looks, from which the stopping points
    // are taken, and the full set of messages.
    const CheckResult whole = check(page, kKindHtml, counting);
    ASSERT_FALSE(whole.failed);
    // More than 20 looks also keep the five stopping points apart: with 21 they would be 1, 5, 10,
    // 15 and 18.
    ASSERT_GT(looks, 20) << "every scan looks at the budget as it goes";
    std::set<std::string> found;
    for (const CheckMessage &m : whole.messages)
        found.insert(placeOf(m));
    size_t keptBefore = 0;
    // The points must rise, because each round is compared with the number of messages kept by the
    // one before.
    for (const int stopAt : {1, looks / 4, looks / 2, 3 * looks / 4, 9 * looks / 10}) {
        SCOPED_TRACE("stopped at look " + std::to_string(stopAt) + " of " + std::to_string(looks));
        std::atomic<bool> stop{false};
        int seen = 0;
        CheckOptions options;
        options.stop = &stop;
        options.onBudgetLook = [&] { stop = stop || ++seen == stopAt; };
        const CheckResult stopped = check(page, kKindHtml, options);
        EXPECT_FALSE(stopped.failed);
        EXPECT_EQ(seen, stopAt) << "no look after the stop";
        ASSERT_NE(findId(stopped, static_cast<int>(OwnMessage::CheckStopped)), nullptr);
        // Which list is cut short depends on the work that was running at the stop, so one shorter
        // list is enough.
        EXPECT_TRUE(stopped.messages.size() < whole.messages.size() || stopped.links.size() < whole.links.size() ||
            stopped.elements.size() < whole.elements.size())
            << "ended before the end";
        size_t kept = 0;
        for (const CheckMessage &m : stopped.messages) {
            // The stop message is the one that the whole check cannot contain, so it is neither
            // looked up nor counted.
            if (m.id == static_cast<int>(OwnMessage::CheckStopped))
                continue;
            ++kept;
            EXPECT_TRUE(found.count(placeOf(m))) << "not in the whole check: " << qxtest::u8(m.text);
        }
        EXPECT_GE(kept, keptBefore) << "a later stop keeps at least what an earlier one found";
        keptBefore = kept;
    }
    EXPECT_GT(keptBefore, 100u) << "what was found before a late stop is kept";
}

// The fuzz target's seed that makes libtidy report "<dl> isn't allowed in
// <tr> elements" without end; its first byte holds the options, read here as
// the target reads them.
TEST(Robustness, EndlessParserReportsStopTheCheckWithWhatItFound)
{
    QFile seed((QString::fromUtf8(QX_SOURCE_DIR) + QStringLiteral("/tests/fuzz/corpus/engine_check/endless-tidy-reports")));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray bytes = seed.readAll();
    // One byte for the options and at least one of text, as the first is cut off below.
    ASSERT_GT(bytes.size(), 1);
    const std::u16string text = QString::fromUtf8(bytes.mid(1)).toStdU16String();
    struct Row {
        const char *name;
        // The low three bits choose the kind, 0x08 turns accessibility on, 0x10 turns CSS checking
        // off and 0x20 selects errors only.
        uint8_t control;
    };
    const Row rows[] = {{"AsStored", uint8_t(bytes[0])}, {"Plain", 0x00}, {"Accessibility", 0x08},
        {"CssOffErrorsOnly", 0x30}, {"EveryBitLinksOnly", 0x3F}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CheckOptions options;
        // Three bits reach 7 but the table has six kinds, so the index wraps: 0x3F gives 7, and 7
        // % 6 is 1, kKindLinksOnly, as the row's name says.
        options.documentKind = kAllKinds[(row.control & 0x07) % std::size(kAllKinds)];
        options.accessibility = (row.control & 0x08) != 0;
        options.accessibilityLevel = 3;
        options.cssChecking = (row.control & 0x10) == 0;
        options.mode = (row.control & 0x20) ? 1 : 0;
        const CheckResult result = checkDocument(text, options);
        EXPECT_FALSE(result.failed) << qxtest::u8(result.failureText);
        const CheckMessage *stopped = findId(result, static_cast<int>(OwnMessage::ParserReportsWithoutEnd));
        ASSERT_NE(stopped, nullptr) << dump(result);
        EXPECT_EQ(stopped->kind, MessageKind::Error);
        EXPECT_EQ(stopped->line, -1);
        EXPECT_EQ(qxtest::u8(stopped->text), "Checking stopped: the HTML parser reported the same problems again and "
                                             "again without end. Only the messages found until then are shown.");
        // However often the parser repeats itself, the notice appears once. It is expected for the
        // links-only kind too, which otherwise gives no messages.
        EXPECT_EQ(std::count_if(result.messages.begin(), result.messages.end(),
                      [&](const CheckMessage &m) { return m.id == stopped->id; }),
            1);
        if (options.documentKind != kKindLinksOnly) {
            EXPECT_NE(findText(result, "Unknown element \u201Ctble\u201D"), nullptr) << "reports before the stop are kept";
        }
        EXPECT_EQ(result.links.size(), 2u) << "the rest of the check ran";
    }
    // The next document is checked as usual.
    EXPECT_FALSE(checkDocument(u"<!DOCTYPE html><title>t</title><p>x", CheckOptions{}).failed);
}

} // namespace

namespace {

TEST(Concurrency, ChecksOnSeveralThreadsMatchSequentialOnes)
{
    const std::vector<std::string> pages{
        "<!DOCTYPE html><title>A</title><p>x</b><a href=\"#no\">y</a><style>p{colr:red}</style>",
        "<!DOCTYPE html><title>B</title><img src=a.png><script>if (x) {</script>",
        "<html><p style=\"color red\">\xC3\xA9\xF0\x9F\x98\x80</i><blargh></html>",
        std::string("<!DOCTYPE html><title>D</title>") + std::string(2000, 'x') + "<div><div></span>"};
    CheckOptions options;
    options.accessibility = true;
    // The reference dumps are made one after another before any thread starts; the threads only
    // read them, so they need no lock.
    std::vector<std::string> expected;
    for (const auto &page : pages)
        expected.push_back(dump(check(page, kKindHtml, options)));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads already run; the rest
        // is shared by reference and outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Each thread starts at another page: in round 0 the threads take pages 0, 1, 2
                // and 3, in round 1 pages 1, 2, 3 and 0. So different pages tend to be checked at
                // the same time, and each thread checks each page five times.
                const size_t i = static_cast<size_t>(t + round) % pages.size();
                if (dump(check(pages[i], kKindHtml, options)) != expected[i])
                    ++mismatches;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    // Read after the joins, when no thread can add to it any more.
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
