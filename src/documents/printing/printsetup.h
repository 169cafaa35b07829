/*
 * Printing set-up: one shared document printer with its print task and one
 * shared print set-up for the results window's message text, each made on
 * first use. The printer's settings survive a restart as the text value
 * "PrinterOptionsV1101" (one "Name = value" line per setting between
 * "object Printer: TQxPrinter" and "end"); a damaged value is emptied and
 * the defaults used.
 */
#pragma once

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

// Prints an editor document with the shared printer.
class DocumentPrintTask {
public:
    explicit DocumentPrintTask(DocumentPrinter *printer) : m_printer(printer) {}
    // Prints the whole document under the title; the number of pages, or -1.
    int print(EditDocument *doc, const QString &title);

private:
    DocumentPrinter *m_printer;
};

// How the results window's message text is printed.
struct MessagePrintSettings {
    QString footerLeft = QStringLiteral("Printed by PYX Quillox");
    QString footerRight = QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$");
    QString headerLeft;
    bool frameLines = false;
    bool lineNumbers = true;
    bool lineNumbersInMargin = true;
    bool wrapLines = true;
    bool colours = true;
    // Prints the message view; the number of pages, or -1.
    int print(QsciScintilla *view, QsciPrinter *printer) const;
};

inline constexpr const char16_t *kPrinterOptionsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Options";
inline constexpr const char16_t *kPrinterOptionsValue = u"PrinterOptionsV1101";

DocumentPrinter *GetPrinter();
DocumentPrintTask *GetPrintTask();
MessagePrintSettings *GetBCEditorPrint();
// Mode 0 stores the shared printer's settings, mode 1 an empty value;
// nothing when no printer was made in this run.
void writePrinterOptions(int mode);
void savePrinterOptions();
// Frees the shared objects (exit, tests).
void freePrintObjects();
