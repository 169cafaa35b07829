// Answers Qt's own file dialog as a user types a name: whatever the moment
// the answer runs (before or after the window is active, before or after the
// folder's listing arrives), the dialog returns the given files, and a
// complaint of the dialog fails the test instead of waiting for an answer.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

namespace qxtest {

// Goes to the folder of paths (one folder for all), types their names and
// accepts; a folder path chooses that folder. On a mismatch or a complaint
// (a missing file, an overwrite question) the test fails, the dialog is
// cancelled and the result is false.
bool answerFileDialog(QFileDialog &dialog, const QStringList &paths);
inline bool answerFileDialog(QFileDialog &dialog, const QString &path)
{
    return answerFileDialog(dialog, QStringList{path});
}

} // namespace qxtest
