/*
 * Small builders shared by the batch wizard's windows: named controls as
 * the windows' code and tests find them, labels with mnemonics, pages,
 * the OK / Cancel / Help row, and the engine's help topics.
 */
#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace wizardwidgets {

// A line edit with an object name.
QLineEdit *lineEdit(QWidget *parent, const char *name);
// The same, taking digits only.
QLineEdit *digitsEdit(QWidget *parent, const char *name);
// A check box with an object name and a caption (plain text, "&" mnemonic).
QCheckBox *checkBox(QWidget *parent, const char *name, const char16_t *caption);
// A label for a control (its "&" letter focuses the control).
QLabel *buddyLabel(const char16_t *caption, QWidget *buddy, QWidget *parent);
// A word-wrapped plain-text note.
QLabel *noteLabel(const char16_t *text, QWidget *parent);
// A small button with "..." and a hint.
QToolButton *toolButton(QWidget *parent, const char *name, const char16_t *hint);
// A new page of a tab widget, named.
QWidget *addPage(QTabWidget *pages, const char16_t *name, const char16_t *caption);

struct BottomButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *help = nullptr;
};
// "OK" (default), "Cancel" and "Help" at the right of a row added to layout.
BottomButtons addBottomButtons(QDialog *dialog, QBoxLayout *layout, QWidget *leftButton = nullptr);

// Opens a help topic through the engine, owned by window.
void showHelpTopic(QWidget *window, const QString &topic);

} // namespace wizardwidgets
