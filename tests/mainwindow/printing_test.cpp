// Printing and print preview on real widgets: the pages are printed to PDF
// and read back with poppler's pdftotext and pdfinfo.
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/schemes/parserclass.h"
#include "documents/schemes/schemelibrary.h"
#include "documents/printing/printsetup.h"
#include "mainwindow/bookmarks/folding.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/printing/printcommands.h"
#include "mainwindow/tpyxqeform.h"
#include "formfixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

namespace {

// Yields an empty string when the tool is not on the path, when it cannot be started and when it
// runs longer than 20 seconds. The exit code is not looked at, so a broken PDF shows up as missing
// text in the caller's checks.
QString runTool(const char *tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return {};
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The final "-" sends the text to standard output, where runTool reads it. The layout option keeps
// a line number on the same row as its line, which patterns such as "2, spaces, text" in the tests
// rely on.
QString pdfText(const QString &pdf) { return runTool("pdftotext", {u"-layout"_qs, pdf, u"-"_qs}); }

// Takes the number from the pdfinfo line that starts with "Pages:", six characters long, so
// "Pages:   3" gives 3. Without such a line, as when the file does not exist, the result is -1,
// which no page check accepts.
int pdfPages(const QString &pdf)
{
    for (const QString &line : runTool("pdfinfo", {pdf}).split(u'\n')) {
        if (line.startsWith(u"Pages:"_qs))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Counts from 1 and ends each line with a newline: a count of 2 with the stem "row " gives "row
// 1\nrow 2\n".
QString numberedLines(int count, const QString &stem)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += stem + QString::number(i) + u'\n';
    return text;
}

// Replaces the running of dialogs by answer(), so that a print command goes through its real path
// without waiting for a user and its pages land in a file the test can read. Each test triggers a
// command, then looks at the recorded dialogs and at the PDF.
class PrintTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Coloured status texts never hold the item against the plain ones.
        setTickSourceForTests([] { return tick += 5000; });
        // The skip leaves SetUp here, before the form is built and the dialog runner is set.
        // TearDown still runs, so it has to cope with a set-up that stopped half-way.
        if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
            GTEST_SKIP() << "poppler-utils are not installed";
        useDefaultSchemes();
        // Folds come from the lexers that the scheme files name.
        ASSERT_EQ(loadParserSchemesInto(&parserSchemes()), 0);
        ASSERT_TRUE(buildForm());
        form->idlePass();
        pdf = tempPath(u"out.pdf"_qs);
        PrintCommands::setDialogRunnerForTests([this](QDialog &dialog) { return answer(dialog); });
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, which is destroyed after the test. It has to
        // go first, or a dialog run by a later test would call into a dead object.
        PrintCommands::setDialogRunnerForTests({});
        setTickSourceForTests(nullptr);
        SchemeLibrary::instance().clear();
        FormTest::TearDown();
    }

    // The print dialog prints to the PDF file; the preview asks for its pages
    // once, on the same file.
    int answer(QDialog &dialog)
    {
        // Recorded before the answer is chosen, so a rejected dialog is in the list too. The tests
        // compare exact class names.
        dialogs.append(dialog.metaObject()->className());
        if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
            if (!acceptPrint)
                return QDialog::Rejected;
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return QDialog::Accepted;
        }
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(&dialog)) {
            // Read before the resize below, so it holds the place the print command gave the
            // window, not the one set here. The 640 by 480 set next is what a second preview
            // should start with.
            previewGeometry = preview->geometry();
            preview->resize(640, 480);
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            // The dialog is never shown here, so nothing else would ask for pages. Emitting the
            // signal by hand makes the connected code paint onto the printer, which by now points
            // at the PDF.
            emit preview->paintRequested(preview->printer());
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    // The order matters: Qt gives a widget the keyboard focus only within the active window, so
    // the form is shown and activated before the editor asks for it. The print commands depend on
    // which control has the focus.
    fileinfoclass *openFocused(const QString &name, const QByteArray &text)
    {
        fileinfoclass *doc = openText(name, text);
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        form->LMDEdit1->setFocus();
        return doc;
    }
    // A reference into the live configuration: setting a bit here changes what the next print
    // does.
    uint32_t &printFlags() { return prg->cfg->printFlags; }

    // Static because the tick lambda in SetUp captures nothing. It is not reset between tests, so
    // the time given out keeps rising by 5000 a call.
    static inline uint64_t tick = 0;
    QString pdf;
    bool acceptPrint = true;
    QStringList dialogs;
    QRect previewGeometry;
};

TEST_F(PrintTest, PrintsTheFocusedEditorWithItsTitleFooterAndLineNumbers)
{
    openFocused(u"short.html"_qs, "<p>first line</p>\n<p>second line</p>\n");
    printFlags() |= PrintCommands::kLineNumbers;
    trigger(cmd::FilePrint);
    ASSERT_EQ(dialogs, QStringList{u"QPrintDialog"_qs});
    EXPECT_EQ(pdfPages(pdf), 1);
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"Page 1 of 1 - "_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"short.html - PYX Quillox Pro"_qs)) << text.toStdString();
    // The word boundary and the spaces tie the number 2 to the second line's text, so a 2
    // elsewhere on the page cannot satisfy the check.
    EXPECT_TRUE(text.contains(QRegularExpression(u"\\b2\\s+<p>second line</p>"_qs))) << text.toStdString();
    EXPECT_EQ(form->engineDialogDepth, 0);

    // The menu item flips the option: no numbers next time.
    trigger(cmd::FilePrintLineNumbers);
    EXPECT_FALSE(printFlags() & PrintCommands::kLineNumbers);
    EXPECT_FALSE(form->commands().action(cmd::FilePrintLineNumbers)->isChecked());
    // Without the removal, a second print that wrote nothing would leave the first PDF in place
    // and its text would be read again.
    QFile::remove(pdf);
    trigger(cmd::FilePrint);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"<p>second line</p>"_qs));
    EXPECT_FALSE(text.contains(QRegularExpression(u"\\b2\\s+<p>second"_qs))) << text.toStdString();

    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    acceptPrint = false;
    trigger(cmd::FilePrint);
    EXPECT_FALSE(QFile::exists(pdf));
}

// With 300 lines the text has to run over several pages. Each footer must carry both its own
// number and the total, as in "Page 2 of 5 - ", so the total has to be known before the first page
// is painted. The last row shows that the end is not cut off.
TEST_F(PrintTest, LongDocumentsNumberTheirPages)
{
    openFocused(u"long.html"_qs, numberedLines(300, u"row "_qs).toUtf8());
    trigger(cmd::FilePrint);
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 3);
    const QString text = pdfText(pdf);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(u"Page %1 of %2 - "_qs.arg(page).arg(pages))) << page;
    EXPECT_TRUE(text.contains(u"row 300"_qs));
}

TEST_F(PrintTest, FoldedLinesPrintOnlyWithTheHiddenTextOption)
{
    const QByteArray page = "<html>\n<body>\n<div>\n<p>inside one</p>\n<p>inside two</p>\n</div>\n"
                            "<p>after the fold</p>\n</body>\n</html>\n";
    openFocused(u"fold.html"_qs, page);
    ASSERT_TRUE(folding::foldBlock(form->LMDEdit1, 2));
    ASSERT_FALSE(form->LMDEdit1->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 3));
    printFlags() |= PrintCommands::kLineNumbers;
    printFlags() &= ~PrintCommands::kHiddenText;
    trigger(cmd::FilePrint);
    QString text = pdfText(pdf);
    EXPECT_FALSE(text.contains(u"inside one"_qs)) << text.toStdString();
    // The lines after the fold keep their own numbers.
    EXPECT_TRUE(text.contains(QRegularExpression(u"\\b7\\s+<p>after the fold</p>"_qs))) << text.toStdString();
    // The line that heads the fold stays visible and is printed with its number.
    EXPECT_TRUE(text.contains(QRegularExpression(u"\\b3\\s+<div>"_qs))) << text.toStdString();

    printFlags() |= PrintCommands::kHiddenText;
    QFile::remove(pdf);
    trigger(cmd::FilePrint);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(u"\\b4\\s+<p>inside one</p>"_qs))) << text.toStdString();
}

TEST_F(PrintTest, SpecialSymbolsPrintWhenShownAndAsked)
{
    openFocused(u"symbols.html"_qs, "<p>a</p>\n<p>b</p>\n");
    // The editor has to show line ends as well, since the print option alone is not what this test
    // covers. The search for "LF" is case sensitive and the document's own text has no such
    // capitals.
    form->LMDEdit1->setEolVisibility(true);
    const struct {
        uint32_t option;
        bool shown;
    } rows[] = {{PrintCommands::kSpecialSymbols, true}, {0, false}};
    for (const auto &row : rows) {
        // Clears the one bit and then puts in the row's value, leaving the other options alone. In
        // the second row the editor still shows its line ends, but the print must not.
        printFlags() = (printFlags() & ~PrintCommands::kSpecialSymbols) | row.option;
        QFile::remove(pdf);
        trigger(cmd::FilePrint);
        const QString text = pdfText(pdf);
        EXPECT_EQ(text.contains(u"LF"_qs), row.shown) << text.toStdString();
    }
}

TEST_F(PrintTest, PreviewShowsTheOptionsAndKeepsItsPlace)
{
    openFocused(u"preview.html"_qs, numberedLines(5, u"text "_qs).toUtf8());
    printFlags() |= PrintCommands::kLineNumbers;
    trigger(cmd::FilePrintPreview);
    ASSERT_EQ(dialogs, QStringList{u"QPrintPreviewDialog"_qs});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(u"\\b5\\s+text 5"_qs))) << text.toStdString();
    EXPECT_EQ(form->engineDialogDepth, 0);
    // The window's place is stored when it closes and given back next time.
    EXPECT_FALSE(prg->ifc->printPreviewFormPosition.isEmpty());
    trigger(cmd::FilePrintPreview);
    // The geometry was taken before answer() resized the second dialog, so this size can only come
    // from the stored place.
    EXPECT_EQ(previewGeometry.size(), QSize(640, 480));
}

TEST_F(PrintTest, PageAndPrinterSetupWorkOnTheSharedPrinter)
{
    QList<QPrinter *> printers;
    QStringList titles;
    // Takes the place of the fixture's runner, which would reject a page setup dialog. It collects
    // the printer of each dialog so that both can be compared with the shared one by address.
    PrintCommands::setDialogRunnerForTests([&](QDialog &dialog) {
        titles << dialog.windowTitle();
        if (auto *setup = qobject_cast<QPageSetupDialog *>(&dialog))
            printers << setup->printer();
        if (auto *print = qobject_cast<QPrintDialog *>(&dialog))
            printers << print->printer();
        return int(QDialog::Accepted);
    });
    trigger(cmd::FilePageSetup);
    trigger(cmd::FilePrinterSetup);
    EXPECT_EQ(printers, (QList<QPrinter *>{GetPrinter(), GetPrinter()}));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[1], u"Printer Setup"_qs);
}

TEST_F(PrintTest, OnlyADocumentEditorPrintsFromTheFileMenu)
{
    openFocused(u"page.html"_qs, "<p>x</p>\n");
    auto *list = form->findChild<QTreeView *>(u"OpenedListView"_qs);
    ASSERT_TRUE(list);
    // The document stays open, but the focus moves from its editor to the list, and that alone
    // must keep both commands from reaching a dialog.
    list->setFocus();
    trigger(cmd::FilePrint);
    trigger(cmd::FilePrintPreview);
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(PrintTest, MessageTextPrintsFromTheGenericPopupWithHeaderAndFooter)
{
    openFocused(u"msg.html"_qs, "<p>x</p>\n");
    appendToMessageWindow(u"the message text", 0);
    // No dialog runs for this print, so answer() never redirects the output. The shared printer
    // has to be pointed at the PDF beforehand.
    GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    GetPrinter()->setOutputFileName(pdf);
    form->genericPopupComponent = form->ResultsMessageEdit;
    trigger(cmd::GenericEditPopupPrint);
    EXPECT_TRUE(dialogs.isEmpty()) << "the message text prints all its pages at once";
    const QString text = pdfText(pdf);
    const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The \S* lets a folder path stand before the file name. The date is escaped because a
    // locale's short form may hold dots, which a pattern would read as "any character".
    EXPECT_TRUE(text.contains(QRegularExpression(u"Message\\(s\\) from \\S*msg\\.html\\s+"_qs +
                                                 QRegularExpression::escape(date))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"PYX Quillox Pro"_qs));
    EXPECT_TRUE(text.contains(u"the message text"_qs));
    EXPECT_TRUE(text.contains(QRegularExpression(u"Printed by PYX Quillox\\s+Page 1 of 1"_qs))) << text.toStdString();
}

TEST_F(PrintTest, FailuresShowTheirBoxAndOnlyTheMissingPrinterEndsThere)
{
    openFocused(u"err.html"_qs, "<p>x</p>\n");
    // The message print goes to the shared printer without a dialog: left at
    // the system's printing with no printer installed, it has none.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    GetPrinter()->setOutputFormat(QPrinter::NativeFormat);
    form->genericPopupComponent = form->ResultsMessageEdit;
    appendToMessageWindow(u"text", 0);
    boxes.script(JyxID::kOk, false);
    // Called directly instead of through trigger(), so that the macro sees whether an exception
    // leaves the handler.
    EXPECT_NO_THROW(PrintCommands(*form).FilePrintClick(form->commands().action(cmd::GenericEditPopupPrint)));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Printing Error"_qs);
    EXPECT_EQ(boxes.last().instruction, u"A printing error occurred."_qs);
    EXPECT_EQ(boxes.last().content, u"An error occurred while trying to print the document.\n\nError: "_qs +
                                        QString::fromUtf16(PrintCommands::kNoDefaultPrinter));
    EXPECT_EQ(boxes.last().footer, QString::fromUtf16(PrintCommands::kNoPrinterFooter));
    EXPECT_EQ(form->engineDialogDepth, 0);

    // Any other failure is shown, then passed on.
    GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    // The printer is shared and keeps its settings, so the format is set anew above. The file is
    // in a folder this test does not create, which makes the print fail for another reason than a
    // missing printer.
    GetPrinter()->setOutputFileName(tempPath(u"missing/folder/out.pdf"_qs));
    boxes.script(JyxID::kOk, false);
    EXPECT_THROW(PrintCommands(*form).FilePrintClick(form->commands().action(cmd::GenericEditPopupPrint)),
                 JyxException);
    // The count runs on from the first failure: one box then, one more now. The empty footer below
    // shows that the printer advice belongs to the first case alone.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().footer.isEmpty());
    EXPECT_EQ(form->engineDialogDepth, 0);
}

} // namespace
