#include "mainwindow/documents/filechoosers.h"

#include <QFileDialog>
#include <QInputDialog>

namespace {

FileChooser &openChooser()
{
    static FileChooser chooser;
    return chooser;
}

FileChooser &saveChooser()
{
    static FileChooser chooser;
    return chooser;
}

// The encodings offered where the encoding dialog stands.
struct EncodingRow {
    const char *name;
    int codePage;
    bool signature;
};
constexpr EncodingRow kEncodings[] = {
    {"Unicode (UTF-8)", 65001, false},
    {"Unicode (UTF-8) with signature", 65001, true},
    {"Unicode (UTF-16 little endian)", 1200, true},
    {"Unicode (UTF-16 big endian)", 1201, true},
    {"Western European (Windows-1252)", 1252, false},
    {"Western European (ISO-8859-1)", 28591, false},
    {"Central European (Windows-1250)", 1250, false},
    {"Cyrillic (Windows-1251)", 1251, false},
    {"Japanese (Shift_JIS)", 932, false},
    {"US-ASCII", 20127, false},
};

// "A|*.a|B|*.b" -> "A (*.a);;B (*.b)".
QString qtFilter(const QString &text)
{
    const QStringList parts = text.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out.append(parts[i] + u" ("_qs + patterns + u')');
    }
    return out.join(u";;"_qs);
}

bool askEncoding(QWidget *owner, FileChoice &choice, int codePage, bool signature)
{
    QStringList names;
    int current = 0;
    for (const EncodingRow &row : kEncodings) {
        if (row.codePage == codePage && row.signature == signature)
            current = int(names.size());
        names.append(QString::fromUtf8(row.name));
    }
    bool ok = false;
    const QString picked = QInputDialog::getItem(owner, QObject::tr("Encoding"), QObject::tr("Encoding:"), names,
                                                 current, false, &ok);
    if (!ok)
        return false;
    const EncodingRow &row = kEncodings[names.indexOf(picked)];
    choice.codePage = row.codePage;
    choice.signature = row.signature;
    return true;
}

FileChoice runDialog(QWidget *owner, const FileChooserRequest &request, bool save)
{
    QFileDialog dialog(owner, request.title, request.folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // One name may be new (the opening offers to create it); several must exist.
    dialog.setFileMode(save || request.withEncoding ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
    const QStringList filters = qtFilter(request.filterText).split(u";;"_qs, Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    FileChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    choice.files = dialog.selectedFiles();
    choice.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (request.withEncoding && !askEncoding(owner, choice, request.codePage, request.signature))
        return FileChoice{};
    choice.accepted = !choice.files.isEmpty();
    return choice;
}

} // namespace

FileChoice chooseFilesToOpen(QWidget *owner, const FileChooserRequest &request)
{
    if (openChooser())
        return openChooser()(owner, request);
    return runDialog(owner, request, false);
}

FileChoice chooseFileToSave(QWidget *owner, const FileChooserRequest &request)
{
    if (saveChooser())
        return saveChooser()(owner, request);
    return runDialog(owner, request, true);
}

void setOpenChooserForTests(FileChooser chooser) { openChooser() = std::move(chooser); }
void setSaveChooserForTests(FileChooser chooser) { saveChooser() = std::move(chooser); }
