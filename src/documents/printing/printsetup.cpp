#include "documents/printing/printsetup.h"

#include "documents/editor/editdocument.h"
#include "support/jyxexception.h"
#include "support/jyxregistryexw.h"
#include "support/strstorew.h"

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

struct PrintObjects {
    std::unique_ptr<DocumentPrinter> printer;
    std::unique_ptr<DocumentPrintTask> task;
    std::unique_ptr<MessagePrintSettings> messages;
};

PrintObjects &objects()
{
    static PrintObjects o;
    return o;
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

bool unquote(QStringView value, QString &out)
{
    if (value.size() < 2 || !value.startsWith(u'\'') || !value.endsWith(u'\''))
        return false;
    out = value.mid(1, value.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
}

QString readStoredOptions()
{
    StrStoreW value;
    JyxRegistryExW reg;
    if (reg.openKeyReadOnly(QStringView(kPrinterOptionsKey)))
        reg.readString(QStringView(kPrinterOptionsValue), value, 0);
    return value.toQString();
}

} // namespace

DocumentPrinter::DocumentPrinter() : QsciPrinter(QPrinter::HighResolution)
{
    footerTemplate = QStringLiteral("Page [Page] of [PagesCount] - [Title]");
    applyMargins();
}

void DocumentPrinter::applyMargins()
{
    const QPageLayout::Unit unit = units == 1 ? QPageLayout::Inch : QPageLayout::Millimeter;
    setPageMargins(QMarginsF(marginLeft, marginTop, marginRight, marginBottom), unit);
}

void DocumentPrinter::formatPage(QPainter &painter, bool drawing, QRect &area, int pageNumber)
{
    lastPage = std::max(lastPage, pageNumber);
    const int footerHeight = painter.fontMetrics().height() * 2;
    if (drawing && !footerTemplate.isEmpty()) {
        QString footer = footerTemplate;
        footer.replace(QStringLiteral("[PagesCount]"), QString::number(pageCount));
        footer.replace(QStringLiteral("[Page]"), QString::number(pageNumber));
        footer.replace(QStringLiteral("[Title]"), title);
        painter.drawText(QRect(area.left(), area.bottom() - footerHeight / 2, area.width(), footerHeight / 2),
                         Qt::AlignLeft | Qt::AlignVCenter, footer);
    }
    area.setBottom(area.bottom() - footerHeight);
}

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

bool DocumentPrinter::fromText(const QString &text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2 || lines.first().trimmed() != QLatin1String(kObjectLine) || lines.last().trimmed() != u"end")
        return false;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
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
    applyMargins();
    return true;
}

int DocumentPrintTask::print(EditDocument *doc, const QString &title)
{
    if (!doc || !m_printer)
        return -1;
    QsciScintilla view;
    doc->showInView(&view);
    m_printer->title = title;
    // A first pass counts the pages so the footer can name their number.
    {
        QTemporaryFile scratch;
        if (!scratch.open())
            return -1;
        DocumentPrinter counter;
        counter.setOutputFormat(QPrinter::PdfFormat);
        counter.setOutputFileName(scratch.fileName());
        counter.setPageLayout(m_printer->pageLayout());
        counter.footerTemplate = m_printer->footerTemplate;
        counter.printRange(&view);
        m_printer->pageCount = counter.lastPage;
    }
    m_printer->lastPage = 0;
    return m_printer->printRange(&view) ? m_printer->lastPage : -1;
}

int MessagePrintSettings::print(QsciScintilla *view, QsciPrinter *printer) const
{
    if (!view || !printer)
        return -1;
    printer->setWrapMode(wrapLines ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    printer->setMagnification(0);
    return printer->printRange(view) ? 1 : -1;
}

DocumentPrinter *GetPrinter()
{
    PrintObjects &o = objects();
    if (o.printer)
        return o.printer.get();
    for (int attempt = 0; attempt < 2 && !o.printer; ++attempt) {
        auto printer = std::make_unique<DocumentPrinter>();
        const QString stored = readStoredOptions();
        if (!stored.isEmpty() && !printer->fromText(stored)) {
            // Damaged settings: forget them and start again with defaults.
            o.printer = std::move(printer);
            writePrinterOptions(1);
            o.printer.reset();
            continue;
        }
        o.printer = std::move(printer);
    }
    if (!o.printer)
        throw JyxException(std::u16string_view(kNoPrinterText));
    return o.printer.get();
}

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

void savePrinterOptions()
{
    writePrinterOptions(0);
}

void freePrintObjects()
{
    PrintObjects &o = objects();
    o.task.reset();
    o.printer.reset();
    o.messages.reset();
}
