/*
 * TUpdateCheckForm: the progress window of one web request. It shows what
 * is being opened, an endless bar while the request runs, a log of the HTTP
 * conversation, the options to close automatically and to stay on top, and
 * Close and Cancel. Each fetch makes its own window; it frees itself when
 * closed. The record and the window know each other only weakly: the
 * record's pointer clears itself when the window goes, and a record that
 * goes first tells the window (forgetRecord).
 */
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QProgressBar;
class SqueezedLabel;
class QPushButton;
class QsciScintilla;
class fileinfoextraclass;

class TUpdateCheckForm : public QDialog {
public:
    // Interface flags 4 ("Flags4") bits the window uses.
    static constexpr uint32_t kFlags4AutoClose = 0x8;
    static constexpr uint32_t kFlags4KeepOnTop = 0x200000;

    // A hidden window owned by owner (may be null), placement restored.
    explicit TUpdateCheckForm(QWidget *owner);
    ~TUpdateCheckForm() override;

    // The record the window reports on (not owned).
    void setRecord(fileinfoextraclass *record) { m_record = record; }
    fileinfoextraclass *record() const { return m_record; }
    // The record is going away.
    void forgetRecord(const fileinfoextraclass *record);

    // The text of MainLabel (what is being opened).
    void setLabelText(const QString &text);
    const QString &labelText() const { return m_label; }
    // The controls are made when the window is first shown (most requests
    // end before that); this makes them now. Returns the window.
    TUpdateCheckForm &built();

    // Adds a line at the end of the log and shows the end. While the window
    // is hidden the lines wait and go into the view in one step.
    void appendLogLine(const QString &text);
    // The whole log, one line per entry.
    QString logText();
    // The first call ends the running state: log read-only, Cancel disabled,
    // Close enabled (Esc), " DONE" after the label, bar full.
    void markDone();
    // The request failed: marks done and shows why in place of what was
    // being opened (the caption still names the address).
    void showFailure(const QString &text);
    // Marks done, then closes itself when the request ended well and closing
    // is wanted (automatic closing on, or a waiting caller); else shows the
    // window as an ordinary one, no longer kept on top nor above its owner,
    // its keep-on-top box cleared and disabled: the option keeps a running
    // request in sight, a finished one would only cover the document it
    // opened. A failed request's window comes to the front.
    void requestFinished();

    bool isDone() const { return m_done; }
    bool keepOnTop() const { return m_keepOnTop; }

    // Null until built.
    SqueezedLabel *MainLabel = nullptr;
    QProgressBar *AdvProgressBar1 = nullptr;
    QsciScintilla *ProgressEdit = nullptr;
    QCheckBox *AutoCloseCheckBox = nullptr;
    QCheckBox *KeepOnTopCheckBox = nullptr;
    QPushButton *CloseBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The button handlers.
    void CloseBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTopmost(bool onTop, bool show);
    void savePlacement();
    void flushLog();
    void buildControls();
    void applyButtonState();
    bool requestRunning() const { return !m_done && !m_cancelPressed; }

    fileinfoextraclass *m_record = nullptr;
    bool m_done = false;
    bool m_keepOnTop = false;
    bool m_closed = false;
    bool m_shown = false;
    bool m_cancelPressed = false;
    QString m_label;
    QStringList m_pendingLog;
};
