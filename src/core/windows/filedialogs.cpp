#include "core/windows/filedialogs.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>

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

} // namespace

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
