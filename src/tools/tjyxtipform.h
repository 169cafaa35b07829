/*
 * TJyxTipForm: the tips window. In list mode it shows the built-in start-up
 * tips one at a time (Previous, Next, "Show tips at startup"); in single
 * mode one one-time notice with "Do not show this again", which clears the
 * notice's bit in the caller's tip-flag word (the interface's TipFlags).
 *
 * At most one tips window exists (JyxTipForm); showing another tip or the
 * list replaces it, storing its state first. A window without an owner
 * belongs to the application and stays, hidden once closed, until the next
 * one replaces it or destroyTipWindow ends it.
 */
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TJyxTipForm : public QDialog {
public:
    static constexpr int kHeight = 325;
    static constexpr int kMinimumWidth = 500;
    static constexpr int kMinimumHeight = 200;
    // TipFlags bit of the start-up tips list.
    static constexpr uint32_t kStartupTipsBit = 0x2;

    // owner: the form the window is modal over and centred on, or null.
    explicit TJyxTipForm(QWidget *owner);
    // Stores the state unless it was stored when the window was replaced.
    ~TJyxTipForm() override;

    // Fills the text box from text: an empty first line unless the text
    // begins with a line feed; the caret at the start.
    void setTipText(const QString &text);
    // Single mode when there is no list, else list mode: the next tip after
    // the stored index. Centres the window over its owner form.
    void prepare();
    void NextTipButtonClick();
    void PreviousTipButtonClick();
    void OKBtnClick();
    // Writes the window's place, the shown index and, when the user changed
    // the check box since it was shown or last stored, the box (the caller's
    // bit, or the start-up tips switch).
    void storeState();

    // The tip list (null: single mode), the shown index and the count.
    const char16_t *const *tips = nullptr;
    int tipIndex = -1;
    int tipCount = 0;
    bool showAtStartup = false;
    QWidget *ownerForm = nullptr;
    // Single mode: the caller's word and bit (none when null).
    uint32_t *tipFlagWord = nullptr;
    uint32_t tipBit = 0;
    // Single mode: closing the window clears the bit, whatever the box.
    bool readOnClose = false;
    QString text;

    QLabel *TipsLabel = nullptr;
    QLabel *TipImage = nullptr;
    QPlainTextEdit *TipMemo = nullptr;
    QCheckBox *TipCheckBox = nullptr;
    QPushButton *PreviousTipButton = nullptr;
    QPushButton *NextTipButton = nullptr;
    QPushButton *OKBtn = nullptr;

    // Set once the state was stored for a replacement (the destructor then
    // stores nothing) and while the window runs its own modal loop.
    bool retired = false;
    bool inModalLoop = false;

protected:
    void done(int result) override;

private:
    void showListTip();
    // The check box as shown or as last stored.
    bool m_storedCheck = false;
    // The usual least size, or more where the texts need it.
    void applyMinimumSize();
};

// The tips window while one exists.
extern QPointer<TJyxTipForm> JyxTipForm;

// showTip flags.
inline constexpr uint32_t kTipForce = 0x1;
inline constexpr uint32_t kTipModal = 0x2;
// Closing the notice is taken as having read it: its bit is cleared.
inline constexpr uint32_t kTipReadOnClose = 0x4;

// Shows text as a one-time notice: only with a word, and then with
// kTipForce or while bit is set in *tipFlags once the first idle stage has
// run. An owner makes the window modal over it (freed when it closes);
// without one it is modeless unless kTipModal, and comes to the front with
// the keys, so that Return closes it.
void showTip(QWidget *owner, const QString &text, uint32_t *tipFlags, uint32_t bit, uint32_t flags);

// showTipsWindow flags.
inline constexpr uint32_t kTipsEvenWhenOff = 0x1;
inline constexpr uint32_t kTipsActivate = 0x2;

// Shows the start-up tips (owner: the main window): a list already open is
// only shown again; otherwise while the start-up tips are on and the run is
// not quiet, or with kTipsEvenWhenOff, a new list window opens at the tip
// after the one shown last.
void showTipsWindow(QWidget *mainWindow, uint32_t flags);

// Stores the state of the tips window and ends it (the program's end).
void destroyTipWindow();
