/*
 * Ties the program to the desktop: it adds and removes the Validate and Edit verbs of web file
 * types, sets or restores the view-source viewer, and checks that a log file is there. Adding
 * verbs and choosing a viewer both start from executable paths built out of the program's registry
 * key. Verbs are written and removed extension by extension from static tables, and the outcomes
 * are folded into a count or a flag that picks the closing message. Choosing a viewer saves the
 * previous one beside it in the same key, which is what a later restore reads.
 */
#include "core/shellintegration.h"

#include "core/commandqueueport.h"
#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "engine_ids.h"
#include "platform/desktopassociations.h"
#include "platform/shellopen.h"
#include "support/jyxregistryexw.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace qx::core::shell;
namespace id = qx::engine::id;

namespace {

constexpr uint32_t kErrorBox = JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground;        // 0x10010
constexpr uint32_t kInfoBox = JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground;   // 0x10040
constexpr uint32_t kQuestionBox = JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground; // 0x10024

// ---- texts ----
constexpr const char16_t *kPathFailedText =
    u"GetPathFromRegistry() failed. The registry is missing expected entries. Please try reinstalling Quillox using "
    u"the setup program.";
constexpr const char16_t *kPathFailedTitle = u"PYX Quillox: GetPathFromRegistry() Failed";
constexpr const char16_t *kFailedInstruction = u"Failed!";

constexpr const char16_t *kAddTitle = u"Quillox: Add Associations To The Registry?";
constexpr const char16_t *kAddInstruction = u"Add file associations?";
constexpr const char16_t *kAddFooter =
    u"This will also let you edit or validate the document from the edit button of Internet Explorer v5.0 and "
    u"above.";
constexpr const char16_t *kAddText =
    u"Would you like to add associations and actions to the registry so that you can right-click on an HTML "
    u"document and edit it or validate it with PYX Quillox Professional?\n\n";
constexpr const char16_t *kAddLaterText =
    u"If you decide not to do this now, you can do it later by selecting 'Add File ssociations to the Registry' in "
    u"the 'Options->File Associations' menu.\n\n";
constexpr const char16_t *kAddRecommended = u"Answering 'Yes' is recommended.";
constexpr const char16_t *kGroupErrorText = u"An error occurred attempting to add the associations for ";
constexpr const char16_t *kGroupErrorTail = u" files.";
constexpr const char16_t *kErrorTitle = u"Quillox: Error";
constexpr const char16_t *kAddErrorInstruction = u"Error adding file associations.";
constexpr const char16_t *kPrivilegesFooter =
    u"This program may need to have higher privileges or be run with administrator privileges so that the registry "
    u"changes can be made.";
constexpr const char16_t *kAddFailedText =
    u"The Quillox file associations could not be added successfully to the registry.\n\nIn some cases, "
    u"reinstalling Quillox with the setup program may correct the problem.";
constexpr const char16_t *kAddSuccessTitle = u"Quillox: Success";
constexpr const char16_t *kSuccessInstruction = u"Success!";
constexpr const char16_t *kAddSuccessFooter =
    u"You may need to restart Internet Explorer to see the new edit command in Internet Explorer.";
constexpr const char16_t *kAddSuccessText = u"The Quillox file associations were successfully added to the registry.";

constexpr const char16_t *kRemovedText =
    u"The PYX Quillox Professional file associations were successfully removed from the registry.";
constexpr const char16_t *kRemovedTitle = u"PYX Quillox: Success";
constexpr const char16_t *kNotRemovedText =
    u"Not all PYX Quillox Professional file associations were successfully removed from the registry.\n\nSome or "
    u"all file associations may have already been removed or this program may need to have higher privileges or be "
    u"run with administrator privileges so that the registry changes can be made.";
constexpr const char16_t *kNotRemovedTitle = u"PYX Quillox: Status";
constexpr const char16_t *kNotRemovedInstruction = u"Not all associations removed.";

constexpr const char16_t *kChooseViewerText =
    u"Select 'Open in Editor' to open the source in PYX Quillox's editor. Select 'Use Notepad' to validate the "
    u"source and display the results in Notepad (unless configured to use a different viewer).\n\nSelecting 'Use "
    u"Notepad' will result in using the older method that was used in PYX Quillox v8.0 and earlier.";
constexpr const char16_t *kChooseViewerTitle = u"Quillox: What Would You Like Quillox to Do?";
constexpr const char16_t *kChooseViewerInstruction =
    u"What would you like Quillox to do when choosing 'View Source' in Internet Explorer?";
constexpr const char16_t *kChooseViewerFooter =
    u"Registry changes which may require administrator privileges will be made unless canceled.";
constexpr const char16_t *kOpenInEditorButton = u"Open in &Editor";
constexpr const char16_t *kUseNotepadButton = u"Use &Notepad";
constexpr const char16_t *kViewerSetInstruction =
    u"This change usually takes effect immediately. However, if it does not, then please try restarting Internet "
    u"Explorer.";
constexpr const char16_t *kDisableOptionText =
    u"To open in Notepad (or the configured viewer) the 'Open in editor instead' option in the Classic page of the "
    u"Validator Engine Options should be disabled.";
constexpr const char16_t *kDisableOptionTitle = u"Quillox: Disable Option and Save?";
constexpr const char16_t *kDisableOptionInstruction = u"Disable this option now and save the validator options?";
constexpr const char16_t *kShiftTip =
    u"If you hold down the shift key while selecting 'View Source' in Internet Explorer, then the source document "
    u"will be displayed without validating it. This feature can be enabled or disabled in the Validator Engine "
    u"Options (it is enabled by default).\n\nAlso, the output viewer can be changed in the 'Classic' page of the "
    u"Validator Engine Options. The default is Notepad.";
constexpr const char16_t *kProblemText =
    u"A problem occurred making the needed changes. Administrator privileges may be required.";
constexpr const char16_t *kProblemTitle = u"Quillox: Problem";
constexpr const char16_t *kProblemInstruction = u"A problem occurred.";
constexpr const char16_t *kAdminFooter =
    u"You may be able to run this program with administrator privileges by right-clicking on the program shortcut "
    u"or EXE and choosing 'Run as administrator'.";

constexpr const char16_t *kRestoreQuestion = u"Would you like to restore the source viewer in Internet Explorer?";
constexpr const char16_t *kRestoreTitle = u"Quillox: Restore Source Viewer in Internet Explorer?";
constexpr const char16_t *kRestoreInstruction = u"Restore source viewer?";
constexpr const char16_t *kRestoreFooter = u"Making this registry change may require administrator privileges.";
constexpr const char16_t *kRestoredTitle = u"Quillox: Source Viewer Restored";
constexpr const char16_t *kRestoredInstruction = u"A browser restart may be needed.";
constexpr const char16_t *kRestoreFailedTitle = u"Quillox: Restore Source Viewer Failed";
constexpr const char16_t *kRestoreFailedInstruction = u"The restore failed.";
constexpr const char16_t *kUnknownViewerText =
    u"If there was a previously specified source viewer, then it could not be restored because it has already been "
    u"restored or because it is unknown.";
constexpr const char16_t *kUnknownViewerTitle = u"PYX Quillox: Restore Source Viewer Failed";
constexpr const char16_t *kUnknownViewerInstruction = u"The restore may have failed.";

constexpr const char16_t *kNoLogText = u"There is currently no log file on disk.";
constexpr const char16_t *kNoLogTitle = u"Quillox: No Log File On Disk";
constexpr const char16_t *kNoLogInstruction = u"No log file.";

// ---- the verb table, in the order of writing ----

struct VerbRow {
    // Rows of one group must stand together: addAllVerbs closes a group when the name changes, so
    // a group split in two could be reported and counted twice.
    const char16_t *group;
    const char16_t *extension;
    // Used when the extension has no type yet: kOwnTypePrefix plus this name becomes the type that
    // is declared.
    const char16_t *defaultClass;
    // Goes to a newly declared type, or to an existing type that has no description.
    const char16_t *description;
    // False gives the extension the Edit verb alone, as for .txt and .cfm.
    bool validate;
};

constexpr VerbRow kVerbRows[] = {
    {u"htm/html", u".htm", u"htmlfile", u"HTML Document", true},
    {u"htm/html", u".html", u"htmlfile", u"HTML Document", true},
    {u"xht/xhtml", u".xht", u"htmlfile", u"XHTML Document", true},
    {u"xht/xhtml", u".xhtml", u"htmlfile", u"XHTML Document", true},
    {u"css", u".css", u"cssfile", u"Cascading Style Sheet", true},
    {u"wml", u".wml", u"wmlfile", u"WML Document", true},
    {u"txt", u".txt", u"txtfile", u"Text Document", false},
    {u"txt", u".htaccess", u"htaccessfile", u"Web Server Config File", false},
    {u"asp", u".asp", u"aspfile", u"Active Server Page", true},
    {u"php", u".php4", u"phpfile", u"PHP Document", true},
    {u"php", u".php3", u"phpfile", u"PHP Document", true},
    {u"php", u".php", u"phpfile", u"PHP Document", true},
    {u"cfm", u".cfm", u"cfmlfile", u"Cold Fusion Document", false},
    {u"cfml", u".cfml", u"cfmlfile", u"Cold Fusion Document", false},
    {u"shtml", u".shtml", u"shtmlfile", u"Server Parsed HTML Document", true},
    {u"shtm", u".shtm", u"shtmlfile", u"Server Parsed HTML Document", true},
};
// The number of different group names in kVerbRows. registerFileAssociations compares the failure
// count with it to tell a total failure from a partial one, so it must change along with the
// table.
constexpr uint32_t kGroupCount = 11;

// The removal lists: extensions, the verb, and whether the result counts.
struct RemovalRow {
    // A view, not a container. The arrays behind it last because the rows are initialised as one
    // static aggregate; a row assigned from a local list later would dangle.
    std::initializer_list<const char16_t *> extensions;
    const char16_t *verb;
    // Whether an extension without a type turns the closing message into "not all removed". The
    // removal itself is tried either way.
    bool counts;
};

// Reaches further than kVerbRows: .scp, .lst, .smi, .smil and .rt are cleared here although
// addAllVerbs writes nothing for them.
const RemovalRow kRemovalRows[] = {
    {{u".htm", u".html", u".xht", u".xhtml", u".asp", u".php3", u".php4", u".php", u".shtml", u".shtm"},
     kValidateVerb, true},
    {{u".scp", u".lst"}, kValidateVerb, false},
    {{u".css", u".cfm", u".cfml"}, kValidateVerb, true},
    {{u".htm", u".css", u".html", u".asp", u".php3", u".php4", u".php", u".cfm", u".cfml", u".shtm", u".shtml"},
     kEditVerb, true},
    {{u".smi", u".smil", u".rt", u".wml"}, kValidateVerb, true},
    {{u".smi", u".smil", u".rt", u".wml", u".txt", u".htaccess"}, kEditVerb, true},
    // On Windows these shared the HTML class whose Edit verb went above; here
    // they have a type of their own.
    {{u".xht", u".xhtml"}, kEditVerb, false},
};

QString q(const char16_t *text) { return QString::fromUtf16(text); }

void removeTrailingSeparators(QString &folder)
{
    // Stops at one character so that the root folder "/" is kept; "/opt/app//" becomes "/opt/app".
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
}

// Shows a task dialog and returns the id of the button pressed; the callers that ask a question
// compare it with JyxID::kYes.
int32_t box(QWidget *owner, const QString &text, const char16_t *title, uint32_t type, const char16_t *instruction,
            const char16_t *footer = nullptr)
{
    JyxTDInfo info;
    if (footer)
        info.setFooterInformation(footer, 0);
    // A named copy, because the dialog gets a bare pointer to the text and it must stay valid
    // until the dialog closes.
    const StrStoreW content(text);
    return JyxTaskDialogMBW(owner, content.getString(), title, type, instruction, &info);
}

QWidget *mainFormWindow()
{
    // Without a command-queue port the result is null, and the box is shown with no owner.
    CommandQueuePort *port = commandQueuePort();
    return port ? port->messageBoxOwner() : nullptr;
}

// Asks whether to add the verbs; true on Yes.
bool askToAdd(QWidget *owner, bool offerLater)
{
    QString text = q(kAddText);
    // Puts the paragraph that names the menu command between the question and the recommendation.
    if (offerLater)
        text += q(kAddLaterText);
    text += q(kAddRecommended);
    return box(owner, text, kAddTitle, kQuestionBox, kAddInstruction, kAddFooter) == JyxID::kYes;
}

// Writes the table's verbs group by group; returns the count of failed groups.
uint32_t addAllVerbs(QWidget *owner, const QString &executable)
{
    uint32_t failed = 0;
    // Both verbs start the same executable and differ in the switch, -v for Validate and -o for
    // Edit. In desktop entries %f is the field code for a single file.
    const QStringList validateArgs{u"-v"_qs, u"%f"_qs};
    const QStringList editArgs{u"-o"_qs, u"%f"_qs};
    QString group;
    bool groupOk = true;
    // Closes the group collected so far and shows one box if any of its verbs failed, so a run can
    // show a box for each failed group. The empty name is the state before the first row, when
    // there is nothing to report.
    const auto endGroup = [&] {
        if (group.isEmpty() || groupOk)
            return;
        ++failed;
        box(owner, q(kGroupErrorText) + group + q(kGroupErrorTail), kErrorTitle, kErrorBox, kAddErrorInstruction,
            kPrivilegesFooter);
    };
    for (const VerbRow &r : kVerbRows) {
        if (group != QStringView(r.group)) {
            endGroup();
            group = q(r.group);
            groupOk = true;
        }
        // The &= operator does not short-circuit: after a failure in the group the remaining verbs
        // are still written, and the group still counts as failed.
        if (r.validate)
            groupOk &= addShellVerb(q(r.extension), q(kValidateCaption), executable, validateArgs, q(r.defaultClass),
                                    q(kValidateVerb), q(r.description));
        groupOk &= addShellVerb(q(r.extension), q(kEditCaption), executable, editArgs, q(r.defaultClass),
                                q(kEditVerb), q(r.description));
    }
    // A group is closed when the next one begins, so the last one, shtm, has to be closed here.
    endGroup();
    return failed;
}

// Lets the desktop see newly declared types of our own; best effort.
void refreshMimeDatabase()
{
    // Empty when the tool is not on the search path; the new types are then left for the desktop
    // to notice by itself.
    const QString tool = QStandardPaths::findExecutable(u"update-mime-database"_qs);
    if (tool.isEmpty())
        return;
    const qx::platform::DesktopAssociations desktop;
    QString folder = desktop.mimePackagePath();
    // The tool wants the mime folder, not the package file: ".../mime/packages/quillox.xml" is cut
    // to ".../mime". Just the length of the literal counts, so it must match the end of
    // mimePackagePath.
    folder.chop(QStringLiteral("/packages/quillox.xml").size());
    qx::platform::startProgram(tool, {folder});
}

// ---- view-source editor ----

// The view-source keys lived under HKEY_LOCAL_MACHINE; the registry layer
// has no machine-wide tree, so they are kept under the user's own root with
// the same paths.
struct MachineRegistry {
    // The member is constructed before this body runs, so the root is set before a user of the
    // struct can open a key.
    MachineRegistry() { reg.registry().setRootKey(HKEY_CURRENT_USER); }
    JyxRegistryExW reg;
};

// On 64-bit Windows this key holds the 32-bit programs' part of the registry. Where it exists, the
// view-source value is written to and restored from a second key as well.
bool hasWow6432NodeKey(JyxRegistryExW &reg) { return reg.keyExists(QStringView(kWow6432NodeKey)); }

// Saves the key's previous viewer once, then stores the new one.
bool storeViewSourceEditor(JyxRegistryExW &reg, const char16_t *key, const StrStoreW &viewer)
{
    if (!reg.openKey(QStringView(key), true))
        return false;
    // Renames the default value, the one with the empty name, unless a saved viewer is already
    // there. With viewer A in place, choosing the editor saves A; choosing Notepad afterwards
    // finds A saved and replaces the default alone. Without the test the second choice would try
    // to save this program's own path in place of A.
    if (!reg.valueExists(QStringView(kOldDefaultValue)))
        reg.renameValue(u"", QStringView(kOldDefaultValue));
    const bool ok = reg.writeString(u"", viewer);
    reg.closeKey();
    return ok;
}

// Offers to clear the engine's "Open in editor instead" option, then the tip.
void afterNotepadChosen(QWidget *owner)
{
    // -1 means there is no engine configuration, and the test for >= 0 below then skips the
    // question.
    const int32_t config = prg && prg->vol ? prg->vol->engineConfigHandle : -1;
    // The engine's entry points are pointers that can be null, so each one is tested before its
    // call.
    if (config >= 0 && pyx.PYXGetFlag && pyx.PYXGetFlag(config, id::kFlagsGeneral, id::kGeneralOpenInEditor) != 0) {
        if (box(owner, q(kDisableOptionText), kDisableOptionTitle, kQuestionBox, kDisableOptionInstruction) ==
            JyxID::kYes) {
            // The flag is cleared in the running configuration first, so that the write which
            // follows stores the new state.
            if (pyx.PYXSetFlag)
                pyx.PYXSetFlag(config, id::kFlagsGeneral, id::kGeneralOpenInEditor, 0);
            if (pyx.PYXWriteToRegistry)
                pyx.PYXWriteToRegistry(0, config, 0);
        }
    }
    // Comes after the question whatever its answer was. The tip flags go by address, so the port
    // can change the stored settings.
    if (CommandQueuePort *port = commandQueuePort(); port && prg && prg->ifc)
        port->showTip(q(kShiftTip), &prg->ifc->tipFlags, kTipViewSourceShift);
}

// Shared by the passes of one restore, over the main key and, where present, its Wow6432Node twin:
// quiet goes in, the other two come out.
struct RestoreState {
    bool quiet = false;
    // Tells the caller that the user has already had a message, so that no closing box follows it.
    bool boxShown = false;
    // Stays false when no pass finds a saved viewer.
    bool success = false;
};

// Puts one key's saved viewer back; deletes what is left empty.
void restoreViewSourceEditorKey(QWidget *owner, JyxRegistryExW &reg, const char16_t *key, const char16_t *parent,
                                RestoreState &state, bool secondPass)
{
    bool restored = false;
    if (reg.openKey(QStringView(key), false) && reg.valueExists(QStringView(kOldDefaultValue))) {
        StrStoreW saved;
        reg.readString(QStringView(kOldDefaultValue), saved, 0);
        // Clears the default value first so that its name is free for the rename below. A delete
        // that fails because there was no such value counts as done, hence the second test.
        restored = reg.deleteValue(u"") || !reg.valueExists(u"");
        // An empty saved text means there is no viewer to put back: the saved value is deleted
        // instead of renamed, which may leave the key empty for the clean-up at the end.
        if (!saved.isEmpty()) {
            reg.renameValue(QStringView(kOldDefaultValue), u"");
        } else {
            reg.deleteValue(QStringView(kOldDefaultValue));
            reg.openKey(QStringView(parent), false);
        }
        state.success = restored;
    } else if (!state.quiet && !secondPass) {
        // Reached on the first pass alone: a twin key without a saved viewer passes in silence, so
        // the user sees this box once at most.
        box(owner, q(kUnknownViewerText), kUnknownViewerTitle, kErrorBox, kUnknownViewerInstruction);
        state.boxShown = true;
    }
    reg.closeKey();
    // The key goes before its parent, since the parent can become empty only once the key is gone.
    // Keys that still hold something are kept.
    reg.deleteKeyIfEmpty(QStringView(key));
    reg.deleteKeyIfEmpty(QStringView(parent));
}

} // namespace

// Joins the install folder and the program name stored under valueName into path, and leaves the
// bare name in fileName. Both registry values must exist before either is read, so on failure
// neither output has been changed. With quiet set, the return value is the sole sign of failure.
bool GetPathFromRegistry(QWidget *owner, StrStoreW &fileName, StrStoreW &path, const char16_t *valueName, bool quiet)
{
    JyxRegistryExW reg;
    bool ok = reg.openKey(QStringView(kProgramKey), true);
    StrStoreW folder;
    if (ok && reg.valueExists(QStringView(kInstallDirValue)) && reg.valueExists(QStringView(valueName))) {
        reg.readString(QStringView(kInstallDirValue), folder, 0);
        reg.readString(QStringView(valueName), fileName, 0);
    } else {
        ok = false;
    }
    reg.closeKey();
    if (ok) {
        QString dir = folder.toQString();
        // The stored folder may end in a separator, and the join adds one: "/opt/quillox/" and
        // "tool" give "/opt/quillox/tool", not a doubled slash.
        removeTrailingSeparators(dir);
        path.setQString(dir + u'/' + fileName.toQString());
        return true;
    }
    if (!quiet)
        box(owner, q(kPathFailedText), kPathFailedTitle, kErrorBox, kFailedInstruction);
    return false;
}

// Finds the extension's type, or declares one of the program's own, and hangs the verb on it. The
// result is true when each step that was needed succeeded; a description that could not be set
// makes it false but does not keep the verb from being added.
bool addShellVerb(const QString &extension, const QString &caption, const QString &executable,
                  const QStringList &arguments, const QString &defaultClass, const QString &verbKey,
                  const QString &classDescription)
{
    qx::platform::DesktopAssociations desktop;
    bool ok = true;
    QString type = desktop.typeOfExtension(extension);
    if (!type.isEmpty()) {
        // A description that is already there is kept.
        if (desktop.typeDescription(type).isEmpty())
            ok = desktop.setOwnTypeDescription(type, classDescription);
    } else {
        ok = desktop.declareOwnType(q(kOwnTypePrefix) + defaultClass, extension, classDescription, true);
        // Asks the desktop again instead of assuming the declared name, so the verb goes to the
        // type the extension really has now.
        type = desktop.typeOfExtension(extension);
    }
    // Without a type there is nothing to attach the verb to.
    if (type.isEmpty())
        return false;
    // addVerb stands to the left of && so that it runs even when an earlier step has failed.
    return desktop.addVerb(type, {verbKey, caption, executable, arguments}) && ok;
}

// Asks first, then looks up the paths, writes the verbs and reports. Failed groups are shown by
// addAllVerbs as they occur, whatever showResult says; showResult governs the closing message.
void registerFileAssociations(QWidget *owner, bool offerLater, bool showResult)
{
    if (!askToAdd(owner, offerLater))
        return;
    StrStoreW validatorName, validatorPath, editorName, editorPath;
    // The && stops at the first path that is missing, so at most one path error is shown, and no
    // verb is written unless both entries exist.
    const bool pathsFound = GetPathFromRegistry(owner, validatorName, validatorPath, kValidatorExeValue) &&
                            GetPathFromRegistry(owner, editorName, editorPath, kEditorExeValue);
    uint32_t failed = 0;
    if (pathsFound) {
        failed = addAllVerbs(owner, validatorPath.toQString());
        refreshMimeDatabase();
    }
    // With showResult off, a finished run ends here in silence. Missing paths are still reported
    // when there is an owner window, and pass silently when there is none.
    if (!showResult && (pathsFound || !owner))
        return;
    // All 11 groups failing counts as failure. From 1 to 10 failed groups still give the success
    // text, with the note below added.
    if (!pathsFound || failed == kGroupCount) {
        box(owner, q(kAddFailedText), kErrorTitle, kErrorBox, kAddErrorInstruction);
        return;
    }
    QString text = q(kAddSuccessText);
    // One failed group reads "1 error", three read "3 errors"; the number counts groups, not
    // single verbs.
    if (failed > 0)
        text += u"\n\nNOTE: "_qs + QString::number(failed) + u" error"_qs + (failed == 1 ? u""_qs : u"s"_qs) +
                u" occurred so not all associations may have been added successfully."_qs;
    box(owner, text, kAddSuccessTitle, kInfoBox, kSuccessInstruction, kAddSuccessFooter);
}

// The result says whether the extension has a type at all. It does not say whether the verb was
// there, since what removeVerb returns is not looked at.
bool removeShellVerb(const QString &extension, const QString &verbKey, const QString &secondVerbKey)
{
    // Only the user's own associations exist here: the system-wide ones
    // belong to the distribution and are left alone.
    qx::platform::DesktopAssociations desktop;
    const QString type = desktop.typeOfExtension(extension);
    if (type.isEmpty())
        return false;
    desktop.removeVerb(type, verbKey);
    // An empty second key means that one verb is to be removed.
    if (!secondVerbKey.isEmpty())
        desktop.removeVerb(type, secondVerbKey);
    return true;
}

void removeFileAssociations(QWidget *owner, bool showResult)
{
    StrStoreW name, path;
    // The paths are not needed to remove anything; a quiet removal does not
    // complain about them either.
    bool ok = GetPathFromRegistry(owner, name, path, kValidatorExeValue, !showResult);
    // The lookup stands before && so that it runs even when the first one failed. A missing path
    // does not stop the removal, but it does lead to the "not all removed" message.
    ok = GetPathFromRegistry(owner, name, path, kEditorExeValue, !showResult) && ok;
    for (const RemovalRow &row : kRemovalRows) {
        for (const char16_t *ext : row.extensions) {
            // Runs before row.counts is looked at, so rows that do not count are removed as well.
            const bool found = removeShellVerb(q(ext), q(row.verb));
            if (row.counts)
                ok = found && ok;
        }
    }
    if (!showResult)
        return;
    if (ok)
        box(owner, q(kRemovedText), kRemovedTitle, kInfoBox, kSuccessInstruction);
    else
        box(owner, q(kNotRemovedText), kNotRemovedTitle, kInfoBox, kNotRemovedInstruction);
}

// Lets the user choose between the editor and Notepad, stores the matching executable as the
// view-source viewer, and after the Notepad choice offers the engine option that goes with it.
void setIEViewSourceEditor(QWidget *owner)
{
    JyxTDInfo info;
    // The order of the two buttons matters: the code below takes answer 100 as the first and 101
    // as the second.
    info.addCustomButton(kOpenInEditorButton);
    info.addCustomButton(kUseNotepadButton);
    // Takes the standard OK away, leaving the two custom buttons and Cancel.
    info.flags |= JyxTDInfo::kRemoveOk | JyxTDInfo::kAddCancel;
    info.setFooterInformation(kChooseViewerFooter, 0);
    const int32_t answer = JyxTaskDialogMBW(owner, kChooseViewerText, kChooseViewerTitle,
                                            JyxMB::kOk | JyxMB::kIconQuestion | JyxMB::kSetForeground,
                                            kChooseViewerInstruction, &info);
    // Cancel, or any other answer, ends here before a registry key is touched.
    if (answer != 100 && answer != 101)
        return;
    const bool notepad = answer == 101;

    MachineRegistry machine;
    JyxRegistryExW &reg = machine.reg;
    const bool twin = hasWow6432NodeKey(reg);
    StrStoreW name, viewer;
    // The && keeps the view-source key untouched when the executable's path cannot be found.
    bool ok = GetPathFromRegistry(owner, name, viewer, notepad ? kValidatorExeValue : kEditorExeValue) &&
              storeViewSourceEditor(reg, kViewSourceKey, viewer);
    // The twin is written after the main key has succeeded, and a failure here makes the whole
    // change count as failed.
    if (ok && twin)
        ok = storeViewSourceEditor(reg, kViewSourceKey64, viewer);
    if (!ok) {
        box(owner, q(kProblemText), kProblemTitle, kErrorBox, kProblemInstruction, kAdminFooter);
        return;
    }
    // The instruction line carries the whole message, so the content is left empty.
    box(owner, QString(), u"Quillox", kInfoBox, kViewerSetInstruction);
    if (notepad)
        afterNotepadChosen(owner);
}

// Asks unless quiet, restores the main key and then the twin if there is one, and shows one
// closing message at most. A quiet call shows nothing at all.
void restoreIEViewSourceEditor(QWidget *owner, bool quiet)
{
    if (!quiet && box(owner, q(kRestoreQuestion), kRestoreTitle, kQuestionBox, kRestoreInstruction, kRestoreFooter) !=
                      JyxID::kYes)
        return;
    MachineRegistry machine;
    RestoreState state;
    state.quiet = quiet;
    // The last argument marks the second pass. It is false here, so a missing saved viewer is
    // reported for this key.
    restoreViewSourceEditorKey(owner, machine.reg, kViewSourceKey, kViewSourceParentKey, state, false);
    if (hasWow6432NodeKey(machine.reg))
        restoreViewSourceEditorKey(owner, machine.reg, kViewSourceKey64, kViewSourceParentKey64, state, true);
    if (quiet || state.boxShown)
        return;
    if (state.success)
        box(owner, q(kViewerSetInstruction), kRestoredTitle, kInfoBox, kRestoredInstruction);
    else
        box(owner, q(kProblemText), kRestoreFailedTitle, kErrorBox, kRestoreFailedInstruction, kAdminFooter);
}

// True when the file is there. Otherwise it tells the user in the status bar and in a box and
// returns false, so a caller can simply stop.
bool checkLogFileExists(const QString &fileName)
{
    // An empty name counts as no log file and gets the same message.
    if (!fileName.isEmpty() && QFile::exists(fileName))
        return true;
    // The status text needs the main window; without it the box below is still shown. A
    // default-constructed QColor is invalid, so no particular colour is asked for.
    if (prg && prg->vol && prg->vol->mainWindowPort())
        prg->vol->mainWindowPort()->setStatusText(q(kNoLogText), QColor());
    box(mainFormWindow(), q(kNoLogText), kNoLogTitle, JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground,
        kNoLogInstruction);
    return false;
}

