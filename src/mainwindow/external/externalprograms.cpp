// TopStyle and UltraEdit/UEStudio: finding them, saving the document first
// and starting them on its file.
#include "mainwindow/external/externalprograms.h"

#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/tpyxqeform.h"
#include "platform/registry.h"
#include "platform/shellopen.h"

#include <optional>

using formdocs::askBox;
using formdocs::quotedName;
using qx::platform::Registry;
using qx::platform::RegistryRoot;

namespace {

// The Windows machine-wide keys: the registry layer has no machine tree, so
// they are kept under the user's own root with the same paths.
constexpr const char16_t *kAppPaths = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// The order matters to findTopStyle: the first name is read at the start, the second only after
// kBradburyKey has been read and gave an empty path.
constexpr const char16_t *kTopStyleKeys[] = {u"TopStyle.exe", u"TopStyle2.exe"};
constexpr const char16_t *kBradburyKey = u"SOFTWARE\\Bradbury\\TopStyle";
constexpr const char16_t *kBradburyValue = u"CurrentProVersion";
// The order is the preference: with several of these programs installed, the first one whose key
// holds a path is used.
constexpr const char16_t *kUltraEditKeys[] = {u"uedit64.exe", u"uestudio.exe", u"Uedit32.exe"};
constexpr const char16_t *kOptionsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Options";
constexpr const char16_t *kUltraEditValue = u"UltraEditPath";

constexpr uint32_t kOptionSaveBeforeViewing = 0x800;
// The one answer that makes askSaveBeforeExternal save; with any other answer the document stays
// as it is.
constexpr int kAnswerSave = JyxID::kFirstCustom;

// Closes a sentence put together in askSaveBeforeExternal: the quoted name, " must be saved", the
// caller's reason, then this tail. The reasons therefore begin with a space and carry no full
// stop.
constexpr const char16_t *kSaveQuestionTail = u".\n\nDo you want to save this document now?";
constexpr const char16_t *kSaveTitle = u"PYX Quillox: Save Document Now?";
constexpr const char16_t *kSaveInstruction = u"Save document now?";
constexpr const char16_t *kSaveFooter =
    u"Automatic saving can be enabled in the Editor Options so that this question is not asked.";
constexpr const char16_t *kTopStyleReason = u" before validating in TopStyle";
constexpr const char16_t *kTopStyleFailed = u"An error occurred validating this document with TopStyle.";
constexpr const char16_t *kTopStyleFailedTitle = u"PYX Quillox: Could Not Validate Document";
constexpr const char16_t *kTopStyleFailedInstruction = u"Can't check document.";
constexpr const char16_t *kUltraEditReason = u" before editing in UltraEdit";
constexpr const char16_t *kUltraEditFailed = u"An error occurred opening this document with ";
constexpr const char16_t *kUltraEditFailedTitle = u"PYX Quillox: Could Not Open With UltraEdit/UEStudio";
constexpr const char16_t *kUltraEditFailedInstruction = u"Can't open document.";
constexpr const char16_t *kUltraEditMissing =
    u"This feature requires UltraEdit or UEStudio. Neither were found on this system.\n\nUltraEdit is a text, HEX, "
    u"HTML, and programmer's editor with integrated support for PYX Quillox. UEStudio includes all the features of "
    u"UltraEdit plus more.";
constexpr const char16_t *kUltraEditMissingTitle = u"Quillox: UltraEdit/UEStudio Not Found";
constexpr const char16_t *kUltraEditMissingInstruction = u"A required program was not found.";
constexpr const char16_t *kUltraEditFooter =
    u"UltraEdit and UEStudio are available from <a href=\"https://www.ultraedit.com/\">www.ultraedit.com</a>.";

QString q(const char16_t *text) { return QString::fromUtf16(text); }

// The value of a key (the default value for an empty name); nullopt when
// the key cannot be opened, an empty text when the value is missing.
std::optional<QString> readKeyValue(const QString &path, const QString &name)
{
    Registry registry(RegistryRoot::CurrentUser);
    // The two kinds of failure stay apart here because findTopStyle stops at a key that cannot be
    // opened but goes on after an empty value.
    if (!registry.openKeyReadOnly(path))
        return std::nullopt;
    return registry.readString(name).value_or(QString());
}

QString appPath(const char16_t *program) { return q(kAppPaths) + q(program); }

// Both tests are needed: a new, untouched document is not modified but has no file that another
// program could open.
bool savedFile(const fileinfoclass *doc) { return doc->hasDiskFile && !doc->isModified(); }

} // namespace

// prg->vol is read only once the form is running, as the && stops at the first false.
bool ExternalPrograms::ready() const { return m_form.running() && prg->vol->mainWindowReady; }

void ExternalPrograms::findTopStyle()
{
    // Only a found path is kept. After a failed search the member is still empty, so the next
    // command searches again.
    if (!m_topStyle.isEmpty())
        return;
    // Each later key is read only when the earlier ones exist and gave no path.
    std::optional<QString> path = readKeyValue(appPath(kTopStyleKeys[0]), QString());
    // Without the first key the search ends at once, and neither kBradburyKey nor the second
    // program name is tried.
    if (!path)
        return;
    if (path->isEmpty()) {
        path = readKeyValue(q(kBradburyKey), q(kBradburyValue));
        if (!path)
            return;
    }
    if (path->isEmpty())
        path = readKeyValue(appPath(kTopStyleKeys[1]), QString());
    // A last key that cannot be opened counts like an empty value: the path stays empty.
    m_topStyle = path.value_or(QString());
}

void ExternalPrograms::findUltraEdit()
{
    if (!m_ultraEdit.isEmpty())
        return;
    // The program's own setting comes before the App Paths keys, so a path stored there wins over
    // an installed copy. Unlike in findTopStyle, a key that cannot be opened counts as empty and
    // the search goes on.
    m_ultraEdit = readKeyValue(q(kOptionsKey), q(kUltraEditValue)).value_or(QString());
    for (const char16_t *program : kUltraEditKeys) {
        // Tested before each read, so a path found in the setting or in the previous round is
        // never overwritten by a later key.
        if (!m_ultraEdit.isEmpty())
            return;
        m_ultraEdit = readKeyValue(appPath(program), QString()).value_or(QString());
    }
}

bool ExternalPrograms::askSaveBeforeExternal(QObject * /*sender*/, fileinfoclass *doc, const QString &reason)
{
    if (!doc)
        return false;
    // A document already saved passes without a question or another write.
    if (savedFile(doc))
        return true;
    if (prg->cfg->editorFlags & kOptionSaveBeforeViewing) {
        m_form.saveFileTab(nullptr, doc, QString(), 0);
        // The document's state decides, not the save call: if the save did not go through, the
        // document is still modified or without a file, and the caller must not start the program.
        return savedFile(doc);
    }
    JyxTDInfo info;
    info.flags |= JyxTDInfo::kSaveButtons | JyxTDInfo::kNoCancel;
    info.setFooterInformation(kSaveFooter, 0);
    const int answer = askBox(&m_form, quotedName(doc) + u" must be saved"_qs + reason + q(kSaveQuestionTail),
                              q(kSaveTitle), JyxMB::kIconQuestion, q(kSaveInstruction), &info);
    if (answer == kAnswerSave)
        m_form.saveFileTab(nullptr, doc, QString(), 0);
    // Covers both answers: declining leaves an unsaved document unsaved and gives false, and so
    // does a save that did not succeed.
    return savedFile(doc);
}

QStringList ExternalPrograms::topStyleArguments(int32_t documentType, const QString &path)
{
    // The path is joined to "/o:" in one list element: for "my page.htm" the list is "/o:my
    // page.htm" and "/v", so the space does not split it.
    if (documentType == doctype::kHtml)
        return {u"/o:"_qs + path, u"/v"_qs};
    return {u"/v"_qs, path};
}

fileinfoclass *ExternalPrograms::savedCurrentDocument(const QString &reason)
{
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    // The null test comes first so that having no current document ends the command quietly, with
    // no question asked.
    if (!doc || !askSaveBeforeExternal(nullptr, doc, reason))
        return nullptr;
    return doc;
}

void ExternalPrograms::ValidateStyleSheetwithTopStyle1Click()
{
    if (!ready())
        return;
    findTopStyle();
    fileinfoclass *doc = savedCurrentDocument(q(kTopStyleReason));
    if (!doc)
        return;
    // Read only after savedCurrentDocument has returned, since saving a new document is what gives
    // it a file.
    const QString path = doc->path.toQString();
    if (qx::platform::startProgram(m_topStyle, topStyleArguments(doc->getType(), path)))
        return;
    m_form.showMessageBox(q(kTopStyleFailed), q(kTopStyleFailedTitle), 1, q(kTopStyleFailedInstruction), QString());
}

void ExternalPrograms::EditWithUltraEditClick()
{
    if (!ready())
        return;
    // Repeated on each click until a path is known, so a program installed meanwhile is found
    // without a restart.
    findUltraEdit();
    // Checked before the document is touched: nobody is asked to save for a program that was not
    // found.
    if (m_ultraEdit.isEmpty()) {
        JyxTDInfo info;
        info.setFooterInformation(kUltraEditFooter, 2);
        askBox(&m_form, q(kUltraEditMissing), q(kUltraEditMissingTitle), JyxMB::kOk | JyxMB::kIconInformation,
               q(kUltraEditMissingInstruction), &info);
        return;
    }
    fileinfoclass *doc = savedCurrentDocument(q(kUltraEditReason));
    if (!doc)
        return;
    if (qx::platform::startProgram(m_ultraEdit, {doc->path.toQString()}))
        return;
    // The message names the path that was tried, which shows whether it came from a wrong setting.
    m_form.showMessageBox(q(kUltraEditFailed) + u'"' + m_ultraEdit + u"\"."_qs, q(kUltraEditFailedTitle), 1,
                          q(kUltraEditFailedInstruction), QString());
}
