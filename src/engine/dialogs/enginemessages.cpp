/*
 * Message windows as one table of texts; each is a QMessageBox.
 */
#include "engine/dialogs/enginemessages.h"

#include "engine/dialogs/dialoghost.h"
#include "engine_ids.h"
#include "engine/programstate.h"
#include "engine/textutil.h"

#include <QMessageBox>
#include <QPushButton>

#include <array>

namespace qx::engine {

namespace {

// Builds and runs the engine's modal message boxes and turns the button pressed into an integer
// answer. displayEngineMessage checks the message id, then whether a window can be shown, and
// resolves the owner before handing over to one function per message. The version and editor texts
// of the About box are read from ProgramState each time it opens.
constexpr const char *kQuickHelpTitle = "Validator Engine: Quick Help";
constexpr const char *kQuickHelpText =
    "Every message the validator reports may carry a message ID and up to two message flags.\n\n"
    "Message ID options: a message ID can be disabled, so its messages are no longer reported, or its "
    "type can be changed (error, warning, comment or message). Disabling a message by its exact text "
    "hides only messages with that same text.\n\n"
    "Flag options: a message flag groups related messages. Clearing a flag hides every message that "
    "carries it; set it again to show them.\n\n"
    "All of these are kept with the configuration and can be changed on the 'Message IDs' and 'Flags' "
    "pages of the Validator Engine Options.";

constexpr const char *kAboutTitle = "About the Validator Engine";
constexpr const char *kAboutText = "PYX Validator Engine %1\n\nUsed by %2 %3.";
constexpr const char *kAboutNoCaller = "PYX Validator Engine %1";
constexpr const char *kCheckForUpdates = "Check for &Updates";

constexpr const char *kAskToolTitle = "Validator Engine: Not a Markup Document";
constexpr const char *kAskToolText =
    "This document does not appear to be an HTML, XHTML or other markup document.\n\n"
    "Do you want to run the tool on it anyway?";

constexpr int32_t kOfferUpdateCheck = 0x1;

// A string that ProgramState does not have comes back as empty text, which is how aboutText
// notices that no editor version is known.
QString programText(int32_t stringId)
{
    return toQString(ProgramState::instance().getString(stringId).value_or(std::u16string()));
}

QString aboutText()
{
    const QString version = programText(id::kVersionText);
    const QString editor = programText(id::kEditorVersion);
    if (editor.isEmpty())
        return QString::fromLatin1(kAboutNoCaller).arg(version);
    // The three values are filled in by one arg() call, so a percent sign inside the version text
    // is not taken for a later placeholder.
    return QString::fromLatin1(kAboutText).arg(version, QStringLiteral("PYX Quillox"), editor);
}

int32_t quickHelp(QWidget *owner)
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kQuickHelpTitle), QString::fromLatin1(kQuickHelpText),
                    QMessageBox::Ok, owner);
    runModal(box);
    return 0;
}

int32_t about(QWidget *owner, int32_t arg)
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAboutTitle), aboutText(), QMessageBox::Close, owner);
    // Stays null when the update check is not offered, so the test after runModal gives 0
    // whichever way the box is closed.
    QPushButton *update = nullptr;
    if (arg & kOfferUpdateCheck)
        update = box.addButton(QString::fromLatin1(kCheckForUpdates), QMessageBox::AcceptRole);
    runModal(box);
    return update && box.clickedButton() == update ? 1 : 0;
}

int32_t askToolOnOtherType(QWidget *owner)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAskToolTitle), QString::fromLatin1(kAskToolText),
                    QMessageBox::Yes | QMessageBox::No, owner);
    // Pressing Enter at once therefore answers No, and the tool does not run by accident.
    box.setDefaultButton(QMessageBox::No);
    runModal(box);
    // Compares with the Yes button itself, so closing the box in another way counts as 0.
    return box.clickedButton() == box.button(QMessageBox::Yes) ? 1 : 0;
}

} // namespace

int32_t displayEngineMessage(intptr_t owner, int32_t what, int32_t arg)
{
    // Tested before canShowDialogs, so an unknown id is answered with kUnknownId even where no
    // window could be shown.
    if (what != id::kMessageQuickHelp && what != id::kMessageAbout && what != id::kMessageAskToolOnOtherType)
        return id::kUnknownId;
    if (!canShowDialogs())
        return id::kFail;
    QWidget *parent = ownerWidget(owner);
    if (what == id::kMessageQuickHelp)
        return quickHelp(parent);
    if (what == id::kMessageAbout)
        return about(parent, arg);
    return askToolOnOtherType(parent);
}

} // namespace qx::engine
