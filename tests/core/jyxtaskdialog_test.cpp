/*
 * Exercises the path of a message box from its arguments to its answer. A describe function turns
 * the type word, the texts and an optional JyxTDInfo into a BoxDescription; a scripted responder
 * or a real window answers it, and the call writes check box states and typed text back into the
 * info. The early tests compare descriptions or script the answers. The later ones build the Qt
 * form directly, or let the call block on a modal window while a queued timer acts as the user.
 * Because the info is changed by a call, several tests pass the same object twice and expect a
 * different second box.
 */
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtaskdialogform.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "platform/shellopen.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

using qxtest::RecordingResponder;

// Keeps the buttons in the order of the description, so a comparison with an expected list checks
// the order as well as the set.
QList<int32_t> ids(const BoxDescription &d)
{
    QList<int32_t> result;
    for (const BoxButton &b : d.buttons)
        result.append(b.id);
    return result;
}

// The captions come back as stored, with the ampersand before the mnemonic letter, so the expected
// lists must spell it too.
QStringList captions(const BoxDescription &d)
{
    QStringList result;
    for (const BoxButton &b : d.buttons)
        result.append(b.caption);
    return result;
}

// Some tests switch the task dialog off through a free function, and that setting outlives the
// test object. The fixture puts it back after each test, so the order of the tests doesn't matter.
class BoxTest : public qxtest::QxTest {
protected:
    void TearDown() override
    {
        setTaskDialogUnavailableForTests(false);
        qxtest::QxTest::TearDown();
    }
};

TEST_F(BoxTest, CommonButtonsIconsAndEscapeByTypeWord)
{
    // The type is a Win32 message box word: the low four bits choose the buttons and the next four
    // the icon. 0x10024 gives 4, which is Yes and No (ids 6 and 7), and 0x20, the question icon.
    // Type 2 asks for three buttons in a plain box, but a task dialog offers just Retry and Cancel
    // (4 and 2).
    struct Case {
        uint32_t type;
        QList<int32_t> buttons;
        int32_t escape;
        BoxIcon icon;
    } cases[] = {
        {0x10024, {6, 7}, 2, BoxIcon::Question},
        {0x00000, {1}, 2, BoxIcon::None},
        {0x00011, {1, 2}, 2, BoxIcon::Error},
        {0x00002, {4, 2}, 2, BoxIcon::None},
        {0x00033, {6, 7, 2}, 2, BoxIcon::Warning},
        {0x00045, {4, 2}, 2, BoxIcon::Information},
        {0x00006, {4, 2}, 2, BoxIcon::None},
        {0x00057, {1}, 2, BoxIcon::None}, // no common buttons: OK stands in
    };
    for (const Case &c : cases) {
        const BoxDescription d = describeTaskDialog(u"c", u"T", c.type, u"i", nullptr);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(d.kind, BoxKind::TaskDialog);
        EXPECT_EQ(ids(d), c.buttons);
        // The answer to Escape is 2 (Cancel) in each row, even where no Cancel button is shown, as
        // with Yes and No. A caller must therefore expect 2 from a box that only offers 6 and 7.
        EXPECT_EQ(d.escapeAnswer, c.escape);
        EXPECT_EQ(d.icon, c.icon);
        // No info is passed, so nothing names a default button and the first one gets it.
        EXPECT_EQ(d.defaultButton, c.buttons.first());
    }
}

TEST_F(BoxTest, AnswersYesNoAndEscape)
{
    RecordingResponder responder;
    // Scripted answers are used up in the order they were added, one for each box, so the three
    // calls below return 6, 7 and 2.
    responder.script(JyxID::kYes);
    responder.script(JyxID::kNo);
    responder.script(RecordingResponder::kEscape);
    for (int32_t expected : {6, 7, 2})
        EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"Content", u"Title", 0x10024, u"Question?", nullptr), expected);
    // An assertion that ends the test, because last() needs at least one recorded box.
    ASSERT_EQ(responder.count(), 3);
    const BoxDescription d = responder.last();
    EXPECT_EQ(d.title, u"Title"_qs);
    EXPECT_EQ(d.instruction, u"Question?"_qs);
    EXPECT_EQ(d.content, u"Content"_qs);
    EXPECT_EQ(captions(d), (QStringList{u"&Yes"_qs, u"&No"_qs}));
}

// The instruction has three sources: the string in the info wins over the argument, and the
// argument wins over the title. An info whose instruction is unset doesn't hide the argument.
TEST_F(BoxTest, InstructionFallsBackToTitleAndInfoOverridesIt)
{
    EXPECT_EQ(describeTaskDialog(nullptr, u"The Title", 0, nullptr, nullptr).instruction, u"The Title"_qs);
    EXPECT_EQ(describeTaskDialog(nullptr, u"The Title", 0, nullptr, nullptr).content, QString());
    JyxTDInfo info;
    EXPECT_EQ(describeTaskDialog(nullptr, u"T", 0, u"arg", &info).instruction, u"arg"_qs);
    info.instruction.setString(u"own");
    EXPECT_EQ(describeTaskDialog(nullptr, u"T", 0, u"arg", &info).instruction, u"own"_qs);
}

TEST_F(BoxTest, CustomButtonsPairsAndDefaults)
{
    // Custom ids count up from 100 in display order, and the save or reload buttons take the first
    // of them. In "save then custom" the pair gets 100 and 101, so the caller's "Other" becomes
    // 102, followed by the common buttons 6 and 7 and then Cancel.
    struct Case {
        const char *name;
        uint32_t flags;
        uint32_t type;
        QStringList custom;
        // -1 means that the caller names no default. An id that no button has, such as 555 in the
        // last row, is treated the same way, and the first button, 100, becomes the default.
        int32_t defaultButton;
        QList<int32_t> buttons;
        QStringList captions;
        int32_t expectedDefault;
        // -1 means that Escape gives no answer. It comes from asking for no Cancel (0x400) or from
        // removing OK (0x10) with only custom buttons left; "custom with default" keeps its OK,
        // and Escape still answers 2.
        int32_t escape;
    } cases[] = {
        {"save", 0x200, 0x10020, {}, -1, {100, 101, 2}, {u"&Save"_qs, u"Do&n't Save"_qs, u"Cancel"_qs}, 100, 2},
        {"save no cancel", 0x600, 0x10020, {}, -1, {100, 101}, {u"&Save"_qs, u"Do&n't Save"_qs}, 100, -1},
        {"reload all, no cancel", 0x1C00, 0, {}, -1, {100, 101, 102},
         {u"&Reload"_qs, u"Do&n't Reload"_qs, u"Reload &All"_qs}, 100, -1},
        {"reload", 0x800, 0, {}, -1, {100, 101, 2}, {u"&Reload"_qs, u"Do&n't Reload"_qs, u"Cancel"_qs}, 100, 2},
        {"save then custom", 0x200, 0x4, {u"Other"_qs}, -1, {100, 101, 102, 6, 7, 2},
         {u"&Save"_qs, u"Do&n't Save"_qs, u"Other"_qs, u"&Yes"_qs, u"&No"_qs, u"Cancel"_qs}, 100, 2},
        {"custom with default", 0x1, 0, {u"A"_qs, u"B"_qs}, 101, {100, 101, 1}, {u"A"_qs, u"B"_qs, u"OK"_qs}, 101, 2},
        {"custom without OK", 0x10, 0, {u"A"_qs, u"B"_qs}, -1, {100, 101}, {u"A"_qs, u"B"_qs}, 100, -1},
        {"add cancel", 0x8, 0x4, {}, -1, {6, 7, 2}, {u"&Yes"_qs, u"&No"_qs, u"Cancel"_qs}, 6, 2},
        {"unknown default", 0x1, 0x1, {u"A"_qs}, 555, {100, 1, 2}, {u"A"_qs, u"OK"_qs, u"Cancel"_qs}, 100, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JyxTDInfo info;
        // Assigned rather than or-ed, because a new info already has flag 0x1 set and the rows
        // state the whole flag word.
        info.flags = c.flags;
        info.defaultButton = c.defaultButton;
        for (const QString &caption : c.custom)
            info.addCustomButton(reinterpret_cast<const char16_t *>(caption.utf16()));
        // A null caption adds no button: the expected lists have no entry for it, and the ids of
        // the others don't move.
        info.addCustomButton(nullptr);
        const BoxDescription d = describeTaskDialog(u"c", u"T", c.type, nullptr, &info);
        EXPECT_EQ(ids(d), c.buttons);
        EXPECT_EQ(captions(d), c.captions);
        EXPECT_EQ(d.defaultButton, c.expectedDefault);
        EXPECT_EQ(d.escapeAnswer, c.escape);
    }
}

// The flag changes only the caller's own button. Type 1 adds OK and Cancel after "Go", and both
// stay ordinary buttons.
TEST_F(BoxTest, CommandLinksOnlyForCustomButtons)
{
    JyxTDInfo info;
    info.flags |= JyxTDInfo::kCommandLinks;
    info.addCustomButton(u"Go");
    const BoxDescription d = describeTaskDialog(u"c", u"T", 1, nullptr, &info);
    ASSERT_EQ(d.buttons.size(), 3);
    EXPECT_TRUE(d.buttons[0].commandLink);
    EXPECT_FALSE(d.buttons[1].commandLink);
    EXPECT_FALSE(d.buttons[2].commandLink);
}

// Texts marked to be shown once are used up by the first call, which changes the caller's info.
// The second call with the same object therefore falls back to the argument for the instruction
// and has neither footer nor expanded text.
TEST_F(BoxTest, OnceTextsAreShownOnce)
{
    RecordingResponder responder;
    JyxTDInfo info;
    info.instruction.setString(u"Only now");
    info.flags |= JyxTDInfo::kInstructionOnce;
    // The second argument 1 marks the text as shown once; with 0, as for "Stays" further down, it
    // survives each call.
    info.setFooterWarning(u"Footer", 1);
    info.setExpandedText(u"Details", 1);
    info.collapseControlText = std::make_unique<StrStoreW>(u"Show");
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, u"arg", &info);
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, u"arg", &info);
    const QList<BoxDescription> boxes = responder.boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].instruction, u"Only now"_qs);
    EXPECT_EQ(boxes[0].footer, u"Footer"_qs);
    EXPECT_EQ(boxes[0].footerIcon, JyxTDInfo::kFooterWarning);
    EXPECT_EQ(boxes[0].expandedText, u"Details"_qs);
    // The collapse caption is the one shown while the details are hidden. Only that one is set
    // here, so the other caption takes its default, "Less...".
    EXPECT_EQ(boxes[0].collapseCaption, u"Show"_qs);
    EXPECT_EQ(boxes[0].expandCaption, u"Less..."_qs);
    EXPECT_EQ(boxes[1].instruction, u"arg"_qs);
    EXPECT_TRUE(boxes[1].footer.isEmpty());
    EXPECT_TRUE(boxes[1].expandedText.isEmpty());

    JyxTDInfo always;
    always.setFooterInformation(u"Stays", 0);
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &always);
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &always);
    EXPECT_EQ(responder.last().footer, u"Stays"_qs);
    EXPECT_EQ(responder.last().footerIcon, JyxTDInfo::kFooterInformation);
}

// The second argument of a setter works as flags: 2 for the expanded text turns into the
// hyperlinks flag. For the unsaved changes footer it is a switch instead: 0 leaves the footer
// unset, while 1 fills in text and icon but adds no flag.
TEST_F(BoxTest, InfoSettersAndUnsavedChangesFooter)
{
    JyxTDInfo info;
    EXPECT_EQ(info.flags, 0x1u);
    info.flags = 0;
    info.setExpandedText(u"x", 2);
    EXPECT_EQ(info.flags, JyxTDInfo::kHyperlinks);
    info.setFooterUnsavedChanges(0);
    EXPECT_FALSE(info.footerText);
    info.setFooterUnsavedChanges(1);
    ASSERT_TRUE(info.footerText);
    EXPECT_EQ(info.footerText->toQString(), u"Changes will be lost if not saved."_qs);
    EXPECT_EQ(info.footerIcon, JyxTDInfo::kFooterWarning);
    EXPECT_EQ(info.flags, JyxTDInfo::kHyperlinks);
}

// The checked flag goes both ways: it sets the state the box opens with, and the call overwrites
// it with the state the user left. An info kept between calls thus remembers the choice.
TEST_F(BoxTest, VerificationStateComesBack)
{
    RecordingResponder responder;
    JyxTDInfo info;
    info.verificationText = std::make_unique<StrStoreW>(u"Do not ask again");
    info.flags |= JyxTDInfo::kVerificationChecked;
    // The second argument is the state of the check box when the box is answered. The box opens
    // ticked and the answer unticks it, which clears both the flag and the result bit.
    responder.script(JyxID::kOk, false);
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &info);
    EXPECT_TRUE(responder.last().verificationChecked);
    EXPECT_EQ(responder.last().verificationText, u"Do not ask again"_qs);
    EXPECT_EQ(info.flags & JyxTDInfo::kVerificationChecked, 0u);
    EXPECT_EQ(info.resultBits, 0u);
    responder.script(JyxID::kOk, true);
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &info);
    // The description was made before this answer, so it still shows the cleared flag left by the
    // first call; the new tick only appears in the info afterwards.
    EXPECT_FALSE(responder.last().verificationChecked);
    EXPECT_NE(info.flags & JyxTDInfo::kVerificationChecked, 0u);
    EXPECT_EQ(info.resultBits, JyxTDInfo::kResultVerificationChecked);

    // Without a check box the result bit mirrors the flag.
    JyxTDInfo plain;
    plain.flags |= JyxTDInfo::kVerificationChecked;
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &plain);
    EXPECT_TRUE(responder.last().verificationText.isEmpty());
    EXPECT_EQ(plain.resultBits, JyxTDInfo::kResultVerificationChecked);
}

// An input dialog ignores the save pair, command links and verification text even though the info
// asks for them. The caller's button therefore gets id 100, not 102, and OK and Cancel follow it.
TEST_F(BoxTest, InputDialogTakesCustomButtonsOnlyAndReturnsText)
{
    RecordingResponder responder;
    JyxTDInfo info;
    info.inputType = JyxTDInfo::kInputEdit;
    info.flags |= JyxTDInfo::kSaveButtons | JyxTDInfo::kCommandLinks;
    info.verificationText = std::make_unique<StrStoreW>(u"never shown");
    info.addCustomButton(u"Use");
    responder.script(100, {}, u"typed"_qs);
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", 1, u"Name?", &info), 100);
    const BoxDescription d = responder.last();
    EXPECT_EQ(d.kind, BoxKind::InputDialog);
    EXPECT_EQ(ids(d), (QList<int32_t>{100, 1, 2}));
    EXPECT_FALSE(d.buttons[0].commandLink);
    EXPECT_TRUE(d.verificationText.isEmpty());
    EXPECT_EQ(d.inputText, QString());
    EXPECT_EQ(d.escapeAnswer, 2);
    // No input text was set before the call, so this string was made by the call to hold what was
    // typed.
    ASSERT_TRUE(info.inputText);
    EXPECT_EQ(info.inputText->toQString(), u"typed"_qs);

    // The text stored by the previous call becomes the initial text of the next one, since both
    // use the same info.
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &info);
    EXPECT_EQ(responder.last().inputText, u"typed"_qs);
    EXPECT_EQ(responder.last().escapeAnswer, -1); // OK alone: no Cancel to fall back on
}

// When the task dialog can't be used, one call shows two boxes: an error notice and then a plain
// box with the question. A plain box has no room for custom buttons or an instruction, so both are
// dropped, while the footer is appended to the content.
TEST_F(BoxTest, FallbackBoxWhenTaskDialogUnavailable)
{
    RecordingResponder responder;
    setTaskDialogUnavailableForTests(true);
    JyxTDInfo info;
    info.setFooterUnsavedChanges(1);
    info.addCustomButton(u"lost");
    // This OK dismisses the error notice; the No below answers the question and is what the call
    // returns.
    responder.script(JyxID::kOk);
    responder.script(JyxID::kNo);
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"Save the file?", u"Quillox", 0x10023, u"Save?", &info), JyxID::kNo);
    const QList<BoxDescription> boxes = responder.boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].kind, BoxKind::PlainBox);
    EXPECT_EQ(boxes[0].content, u"Failed to create TAdvTaskDialog object."_qs);
    EXPECT_EQ(boxes[0].title, u"PYX Quillox: Error"_qs);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes[1].kind, BoxKind::PlainBox);
    EXPECT_EQ(boxes[1].content, u"Save the file?\n\nWARNING! Changes will be lost if not saved."_qs);
    EXPECT_EQ(boxes[1].title, u"Quillox"_qs);
    EXPECT_EQ(ids(boxes[1]), (QList<int32_t>{6, 7, 2}));
    EXPECT_TRUE(boxes[1].instruction.isEmpty());
    // The footer was not shown, so it is kept.
    EXPECT_FALSE(info.footerText->isEmpty());
}

// The footer icon becomes a word in front of the footer, since a plain box has no footer icon: 1
// gives WARNING!, 3 gives ERROR!, and 4 or 0 give the bare text after a blank line.
TEST_F(BoxTest, FallbackTextByFooterIcon)
{
    struct Case {
        int32_t icon;
        const char *expected;
    } cases[] = {{1, "c\n\nWARNING! f"}, {3, "c\n\nERROR! f"}, {4, "c\n\nf"}, {0, "c\n\nf"}};
    for (const Case &c : cases) {
        JyxTDInfo info;
        info.footerText = std::make_unique<StrStoreW>(u"f");
        info.footerIcon = c.icon;
        EXPECT_EQ(fallbackBoxText(u"c", &info), QString::fromUtf8(c.expected));
    }
    // Without an info there is no footer, so no blank line is added either, and null content gives
    // an empty string.
    EXPECT_EQ(fallbackBoxText(u"c", nullptr), u"c"_qs);
    EXPECT_EQ(fallbackBoxText(nullptr, nullptr), QString());
}

// Escape works differently here than in a task dialog: it answers Cancel if that button exists,
// answers OK if OK is the only button, and otherwise gives no answer (-1). Yes and No alone give
// -1 here but 2 in a task dialog.
TEST_F(BoxTest, PlainBoxButtonsAndEscape)
{
    struct Case {
        uint32_t type;
        QList<int32_t> buttons;
        int32_t escape;
    } cases[] = {
        {0x0, {1}, 1},          {0x1, {1, 2}, 2},  {0x2, {3, 4, 5}, -1}, {0x3, {6, 7, 2}, 2},
        {0x4, {6, 7}, -1},      {0x5, {4, 2}, 2},  {0x6, {2, 10, 11}, 2},
    };
    for (const Case &c : cases) {
        // The bits added to each row set the error icon and one high bit. Neither may change which
        // buttons the low bits choose.
        const BoxDescription d = describePlainBox(u"t", u"T", c.type | 0x10010);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ids(d), c.buttons);
        EXPECT_EQ(d.escapeAnswer, c.escape);
        EXPECT_EQ(d.icon, BoxIcon::Error);
    }
}

// Logging needs both a program object and its debug flag, so the first box leaves no line. Control
// characters are dropped, not replaced by spaces: "line one\nline\ttwo" is logged as "line
// onelinetwo", which keeps each box on one line. Null texts are logged as empty.
TEST_F(BoxTest, EveryBoxIsLoggedWithControlCharactersRemoved)
{
    RecordingResponder responder;
    {
        prgclass program(&prg);
        JyxTaskDialogMBW(nullptr, u"not logged", u"T", 0, u"off", nullptr);
        program.global.debugFlags |= GlobalConfigClass::kDebugLogOn;
        JyxTaskDialogMBW(nullptr, u"line one\nline\ttwo", u"T", 0, u"Instr\r", nullptr);
        JyxTaskDialogMBW(nullptr, nullptr, u"T", 0, nullptr, nullptr);
        // Read inside the block, because the path of the log comes from the program object.
        const QByteArray log = readFile(program.global.getTempDebugLogPath().toQString());
        EXPECT_EQ(log.toStdString(), std::string("JyxTaskDialogMBW(): Instr : line onelinetwo\n"
                                  "JyxTaskDialogMBW():  : \n"));
    }
    // The program object ended with the block above, so the global must not keep pointing at it
    // when the next test runs.
    prg = nullptr;
}

TEST_F(BoxTest, WorkerThreadHandsTheBoxToTheUiThread)
{
    RecordingResponder responder;
    // Written by the responder and read at the end of the test. It is atomic so that the check
    // also holds up if the box is answered on the wrong thread.
    std::atomic<QThread *> answeredOn{nullptr};
    // This responder replaces scripted answers because it has to note the thread it runs on.
    setBoxResponderForTests([&](const BoxDescription &) {
        answeredOn = QThread::currentThread();
        return BoxAnswer{JyxID::kNo, false, {}};
    });
    // 0 stands for "no answer yet". That works because the scripted answer is No, which is 7.
    std::atomic<int32_t> result{0};
    std::thread worker([&] { result = JyxTaskDialogMBW(nullptr, u"c", u"T", 4, nullptr, nullptr); });
    // The worker waits for this thread to show the box, so this thread must keep handling events.
    // Joining first would leave each waiting for the other.
    while (result.load() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_EQ(result.load(), JyxID::kNo);
    EXPECT_EQ(answeredOn.load(), qApp->thread());
}

// Runs action on the box once it is up, while exec() waits.
void whenBoxShown(const std::function<void(QWidget *)> &action)
{
    // Must be called before the call that shows the box, since that call blocks. The timer fires
    // only when an event loop runs, which here is the loop of the modal box. The action is
    // captured by copy because this function has returned by then.
    QTimer::singleShot(0, [action] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        action(box);
    });
}

// Drives the real form with clicks and keys, so the rules checked on descriptions above are
// checked again on what the window does with them.
TEST_F(BoxTest, RealWindowAnswersClicksAndEscape)
{
    whenBoxShown([](QWidget *box) {
        auto *form = dynamic_cast<JyxTaskDialogForm *>(box);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->button(JyxID::kNo), nullptr);
        form->button(JyxID::kNo)->click();
    });
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", 0x10024, u"Really?", nullptr), JyxID::kNo);

    // The box has only Yes and No, yet Escape ends it with Cancel.
    whenBoxShown([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", 0x10024, u"Really?", nullptr), JyxID::kCancel);

    JyxTDInfo info;
    info.flags |= JyxTDInfo::kReloadButtons | JyxTDInfo::kNoCancel;
    // With Cancel ruled out, neither Escape nor close() may end the box, and Return has to press
    // the default button, 100. Without that last key the call would never return.
    whenBoxShown([](QWidget *box) {
        QTest::keyClick(box, Qt::Key_Escape); // not allowed: the box stays
        EXPECT_TRUE(box->isVisible());
        box->close();
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_Return); // the default, Reload
    });
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &info), 100);

    // Custom buttons alone: Escape and the close box answer only where the
    // caller names the button they stand for.
    JyxTDInfo custom;
    custom.addCustomButton(u"&Continue");
    custom.addCustomButton(u"&Other");
    custom.flags |= JyxTDInfo::kRemoveOk;
    whenBoxShown([](QWidget *box) {
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(box->isVisible()) << "no button named for Escape";
        // Ids follow the order in which the buttons were added, so "&Other" is 101.
        dynamic_cast<JyxTaskDialogForm *>(box)->button(101)->click();
    });
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &custom), 101);
    // Naming a button gives Escape and the close box an answer, 100. The same info serves three
    // calls, which shows that custom buttons are not used up by being shown.
    custom.escapeButton = 100;
    whenBoxShown([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &custom), 100);
    whenBoxShown([](QWidget *box) { box->close(); });
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &custom), 100);
}

// A button's letter alone presses it, as in the platform's boxes, wherever
// the focus is among the box's buttons and check boxes.
TEST_F(BoxTest, RealWindowTakesTheLettersOfItsButtons)
{
    const struct {
        const char *name;
        uint32_t type;
        uint32_t flags;
        Qt::Key key;
        int32_t answer;
    } rows[] = {
        {"No of a question", JyxMB::kYesNo | JyxMB::kIconQuestion, 0, Qt::Key_N, JyxID::kNo},
        {"Yes of a question", JyxMB::kYesNo | JyxMB::kIconQuestion, 0, Qt::Key_Y, JyxID::kYes},
        {"Don't Save of the save pair", JyxMB::kOk, JyxTDInfo::kSaveButtons, Qt::Key_N, JyxID::kFirstCustom + 1},
    };
    for (const auto &row : rows) {
        JyxTDInfo info;
        info.flags |= row.flags;
        // Adds a check box, so that the letters have to work with more than push buttons in the
        // window.
        info.verificationText = std::make_unique<StrStoreW>(u"Show these");
        // Set by the action, so that a box that never came up is reported as such and not only as
        // a wrong answer.
        bool shown = false;
        whenBoxShown([&](QWidget *box) {
            shown = true;
            // Keys go to the focused widget, as they would for a user; if nothing has the focus,
            // the box itself gets the key.
            QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(focus, row.key);
            if (box->isVisible()) {
                ADD_FAILURE() << row.name << ": the letter pressed nothing";
                // Ends the box after a failure, because the call below would otherwise keep
                // waiting for an answer.
                box->close();
            }
        });
        EXPECT_EQ(JyxTaskDialogMBW(nullptr, u"c", u"T", row.type, u"Really?", &info), row.answer) << row.name;
        EXPECT_TRUE(shown) << row.name;
    }
}

// A quit may destroy the owner window while its box waits; the box goes
// with it, and the call still returns (as cancelled) without touching it.
TEST_F(BoxTest, ABoxWhoseOwnerIsDestroyedWhileItWaitsEndsAsCancelled)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    // The action leaves its box argument alone, as the box is destroyed together with the owner.
    // Capturing the pointer by reference is fine because the call returns before the variable goes
    // out of scope.
    whenBoxShown([&owner](QWidget *) { owner.reset(); });
    EXPECT_EQ(JyxTaskDialogMBW(owner.get(), u"c", u"T", 0x10024, u"Really?", nullptr), JyxID::kCancel);
    // Also proves that the action ran, so the Cancel above came from the destroyed owner.
    EXPECT_EQ(owner, nullptr);
}

// A second check box asks a question of its own beside the first: each
// keeps its own state, and the second comes back as its own result bit.
TEST_F(BoxTest, ASecondCheckBoxAnswersApartFromTheFirst)
{
    JyxTDInfo info;
    info.verificationText = std::make_unique<StrStoreW>(u"first");
    info.secondCheckText = std::make_unique<StrStoreW>(u"second");
    info.flags |= JyxTDInfo::kVerificationChecked;
    JyxTaskDialogForm form(describeTaskDialog(u"c", u"T", 0, nullptr, &info));
    const QList<QCheckBox *> checks = form.findChildren<QCheckBox *>();
    ASSERT_EQ(checks.size(), 2);
    // Picked by its text, so the test doesn't depend on the order in which the form creates its
    // check boxes.
    QCheckBox *second = checks[0]->text() == u"second"_qs ? checks[0] : checks[1];
    EXPECT_FALSE(second->isChecked());
    second->setChecked(true);
    form.button(JyxID::kOk)->click();
    EXPECT_TRUE(form.answer().verificationChecked);
    EXPECT_TRUE(form.answer().secondCheckChecked);

    qxtest::RecordingResponder responder;
    // The fourth argument is the state of the second check box. The two calls tick one box each,
    // and the exact comparison of the result bits shows that they are rewritten by each call and
    // not added up.
    responder.script(JyxID::kOk, false, {}, true);
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &info);
    EXPECT_EQ(info.resultBits, JyxTDInfo::kResultSecondCheckChecked);
    responder.script(JyxID::kOk, true, {}, false);
    JyxTaskDialogMBW(nullptr, u"c", u"T", 0, nullptr, &info);
    EXPECT_EQ(info.resultBits, JyxTDInfo::kResultVerificationChecked);
}

TEST_F(BoxTest, RealWindowShowsPlainTextsAndReturnsInput)
{
    // The texts contain markup on purpose: the labels must show the tags as written instead of
    // formatting them.
    BoxDescription d = describeTaskDialog(u"<b>content</b>", u"T", 0x40, u"<i>instr</i>", nullptr);
    d.footer = u"<u>foot</u>"_qs;
    d.footerIcon = JyxTDInfo::kFooterError;
    d.expandedText = u"more text"_qs;
    d.collapseCaption = u"More..."_qs;
    d.expandCaption = u"Less..."_qs;
    d.verificationText = u"check"_qs;
    JyxTaskDialogForm form(d);
    // The labels are found by object name, so renaming them in the form breaks this lookup.
    for (const char *name : {"instruction", "content", "footer", "expandedText"}) {
        auto *label = form.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    auto *expander = form.findChild<QAbstractButton *>(u"expander"_qs);
    ASSERT_NE(expander, nullptr);
    EXPECT_EQ(expander->text(), u"More..."_qs);
    // The caption names what the next press does, so it changes from "More..." to "Less..." when
    // the details open.
    form.setExpanded(true);
    EXPECT_EQ(expander->text(), u"Less..."_qs);
    form.findChild<QCheckBox *>()->setChecked(true);
    form.button(JyxID::kOk)->click();
    EXPECT_EQ(form.answer().button, JyxID::kOk);
    EXPECT_TRUE(form.answer().verificationChecked);

    JyxTDInfo info;
    info.inputType = JyxTDInfo::kInputPassword;
    info.inputText = std::make_unique<StrStoreW>(u"old");
    whenBoxShown([](QWidget *box) {
        auto *edit = box->findChild<QLineEdit *>(u"input"_qs);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->text(), u"old"_qs);
        edit->setText(u"new secret"_qs);
        // Return in the edit field presses the default button, OK, and the changed text replaces
        // "old" in the info.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(JyxTaskDialogMBW(nullptr, nullptr, u"T", 1, u"Password?", &info), JyxID::kOk);
    EXPECT_EQ(info.inputText->toQString(), u"new secret"_qs);
}

} // namespace

namespace {

TEST_F(BoxTest, FooterMarkedAsLinkedShowsOnlyItsWebLinksLive)
{
    QList<QUrl> opened;
    // Collects the URLs instead of opening a browser. The guard below puts the normal opener back
    // however the test ends.
    qx::platform::setUrlOpenerForTests([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const auto restore = qScopeGuard([] { qx::platform::setUrlOpenerForTests({}); });
    const QString contact = u"https://www.example.com/contactus.php?s=Bug/Need+Assistance"_qs;
    const QString engineFooter =
        u"Please <a href=\""_qs + contact + u"\">contact Brembly LLC</a> if you found a <b>bug</b> & more."_qs;
    // The footer turns into rich text only when links are allowed and each link is a plain web
    // link. Other tags are escaped and the link stays live, as with the bold word in the first
    // row, but markup inside the link text makes the whole footer plain.
    struct Row {
        const char *name;
        QString footer;
        bool hyperlinks;
        QString shown; // rich text; empty: the footer stays plain text
    };
    const Row rows[] = {
        {"web link", engineFooter, true,
         u"Please <a href=\""_qs + contact + u"\">contact Brembly LLC</a> if you found a &lt;b&gt;bug&lt;/b&gt; "
                                           u"&amp; more."_qs},
        {"links not allowed", engineFooter, false, {}},
        {"script link", u"<a href=\"javascript:alert(1)\">x</a>"_qs, true, {}},
        {"file link", u"<a href=\"file:///etc/passwd\">x</a>"_qs, true, {}},
        {"markup in the link text", u"<a href=\"https://a.example/\"><img src=x></a>"_qs, true, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            BoxDescription d = describeTaskDialog(u"c", u"T", 0, nullptr, nullptr);
            d.footer = row.footer;
            d.hyperlinks = row.hyperlinks;
            JyxTaskDialogForm form(d);
            auto *label = form.findChild<QLabel *>(u"footer"_qs);
            ASSERT_NE(label, nullptr);
            if (row.shown.isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                EXPECT_EQ(label->text(), row.footer);
                return;
            }
            EXPECT_EQ(label->textFormat(), Qt::RichText);
            EXPECT_EQ(label->text(), row.shown);
            opened.clear();
            // The signal is emitted directly, as if both links had been clicked. The file address
            // must be refused at this point too, whatever the label shows, so exactly one URL
            // arrives.
            emit label->linkActivated(contact);
            emit label->linkActivated(u"file:///etc/passwd"_qs);
            EXPECT_EQ(opened, QList<QUrl>{QUrl(contact)});
        }();
    }
}

// Each input type gets its own kind of widget, all named "input", and the initial text must come
// back unchanged when OK is pressed. Dates and times are written in the system's short format, so
// the round trip doesn't depend on the locale of the machine.
TEST_F(BoxTest, InputFieldsByInputType)
{
    struct Case {
        int32_t type;
        const char *widgetClass;
        QString in;
        QString out; // empty: the same as in
    } cases[] = {
        {JyxTDInfo::kInputEdit, "QLineEdit", u"one"_qs, {}},
        {JyxTDInfo::kInputCustom, "QLineEdit", u"two"_qs, {}},
        {JyxTDInfo::kInputPassword, "QLineEdit", u"secret"_qs, {}},
        {JyxTDInfo::kInputMemo, "QPlainTextEdit", u"line 1\nline 2"_qs, {}},
        {JyxTDInfo::kInputComboEdit, "QComboBox", u"choice"_qs, {}},
        {JyxTDInfo::kInputComboList, "QComboBox", u"fixed"_qs, {}},
        {JyxTDInfo::kInputDate, "QDateEdit", QLocale::system().toString(QDate(2024, 2, 29), QLocale::ShortFormat), {}},
        {JyxTDInfo::kInputTime, "QTimeEdit", QLocale::system().toString(QTime(13, 45), QLocale::ShortFormat), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        [&] { // a failed ASSERT ends this row only
            JyxTDInfo info;
            info.inputType = c.type;
            info.inputText = std::make_unique<StrStoreW>(c.in);
            // The form is built without being run as a modal window; clicking its button is enough
            // to fill in the answer.
            JyxTaskDialogForm form(describeTaskDialog(nullptr, u"T", 1, u"Value?", &info));
            QWidget *input = form.findChild<QWidget *>(u"input"_qs);
            ASSERT_NE(input, nullptr);
            EXPECT_TRUE(input->inherits(c.widgetClass)) << input->metaObject()->className();
            form.button(JyxID::kOk)->click();
            EXPECT_EQ(form.answer().inputText, c.out.isEmpty() ? c.in : c.out);
        }();
    }
}

// The real plain box follows the same Escape rule as its description: Cancel where there is one,
// and OK where OK is the only button.
TEST_F(BoxTest, RealPlainBoxAnswers)
{
    whenBoxShown([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(jyxMessageBoxW(nullptr, u"text", u"T", JyxMB::kYesNoCancel), JyxID::kCancel);

    whenBoxShown([](QWidget *box) {
        // The button is found by its caption, ampersand included, as this test doesn't rely on the
        // box being a JyxTaskDialogForm.
        for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
            if (b->text() == u"&No"_qs)
                b->click();
    });
    EXPECT_EQ(jyxMessageBoxW(nullptr, u"text", u"T", JyxMB::kYesNoCancel), JyxID::kNo);

    whenBoxShown([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(jyxMessageBoxW(nullptr, u"text", u"T", JyxMB::kOk), JyxID::kOk);
}

} // namespace
