/*
 * TSpellCheckDialog: the spelling dialog of a check. It shows a word the
 * dictionaries do not know with the checker's suggestions and lets the user
 * ignore it (once or for the run), add it to the user's word list, change
 * it (here or everywhere in the rest of the check) or cancel the check.
 */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TSpellCheckDialog : public QDialog {
public:
    enum class Answer { Ignore, IgnoreAll, Add, Change, ChangeAll, Cancel };

    static constexpr const char16_t *kTitle = u"Spell Check";

    explicit TSpellCheckDialog(QWidget *parent);

    // Shows the word with its suggestions (the first one is offered as the
    // replacement) and waits for an answer; closing the window cancels.
    Answer ask(const QString &word, const QStringList &suggestions);
    // The text to put in place of the word (Change, Change All).
    QString replacement() const;

    // The buttons, for keyboard-free use.
    QPushButton *button(Answer answer) const;

private:
    void answer(Answer a);

    QLabel *m_word;
    QLineEdit *m_changeTo;
    QListWidget *m_suggestions;
    QPushButton *m_buttons[6] = {};
    Answer m_answer = Answer::Cancel;
};
