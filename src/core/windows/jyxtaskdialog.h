/*
 * The one road by which the program asks a question or shows a message.
 * JyxTaskDialogMBW takes the arguments of a classic message box (owner,
 * content, title, type word) plus a short instruction and optional extras
 * (JyxTDInfo), builds a task-dialog-like box of our own and returns the
 * button pressed. jyxMessageBoxW is the plain box used as its fallback and
 * where a plain box is wanted.
 *
 * Both may be called from any thread: a worker thread hands the call over to
 * the UI thread and waits for the answer, so it must not hold a lock the UI
 * thread may need. All texts are shown as plain text.
 *
 * Tests answer boxes through a responder (setBoxResponderForTests) that sees
 * a description of each box instead of a window; the program never installs
 * one.
 */
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class JyxTDInfo;
class QWidget;

// Type word: buttons in the low four bits, icon in bits 0xF0.
namespace JyxMB {
constexpr uint32_t kOk = 0x0;
constexpr uint32_t kOkCancel = 0x1;
constexpr uint32_t kAbortRetryIgnore = 0x2;
constexpr uint32_t kYesNoCancel = 0x3;
constexpr uint32_t kYesNo = 0x4;
constexpr uint32_t kRetryCancel = 0x5;
constexpr uint32_t kCancelTryContinue = 0x6;
constexpr uint32_t kButtonMask = 0x0F;
constexpr uint32_t kIconError = 0x10;
constexpr uint32_t kIconQuestion = 0x20;
constexpr uint32_t kIconWarning = 0x30;
constexpr uint32_t kIconInformation = 0x40;
constexpr uint32_t kIconMask = 0xF0;
constexpr uint32_t kSetForeground = 0x10000;
} // namespace JyxMB

// Button identifiers (results).
namespace JyxID {
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kAbort = 3;
constexpr int32_t kRetry = 4;
constexpr int32_t kIgnore = 5;
constexpr int32_t kYes = 6;
constexpr int32_t kNo = 7;
constexpr int32_t kTryAgain = 10;
constexpr int32_t kContinue = 11;
constexpr int32_t kFirstCustom = 100;
} // namespace JyxID

// Shows a box and returns the id of the button pressed (JyxID; custom
// buttons 100, 101, ... in the order added). owner: the form the box is
// centred on (may be null); content, instruction: may be null (a missing
// instruction repeats the title); info: extras, may be null, updated with
// the results (verification state, entered text) and its "once" texts
// cleared. Escape or the close box, where allowed, give Cancel (2); where
// the buttons allow neither, the info's escapeButton when it is set.
int32_t JyxTaskDialogMBW(QWidget *owner, const char16_t *content, const char16_t *title, uint32_t type,
                         const char16_t *instruction, JyxTDInfo *info);

// The plain message box: text and title with the buttons and icon of the
// type word; returns the id of the button pressed (Abort 3, Retry 4, Ignore
// 5, Try Again 10, Continue 11 besides the usual ones). Escape gives Cancel
// when there is a Cancel button, OK when OK is the only button.
int32_t jyxMessageBoxW(QWidget *parent, const char16_t *text, const char16_t *title, uint32_t type);

// ---- description of a box, as the window and the test responder see it ----

enum class BoxKind { TaskDialog, InputDialog, PlainBox };
enum class BoxIcon { None, Error, Question, Warning, Information };

struct BoxButton {
    int32_t id = 0;
    QString caption;
    bool commandLink = false;
};

struct BoxDescription {
    BoxKind kind = BoxKind::TaskDialog;
    QString title;
    QString instruction;
    QString content;
    BoxIcon icon = BoxIcon::None;
    QString footer;
    int32_t footerIcon = 0;
    QString expandedText;
    QString collapseCaption; // shows the expanded text
    QString expandCaption;   // hides it again
    QString verificationText;
    bool verificationChecked = false;
    QString secondCheckText;
    bool secondCheckChecked = false;
    // In the order shown: custom buttons first, then the common ones.
    QList<BoxButton> buttons;
    // Id of the default button (always one of the buttons).
    int32_t defaultButton = JyxID::kOk;
    // Answer of Escape and the close box; -1 when they do nothing.
    int32_t escapeAnswer = -1;
    bool hyperlinks = false;
    bool progressBar = false;
    // JyxMB::kSetForeground: once shown, the box comes to the front and takes
    // the focus, whatever window the user is working in.
    bool foreground = false;
    int32_t inputType = 6;
    QString inputText;
    // The window the box is shown over when it is asked; null: none. Only
    // compared, never followed: the window may have gone since.
    const QWidget *owner = nullptr;
};

struct BoxAnswer {
    int32_t button = JyxID::kCancel;
    bool verificationChecked = false;
    QString inputText;
    bool secondCheckChecked = false;
};

// Builds the description JyxTaskDialogMBW shows, without side effects on info.
BoxDescription describeTaskDialog(const char16_t *content, const char16_t *title, uint32_t type,
                                  const char16_t *instruction, const JyxTDInfo *info);
// The description of a plain box.
BoxDescription describePlainBox(const char16_t *text, const char16_t *title, uint32_t type);
// The fallback text: content, then for a warning (error) footer a blank line,
// "WARNING! " ("ERROR! ") and the footer; other footers follow the blank line
// alone.
QString fallbackBoxText(const char16_t *content, const JyxTDInfo *info);

// Boxes whose event loop runs now: a box that was cancelled still counts
// until its loop has returned to the caller, which may use its windows.
int waitingBoxCount();

// Test seam: answers every box on the UI thread instead of showing it; an
// empty function removes it. The program never installs one.
using BoxResponder = std::function<BoxAnswer(const BoxDescription &)>;
void setBoxResponderForTests(BoxResponder responder);
// Test seam: makes the task dialog unavailable, so the fallback runs.
void setTaskDialogUnavailableForTests(bool unavailable);
