/*
 * Builds the batch wizard windows' controls on the heap and hands each to a Qt parent, so callers
 * keep plain pointers and delete nothing. Captions arrive as UTF-16 literals and pass through one
 * converter. The builders connect no signals; callers wire the controls themselves. Help goes out
 * through an engine entry point and does nothing when that entry is null.
 */
#include "batch/windows/wizardwidgets.h"

#include "core/engine/engineentrypoints.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>

#include "engine_ids.h"

namespace wizardwidgets {

namespace {
QString qs(const char16_t *text) { return QString::fromUtf16(text); }
} // namespace

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLineEdit *digitsEdit(QWidget *parent, const char *name)
{
    QLineEdit *edit = lineEdit(parent, name);
    // The validator matches the whole text, so "12a" is refused, but an empty field passes and the
    // length has no limit. Callers must handle both when they convert the text to a number.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_qs), edit));
    return edit;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char16_t *caption)
{
    auto *box = new QCheckBox(qs(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel *buddyLabel(const char16_t *caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(qs(caption), parent);
    label->setTextFormat(Qt::PlainText);
    // With a buddy set, "&" marks the mnemonic; with a null buddy it would be drawn as a plain
    // character.
    label->setBuddy(buddy);
    label->setWordWrap(true);
    return label;
}

QLabel *noteLabel(const char16_t *text, QWidget *parent)
{
    auto *label = new QLabel(qs(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QToolButton *toolButton(QWidget *parent, const char *name, const char16_t *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(u"..."_qs);
    button->setToolTip(qs(hint));
    return button;
}

QWidget *addPage(QTabWidget *pages, const char16_t *name, const char16_t *caption)
{
    auto *page = new QWidget(pages);
    page->setObjectName(qs(name));
    pages->addTab(page, qs(caption));
    return page;
}

BottomButtons addBottomButtons(QDialog *dialog, QBoxLayout *layout, QWidget *leftButton)
{
    auto *row = new QHBoxLayout;
    if (leftButton)
        row->addWidget(leftButton);
    row->addStretch(1);
    BottomButtons buttons;
    buttons.ok = new QPushButton(u"OK"_qs, dialog);
    buttons.ok->setObjectName(u"OKBtn"_qs);
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(u"Cancel"_qs, dialog);
    buttons.cancel->setObjectName(u"CancelBtn"_qs);
    buttons.help = new QPushButton(u"Help"_qs, dialog);
    buttons.help->setObjectName(u"HelpBtn"_qs);
    for (QPushButton *button : {buttons.ok, buttons.cancel, buttons.help}) {
        // Push buttons in a dialog are auto-default, so a focused Cancel or Help would otherwise
        // take over the Enter key from OK.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    buttons.ok->setDefault(true);
    layout->addLayout(row);
    return buttons;
}

void showHelpTopic(QWidget *window, const QString &topic)
{
    // The engine gets a pointer into topic's own buffer, which holds only as long as the string
    // does.
    if (pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(intptr_t(window->winId()), qx::engine::id::kHelpTopic,
                            reinterpret_cast<const char16_t *>(topic.utf16()), 0);
}

} // namespace wizardwidgets
