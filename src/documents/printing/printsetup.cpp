/*
 * Prints editor documents and the message view, and keeps the document printer's settings in the
 * registry. The getters create the shared printer, task and message settings on demand, and the
 * printer loads its stored text at that moment. Each print runs twice: once into a temporary PDF
 * to learn the page total, then to the real device with that total in the header or footer. The
 * task holds a plain pointer to the shared printer, so the two must be freed together, and
 * settings must be saved before they are freed.
 */
#include "documents/printing/printsetup.h"

#include "documents/editor/editdocument.h"
#include "support/jyxexception.h"
#include "support/jyxregistryexw.h"
#include "support/strstorew.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPageLayout>
#include <QTemporaryFile>

#include <Qsci/qsciscintilla.h>

#include <memory>

namespace {

constexpr const char *kObjectLine = "object Printer: TQxPrinter";
constexpr const char16_t *kNoPrinterText =
    u"volatileclass::GetPrinter(): printer error - can't get/create printer object - is a default printer available?";
constexpr const char16_t *kNoPrintTaskText =
    u"volatileclass::GetPrintTask(): print error - can't get/create print task object";

// Members are destroyed in reverse order, so the task goes before the printer it points to.
struct PrintObjects {
    std::unique_ptr<DocumentPrinter> printer;
    std::unique_ptr<DocumentPrintTask> task;
    std::unique_ptr<MessagePrintSettings> messages;
};

// The local static is built on the first call, so no printer object is made during program start.
PrintObjects &objects()
{
    static PrintObjects o;
    return o;
}

// Doubles inner quotes so that unquote can restore them: Bob's becomes 'Bob''s'.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

// Needs both outer quotes, so a lone quote fails the size test while two quotes give an empty
// string. On failure out keeps its old value.
bool unquote(QStringView value, QString &out)
{
    if (value.size() < 2 || !value.startsWith(u'\'') || !value.endsWith(u'\''))
        return false;
    out = value.mid(1, value.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
}

// Gives an empty string when the key cannot be opened, which GetPrinter takes as "no settings
// stored".
QString readStoredOptions()
{
    StrStoreW value;
    JyxRegistryExW reg;
    if (reg.openKeyReadOnly(QStringView(kPrinterOptionsKey)))
        reg.readString(QStringView(kPrinterOptionsValue), value, 0);
    return value.toQString();
}

// Scintilla's text range with styles (Sci_TextRange of this Scintilla).
struct StyledRange {
    // The range covers cpMin up to but not including cpMax. The caller supplies the buffer behind
    // text, and Scintilla writes a character byte and a style byte in turn.
    long cpMin;
    long cpMax;
    char *text;
};

// Copies the look of each style number, so style bytes taken from one view mean the same in the
// other. The line number style is among them, which fillWithShownLines uses for its numbers.
void copyStyles(QsciScintilla &from, QsciScintilla &to)
{
    using B = QsciScintillaBase;
    for (int style = 0; style <= B::STYLE_MAX; ++style) {
        to.SendScintilla(B::SCI_STYLESETFORE, style, from.SendScintilla(B::SCI_STYLEGETFORE, style));
        to.SendScintilla(B::SCI_STYLESETBACK, style, from.SendScintilla(B::SCI_STYLEGETBACK, style));
        to.SendScintilla(B::SCI_STYLESETBOLD, style, from.SendScintilla(B::SCI_STYLEGETBOLD, style));
        to.SendScintilla(B::SCI_STYLESETITALIC, style, from.SendScintilla(B::SCI_STYLEGETITALIC, style));
        to.SendScintilla(B::SCI_STYLESETSIZE, style, from.SendScintilla(B::SCI_STYLEGETSIZE, style));
        to.SendScintilla(B::SCI_STYLESETUNDERLINE, style, from.SendScintilla(B::SCI_STYLEGETUNDERLINE, style));
        to.SendScintilla(B::SCI_STYLESETEOLFILLED, style, from.SendScintilla(B::SCI_STYLEGETEOLFILLED, style));
        // Scintilla writes the font name into this buffer with a closing zero, and the name is
        // then passed on as a C string.
        QByteArray font(256, '\0');
        from.SendScintilla(B::SCI_STYLEGETFONT, style, static_cast<void *>(font.data()));
        to.SendScintilla(B::SCI_STYLESETFONT, style, font.constData());
    }
}

} // namespace

// Builds text and style bytes side by side and hands both to the copy at the end. The copy must
// start empty, because the text is appended while the styling begins at position 0.
void fillWithShownLines(QsciScintilla &source, QsciScintilla &copy, bool lineNumbers)
{
    using B = QsciScintillaBase;
    copy.setUtf8(true);
    copyStyles(source, copy);
    const long length = source.SendScintilla(B::SCI_GETLENGTH);
    // Scintilla styles text lazily, so parts not displayed yet may have no styles; this forces
    // them for the whole document before they are read.
    source.SendScintilla(B::SCI_COLOURISE, 0L, length);
    const int lines = int(source.SendScintilla(B::SCI_GETLINECOUNT));
    const int width = int(QByteArray::number(lines).size());
    QByteArray text;
    QByteArray styles;
    QByteArray pairs;
    for (int line = 0; line < lines; ++line) {
        if (!source.SendScintilla(B::SCI_GETLINEVISIBLE, line))
            continue;
        if (lineNumbers) {
            const QByteArray number = QByteArray::number(line + 1).rightJustified(width) + "  ";
            text += number;
            // One style byte for each byte of the number keeps styles exactly as long as text.
            styles += QByteArray(number.size(), char(B::STYLE_LINENUMBER));
        }
        // The range runs to the start of the next line and so includes the line end; the last line
        // has no successor and stops at the document's length.
        StyledRange range{source.SendScintilla(B::SCI_POSITIONFROMLINE, line),
                          line + 1 < lines ? source.SendScintilla(B::SCI_POSITIONFROMLINE, line + 1) : length, nullptr};
        // Two bytes per text byte plus two closing zeros: a range of 5 bytes needs 12. The pointer
        // is taken after the resize, since resizing may move the buffer.
        pairs.resize(2 * (range.cpMax - range.cpMin) + 2);
        range.text = pairs.data();
        source.SendScintilla(B::SCI_GETSTYLEDTEXT, 0UL, static_cast<void *>(&range));
        for (long i = 0; i < range.cpMax - range.cpMin; ++i) {
            text += pairs[qsizetype(2 * i)];
            styles += pairs[qsizetype(2 * i + 1)];
        }
    }
    // With the container lexer Scintilla leaves styling to the program; another lexer could
    // overwrite the copied styles.
    copy.SendScintilla(B::SCI_SETLEXER, B::SCLEX_CONTAINER);
    copy.SendScintilla(B::SCI_APPENDTEXT, text.size(), text.constData());
    copy.SendScintilla(B::SCI_STARTSTYLING, 0L, 0L);
    // Styling is set by byte position, so this relies on styles and text having equal length.
    copy.SendScintilla(B::SCI_SETSTYLINGEX, styles.size(), styles.constData());
}

namespace {

// The message view's printer: the settings' header and footer on each page,
// the rest of the settings taken from a device.
class MessagePrinter : public QsciPrinter {
public:
    // Takes over output, page layout and copies from the device, so the same class serves the
    // counting pass and the real print. The settings are kept by reference and must outlive the
    // printer.
    MessagePrinter(const MessagePrintSettings &settings, const QPrinter &device, const QDateTime &now)
        : QsciPrinter(QPrinter::HighResolution), m_settings(settings), m_now(now)
    {
        setOutputFormat(device.outputFormat());
        // A PDF device is identified by its file, any other by its printer name; an empty name is
        // not passed on.
        if (device.outputFormat() == QPrinter::PdfFormat)
            setOutputFileName(device.outputFileName());
        else if (!device.printerName().isEmpty())
            setPrinterName(device.printerName());
        setPageLayout(device.pageLayout());
        setCopyCount(device.copyCount());
        setWrapMode(settings.wrapLines ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
        setMagnification(0);
    }

    // Called for pages being measured as well as pages being drawn.
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pageNumber) override
    {
        lastPage = std::max(lastPage, pageNumber);
        const int line = painter.fontMetrics().height();
        if (drawing) {
            const QRect header(area.left(), area.top(), area.width(), line);
            const QRect footer(area.left(), area.bottom() - line, area.width(), line);
            painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, expand(m_settings.headerLeft, pageNumber));
            painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, expand(m_settings.headerRight, pageNumber));
            painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, expand(m_settings.footerLeft, pageNumber));
            painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, expand(m_settings.footerRight, pageNumber));
        }
        // The area shrinks even when nothing is drawn, otherwise measured and drawn pages would
        // break at different places. With a line height of 40, 80 units go at the top and 80 at
        // the bottom: one line of text and one of space.
        area.setTop(area.top() + 2 * line);
        area.setBottom(area.bottom() - 2 * line);
    }

    // Starting the painter here lets a printer that cannot start be reported as 0. The job ends
    // when the painter goes out of scope.
    int printRange(QsciScintillaBase *qsb, int from = -1, int to = -1) override
    {
        QPainter painter;
        if (!qsb || !painter.begin(this))
            return false;
        return QsciPrinter::printRange(qsb, painter, from, to);
    }
    using QsciPrinter::printRange;

    // Must be set before printing, as expand only inserts it; lastPage is the result to read
    // afterwards.
    int pageCount = 0;
    int lastPage = 0;

private:
    // Works on its own copy of the entry, so the settings keep their placeholders for the next
    // page.
    QString expand(QString text, int pageNumber) const
    {
        text.replace(QStringLiteral("$PAGENUM$"), QString::number(pageNumber));
        text.replace(QStringLiteral("$PAGECOUNT$"), QString::number(pageCount));
        text.replace(QStringLiteral("$DATE$"), QLocale().toString(m_now.date(), QLocale::ShortFormat));
        text.replace(QStringLiteral("$TIME$"), QLocale().toString(m_now.time(), QLocale::ShortFormat));
        return text;
    }

    const MessagePrintSettings &m_settings;
    // One fixed moment for the whole print, so a long job shows the same time on each page.
    QDateTime m_now;
};

} // namespace

// The default margins reach the page layout only through applyMargins, so it is called here and
// again after fromText.
DocumentPrinter::DocumentPrinter() : QsciPrinter(QPrinter::HighResolution)
{
    footerTemplate = QStringLiteral("Page [Page] of [PagesCount] - [Title]");
    applyMargins();
}

void DocumentPrinter::applyMargins()
{
    // Any units value other than 1 counts as millimetres.
    const QPageLayout::Unit unit = units == 1 ? QPageLayout::Inch : QPageLayout::Millimeter;
    // QMarginsF takes left, top, right, bottom, which is not the order of the stored text.
    setPageMargins(QMarginsF(marginLeft, marginTop, marginRight, marginBottom), unit);
}

int DocumentPrinter::printRange(QsciScintillaBase *qsb, int from, int to)
{
    QPainter painter;
    if (!qsb || !painter.begin(this))
        return false;
    return QsciPrinter::printRange(qsb, painter, from, to);
}

void DocumentPrinter::formatPage(QPainter &painter, bool drawing, QRect &area, int pageNumber)
{
    // The highest number is kept because a page can be formatted more than once; printView reads
    // it as the page total.
    lastPage = std::max(lastPage, pageNumber);
    // Two line heights are reserved: with a height of 50 the footer takes the lowest 50 units and
    // the 50 above stay blank.
    const int footerHeight = painter.fontMetrics().height() * 2;
    if (drawing && !footerTemplate.isEmpty()) {
        QString footer = footerTemplate;
        footer.replace(QStringLiteral("[PagesCount]"), QString::number(pageCount));
        footer.replace(QStringLiteral("[Page]"), QString::number(pageNumber));
        // The title goes in last, so a title that itself contains "[Page]" is printed as it is.
        footer.replace(QStringLiteral("[Title]"), title);
        painter.drawText(QRect(area.left(), area.bottom() - footerHeight / 2, area.width(), footerHeight / 2),
                         Qt::AlignLeft | Qt::AlignVCenter, footer);
    }
    // Done without drawing and without a footer text too, so the counting pass breaks pages like
    // the real one.
    area.setBottom(area.bottom() - footerHeight);
}

// The names written here must match those fromText accepts, since it rejects any name it does not
// know.
QString DocumentPrinter::toText() const
{
    QStringList lines{QString::fromLatin1(kObjectLine)};
    lines << QStringLiteral("  Units = %1").arg(units);
    lines << QStringLiteral("  MarginLeft = %1").arg(marginLeft, 0, 'g', 15);
    lines << QStringLiteral("  MarginRight = %1").arg(marginRight, 0, 'g', 15);
    lines << QStringLiteral("  MarginTop = %1").arg(marginTop, 0, 'g', 15);
    lines << QStringLiteral("  MarginBottom = %1").arg(marginBottom, 0, 'g', 15);
    lines << QStringLiteral("  Orientation = %1").arg(int(pageLayout().orientation()));
    lines << QStringLiteral("  PageSize = %1").arg(quoted(pageLayout().pageSize().key()));
    lines << QStringLiteral("  PrinterName = %1").arg(quoted(printerName()));
    lines << QStringLiteral("  Copies = %1").arg(copyCount());
    lines << QStringLiteral("  FooterTemplate = %1").arg(quoted(footerTemplate));
    lines << QStringLiteral("end");
    return lines.join(u'\n');
}

// Values are applied as they are read, so a false result can leave some of them changed;
// GetPrinter therefore discards a printer that failed. Settings absent from the text keep their
// present values.
bool DocumentPrinter::fromText(const QString &text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2 || lines.first().trimmed() != QLatin1String(kObjectLine) || lines.last().trimmed() != u"end")
        return false;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Only the first equals sign separates, so a footer text may contain more of them.
        // "MarginLeft = 0.75" gives the name "MarginLeft" and the value "0.75".
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return false;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool ok = true;
        QString s;
        if (name == u"Units") {
            units = value.toInt(&ok);
        } else if (name == u"MarginLeft") {
            marginLeft = value.toDouble(&ok);
        } else if (name == u"MarginRight") {
            marginRight = value.toDouble(&ok);
        } else if (name == u"MarginTop") {
            marginTop = value.toDouble(&ok);
        } else if (name == u"MarginBottom") {
            marginBottom = value.toDouble(&ok);
        } else if (name == u"Orientation") {
            setPageOrientation(value.toInt(&ok) == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        } else if (name == u"PageSize") {
            ok = unquote(value, s);
            // Looks for the page size whose key equals the stored text. A key that matches none
            // leaves the size as it was and is not an error.
            for (int id = 0; ok && id < int(QPageSize::LastPageSize); ++id) {
                if (QPageSize::key(QPageSize::PageSizeId(id)) == s) {
                    setPageSize(QPageSize(QPageSize::PageSizeId(id)));
                    break;
                }
            }
        } else if (name == u"PrinterName") {
            ok = unquote(value, s);
            if (ok && !s.isEmpty())
                setPrinterName(s);
        } else if (name == u"Copies") {
            setCopyCount(value.toInt(&ok));
        } else if (name == u"FooterTemplate") {
            ok = unquote(value, footerTemplate);
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    // Units and margins arrive on separate lines, so they are applied together once all are known:
    // Units 0 with MarginLeft 20 means 20 mm.
    applyMargins();
    return true;
}

// Lays the document out in a temporary view that lives only for this print; the options are not
// consulted here.
int DocumentPrintTask::print(EditDocument *doc, const QString &title)
{
    if (!doc || !m_printer)
        return -1;
    QsciScintilla view;
    doc->showInView(&view);
    return printView(view, title);
}

int DocumentPrintTask::printEditor(const QString &title)
{
    EditDocument *doc = EditDocument::ofView(editor);
    if (!doc || !m_printer)
        return -1;
    QsciScintilla view;
    // The line-by-line copy is needed only when folded lines are unwanted and the editor really
    // hides some.
    const bool onlyShownLines =
        !options.hiddenText && !editor->SendScintilla(QsciScintillaBase::SCI_GETALLLINESVISIBLE);
    if (onlyShownLines) {
        // Numbers become part of the copied text here, because the copy's own margin would count
        // 1, 2, 3 without the gaps left by folded lines.
        fillWithShownLines(*editor, view, options.lineNumbers);
    } else {
        doc->showInView(&view);
        view.setMarginLineNumbers(0, options.lineNumbers);
        view.setMarginWidth(0, options.lineNumbers ? QStringLiteral("00000") : QString());
    }
    // Symbols are taken from the editor, so the option shows nothing that the editor itself has
    // switched off.
    if (options.specialSymbols) {
        view.setWhitespaceVisibility(editor->whitespaceVisibility());
        view.setEolVisibility(editor->eolVisibility());
    } else {
        view.setWhitespaceVisibility(QsciScintilla::WsInvisible);
        view.setEolVisibility(false);
    }
    return printView(view, title);
}

// The title and page count are stored in the shared printer, where formatPage finds them.
int DocumentPrintTask::printView(QsciScintilla &view, const QString &title)
{
    m_printer->title = title;
    // A first pass counts the pages so the footer can name their number.
    {
        // Opening the file gives it a name for the PDF output. It is declared before the counter,
        // so the counter is gone when the file is removed.
        QTemporaryFile scratch;
        if (!scratch.open())
            return -1;
        DocumentPrinter counter;
        counter.setOutputFormat(QPrinter::PdfFormat);
        counter.setOutputFileName(scratch.fileName());
        // Layout and footer must match the real printer's, or the counted pages would differ from
        // the printed ones.
        counter.setPageLayout(m_printer->pageLayout());
        counter.footerTemplate = m_printer->footerTemplate;
        counter.printRange(&view);
        m_printer->pageCount = counter.lastPage;
    }
    // The shared printer keeps its fields between prints, and formatPage only raises lastPage:
    // without the reset, 3 pages printed after 12 would be reported as 12.
    m_printer->lastPage = 0;
    return m_printer->printRange(&view) ? m_printer->lastPage : -1;
}

int MessagePrintSettings::print(QsciScintilla *view, QPrinter *device) const
{
    if (!view || !device)
        return -1;
    // Taken once and given to both passes, so they expand date and time alike.
    const QDateTime now = QDateTime::currentDateTime();
    int pages = 0;
    {
        QTemporaryFile scratch;
        if (!scratch.open())
            return -1;
        // Never painted on; it only carries the PDF format, file name and layout into the counting
        // MessagePrinter.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(scratch.fileName());
        pdf.setPageLayout(device->pageLayout());
        MessagePrinter counter(*this, pdf, now);
        // If counting fails, the total stays 0 and the real print still goes ahead.
        if (counter.printRange(view))
            pages = counter.lastPage;
    }
    MessagePrinter printer(*this, *device, now);
    printer.pageCount = pages;
    return printer.printRange(view) ? printer.lastPage : -1;
}

DocumentPrinter *GetPrinter()
{
    PrintObjects &o = objects();
    if (o.printer)
        return o.printer.get();
    // The second attempt is for a stored text that fromText rejected: it is emptied first, so the
    // next reading finds nothing and the defaults stand.
    for (int attempt = 0; attempt < 2 && !o.printer; ++attempt) {
        auto printer = std::make_unique<DocumentPrinter>();
        const QString stored = readStoredOptions();
        if (!stored.isEmpty() && !printer->fromText(stored)) {
            // Damaged settings: forget them and start again with defaults.
            o.printer = std::move(printer);
            // writePrinterOptions does nothing without a shared printer, so the rejected one is
            // put in place for this call and dropped straight after.
            writePrinterOptions(1);
            o.printer.reset();
            continue;
        }
        o.printer = std::move(printer);
    }
    // Reached when the second reading was rejected as well, for example because the empty value
    // could not be written.
    if (!o.printer)
        throw JyxException(std::u16string_view(kNoPrinterText));
    return o.printer.get();
}

// Making the task also makes the printer if needed, so an exception from GetPrinter can pass
// through here.
DocumentPrintTask *GetPrintTask()
{
    PrintObjects &o = objects();
    if (!o.task)
        o.task = std::make_unique<DocumentPrintTask>(GetPrinter());
    if (!o.task)
        throw JyxException(std::u16string_view(kNoPrintTaskText));
    return o.task.get();
}

MessagePrintSettings *GetBCEditorPrint()
{
    PrintObjects &o = objects();
    if (!o.messages)
        o.messages = std::make_unique<MessagePrintSettings>();
    return o.messages.get();
}

// Any mode other than 0 stores the empty value. A key that cannot be opened ends the call without
// a report to the caller.
void writePrinterOptions(int mode)
{
    PrintObjects &o = objects();
    if (!o.printer)
        return;
    JyxRegistryExW reg;
    if (!reg.openKey(QStringView(kPrinterOptionsKey), true))
        return;
    reg.writeString(QStringView(kPrinterOptionsValue), mode == 0 ? o.printer->toText() : QString());
    reg.closeKey();
}

// Must run before freePrintObjects, since without a printer nothing is written.
void savePrinterOptions()
{
    writePrinterOptions(0);
}

// The task goes first because it points to the printer. Pointers obtained earlier from the getters
// are invalid afterwards; a later getter call makes new objects.
void freePrintObjects()
{
    PrintObjects &o = objects();
    o.task.reset();
    o.printer.reset();
    o.messages.reset();
}
