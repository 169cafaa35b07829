/*
 * The window of a task-dialog box: icon and large main instruction, content,
 * an optional busy bar and input field, command links, an expander for the
 * expanded text, the verification check box and the button row, and a footer
 * with its icon. Built from a BoxDescription; every text is plain text.
 */
#pragma once

#include "core/windows/jyxtaskdialog.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

class JyxTaskDialogForm : public QDialog {
public:
    // The box for desc (a task or input dialog), child of parent when given.
    explicit JyxTaskDialogForm(const BoxDescription &desc, QWidget *parent = nullptr);

    // After exec(): the button pressed, the check box state and the input.
    BoxAnswer answer() const;
    // The push button (or command link) of a button id; null when absent.
    QAbstractButton *button(int32_t id) const;
    // Shows or hides the expanded text, switching the expander's caption.
    void setExpanded(bool expanded);

    void reject() override;

protected:
    // A button's letter alone presses it, as the platform's dialogs do,
    // while the focus is on a control that types no text.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addHeader(QVBoxLayout *layout);
    void addInput(QVBoxLayout *layout);
    void addCommandLinks(QVBoxLayout *layout);
    void addExpander(QVBoxLayout *layout);
    void addButtonRow(QVBoxLayout *layout);
    void addFooter(QVBoxLayout *layout);
    QString inputValue() const;
    void finish(int32_t id);

    BoxDescription m_desc;
    QList<QPair<int32_t, QAbstractButton *>> m_buttons;
    QCheckBox *m_verification = nullptr;
    QCheckBox *m_secondCheck = nullptr;
    QToolButton *m_expander = nullptr;
    QLabel *m_expandedLabel = nullptr;
    QWidget *m_input = nullptr;
    int32_t m_pressed = -1;
};
