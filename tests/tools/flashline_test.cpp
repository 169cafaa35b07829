// The line flash on a real editor view: a flashed line shows the flash
// marker and text colour until its timer fires, and closing the document,
// the view or the list while a line flashes is safe.
#include "documents/editor/editdocument.h"
#include "tools/flashlineclass.h"

#include "qx_test.h"

#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

namespace {

using B = QsciScintillaBase;

// Flashes lines of a real document in a real view and reads the marker and the text indicator back
// from Scintilla. A FlashLineList keeps one record for each flashing line; a record ends when its
// timer fires, when it is removed by view or document, or when the document, the view or the list
// goes away. The list is declared last and so destroyed first, while the view still exists.
class FlashLineTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        doc = new EditDocument;
        doc->setText(u"first\nsecond\nthird\n"_qs);
        doc->showInView(view.get());
        // Short enough for tests that wait for the timer. Tests that count records raise it to
        // 60000, so that no timer fires in between.
        list.intervalMs = 20;
    }
    void TearDown() override
    {
        // The pointer is null if a test has already deleted the document, and deleting null does
        // nothing. The view is destroyed only later, with the fixture.
        delete doc.data();
        QxTest::TearDown();
    }
    bool flashed(int line) const
    {
        // Scintilla returns the markers of a line as a bit mask in which marker n is bit 1 << n,
        // so other markers on the line do not disturb the check.
        return view->SendScintilla(B::SCI_MARKERGET, line) & (1 << EditMarkerSet::kFlashMarker);
    }
    bool whiteText(int line) const
    {
        // Only the first character of the line is examined, so the line must not be empty.
        const long start = view->SendScintilla(B::SCI_POSITIONFROMLINE, line);
        return view->SendScintilla(B::SCI_INDICATORVALUEAT, EditDocument::kFlashIndicator, start) != 0;
    }
    // Runs the event loop while waiting, without which the timers could not fire, and gives up
    // after five seconds.
    bool waitUntilEmpty() { return QTest::qWaitFor([this] { return list.count() == 0; }, 5000); }

    std::unique_ptr<QsciScintilla> view = std::make_unique<QsciScintilla>();
    QPointer<EditDocument> doc;
    FlashLineList list;
};

TEST_F(FlashLineTest, LineShowsTheFlashUntilItsTimerFires)
{
    // Lines count from 0, so this is two characters into "second". An offset in the middle shows
    // that the whole line flashes and not just the text after it.
    const int offset = doc->lineStartOffset(1) + 2;
    ASSERT_TRUE(list.flashEditViewLine(view.get(), offset, 0x8000));
    EXPECT_TRUE(flashed(1));
    EXPECT_TRUE(whiteText(1));
    EXPECT_FALSE(flashed(0));
    EXPECT_TRUE(list.findFlashLineAt(view.get(), offset));
    EXPECT_TRUE(list.findFlashLine(view.get(), 1));
    EXPECT_FALSE(list.findFlashLine(view.get(), 2));
    ASSERT_TRUE(waitUntilEmpty());
    EXPECT_FALSE(flashed(1));
    EXPECT_FALSE(whiteText(1));
}

TEST_F(FlashLineTest, TheSamePlaceTwiceKeepsOneRecord)
{
    list.intervalMs = 60000;
    const int offset = doc->lineStartOffset(2);
    ASSERT_TRUE(list.flashEditViewLine(view.get(), offset, 0x8000));
    // A QPointer turns null when the first record is deleted, so the comparison below holds even
    // if the new record gets the same address.
    QPointer<FlashLineClass> first = list.findFlashLineAt(view.get(), offset);
    ASSERT_TRUE(list.flashEditViewLine(view.get(), offset, 0x8000));
    EXPECT_EQ(list.count(), 1);
    EXPECT_NE(list.findFlashLineAt(view.get(), offset), first.data());
    // Replacing the record must not take the marker of the new flash away with the old one.
    EXPECT_TRUE(flashed(2));
    EXPECT_FALSE(list.addFlashLine(nullptr));
    // Another line of the same view is a record of its own.
    ASSERT_TRUE(list.flashEditViewLine(view.get(), 0, 0x8000));
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list.removeFlashLinesOfView(view.get()));
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(flashed(2));
    // The return value tells whether something was removed, so a second call finds nothing and
    // gives false.
    EXPECT_FALSE(list.removeFlashLinesOfView(view.get()));
}

TEST_F(FlashLineTest, LoadingTheDocumentRemovesItsFlashes)
{
    list.intervalMs = 60000;
    ASSERT_TRUE(list.flashEditViewLine(view.get(), 0, 0x8000));
    EXPECT_TRUE(list.removeFlashLinesOfDocument(doc));
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(flashed(0));
}

TEST_F(FlashLineTest, ClosingWhatFlashesIsSafe)
{
    ASSERT_TRUE(list.flashEditViewLine(view.get(), 0, 0x8000));
    // The record outlives the document for up to 20 ms, so its timer must cope with a document
    // that is gone and still leave the list.
    delete doc.data();
    EXPECT_TRUE(waitUntilEmpty()) << "the document closed while its line flashed";

    doc = new EditDocument;
    doc->setText(u"x\n"_qs);
    doc->showInView(view.get());
    ASSERT_TRUE(list.flashEditViewLine(view.get(), 0, 0x8000));
    // The opposite case: the view goes first while the document stays alive.
    view.reset();
    EXPECT_TRUE(waitUntilEmpty()) << "the view closed while its line flashed";

    auto window = std::make_unique<FlashLineList>();
    auto other = std::make_unique<QsciScintilla>();
    doc->showInView(other.get());
    ASSERT_TRUE(window->flashEditViewLine(other.get(), 0, 0x8000));
    // A list that is destroyed must remove its marker at once, as no timer is left to do it.
    window.reset();
    EXPECT_FALSE(other->SendScintilla(B::SCI_MARKERGET, 0) & (1 << EditMarkerSet::kFlashMarker))
        << "the list closed while a line flashed";
    // Keeps the event loop running a little longer, so that anything the destroyed list had left
    // behind would get to run within the test.
    QTest::qWait(50);
}

} // namespace
