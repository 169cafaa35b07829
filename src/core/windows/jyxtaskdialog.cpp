/*
 * Turns message-box arguments into a BoxDescription, gets that description answered and returns
 * the id of the pressed button. The describe functions decide what a box contains; the show
 * functions pass the result to a test responder, to a window or, without widgets, to stderr. Both
 * public entry points go through onUiThread, so the count of waiting boxes needs no lock, while
 * the two test settings sit behind a mutex. For a task dialog, results go back into the caller's
 * JyxTDInfo once the box has ended. When the form cannot be created, a plain box asks instead and
 * the info stays unchanged.
 */
#include "core/windows/jyxtaskdialog.h"

#include "core/windows/jyxtaskdialogform.h"
#include "core/windows/jyxtdinfo.h"
#include "core/windows/windowplacement.h"
#include "core/prgclass.h"
#include "support/qtext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <mutex>
#include <new>

namespace {

// Rises above one when a box opens another while its own event loop is still running.
int g_waitingBoxes = 0; // UI thread only

// Counts a box's event loop from before it starts until it has returned.
struct WaitingBox {
    WaitingBox() { ++g_waitingBoxes; }
    // Counting down in the destructor keeps the number right even when the event loop is left by
    // an exception.
    ~WaitingBox() { --g_waitingBoxes; }
    // A copy would count down a second time without having counted up.
    WaitingBox(const WaitingBox &) = delete;
    WaitingBox &operator=(const WaitingBox &) = delete;
};

constexpr const char16_t *kLogPrefix = u"JyxTaskDialogMBW(): ";
constexpr const char16_t *kLogSeparator = u" : ";
constexpr const char16_t *kCreateFailedText = u"Failed to create TAdvTaskDialog object.";
constexpr const char16_t *kCreateFailedTitle = u"PYX Quillox: Error";
// These two stand in when the info has expanded text but no captions of its own for the control
// that opens and closes it.
constexpr const char16_t *kMoreCaption = u"More...";
constexpr const char16_t *kLessCaption = u"Less...";
constexpr const char16_t *kWarningPrefix = u"WARNING! ";
constexpr const char16_t *kErrorPrefix = u"ERROR! ";
constexpr const char16_t *kBlankLine = u"\n\n";

// Captions of the buttons a box may show.
struct ButtonCaption {
    int32_t id;
    const char16_t *caption;
};

// The ampersand marks the letter that presses the button. OK and Cancel have none here.
constexpr ButtonCaption kCaptions[] = {
    {JyxID::kOk, u"OK"},          {JyxID::kCancel, u"Cancel"},       {JyxID::kAbort, u"&Abort"},
    {JyxID::kRetry, u"&Retry"},   {JyxID::kIgnore, u"&Ignore"},      {JyxID::kYes, u"&Yes"},
    {JyxID::kNo, u"&No"},         {JyxID::kTryAgain, u"&Try Again"}, {JyxID::kContinue, u"&Continue"},
};

// Common buttons of the task dialog, by the low four bits of the type word.
constexpr int32_t kTaskButtons[16][3] = {
    {JyxID::kOk},
    {JyxID::kOk, JyxID::kCancel},
    {JyxID::kRetry, JyxID::kCancel},
    {JyxID::kYes, JyxID::kNo, JyxID::kCancel},
    {JyxID::kYes, JyxID::kNo},
    {JyxID::kRetry, JyxID::kCancel},
    {JyxID::kRetry, JyxID::kCancel},
};

// Buttons of the plain box; types 7 to 15 show OK.
constexpr int32_t kPlainButtons[7][3] = {
    {JyxID::kOk},
    {JyxID::kOk, JyxID::kCancel},
    {JyxID::kAbort, JyxID::kRetry, JyxID::kIgnore},
    {JyxID::kYes, JyxID::kNo, JyxID::kCancel},
    {JyxID::kYes, JyxID::kNo},
    {JyxID::kRetry, JyxID::kCancel},
    {JyxID::kCancel, JyxID::kTryAgain, JyxID::kContinue},
};

struct IconBits {
    uint32_t bits;
    BoxIcon icon;
};

// The masked icon field must equal a row as a whole: 0x30 is Warning, not Error and Question
// together.
constexpr IconBits kIconBits[] = {
    {JyxMB::kIconError, BoxIcon::Error},
    {JyxMB::kIconQuestion, BoxIcon::Question},
    {JyxMB::kIconWarning, BoxIcon::Warning},
    {JyxMB::kIconInformation, BoxIcon::Information},
};

// The pair of buttons some flags put first, with their own button rules.
struct ButtonPair {
    uint32_t flag;
    // Unused places are null and are skipped when the buttons are added.
    const char16_t *captions[3];
    // Replaces the default the caller asked for. 0 names no button, so resolveDefault takes the
    // first one; for the Save pair that is Save, id 100.
    int32_t defaultButton;
};

// The order of the rows counts: addPair stops at the first match, so an info with both flags gets
// the Save pair alone.
constexpr ButtonPair kPairs[] = {
    {JyxTDInfo::kSaveButtons, {u"&Save", u"Do&n't Save", nullptr}, 0},
    {JyxTDInfo::kReloadButtons, {u"&Reload", u"Do&n't Reload", nullptr}, JyxID::kFirstCustom},
};
constexpr const char16_t *kReloadAllCaption = u"Reload &All";

// Guards the two test settings below. Hold it only while reading or writing them, not while a box
// is being answered.
std::mutex g_seamMutex;
BoxResponder g_responder;
bool g_taskDialogUnavailable = false;

// Returns a copy so that the lock is free again before the responder runs. A responder that opened
// another box under the lock would lock the same mutex twice and hang.
BoxResponder currentResponder()
{
    std::lock_guard lock(g_seamMutex);
    return g_responder;
}

bool taskDialogUnavailable()
{
    std::lock_guard lock(g_seamMutex);
    return g_taskDialogUnavailable;
}

QString text(const char16_t *s) { return qx::support::toQString(s); }
QString text(const std::unique_ptr<StrStoreW> &s) { return s ? s->toQString() : QString(); }
// Absent and empty texts count as the same, so an empty footer or check box text adds nothing to
// the box.
bool hasText(const std::unique_ptr<StrStoreW> &s) { return s && !s->isEmpty(); }

QString captionOf(int32_t id)
{
    for (const ButtonCaption &c : kCaptions)
        if (c.id == id)
            return QString::fromUtf16(c.caption);
    // An id without a row still gets a readable button, captioned with its number.
    return QString::number(id);
}

BoxIcon iconOf(uint32_t type)
{
    for (const IconBits &row : kIconBits)
        if ((type & JyxMB::kIconMask) == row.bits)
            return row.icon;
    // Reached for an icon field of 0 and for values without a row, such as 0x50.
    return BoxIcon::None;
}

void appendButton(BoxDescription &d, int32_t id, const QString &caption, bool commandLink)
{
    d.buttons.append({id, caption, commandLink});
}

// Save or Reload pair: adds its buttons and applies its rules to the common
// buttons; returns the number of custom ids used.
int32_t addPair(BoxDescription &d, const JyxTDInfo &info, QList<int32_t> &common, int32_t &defaultButton)
{
    // Ids follow the order of adding. Reload with kReloadAll uses 100, 101 and 102 and returns 3,
    // so the caller's own buttons start at 103.
    int32_t next = JyxID::kFirstCustom;
    for (const ButtonPair &pair : kPairs) {
        if (!(info.flags & pair.flag))
            continue;
        for (const char16_t *caption : pair.captions)
            if (caption)
                appendButton(d, next++, QString::fromUtf16(caption), false);
        if (pair.flag == JyxTDInfo::kReloadButtons && (info.flags & JyxTDInfo::kReloadAll))
            appendButton(d, next++, QString::fromUtf16(kReloadAllCaption), false);
        // The pair takes the place of OK; other common buttons from the type word, such as Yes and
        // No, stay beside it.
        common.removeAll(JyxID::kOk);
        // kNoCancel only keeps Cancel from being added here. A Cancel that the type word brought
        // along remains.
        if (!(info.flags & JyxTDInfo::kNoCancel) && !common.contains(JyxID::kCancel))
            common.append(JyxID::kCancel);
        defaultButton = pair.defaultButton;
        return next - JyxID::kFirstCustom;
    }
    return 0;
}

void addCustomList(BoxDescription &d, const JyxTDInfo &info, int32_t firstId)
{
    if (!info.customButtons)
        return;
    // An input dialog shows the same entries as ordinary push buttons.
    const bool links = d.kind == BoxKind::TaskDialog && (info.flags & JyxTDInfo::kCommandLinks);
    for (int k = 0; k < info.customButtons->count(); ++k)
        appendButton(d, firstId + k, info.customButtons->item(k)->toQString(), links);
}

// Escape is allowed for OK alone, anything with Cancel, or Yes and No alone.
bool cancellationAllowed(const QList<int32_t> &common)
{
    if (common.contains(JyxID::kCancel))
        return true;
    // Compares the whole list, order included. Custom buttons are not looked at, and an empty
    // list, as left by kRemoveOk, does not allow Escape.
    return common == QList<int32_t>{JyxID::kOk} || common == QList<int32_t>{JyxID::kYes, JyxID::kNo};
}

bool hasButton(const BoxDescription &d, int32_t id)
{
    for (const BoxButton &b : d.buttons)
        if (b.id == id)
            return true;
    return false;
}

// The default id: below 1 means the first button; an id not shown too.
int32_t resolveDefault(const BoxDescription &d, int32_t wanted)
{
    // An id that is not on the box is dropped: asking for No (7) on an OK and Cancel box makes OK
    // (1) the default.
    if (wanted > 0 && hasButton(d, wanted))
        return wanted;
    return d.buttons.isEmpty() ? JyxID::kOk : d.buttons.first().id;
}

void fillExtras(BoxDescription &d, const JyxTDInfo &info)
{
    // The footer icon is taken over only together with a footer text, and the expander captions
    // below only together with an expanded text.
    if (hasText(info.footerText)) {
        d.footer = info.footerText->toQString();
        d.footerIcon = info.footerIcon;
    }
    if (hasText(info.expandedText)) {
        d.expandedText = info.expandedText->toQString();
        d.collapseCaption = hasText(info.collapseControlText) ? text(info.collapseControlText)
                                                              : QString::fromUtf16(kMoreCaption);
        d.expandCaption = hasText(info.expandControlText) ? text(info.expandControlText)
                                                          : QString::fromUtf16(kLessCaption);
    }
}

void logBox(const char16_t *instruction, const char16_t *content)
{
    // prg may still be null when a box is shown; such a box is simply not logged.
    if (!prg || !(prg->global.debugFlags & GlobalConfigClass::kDebugLogOn))
        return;
    StrStoreW line(kLogPrefix);
    line.append(instruction ? instruction : u"");
    line.append(kLogSeparator);
    line.append(content ? content : u"");
    line.removeControlChars();
    prg->global.appendDebugLogLine(line);
}

// Widgets need a QApplication. A plain core or GUI application, or none at all, gives false.
bool widgetsAvailable() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

// Runs f on the UI thread, waiting for it when called from another thread.
int32_t onUiThread(const std::function<int32_t()> &f)
{
    QCoreApplication *app = QCoreApplication::instance();
    // On the UI thread the call must be direct, because a blocking queued call to the own thread
    // would wait for itself forever. Without an application object there is no UI thread to hand
    // over to, so f runs in place.
    if (!app || QThread::currentThread() == app->thread())
        return f();
    // Stays the answer if the call cannot be delivered.
    int32_t result = JyxID::kCancel;
    // Capturing by reference works because this thread waits until f has returned, so f and result
    // outlive the call.
    QMetaObject::invokeMethod(app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Without a window system there is no one to ask: the box goes to stderr and
// the answer is Cancel, which never confirms anything.
int32_t answerWithoutWindows(const BoxDescription &d)
{
    const QString line = d.title + QStringLiteral(": ") + d.instruction + QStringLiteral(" ") + d.content;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return JyxID::kCancel;
}

int32_t showPlainBox(QWidget *parent, const BoxDescription &d)
{
    // Asked before the widget check, so tests can answer boxes without a QApplication.
    if (BoxResponder responder = currentResponder()) {
        // The description is const here, so the owner is filled in on a copy. Only the button of
        // the responder's answer is used, since a plain box has no check boxes or input.
        BoxDescription told = d;
        told.owner = parent ? parent->window() : nullptr;
        return responder(told).button;
    }
    if (!widgetsAvailable())
        return answerWithoutWindows(d);
    QMessageBox box(parent);
    // By default a message box guesses whether its text is rich text. A content with angle
    // brackets would then be rendered instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(d.title);
    box.setText(d.content);
    // Indexed by the value of BoxIcon, so the order must follow that enum: None, Error, Question,
    // Warning, Information.
    static constexpr QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Critical,
                                                   QMessageBox::Question, QMessageBox::Warning,
                                                   QMessageBox::Information};
    box.setIcon(kIcons[int(d.icon)]);
    // Remembers which id belongs to which button, as the result of exec() is not one of our ids
    // for buttons added this way.
    QList<QPair<QAbstractButton *, int32_t>> ids;
    for (const BoxButton &b : d.buttons) {
        // All buttons get the same role, which tells the message box nothing about their meaning;
        // default and escape button are therefore set by id below.
        QPushButton *push = box.addButton(b.caption, QMessageBox::ActionRole);
        ids.append({push, b.id});
        if (b.id == d.defaultButton)
            box.setDefaultButton(push);
        if (b.id == d.escapeAnswer)
            box.setEscapeButton(push);
    }
    if (d.foreground)
        bringToFrontWhenShown(&box);
    {
        const WaitingBox waiting;
        box.exec();
    }
    for (const auto &entry : ids)
        if (entry.first == box.clickedButton())
            return entry.second;
    // Reached when the box ended without a button, for instance on a quit. A Yes and No box then
    // returns Cancel (2), an id it does not show.
    return d.escapeAnswer >= 0 ? d.escapeAnswer : JyxID::kCancel;
}

// The info's side of a shown box: "once" texts cleared, results stored.
void applyAnswer(JyxTDInfo &info, const BoxDescription &d, const BoxAnswer &a)
{
    if ((info.flags & JyxTDInfo::kInstructionOnce) && !info.instruction.isEmpty())
        info.instruction.clear();
    // A footer in the description can only have come from info.footerText, so the pointer is not
    // null here. The same holds for the expanded text below.
    if ((info.flags & JyxTDInfo::kFooterOnce) && !d.footer.isEmpty())
        info.footerText->clear();
    if ((info.flags & JyxTDInfo::kExpandedOnce) && !d.expandedText.isEmpty())
        info.expandedText->clear();
    // The entered text is stored whatever button was pressed, so callers must look at the returned
    // id before using it. Flags and result bits are left alone for an input dialog.
    if (d.kind == BoxKind::InputDialog) {
        if (!info.inputText)
            info.inputText = std::make_unique<StrStoreW>();
        info.inputText->setQString(a.inputText);
        return;
    }
    // Without a verification check box, the state the caller set in the flags passes straight into
    // the result bit.
    bool checked = d.verificationChecked;
    if (!d.verificationText.isEmpty()) {
        checked = a.verificationChecked;
        // The flag is updated too, so showing the same info again starts with the user's last
        // choice.
        info.flags = checked ? info.flags | JyxTDInfo::kVerificationChecked
                             : info.flags & ~JyxTDInfo::kVerificationChecked;
    }
    info.resultBits = checked ? info.resultBits | JyxTDInfo::kResultVerificationChecked
                              : info.resultBits & ~JyxTDInfo::kResultVerificationChecked;
    // Only the result bit reports the second check box; its flag keeps the state the caller gave.
    const bool second = d.secondCheckText.isEmpty() ? d.secondCheckChecked : a.secondCheckChecked;
    info.resultBits = second ? info.resultBits | JyxTDInfo::kResultSecondCheckChecked
                             : info.resultBits & ~JyxTDInfo::kResultSecondCheckChecked;
}

int32_t showFallback(QWidget *parent, const char16_t *content, const char16_t *title, uint32_t type,
                     const JyxTDInfo *info)
{
    // The user sees two boxes: this error first, then the message itself, whose answer is the one
    // returned.
    jyxMessageBoxW(parent, kCreateFailedText, kCreateFailedTitle, JyxMB::kIconError | JyxMB::kSetForeground);
    // The named string keeps the buffer behind utf16() alive while the description is built. The
    // plain box reads the type word by its own table, so type 2 shows Abort, Retry and Ignore here
    // but Retry and Cancel in the task dialog. Custom buttons and the instruction are not shown.
    const QString fallback = fallbackBoxText(content, info);
    return showPlainBox(parent, describePlainBox(reinterpret_cast<const char16_t *>(fallback.utf16()), title, type));
}

// Shows the window; false when it could not be created.
bool runForm(const BoxDescription &d, QWidget *dialogParent, bool keep, BoxAnswer &answer)
{
    std::unique_ptr<JyxTaskDialogForm> form;
    // Only a failed allocation counts as "could not be created" and leads to the fallback; other
    // exceptions pass through to the caller.
    try {
        form = std::make_unique<JyxTaskDialogForm>(d, dialogParent);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (d.foreground)
        bringToFrontWhenShown(form.get());
    // The owner may be destroyed while the box waits (a quit that closes
    // the windows) and takes the box with it: then it has no answer.
    const QPointer<JyxTaskDialogForm> alive(form.get());
    {
        // The count must cover the whole loop, including loops nested in it, and ends before the
        // answer is read.
        const WaitingBox waiting;
        form->exec();
    }
    if (!alive) {
        (void)form.release();
        answer = BoxAnswer();
        // Marks "no button", which the check below turns into the cancel answer. The form is
        // already deleted here, so the pointer had to be released first to avoid a second delete.
        answer.button = -1;
    } else {
        answer = form->answer();
    }
    // Ended without a button (a quit cancels waiting boxes): the box's
    // cancel answer, as a plain box gives.
    if (answer.button < 0)
        answer.button = d.escapeAnswer >= 0 ? d.escapeAnswer : JyxID::kCancel;
    // A progress box stays with its owner, which deletes it.
    if (keep && dialogParent)
        (void)form.release();
    return true;
}

int32_t showTaskDialog(QWidget *owner, const char16_t *content, const char16_t *title, uint32_t type,
                       const char16_t *instruction, JyxTDInfo *info)
{
    // A guarded pointer, because the window may be destroyed while the box waits and is used again
    // afterwards.
    QPointer<QWidget> parentWindow = owner ? owner->window() : nullptr;
    // With useParentWindow set, the info's window replaces the owner's for the fallback box and
    // for the focus, even when it is null.
    if (info && info->useParentWindow)
        parentWindow = info->parentWindow;
    const BoxResponder responder = currentResponder();
    // An installed responder makes up for missing widgets, but not for a task dialog that a test
    // has made unavailable.
    if (taskDialogUnavailable() || (!responder && !widgetsAvailable()))
        return showFallback(parentWindow, content, title, type, info);

    BoxDescription d = describeTaskDialog(content, title, type, instruction, info);
    // The owner's window comes first as the parent of the form; the info's window serves only when
    // there is no owner.
    QWidget *dialogParent = owner ? owner->window() : parentWindow.data();
    d.owner = dialogParent;
    BoxAnswer answer;
    if (responder) {
        answer = responder(d);
    } else {
        // Only a task dialog with the progress bar outlives its answer. runForm then leaves the
        // form to its parent instead of deleting it.
        const bool keep = d.kind == BoxKind::TaskDialog && info && (info->flags & JyxTDInfo::kMarqueeProgress);
        if (!runForm(d, dialogParent, keep, answer))
            return showFallback(parentWindow, content, title, type, info);
    }
    if (info)
        applyAnswer(*info, d, answer);
    // The owner window takes the focus back as a form does: its own focused
    // control gets it, not the window itself.
    if (parentWindow && d.kind == BoxKind::TaskDialog) {
        // A window in which no control has had the focus gives null, and the window itself gets
        // it.
        QWidget *focus = parentWindow->focusWidget();
        (focus ? focus : parentWindow.data())->setFocus();
    }
    return answer.button;
}

} // namespace

BoxDescription describeTaskDialog(const char16_t *content, const char16_t *title, uint32_t type,
                                  const char16_t *instruction, const JyxTDInfo *info)
{
    BoxDescription d;
    // The input type alone decides the kind, and the kind later decides on pairs, command links
    // and the Escape rule.
    d.kind = info && info->inputType != JyxTDInfo::kNoInput ? BoxKind::InputDialog : BoxKind::TaskDialog;
    d.title = text(title);
    d.content = text(content);
    d.icon = iconOf(type);
    d.foreground = type & JyxMB::kSetForeground;
    // The info's instruction wins over the argument. Only a null argument falls back to the title.
    if (info && !info->instruction.isEmpty())
        d.instruction = info->instruction.toQString();
    else
        d.instruction = instruction ? text(instruction) : d.title;

    QList<int32_t> common;
    // Zeros fill the unused places. Types 7 to 15 have rows of zeros only, so they add nothing at
    // this point.
    for (int32_t id : kTaskButtons[type & JyxMB::kButtonMask])
        if (id)
            common.append(id);

    int32_t defaultButton = info ? info->defaultButton : -1;
    if (info) {
        // Input dialogs take no Save or Reload pair, so their custom buttons start at 100. In a
        // task dialog with the Save pair they start at 102.
        const int32_t used = d.kind == BoxKind::TaskDialog ? addPair(d, *info, common, defaultButton) : 0;
        addCustomList(d, *info, JyxID::kFirstCustom + used);
        if ((info->flags & JyxTDInfo::kAddCancel) && !common.contains(JyxID::kCancel))
            common.append(JyxID::kCancel);
        // Type 0 with kRemoveOk and two custom buttons shows just 100 and 101. Escape then does
        // nothing unless escapeButton names one of them.
        if (info->flags & JyxTDInfo::kRemoveOk)
            common.removeAll(JyxID::kOk);
        fillExtras(d, *info);
    }
    // A box without any button could never be closed: it gets OK, as the
    // platform's task dialog does.
    if (common.isEmpty() && d.buttons.isEmpty())
        common.append(JyxID::kOk);
    for (int32_t id : common)
        appendButton(d, id, captionOf(id), false);
    // Must come after the last button is added, because an id not yet in the list would be taken
    // as not shown.
    d.defaultButton = resolveDefault(d, defaultButton);

    if (d.kind == BoxKind::InputDialog) {
        d.inputType = info->inputType;
        d.inputText = text(info->inputText);
        // Stricter than for a task dialog: OK alone does not allow Escape here. The early return
        // also leaves hyperlinks, the progress bar and the check boxes off.
        d.escapeAnswer = common.contains(JyxID::kCancel) ? JyxID::kCancel : -1;
        return d;
    }
    const uint32_t flags = info ? info->flags : 0;
    d.hyperlinks = flags & JyxTDInfo::kHyperlinks;
    d.progressBar = flags & JyxTDInfo::kMarqueeProgress;
    d.verificationChecked = flags & JyxTDInfo::kVerificationChecked;
    if (info && hasText(info->verificationText))
        d.verificationText = info->verificationText->toQString();
    d.secondCheckChecked = flags & JyxTDInfo::kSecondCheckChecked;
    if (info && hasText(info->secondCheckText))
        d.secondCheckText = info->secondCheckText->toQString();
    // Escape on a box with OK alone gives Cancel (2), so the caller can tell it from pressing OK
    // (1). The plain box gives OK in that case.
    d.escapeAnswer = cancellationAllowed(common) ? JyxID::kCancel : -1;
    // The caller's escape button counts only when the common buttons allow no Escape and the
    // button is really shown.
    if (d.escapeAnswer < 0 && info && hasButton(d, info->escapeButton))
        d.escapeAnswer = info->escapeButton;
    return d;
}

BoxDescription describePlainBox(const char16_t *boxText, const char16_t *title, uint32_t type)
{
    BoxDescription d;
    d.kind = BoxKind::PlainBox;
    d.title = text(title);
    d.content = text(boxText);
    d.icon = iconOf(type);
    d.foreground = type & JyxMB::kSetForeground;
    const uint32_t buttons = type & JyxMB::kButtonMask;
    for (int32_t id : kPlainButtons[buttons < 7 ? buttons : 0])
        if (id)
            appendButton(d, id, captionOf(id), false);
    // first() needs a filled list; each row of kPlainButtons starts with a button, so there is
    // one.
    d.defaultButton = d.buttons.first().id;
    QList<int32_t> ids;
    for (const BoxButton &b : d.buttons)
        ids.append(b.id);
    // Yes and No, or Abort, Retry and Ignore, match neither test and keep -1: Escape does nothing.
    if (ids.contains(JyxID::kCancel))
        d.escapeAnswer = JyxID::kCancel;
    else if (ids == QList<int32_t>{JyxID::kOk})
        d.escapeAnswer = JyxID::kOk;
    return d;
}

QString fallbackBoxText(const char16_t *content, const JyxTDInfo *info)
{
    QString result = text(content);
    if (!info || !hasText(info->footerText))
        return result;
    result += QString::fromUtf16(kBlankLine);
    if (info->footerIcon == JyxTDInfo::kFooterWarning)
        result += QString::fromUtf16(kWarningPrefix);
    else if (info->footerIcon == JyxTDInfo::kFooterError)
        result += QString::fromUtf16(kErrorPrefix);
    return result + info->footerText->toQString();
}

int32_t JyxTaskDialogMBW(QWidget *owner, const char16_t *content, const char16_t *title, uint32_t type,
                         const char16_t *instruction, JyxTDInfo *info)
{
    // Logged on the calling thread before the wait, so the log names a box that is still open.
    logBox(instruction, content);
    return onUiThread([&] { return showTaskDialog(owner, content, title, type, instruction, info); });
}

// Not written to the debug log. showFallback calls it while already on the UI thread, where the
// box is run directly.
int32_t jyxMessageBoxW(QWidget *parent, const char16_t *boxText, const char16_t *title, uint32_t type)
{
    return onUiThread([&] { return showPlainBox(parent, describePlainBox(boxText, title, type)); });
}

// Read without a lock, so call it on the UI thread.
int waitingBoxCount() { return g_waitingBoxes; }

void setBoxResponderForTests(BoxResponder responder)
{
    std::lock_guard lock(g_seamMutex);
    // Takes effect for boxes asked from now on; a box already being answered keeps its own copy of
    // the old responder.
    g_responder = std::move(responder);
}

void setTaskDialogUnavailableForTests(bool unavailable)
{
    std::lock_guard lock(g_seamMutex);
    g_taskDialogUnavailable = unavailable;
}
