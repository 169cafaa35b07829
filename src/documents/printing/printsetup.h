/*
 * Printing set-up: one shared document printer with its print task and one
 * shared print set-up for the results window's message text, each made on
 * first use. The printer's settings survive a restart as the text value
 * "PrinterOptionsV1101" (one "Name = value" line per setting between
 * "object Printer: TQxPrinter" and "end"); a damaged value is emptied and
 * the defaults used.
 */
#pragma once

#include <QPointer>
#include <QString>

#include <Qsci/qsciprinter.h>

#include <cstdint>

class EditDocument;
class QsciScintilla;

// The document printer: QScintilla's printer with the program's footer
// ("[Page]", "[PagesCount]" and "[Title]" replaced on each page).
class DocumentPrinter : public QsciPrinter {
public:
    DocumentPrinter();
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pageNumber) override;
    // False (nothing printed) when the printer cannot be started.
    int printRange(QsciScintillaBase *qsb, int from = -1, int to = -1) override;
    using QsciPrinter::printRange;

    // Inches (1) or millimetres (0), as the stored settings name them.
    int units = 1;
    double marginLeft = 0.5;
    double marginRight = 0.5;
    double marginTop = 0.5;
    double marginBottom = 0.5;
    QString footerTemplate;
    QString title;
    int pageCount = 0;
    // The highest page number formatted by the last print.
    int lastPage = 0;

    // Applies the margins to the page layout.
    void applyMargins();
    // The settings in their stored text form, and back (false when the text
    // is not one this printer wrote).
    QString toText() const;
    bool fromText(const QString &text);
};

// What a document print shows besides the text.
struct DocumentPrintOptions {
    bool lineNumbers = false;
    // Folded (hidden) lines too; without it only the lines the editor shows.
    bool hiddenText = true;
    // White space and line ends as the editor shows them (only when it does).
    bool specialSymbols = false;
};

// Prints an editor document with the shared printer.
class DocumentPrintTask {
public:
    explicit DocumentPrintTask(DocumentPrinter *printer) : m_printer(printer) {}
    // Prints the whole document under the title; the number of pages, or -1.
    int print(EditDocument *doc, const QString &title);
    // Prints the editor's document as the options say, the editor's folds
    // and shown symbols taken into account; -1 without an editor showing a
    // document.
    int printEditor(const QString &title);

    DocumentPrintOptions options;
    // The editor to print (not owned; set before printEditor).
    QPointer<QsciScintilla> editor;

private:
    int printView(QsciScintilla &view, const QString &title);
    DocumentPrinter *m_printer;
};

// How the results window's message text is printed: a header line (left
// and right entries) and a footer line; "$PAGENUM$", "$PAGECOUNT$", "$DATE$"
// and "$TIME$" are replaced on each page.
struct MessagePrintSettings {
    QString footerLeft = QStringLiteral("Printed by PYX Quillox");
    QString footerRight = QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$");
    QString headerLeft;
    QString headerRight;
    bool frameLines = false;
    bool lineNumbers = true;
    bool lineNumbersInMargin = true;
    bool wrapLines = true;
    bool colours = true;
    // Prints all pages of the message view to the device (its printer name,
    // output, page layout and copies are used); the number of pages, or -1.
    int print(QsciScintilla *view, QPrinter *device) const;
};

inline constexpr const char16_t *kPrinterOptionsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Options";
inline constexpr const char16_t *kPrinterOptionsValue = u"PrinterOptionsV1101";

// Fills copy with the lines the source editor shows (its folded lines left
// out), styled as the source shows them; with lineNumbers each line begins
// with its line number in the source.
void fillWithShownLines(QsciScintilla &source, QsciScintilla &copy, bool lineNumbers);

DocumentPrinter *GetPrinter();
DocumentPrintTask *GetPrintTask();
MessagePrintSettings *GetBCEditorPrint();
// Mode 0 stores the shared printer's settings, mode 1 an empty value;
// nothing when no printer was made in this run.
void writePrinterOptions(int mode);
void savePrinterOptions();
// Frees the shared objects (exit, tests).
void freePrintObjects();
