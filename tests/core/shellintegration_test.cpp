// File-type verbs as desktop entries and MIME associations under the test's
// private XDG folders, their removal (also by "-x" at start-up and from the
// queue), the view-source editor values, and the engine log check.
#include "core/commandqueue.h"
#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "core/shellintegration.h"
#include "core/startup.h"
#include "platform/desktopassociations.h"
#include "platform/shellopen.h"
#include "qx_test.h"
#include "recording_responder.h"
#include "support/jyxregistryexw.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

using namespace qx::core::shell;
using qx::platform::DesktopAssociations;

// Fixture for tests that go through the global prg: SetUp builds a prgclass on its address and
// TearDown takes it down again. Files and registry values land in the folders QxTest prepares, so
// each test starts without verbs, associations or stored program paths and must put in place what
// it needs.
class ShellIntegrationTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it sets up the private folders; anything built before
        // it could still see the user's own ones.
        QxTest::SetUp();
        m_program = std::make_unique<prgclass>(&prg);
        // No desktop tool may run from a test.
        qx::platform::setProgramStarterForTests([this](const QString &program, const QStringList &args) {
            // Each start is noted as the program and its arguments joined by spaces. Returning
            // true lets the calling code go on as after a start that worked.
            started << program + u' ' + args.join(u' ');
            return true;
        });
    }
    void TearDown() override
    {
        // The starter captured this fixture, so it has to be taken out before the fixture is
        // destroyed; a later start would otherwise write into a dead list.
        qx::platform::setProgramStarterForTests({});
        m_program.reset();
        // The global pointer outlives the test. Clearing it keeps the next test from reaching the
        // object destroyed on the line before.
        prg = nullptr;
        QxTest::TearDown();
    }

    // Stores the three values from which the program paths are built: a folder and two file names.
    // The folder may end in a slash or not: "/opt/my quillox/" with "quillox" gives "/opt/my
    // quillox/quillox", and "/opt/q" with "quillox-edit" gives "/opt/q/quillox-edit".
    void storeProgramPaths(const QString &folder, const QString &validator, const QString &editor)
    {
        JyxRegistryExW reg;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // run on without stored paths and fail further down.
        ASSERT_TRUE(reg.openKey(QStringView(kProgramKey), true));
        reg.writeString(QStringView(kInstallDirValue), folder);
        reg.writeString(QStringView(kValidatorExeValue), validator);
        reg.writeString(QStringView(kEditorExeValue), editor);
        reg.closeKey();
    }

    static QString text(const QString &path) { return QString::fromUtf8(readFile(path)); }

    // Made per use: the XDG folders are the test's only after SetUp.
    static DesktopAssociations desktop() { return {}; }
    QStringList started;
    std::unique_ptr<prgclass> m_program;
};

// The whole expected entry, compared character by character, so the order of the keys counts too.
// The program path is quoted because its folder holds a space, while %f stays outside the quotes,
// where the desktop replaces it with the file. Plain text, .htaccess and Cold Fusion types are
// absent: they get the edit verb only.
const char *kValidateFile = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Validate with PYX Quillox Pro\n"
                            "Exec=\"/opt/my quillox/quillox\" -v %f\n"
                            "MimeType=text/html;application/xhtml+xml;text/css;text/vnd.wap.wml;application/x-asp;"
                            "application/x-php;text/x-quillox-shtmlfile;\n"
                            "NoDisplay=true\n"
                            "Terminal=false\n"
                            "X-Quillox-Verb=ValidatePYX\n";

TEST_F(ShellIntegrationTest, RegisteringWritesTheVerbsAndOwnTypes)
{
    qxtest::RecordingResponder boxes;
    // Only the question needs a scripted answer. The success message that follows is the second
    // box counted below.
    boxes.script(JyxID::kYes);
    // The folder holds a space to force quoting. The two program names differ so that the entries
    // show which one they use: both verbs run "quillox", told apart by -v and -o, and
    // "quillox-edit" appears in neither.
    storeProgramPaths(u"/opt/my quillox/"_qs, u"quillox"_qs, u"quillox-edit"_qs);
    // Another application's association stays as it is.
    QDir().mkpath(configDir());
    QFile other(desktop().mimeAppsPath());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Two kinds of foreign entry: a default for text/html, which must stay the default, and an
    // added association for text/css, to which ours must be appended rather than replace it.
    other.write("[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\ntext/css=gedit.desktop;\n");
    // Closing writes the buffered text to disk; the registration below would otherwise read an
    // empty or partial file.
    other.close();

    registerFileAssociations(nullptr, true, true);

    ASSERT_EQ(boxes.count(), 2) << boxes.last().content.toStdString();
    const BoxDescription ask = boxes.boxes().first();
    EXPECT_EQ(ask.title, u"Quillox: Add Associations To The Registry?"_qs);
    EXPECT_TRUE(ask.content.contains(u"'Add File ssociations to the Registry'"_qs));
    EXPECT_TRUE(ask.content.endsWith(u"Answering 'Yes' is recommended."_qs));
    EXPECT_EQ(boxes.last().title, u"Quillox: Success"_qs);
    EXPECT_EQ(boxes.last().content, u"The Quillox file associations were successfully added to the registry."_qs);

    EXPECT_EQ(text(desktop().desktopFilePath(u"ValidatePYX"_qs)), QString::fromUtf8(kValidateFile));
    const QString edit = text(desktop().desktopFilePath(u"EditPYX"_qs));
    EXPECT_TRUE(edit.contains(u"\nExec=\"/opt/my quillox/quillox\" -o %f\n"_qs)) << edit.toStdString();
    // The edit verb covers ten types, three more than the validate verb: plain text and our own
    // types for .htaccess and Cold Fusion files.
    EXPECT_TRUE(edit.contains(u"MimeType=text/html;application/xhtml+xml;text/css;text/vnd.wap.wml;text/plain;"
                              u"text/x-quillox-htaccessfile;application/x-asp;application/x-php;"
                              u"text/x-quillox-cfmlfile;text/x-quillox-shtmlfile;\n"_qs))
        << edit.toStdString();
    // Checks the merge as a whole. The text/css line keeps its place and its first entry,
    // gedit.desktop, and gains ours behind it; the other types follow as new lines in the same
    // section. Where a type has both verbs, validate stands before edit. The default for text/html
    // is untouched although the type also gets an added association.
    EXPECT_EQ(text(desktop().mimeAppsPath()),
              u"[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\n"
              u"text/css=gedit.desktop;quillox-validatepyx.desktop;quillox-editpyx.desktop;\n"
              u"text/html=quillox-validatepyx.desktop;quillox-editpyx.desktop;\n"
              u"application/xhtml+xml=quillox-validatepyx.desktop;quillox-editpyx.desktop;\n"
              u"text/vnd.wap.wml=quillox-validatepyx.desktop;quillox-editpyx.desktop;\n"
              u"text/plain=quillox-editpyx.desktop;\n"
              u"text/x-quillox-htaccessfile=quillox-editpyx.desktop;\n"
              u"application/x-asp=quillox-validatepyx.desktop;quillox-editpyx.desktop;\n"
              u"application/x-php=quillox-validatepyx.desktop;quillox-editpyx.desktop;\n"
              u"text/x-quillox-cfmlfile=quillox-editpyx.desktop;\n"
              u"text/x-quillox-shtmlfile=quillox-validatepyx.desktop;quillox-editpyx.desktop;\n"_qs);
    // Extensions without a type got ours, named after the class, with the
    // class description.
    EXPECT_EQ(desktop().typeOfExtension(u".htaccess"_qs), u"text/x-quillox-htaccessfile"_qs);
    EXPECT_EQ(desktop().typeDescription(u"text/x-quillox-htaccessfile"_qs), u"Web Server Config File"_qs);
    EXPECT_EQ(desktop().typeOfExtension(u".cfml"_qs), u"text/x-quillox-cfmlfile"_qs);
    EXPECT_EQ(desktop().typeOfExtension(u".shtm"_qs), u"text/x-quillox-shtmlfile"_qs);
    EXPECT_EQ(desktop().typeDescription(u"text/x-quillox-shtmlfile"_qs), u"Server Parsed HTML Document"_qs);
}

TEST_F(ShellIntegrationTest, AnOwnTypeWithADescriptionKeepsIt)
{
    // Declares the type under the very name that the class "cfmlfile" leads to, text/x-quillox-
    // plus the class, so that the verb added next meets a type that already has a description.
    ASSERT_TRUE(desktop().declareOwnType(u"text/x-quillox-cfmlfile"_qs, u".cfm"_qs, u"My CFML"_qs, true));
    EXPECT_TRUE(addShellVerb(u".cfm"_qs, u"&Edit"_qs, u"/bin/q"_qs, {u"-o"_qs, u"%f"_qs}, u"cfmlfile"_qs,
                             u"EditPYX"_qs, u"Cold Fusion Document"_qs));
    // The call above passed "Cold Fusion Document"; the description that was there first wins.
    EXPECT_EQ(desktop().typeDescription(u"text/x-quillox-cfmlfile"_qs), u"My CFML"_qs);
    // A second extension of the class joins the type.
    EXPECT_TRUE(addShellVerb(u".cfml"_qs, u"&Edit"_qs, u"/bin/q"_qs, {u"-o"_qs, u"%f"_qs}, u"cfmlfile"_qs,
                             u"EditPYX"_qs, u"Cold Fusion Document"_qs));
    EXPECT_EQ(desktop().typeOfExtension(u".cfml"_qs), u"text/x-quillox-cfmlfile"_qs);
}

// Program paths come from stored values and end up in a line-based file, so a path must neither
// start a line of its own nor break out of its quotes. One row is refused outright, the other is
// written with escapes.
TEST_F(ShellIntegrationTest, HostileTextsNeverReachTheFiles)
{
    struct Row {
        const char *name;
        QString program;
        bool ok;
        // The expected line has two layers of escaping. Quoting puts a backslash before a dollar
        // sign, backquote, double quote or backslash, and the desktop file format then doubles
        // every backslash. A dollar sign thus gets two backslashes in front, and a single
        // backslash becomes four. A percent sign is doubled, since a single one would start a
        // field code such as %f.
        QString exec;
    } rows[] = {
        {"line break in the path", u"/opt/q\nExec=/bin/sh"_qs, false, {}},
        {"shell characters are quoted", u"/opt/$(rm -rf ~)/q`x`\"\\%"_qs, true,
         u"Exec=\"/opt/\\\\$(rm -rf ~)/q\\\\`x\\\\`\\\\\"\\\\\\\\%%\" -v %f"_qs},
    };
    for (const Row &r : rows) {
        // Rows share one file name. Without the removal, a file from an earlier row or run could
        // answer for a row that wrote nothing.
        QFile::remove(desktop().desktopFilePath(u"ValidatePYX"_qs));
        EXPECT_EQ(addShellVerb(u".htm"_qs, u"&Validate"_qs, r.program, {u"-v"_qs, u"%f"_qs}, u"htmlfile"_qs,
                               u"ValidatePYX"_qs, u"HTML Document"_qs),
                  r.ok)
            << r.name;
        const QString file = text(desktop().desktopFilePath(u"ValidatePYX"_qs));
        // A refused path must leave no entry at all, not one with the line cut short; an accepted
        // one must give exactly one Exec line.
        EXPECT_EQ(file.count(u"Exec="_qs), r.ok ? 1 : 0) << r.name;
        if (r.ok) {
            // The added line break ties the check to the end of the line, so nothing may follow
            // the %f.
            EXPECT_TRUE(file.contains(r.exec + u'\n')) << r.name << "\n" << file.toStdString();
        }
    }
    // The extension and the type name are checked as well: one holds path parts that lead out of
    // the folder, the other a quote and a bracket that have no place in a type name.
    EXPECT_FALSE(desktop().declareOwnType(u"text/x-quillox-a"_qs, u"./../x"_qs, u"d"_qs, true));
    EXPECT_FALSE(desktop().declareOwnType(u"text/x-quillox-a\">"_qs, u".x"_qs, u"d"_qs, true));
}

// No paths are stored here, so the Yes is followed by the error about the registry instead of the
// success message. That makes two boxes, and neither an entry nor an association file may have
// been created on the way.
TEST_F(ShellIntegrationTest, MissingProgramPathsWriteNothing)
{
    qxtest::RecordingResponder boxes;
    boxes.script(JyxID::kYes);
    registerFileAssociations(nullptr, false, false);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: GetPathFromRegistry() Failed"_qs);
    EXPECT_FALSE(QFile::exists(desktop().desktopFilePath(u"ValidatePYX"_qs)));
    EXPECT_FALSE(QFile::exists(desktop().mimeAppsPath()));
    // Answering No asks nothing more.
    boxes.clear();
    boxes.script(JyxID::kNo);
    registerFileAssociations(nullptr, false, true);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ShellIntegrationTest, RemovingTakesOnlyOurEntries)
{
    qxtest::RecordingResponder boxes;
    storeProgramPaths(u"/opt/q"_qs, u"quillox"_qs, u"quillox"_qs);
    boxes.script(JyxID::kYes);
    registerFileAssociations(nullptr, false, false);
    ASSERT_TRUE(QFile::exists(desktop().desktopFilePath(u"EditPYX"_qs)));
    {
        // The inner block closes the file at its end, which puts the appended text on disk before
        // the removal reads it. The text is added after registering because it has to share the
        // file with our entries.
        QFile f(desktop().mimeAppsPath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[Default Applications]\ntext/html=firefox.desktop\n");
    }
    boxes.clear();
    removeFileAssociations(nullptr, true);
    EXPECT_FALSE(QFile::exists(desktop().desktopFilePath(u"ValidatePYX"_qs)));
    EXPECT_FALSE(QFile::exists(desktop().desktopFilePath(u"EditPYX"_qs)));
    // Our lines are gone but the heading they stood under stays, now empty, and the foreign
    // section behind it is unchanged.
    EXPECT_EQ(text(desktop().mimeAppsPath()), u"[Added Associations]\n[Default Applications]\ntext/html=firefox.desktop\n"_qs);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Success"_qs);
}

TEST_F(ShellIntegrationTest, MinusXRemovesTheVerbsAtStartAndFromTheQueue)
{
    qxtest::RecordingResponder boxes;
    storeProgramPaths(u"/opt/q"_qs, u"quillox"_qs, u"quillox"_qs);
    // Both ways must end in the same state. The verbs are registered anew in each pass because the
    // pass before removed them.
    for (const QString &via : {u"start"_qs, u"queue"_qs}) {
        boxes.script(JyxID::kYes);
        registerFileAssociations(nullptr, false, false);
        ASSERT_TRUE(QFile::exists(desktop().desktopFilePath(u"ValidatePYX"_qs))) << via.toStdString();
        boxes.clear();
        if (via == u"start") {
            prg->vol->commandLine.setQString(u"-x"_qs);
            // The start-up path reads the command line only as pending input, so the text and the
            // flag are set together, as a real start would leave them.
            prg->vol->commandLinePending = true;
            StartupServices services;
            // Both lookups report that nothing was found, which keeps the test independent of
            // other running programs and leaves the command to this process.
            services.findFirstInstance = [] { return QString(); };
            services.findOpenEngineDialog = [] { return nullptr; };
            bool stop = false;
            EXPECT_EQ(runStartupChecks(stop, services), kStartupCommandLineOperation);
            // The removal is the whole job of such a start: stop tells the caller not to go on and
            // open the program.
            EXPECT_TRUE(stop);
        } else {
            prg->vol->queueCommand(u"-x"_qs);
            processCommandQueue();
        }
        EXPECT_FALSE(QFile::exists(desktop().desktopFilePath(u"ValidatePYX"_qs))) << via.toStdString();
        EXPECT_FALSE(QFile::exists(desktop().desktopFilePath(u"EditPYX"_qs))) << via.toStdString();
        EXPECT_EQ(boxes.count(), 0) << via.toStdString() << " removes without a message";
    }
}

TEST_F(ShellIntegrationTest, ViewSourceEditorKeepsTheFirstViewerAndRestoresIt)
{
    qxtest::RecordingResponder boxes;
    storeProgramPaths(u"/opt/q"_qs, u"quillox"_qs, u"quillox-edit"_qs);
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(QStringView(kViewSourceKey), true));
    // The empty name addresses the key's default value, which is where the current viewer is kept.
    reg.writeString(u"", u"notepad.exe"_qs);
    reg.closeKey();
    // Setting the editor twice is the point of the test. On the second pass the current viewer is
    // already ours; saving it again would overwrite "notepad.exe" with "/opt/q/quillox-edit" and
    // the user's viewer could not be restored.
    for (int i = 0; i < 2; ++i) {
        boxes.script(100); // Open in Editor
        setIEViewSourceEditor(nullptr);
    }
    ASSERT_TRUE(reg.openKey(QStringView(kViewSourceKey), false));
    StrStoreW value, saved;
    reg.readString(u"", value, 0);
    reg.readString(QStringView(kOldDefaultValue), saved, 0);
    reg.closeKey();
    EXPECT_EQ(value.toQString(), u"/opt/q/quillox-edit"_qs);
    EXPECT_EQ(saved.toQString(), u"notepad.exe"_qs);

    boxes.clear();
    restoreIEViewSourceEditor(nullptr, true);
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_TRUE(reg.openKey(QStringView(kViewSourceKey), false));
    // Emptied so that the next comparison rests on a fresh read and not on the path read earlier.
    value.clear();
    reg.readString(u"", value, 0);
    EXPECT_EQ(value.toQString(), u"notepad.exe"_qs);
    // Restoring uses up the saved value. If it stayed, a later change of editor would take it for
    // the first viewer and keep an outdated one.
    EXPECT_FALSE(reg.valueExists(QStringView(kOldDefaultValue)));
    reg.closeKey();
}

TEST_F(ShellIntegrationTest, RestoringAnEmptySavedViewerDeletesTheKeys)
{
    qxtest::RecordingResponder boxes;
    storeProgramPaths(u"/opt/q"_qs, u"quillox"_qs, u"quillox-edit"_qs);
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(QStringView(kViewSourceKey), true));
    // The default value exists but is empty. The viewer saved from it is empty too, and restoring
    // that means removing the keys instead of writing an empty value back.
    reg.writeString(u"", u""_qs);
    reg.closeKey();
    boxes.script(101); // Use Notepad
    setIEViewSourceEditor(nullptr);
    ASSERT_TRUE(reg.keyExists(QStringView(kViewSourceKey)));
    boxes.clear();
    boxes.script(JyxID::kYes);
    restoreIEViewSourceEditor(nullptr, false);
    EXPECT_FALSE(reg.keyExists(QStringView(kViewSourceKey)));
    // The parent goes as well, so no empty key is left behind.
    EXPECT_FALSE(reg.keyExists(QStringView(kViewSourceParentKey)));
    // With false as second argument the restore speaks: first the question answered with Yes, then
    // the success message. The silent form in the test above shows none.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().title, u"Quillox: Source Viewer Restored"_qs);
    // A second restore finds nothing to restore.
    boxes.clear();
    boxes.script(JyxID::kYes);
    restoreIEViewSourceEditor(nullptr, false);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Restore Source Viewer Failed"_qs);
}

TEST_F(ShellIntegrationTest, AMissingLogFileIsToldAndAPresentOneFound)
{
    qxtest::RecordingResponder boxes;
    // Only the path is made here; the file itself is written further down, so the same name serves
    // for the missing and the present case.
    const QString log = tempPath(u"engine log.txt"_qs);
    EXPECT_FALSE(checkLogFileExists(log));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"Quillox: No Log File On Disk"_qs);
    EXPECT_EQ(boxes.last().content, u"There is currently no log file on disk."_qs);
    EXPECT_FALSE(checkLogFileExists(QString())) << "the engine named none";

    writeFile(u"engine log.txt"_qs, "log");
    EXPECT_TRUE(checkLogFileExists(log));
    // Both boxes come from the two failed checks, the missing file and the empty name. Finding the
    // file adds none.
    EXPECT_EQ(boxes.count(), 2);
}

} // namespace
