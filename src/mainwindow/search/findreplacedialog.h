/*
 * The Find Text and Replace Text dialogs: the search text (and replace
 * text) with their histories, the search options, the direction, where the
 * search starts and, for Replace All, its bounds. The dialog only collects
 * what the user asked for; the caller runs the search. Tests replace the
 * modal run with a hook that fills the real widgets and presses a button.
 */
#pragma once

#include "documents/editor/viewsearch.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class FindReplaceDialog : public QDialog {
public:
    enum Choice { kCancelled = 0, kFind, kReplace, kReplaceAll };

    // replace: the Replace Text dialog. args: the options shown at start;
    // the search text starts as searchText, the lists hold the histories.
    FindReplaceDialog(QWidget *owner, bool replace, const SearchArgs &args, const QString &searchText,
                      const QStringList &searchHistory, const QStringList &replaceHistory);

    // Shows the dialog modally (or hands it to the test hook) and returns
    // the button pressed.
    Choice run();
    Choice choice() const { return m_choice; }
    // What the user asked for, the texts as typed.
    SearchArgs args() const;

    QComboBox *searchCombo = nullptr;
    QComboBox *replaceCombo = nullptr; // null in Find Text
    QCheckBox *caseBox = nullptr;
    QCheckBox *wordsBox = nullptr;
    QCheckBox *regexBox = nullptr;
    QCheckBox *wrapBox = nullptr;
    QRadioButton *forwardButton = nullptr;
    QRadioButton *backwardButton = nullptr;
    QRadioButton *fromCursorButton = nullptr;
    QRadioButton *fromStartButton = nullptr;
    QRadioButton *globalButton = nullptr;    // null in Find Text
    QRadioButton *selectionButton = nullptr; // null in Find Text
    QPushButton *findButton = nullptr;       // "&Find" or "&Replace"
    QPushButton *replaceAllButton = nullptr; // null in Find Text
    QPushButton *cancelButton = nullptr;

    // Test seam: called instead of the modal run; it presses a button.
    using Hook = std::function<void(FindReplaceDialog &)>;
    static void setHookForTests(Hook hook);

private:
    void finish(Choice choice);
    Choice m_choice = kCancelled;
};
