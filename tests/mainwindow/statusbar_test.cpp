/*
 * Checks which texts a StatusBarMessages object lets onto a real label, when it paints them, and
 * how the window caption is put together. The fixture supplies the clock, the day number and the
 * beep counter, so a test moves time by adding to g_now or today and then sends the next text.
 * Results are read from the label, from the return value and from the counters. Texts sent too
 * soon after a coloured one may be dropped, so tests about other rules step the clock forward
 * first.
 */
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "mainwindow/caption.h"
#include "mainwindow/statusbarmessages.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

namespace {

// Milliseconds. fakeTicks is a free function with no access to the fixture, so the time lives at
// namespace scope, and SetUp sets it back so that one test's steps do not reach the next.
uint64_t g_now = 0;
uint64_t fakeTicks() { return g_now; }

class StatusBarTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        g_now = 100000;
        setTickSourceForTests(&fakeTicks);
        m_program = std::make_unique<prgclass>(&prg);
        bar.addWidget(&item);
        bar.show();
        messages = std::make_unique<StatusBarMessages>(&item, &bar);
        messages->beep = [this] { ++beeps; };
        messages->today = [this] { return today; };
    }
    void TearDown() override
    {
        // The messages object points at item and bar and works with the program's data, so it goes
        // first. prg is cleared after the program is destroyed so that it does not keep pointing
        // at it.
        messages.reset();
        m_program.reset();
        prg = nullptr;
        setTickSourceForTests(nullptr);
        QxTest::TearDown();
    }

    std::unique_ptr<prgclass> m_program;
    QStatusBar bar;
    // Declared after bar on purpose: addWidget makes the bar the label's parent, and members are
    // destroyed in reverse order. The label thus leaves its parent before the bar deletes its
    // children; the other order would delete a member.
    QLabel item;
    std::unique_ptr<StatusBarMessages> messages;
    int beeps = 0;
    int32_t today = 740000;
};

using S = StatusBarMessages;

// Counts the paint events that reach the widget. The filter returns false, so the widget still
// handles each event and really paints.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

TEST_F(StatusBarTest, ColouredTextHoldsTheItemForTwoSeconds)
{
    struct Step {
        uint64_t atMs;   // after the first text
        const char *text;
        uint32_t flags;
        int result;
        const char *shown;
    };
    // Within two seconds of a coloured text, red replaces green and green replaces green, but
    // plain text and a clear are dropped. An outcome text may replace green, not red: after
    // "failed" at 0 ms, "shown" at 500 ms is dropped and the label keeps "failed".
    struct Row {
        const char *name;
        std::vector<Step> steps;
    } rows[] = {
        {"GreenAfterRedDropped", {{0, "failed", S::kRed, S::kShown, "failed"}, {1000, "done", S::kGreen, S::kDropped, "failed"}}},
        {"RedAfterGreenShown", {{0, "done", S::kGreen, S::kShown, "done"}, {1000, "failed", S::kRed, S::kShown, "failed"}}},
        {"GreenAfterGreenShown", {{0, "a", S::kGreen, S::kShown, "a"}, {1000, "b", S::kGreen, S::kShown, "b"}}},
        {"PlainWithinHoldDropped", {{0, "a", S::kNavy, S::kShown, "a"}, {1500, "plain", 0, S::kDropped, "a"}}},
        {"ClearWithinHoldDropped", {{0, "a", S::kGreen, S::kShown, "a"}, {1000, "", S::kClear, S::kDropped, "a"}}},
        {"PlainAfterHoldShown", {{0, "a", S::kRed, S::kShown, "a"}, {2100, "plain", 0, S::kShown, "plain"}}},
        {"OutcomeWithinHoldShown", {{0, "opened", S::kGreen, S::kShown, "opened"}, {500, "shown", S::kOutcome, S::kShown, "shown"}}},
        {"OutcomeAfterRedDropped", {{0, "failed", S::kRed, S::kShown, "failed"}, {500, "shown", S::kOutcome, S::kDropped, "failed"}}},
    };
    for (const Row &r : rows) {
        // A fresh object for each row, so no hold from the row before applies. It lacks the
        // fixture's beep and today hooks, which these flags do not need.
        messages = std::make_unique<StatusBarMessages>(&item, &bar);
        const uint64_t start = g_now;
        for (const Step &s : r.steps) {
            g_now = start + s.atMs;
            EXPECT_EQ(messages->setStatusBarText(QString::fromUtf8(s.text), s.flags), s.result) << r.name;
            EXPECT_EQ(item.text(), QString::fromUtf8(s.shown)) << r.name;
        }
        g_now += 10000;
    }
}

TEST_F(StatusBarTest, HeldTextsArePaintedAtTheLastReleaseAtMostOnceASecond)
{
    // Lets the paint caused by showing the bar happen before counting starts; otherwise it would
    // be added to the first count.
    QApplication::processEvents();
    PaintCounter paints(&item);
    messages->setStatusBarText(u"plain"_qs, 0);
    EXPECT_EQ(paints.count, 1) << "without a hold a text is painted at once";
    {
        const S::PaintHold outer(messages.get());
        {
            // Holds nest: the inner release leaves the outer one standing, so the text changes at
            // once while the paint waits.
            const S::PaintHold inner(messages.get());
            messages->setStatusBarText(u"first"_qs, 0);
            messages->setStatusBarText(u"second"_qs, S::kGreen);
        }
        EXPECT_EQ(paints.count, 1) << "nothing is painted while a hold is taken";
        EXPECT_EQ(item.text(), u"second"_qs);
    }
    EXPECT_EQ(paints.count, 2) << "the last release paints";
    g_now += 500;
    {
        const S::PaintHold hold(messages.get());
        // Green, because it follows a green text by only 500 ms; a plain text would be dropped and
        // there would be nothing to paint.
        messages->setStatusBarText(u"third"_qs, S::kGreen);
    }
    EXPECT_EQ(paints.count, 2) << "within a second of the last, the window's next paint shows it";
    // Now 1100 ms after the last painting release, so the one-second limit no longer applies.
    g_now += 600;
    {
        const S::PaintHold hold(messages.get());
        messages->setStatusBarText(u"fourth"_qs, S::kGreen);
    }
    EXPECT_EQ(paints.count, 3);
    g_now += 2000;
    {
        const S::PaintHold hold(messages.get());
    }
    EXPECT_EQ(paints.count, 3) << "a hold without a text paints nothing";
    QApplication::processEvents();
    EXPECT_EQ(item.text(), u"fourth"_qs);
}

TEST_F(StatusBarTest, AHoldThatLeavesTextsToTheNextPaintNeverPaintsThemItself)
{
    QApplication::processEvents();
    PaintCounter paints(&item);
    {
        const S::PaintHold hold(messages.get(), S::PaintHold::kLeaveToNextPaint);
        messages->setStatusBarText(u"exiting"_qs, S::kGreen);
    }
    EXPECT_EQ(paints.count, 0) << "neither the text nor the release paints";
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 1) << "the window's next paint shows it";
    {
        const S::PaintHold quiet(messages.get(), S::PaintHold::kLeaveToNextPaint);
        {
            // The clock stands still in this test, so this release paints although the event loop
            // has just painted: that paint does not count towards the one-second limit.
            const S::PaintHold hold(messages.get());
            messages->setStatusBarText(u"inner"_qs, S::kGreen);
        }
        EXPECT_EQ(paints.count, 2) << "an ordinary hold inside still paints at its release";
    }
    messages->setStatusBarText(u"after"_qs, S::kRed);
    EXPECT_EQ(paints.count, 3) << "without a hold a text is painted at once again";
}

TEST_F(StatusBarTest, ColoursAndPlainText)
{
    // The first row sets two colour flags and red wins.
    struct Row {
        uint32_t flags;
        const char *colour;
    } rows[] = {{S::kRed | S::kGreen, "#ff0000"}, {S::kGreen, "#008000"}, {S::kNavy, "#000080"}, {0, ""}};
    for (const Row &r : rows) {
        // Steps past the two-second hold; without it green after red would be dropped and the
        // colour would stay red.
        g_now += 10000;
        messages->setStatusBarText(u"text"_qs, r.flags);
        if (*r.colour)
            EXPECT_TRUE(item.styleSheet().contains(QString::fromUtf8(r.colour))) << r.flags;
        else
            EXPECT_TRUE(item.styleSheet().isEmpty());
    }
}

TEST_F(StatusBarTest, TextIsShownAsItStandsOnOneLine)
{
    // A run of line breaks becomes a single space, and the ampersand and tags stay as typed
    // because the label's format is plain text.
    messages->setStatusBarText(u"Tom & Jerry\n\n\nline two\nthree <b>x</b>"_qs, 0);
    EXPECT_EQ(item.text(), u"Tom & Jerry line two three <b>x</b>"_qs);
    EXPECT_EQ(item.textFormat(), Qt::PlainText);
    g_now += 10000;
    messages->setStatusBarText(u"<blink><b>Stopping</b> now</blink>"_qs, S::kNavy | S::kRemoveTags);
    EXPECT_EQ(item.text(), u"Stopping now"_qs);
}

TEST_F(StatusBarTest, BeepsOnlyWhenTheBarIsVisibleOrAsked)
{
    messages->setStatusBarText(u"a"_qs, S::kRed | S::kBeep);
    EXPECT_EQ(beeps, 1);
    bar.hide();
    messages->setStatusBarText(u"b"_qs, S::kRed | S::kBeep);
    EXPECT_EQ(beeps, 1);
    // The bar is still hidden; the added kRemoveTags flag is what makes this one beep.
    messages->setStatusBarText(u"c"_qs, S::kRed | S::kBeep | S::kRemoveTags);
    EXPECT_EQ(beeps, 2);
}

TEST_F(StatusBarTest, UpdateNoticeBoxOnlyOnceUntilTwentyDaysPass)
{
    qxtest::RecordingResponder boxes;
    const uint32_t notice = S::kUpdateNotice | S::kNoticeBox | S::kNavy;
    messages->setStatusBarText(u"New version"_qs, notice);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QString::fromUtf16(S::kNoticeTitle));
    EXPECT_EQ(boxes.last().instruction, u"New version"_qs);
    // Lets the colour hold run out, so that only the day rule can keep the second box away.
    g_now += 10000;
    messages->setStatusBarText(u"New version"_qs, notice);
    EXPECT_EQ(boxes.count(), 1);
    // Day 740000 becomes 740021, which is 21 days after the box and so past the twenty. The stored
    // day then moves to the new one.
    today += 21;
    g_now += 10000;
    messages->setStatusBarText(u"New version"_qs, notice);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(prg->ifc->lastUpdateMessage.toQString(), u"New version"_qs);
    EXPECT_EQ(prg->ifc->lastUpdateMessage.ownerValue2, today);
}

TEST(Caption, NamesTheDocumentThenTheProduct)
{
    // Shutting down replaces the whole caption, even with a document open. Otherwise the parts
    // come in a fixed order: name, ** when modified, the read-only mark, the product, and the
    // out-of-date note. A document without a name reads [Untitled].
    struct Row {
        const char *name;
        std::optional<CaptionDocument> document;
        bool shuttingDown;
        bool outOfDate;
        QString caption;
    } rows[] = {
        {"NoDocument", std::nullopt, false, false, u"PYX Quillox Pro v17.04"_qs},
        {"ShuttingDown", CaptionDocument{u"/a.html"_qs}, true, false, u"[shutting down]"_qs},
        {"Untitled", CaptionDocument{}, false, false, u"[Untitled] - PYX Quillox Pro v17.04"_qs},
        {"ModifiedReadOnlyOutOfDate", CaptionDocument{u"/a.html"_qs, true, true}, false, true,
         u"/a.html** [READ-ONLY] - PYX Quillox Pro v17.04 (out-of-date)"_qs},
    };
    for (const Row &r : rows)
        EXPECT_EQ(buildCaptionText(r.document, r.shuttingDown, r.outOfDate), r.caption) << r.name;
}

} // namespace
