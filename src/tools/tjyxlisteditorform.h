/*
 * TJyxListEditorForm: edits a list packed into one line (a ";" or ","
 * separated list, or the "&" separated name=value pairs of a form
 * submission) as one item per line, and packs the lines back on OK. Each
 * caller keeps one editor in a slot of its own (a QPointer: the owner
 * window frees it) and reuses it; editNameValueList and
 * editControlTextAsList are the two ready-made uses.
 */
#pragma once

#include "support/strstorew.h"
#include "tools/listeditorlines.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

class TJyxListEditorForm : public QDialog {
public:
    static constexpr int kMinimumWidth = 430;
    static constexpr int kMinimumHeight = 200;

    // Mode 0, separator ';', empty value and caption.
    explicit TJyxListEditorForm(QWidget *owner);
    ~TJyxListEditorForm() override;

    // Only while the mode is 0 or 1: sets it, and for 0 or 1 the separator
    // that goes with it (';' or '&').
    void setMode(int newMode);
    // Empties the caption text and sets mode 0.
    void resetMode();
    // Packs the text box into out; the held value is not changed.
    void readLines(StrStoreW &out) const;

    // Unpacks the value into the text box (the window's show step).
    void FormShow();
    // Asks, then empties the text box.
    void ClearButtonClick();
    void HelpBtnClick();

    int mode = listeditor::kModeList;
    char16_t separator = u';';
    // The packed line handed in.
    StrStoreW value;
    // The window's caption; empty: the mode's own.
    QString captionText;

    QPlainTextEdit *Memo = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The editor in slot, made (owned by owner) when the slot is empty.
TJyxListEditorForm *listEditorInSlot(QWidget *owner, QPointer<TJyxListEditorForm> &slot);

// Edits the text of a line edit or an editable combo box as a list split at
// separator; after OK a packed text that differs replaces the control's.
// Nothing for a null control. The editor's mode is left as it is.
void editControlTextAsList(QWidget *owner, QPointer<TJyxListEditorForm> &slot, QWidget *control,
                           char16_t separator);

// Edits name=value pairs ("(none)" stands for none). True when OK gave a
// value that differs from the one handed in (value then holds it).
bool editNameValueList(QWidget *owner, QPointer<TJyxListEditorForm> &slot, StrStoreW &value);
