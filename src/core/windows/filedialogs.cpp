#include "core/windows/filedialogs.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// QFileDialog::selectFile ignores an empty name, so the name box of Qt's own
// dialog and the file chosen in its views are cleared directly.
void clearFileName(QFileDialog *dialog)
{
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    for (const char *view : {"listView", "treeView"})
        if (auto *files = dialog->findChild<QAbstractItemView *>(QLatin1String(view)))
            files->clearSelection();
}

// Index of the last "/", "\" or ":" in text, -1 when none.
qsizetype lastSeparator(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':')
            return i;
    return -1;
}

// The date column of the detail view.
constexpr int kDateColumn = 3;

// The width of the widest date the locale writes, as a view item shows it:
// the dialog's own sample leaves out the blank before AM or PM.
int widestDateWidth(const QTreeView *list)
{
    const QString widest =
        QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58)), QLocale::ShortFormat);
    // The item text's margins, as the style lays out a view item.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QRect text = QFontMetrics(list->font()).boundingRect(QRect(0, 0, 0xFFFF, 0xFFFF), Qt::TextSingleLine, widest);
    return text.width() + margins;
}

// Widens a shown dialog about the centre of the window it stands over. A size
// alone goes to the window system with the position last heard of, which just
// after the window manager framed the dialog can be its place inside the frame:
// the dialog then jumped to the screen's corner.
void widenOverOwner(QWidget *dialog, int width)
{
    const QRect screen = dialog->screen()->availableGeometry();
    QRect place = dialog->geometry();
    place.setWidth(std::min(width, screen.width()));
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        place.moveCenter(owner->geometry().center());
    place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - place.height())));
    dialog->setGeometry(place);
}

void fitColumns(QFileDialog *dialog, QTreeView *list)
{
    QHeaderView *header = list->header();
    for (int column = 1; column < header->count(); ++column) {
        const int floor = column == kDateColumn ? widestDateWidth(list) : 0;
        const int wanted = std::max({floor, static_cast<const QAbstractItemView *>(list)->sizeHintForColumn(column),
                                     header->sectionSize(column)});
        if (wanted != header->sectionSize(column))
            header->resizeSection(column, wanted);
    }
    if (!dialog->isVisible() || !list->isVisible())
        return;
    const int missing = header->length() - list->viewport()->width();
    if (missing > 0 && dialog->screen())
        widenOverOwner(dialog, dialog->width() + missing);
}

} // namespace

void fitFileDialogColumns(QFileDialog *dialog)
{
    auto *list = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
    auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
    if (!list || !model || list->header()->count() <= kDateColumn)
        return; // the desktop's own dialog
    const auto fit = [dialog, list] { fitColumns(dialog, list); };
    fit();
    QObject::connect(model, &QFileSystemModel::directoryLoaded, list, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, fit);
    // Once more when the dialog has shown and has its size.
    QTimer::singleShot(0, list, fit);
}

void setFileDialogFileAndFolder(QFileDialog *dialog, const StrStoreW &path, uint32_t options)
{
    if (!dialog)
        return;
    QString text = path.toQString();
    if (dialog->acceptMode() == QFileDialog::AcceptOpen && (options & kFileDialogFirstOfList))
        text = text.section(u';', 0, 0);
    if (text.isEmpty()) {
        clearFileName(dialog);
        dialog->setDirectory(QString());
        return;
    }
    const qsizetype cut = lastSeparator(text);
    if (!(options & kFileDialogFolderOnly))
        dialog->selectFile(text.mid(cut + 1));
    if (cut < 0)
        return; // a bare file name names no folder
    StrStoreW folder(text);
    if (text[cut] != u':')
        folder.removeLastPathPart(text[cut] == u'/' ? StrStoreW::kPathSlash : StrStoreW::kPathBackslash);
    // A drive ("C:") or the root keeps its separator.
    const QString directory = text[cut] == u':' || folder.isEmpty() ? text.left(cut + 1) : folder.toQString();
    dialog->setDirectory(directory);
}

QStringList fileDialogNameFilters(QStringView filter)
{
    const QStringList parts = filter.toString().split(u'|');
    QStringList list;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype open = description.lastIndexOf(u" (");
        if (open > 0 && description.endsWith(u')'))
            description.truncate(open);
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // "*.*" means every file; here it would hide the names without a dot.
        for (QString &pattern : patterns) {
            if (pattern.trimmed() == u"*.*")
                pattern = QStringLiteral("*");
        }
        list.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return list;
}
