/*
 * Cut, Copy and Paste of the main window on whatever text control has the
 * focus (or the control the generic edit popup was opened on). Another
 * program may hold the clipboard for a moment, so a failed operation is
 * tried again up to ten times, 100 ms apart, before the error box shows;
 * the first three pastes of a run show the clipboard tip when the clipboard
 * holds no text.
 */
#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;
class TPYXQEForm;

namespace qx::editing {

class EditorCommandHooks;

enum class ClipboardOperation { Cut, Copy, Paste };

class ClipboardCommands {
public:
    static constexpr int kRetries = 10;
    static constexpr int kRetryPauseMs = 100;
    static constexpr const char16_t *kFailedText =
        u"Failed. The clipboard may be locked or temporarily unavailable. Please try again later.";
    static constexpr const char16_t *kFailedTitle = u"Error";
    static constexpr const char16_t *kFailedInstruction = u"There's a problem with the clipboard.";
    static constexpr const char16_t *kNoTextTip =
        u"You've tried to paste from the clipboard but the clipboard contains no text.\n\nIf you're having "
        u"clipboard problems then it may be due to the security software you are using. For example, Webroot "
        u"SecureAnywhere has been known to break copy & paste in some applications.\n\nFor more information, "
        u"visit https://quillox.example/forum/clipboard-problems";
    // Pastes of a run that look for text on the clipboard first.
    static constexpr int kCheckedPastes = 3;

    ClipboardCommands(TPYXQEForm &form, EditorCommandHooks &hooks);

    // The worker of EditCutClick, EditCopyClick and EditPasteClick.
    // popupTarget: the control the generic edit popup was opened on when its
    // item issued the command, else null (the focused control of the active
    // window is the target). attempt: 0, then the retries.
    void run(ClipboardOperation op, QWidget *popupTarget, int attempt = 0);

private:
    TPYXQEForm &m_form;
    EditorCommandHooks &m_hooks;
};

// Test seams; the program never installs them. The operation on the target
// (raises to fail), and the pause between attempts. Empty restores the
// real one.
void setClipboardOperationForTests(std::function<void(ClipboardOperation, QObject *)> operation);
void setClipboardRetryPauseForTests(std::function<void()> pause);

} // namespace qx::editing
