// The outside programs on the real main window: finding TopStyle and
// UltraEdit/UEStudio in the settings, saving the document first, and
// starting the program with the right arguments (a small script stands in
// for it, or the program starter records what would be started).
#include "documents/editor/editdocument.h"
#include "documentsfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/external/externalprograms.h"
#include "platform/registry.h"
#include "platform/shellopen.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <optional>

#include <Qsci/qsciscintilla.h>

namespace {

using qx::platform::Registry;
using qx::platform::RegistryRoot;
using qxtest::DocumentsTest;

// Ends with a backslash because appPath appends the program name directly.
constexpr const char16_t *kAppPaths = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr const char16_t *kOptionsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Options";

// Creates the key if needed and writes one string. An empty name addresses the key's default
// value, which is where App Paths keeps a program's path. A failed assertion leaves only this
// helper; the calling test goes on.
void writeValue(const QString &key, const QString &name, const QString &value)
{
    Registry registry(RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.openKey(key, true));
    ASSERT_TRUE(registry.writeString(name, value));
    registry.closeKey();
}

QString appPath(const char16_t *program) { return QString::fromUtf16(kAppPaths) + QString::fromUtf16(program); }

// One recorded start. The arguments stay a list, so a path with spaces can be told from two
// arguments.
struct Started {
    QString program;
    QStringList arguments;
};

// Adds a recorder for program starts to the documents fixture. Tests that call recordStarts launch
// nothing and read the started list; the others use the real starter.
class ExternalProgramsTest : public DocumentsTest {
protected:
    void TearDown() override
    {
        // The recorder is installed for the whole process and captures this fixture, so it must be
        // removed before the fixture is destroyed.
        qx::platform::setProgramStarterForTests({});
        DocumentsTest::TearDown();
    }
    // Records what would be started; result is the starter's answer.
    void recordStarts(bool result = true)
    {
        qx::platform::setProgramStarterForTests([this, result](const QString &program, const QStringList &args) {
            started.append({program, args});
            return result;
        });
    }
    fileinfoclass *openSaved(const QString &name, const QByteArray &text)
    {
        // Opening returns 0 on success, and the new document is then the current one. Any other
        // result gives a null pointer, which the callers assert on.
        return open(writeFile(name, text)) == 0 ? current() : nullptr;
    }
    void trigger(const char *name)
    {
        QAction *a = form->commands().action(name);
        // Qt may ignore trigger() on a disabled action. Enabling it first means these tests cover
        // the command itself and not its enabled state.
        a->setEnabled(true);
        a->trigger();
    }
    ExternalPrograms &external() { return form->externalPrograms(); }
    QList<Started> started;
};

// The lookup goes from the TopStyle.exe key to the Bradbury version value and then to
// TopStyle2.exe. An empty value moves on to the next place, while a missing key ends the search
// with no path.
TEST_F(ExternalProgramsTest, TopStyleIsFoundOnlyThroughItsFirstKey)
{
    ASSERT_TRUE(build());
    struct Row {
        const char *name;
        // nullopt and an empty string are different cases here: the first writes no key at all,
        // the second writes a key with an empty value.
        std::optional<QString> appPath, bradbury, appPath2; // nullopt: no key
        QString expected;
    };
    const Row rows[] = {
        {"first key gives the path", u"/opt/ts/a"_qs, u"/b"_qs, u"/c"_qs, u"/opt/ts/a"_qs},
        {"no first key: nothing, even with TopStyle2", std::nullopt, u"/b"_qs, u"/c"_qs, {}},
        {"empty first key: the Bradbury version value", u""_qs, u"/b"_qs, u"/c"_qs, u"/b"_qs},
        {"no Bradbury key: stop", u""_qs, std::nullopt, u"/c"_qs, {}},
        {"both empty: TopStyle2", u""_qs, u""_qs, u"/c"_qs, u"/c"_qs},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Removes what the previous row wrote; a key left over would answer where this row wants
        // none.
        Registry(RegistryRoot::CurrentUser).deleteKey(u"SOFTWARE"_qs);
        if (row.appPath)
            writeValue(appPath(u"TopStyle.exe"), QString(), *row.appPath);
        if (row.bradbury)
            writeValue(u"SOFTWARE\\Bradbury\\TopStyle"_qs, u"CurrentProVersion"_qs, *row.bradbury);
        if (row.appPath2)
            writeValue(appPath(u"TopStyle2.exe"), QString(), *row.appPath2);
        // A new object for each row starts without a path from the row before.
        ExternalPrograms programs(*form);
        programs.findTopStyle();
        EXPECT_EQ(programs.topStylePath(), row.expected);
    }
}

// Two sources compete: the App Paths entry of UEStudio and the UltraEditPath setting. The entry is
// found while the setting is absent, and the setting wins once a new object looks for both.
TEST_F(ExternalProgramsTest, UltraEditPathSettingWinsAndAFoundPathStays)
{
    ASSERT_TRUE(build());
    writeValue(appPath(u"uestudio.exe"), QString(), u"/opt/ue/uestudio"_qs);
    {
        ExternalPrograms programs(*form);
        programs.findUltraEdit();
        EXPECT_EQ(programs.ultraEditPath(), u"/opt/ue/uestudio"_qs);
        // Found once, never looked up again in this run.
        writeValue(QString::fromUtf16(kOptionsKey), u"UltraEditPath"_qs, u"/usr/bin/uex"_qs);
        programs.findUltraEdit();
        EXPECT_EQ(programs.ultraEditPath(), u"/opt/ue/uestudio"_qs);
    }
    // The App Paths entry is still there, so this result shows the order of preference and not
    // just the only value available.
    ExternalPrograms programs(*form);
    programs.findUltraEdit();
    EXPECT_EQ(programs.ultraEditPath(), u"/usr/bin/uex"_qs);
}

TEST_F(ExternalProgramsTest, UltraEditStartsOnTheSavedFile)
{
    // A script stands in for the editor and writes down its arguments.
    const QString out = tempPath(u"args.txt"_qs);
    // The script writes to a temporary name and renames it at the end. The test waits only for the
    // file to exist, so it must not appear before all arguments are in it.
    const QString script =
        writeFile(u"uex.sh"_qs, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" " +
                                    QFile::encodeName(out) + "\n");
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeValue(QString::fromUtf16(kOptionsKey), u"UltraEditPath"_qs, script);
    ASSERT_TRUE(build());
    fileinfoclass *doc = openSaved(u"my page.html"_qs, "<p>x</p>\n");
    ASSERT_TRUE(doc);
    form->commands().menu(cmd::Tools1)->aboutToShow();
    EXPECT_TRUE(form->commands().action(cmd::EditWithUltraEdit)->isVisible());
    trigger(cmd::EditWithUltraEdit);
    // The script runs as a separate process, so its output is polled for, up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 20000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file name contains a space. Had the path been split, the script would have written two
    // lines instead of this one.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), doc->path.toQString() + u'\n');
    EXPECT_EQ(boxes.count(), 0);
}

// A style sheet is passed as "/v" followed by its path. For a page the path is joined to "/o:" in
// one argument and comes before "/v".
TEST_F(ExternalProgramsTest, TopStyleArgumentsFollowTheDocumentType)
{
    writeValue(appPath(u"TopStyle.exe"), QString(), u"/opt/topstyle"_qs);
    ASSERT_TRUE(build());
    recordStarts();
    QMenu *validate = form->commands().menu(cmd::ValidateMenu);
    validate->aboutToShow();
    QAction *item = form->commands().action(cmd::ValidateStyleSheetwithTopStyle1);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->statusTip(), QString::fromUtf16(ExternalPrograms::kTopStyleHint));

    fileinfoclass *css = openSaved(u"site.css"_qs, "p { color: red }\n");
    ASSERT_TRUE(css);
    trigger(cmd::ValidateStyleSheetwithTopStyle1);
    fileinfoclass *page = openSaved(u"page.html"_qs, "<p>x</p>\n");
    ASSERT_TRUE(page);
    trigger(cmd::ValidateStyleSheetwithTopStyle1);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0].program, u"/opt/topstyle"_qs);
    EXPECT_EQ(started[0].arguments, (QStringList{u"/v"_qs, css->path.toQString()}));
    EXPECT_EQ(started[1].arguments, (QStringList{u"/o:"_qs + page->path.toQString(), u"/v"_qs}));
}

// No TopStyle value is written to the registry here, so the lookup made for the menu finds
// nothing.
TEST_F(ExternalProgramsTest, WithoutTopStyleTheValidateMenuHasNoItem)
{
    ASSERT_TRUE(build());
    form->commands().menu(cmd::ValidateMenu)->aboutToShow();
    EXPECT_FALSE(form->commands().action(cmd::ValidateStyleSheetwithTopStyle1)->isVisible());
}

// Covers both ways to a saved file: the question, declined here through its second button, and the
// silent save when the option is on.
TEST_F(ExternalProgramsTest, AnUnsavedDocumentIsSavedOrNotHandedOver)
{
    writeValue(QString::fromUtf16(kOptionsKey), u"UltraEditPath"_qs, u"/opt/uex"_qs);
    ASSERT_TRUE(build());
    recordStarts();
    // The blank start-up document has no file: the question, and declining
    // ends the command silently.
    boxes.script(JyxID::kFirstCustom + 1);
    trigger(cmd::EditWithUltraEdit);
    ASSERT_EQ(boxes.count(), 1);
    const BoxDescription ask = boxes.last();
    EXPECT_EQ(ask.title, u"PYX Quillox: Save Document Now?"_qs);
    EXPECT_EQ(ask.instruction, u"Save document now?"_qs);
    // Only the end is compared, since the text before it depends on the document.
    EXPECT_TRUE(ask.content.endsWith(
        u" must be saved before editing in UltraEdit.\n\nDo you want to save this document now?"_qs));
    EXPECT_EQ(ask.footer, u"Automatic saving can be enabled in the Editor Options so that this question is not asked."_qs);
    EXPECT_EQ(captions(ask), (QStringList{u"&Save"_qs, u"Do&n't Save"_qs}));
    EXPECT_TRUE(started.isEmpty());

    // With the save-before-viewing option a modified file is saved without a
    // question, then handed over.
    fileinfoclass *doc = openSaved(u"edit.html"_qs, "<p>x</p>\n");
    ASSERT_TRUE(doc);
    doc->document->insertText(0, u"<p>more</p>\n"_qs);
    ASSERT_TRUE(doc->isModified());
    // Set only now, because with this option on the first half would not have been asked its
    // question.
    prg->cfg->editorFlags |= 0x800;
    boxes.clear();
    trigger(cmd::EditWithUltraEdit);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(doc->isModified());
    QFile saved(doc->path.toQString());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<p>more</p>"));
    // Exactly one start in the whole test: the declined command added none.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].arguments, QStringList{doc->path.toQString()});
}

// Separates two failures: no program configured at all, and a configured program that cannot be
// started.
TEST_F(ExternalProgramsTest, MissingOrFailingProgramsAreReported)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openSaved(u"a.html"_qs, "<p>x</p>\n"));
    // No UltraEdit anywhere: the Tools menu hides the item, the command says why.
    form->commands().menu(cmd::Tools1)->aboutToShow();
    EXPECT_FALSE(form->commands().action(cmd::EditWithUltraEdit)->isVisible());
    trigger(cmd::EditWithUltraEdit);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"Quillox: UltraEdit/UEStudio Not Found"_qs);
    EXPECT_EQ(boxes.last().instruction, u"A required program was not found."_qs);
    EXPECT_TRUE(boxes.last().content.startsWith(u"This feature requires UltraEdit or UEStudio."_qs));
    EXPECT_TRUE(boxes.last().footer.contains(u"href="_qs));

    // A program that does not start: the error box names it.
    writeValue(QString::fromUtf16(kOptionsKey), u"UltraEditPath"_qs, tempPath(u"no-such-program"_qs));
    boxes.clear();
    // recordStarts is not called in this test, so the real starter is given a path at which there
    // is no program, and the error comes from that attempt.
    trigger(cmd::EditWithUltraEdit);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Could Not Open With UltraEdit/UEStudio"_qs);
    EXPECT_EQ(boxes.last().content, u"An error occurred opening this document with \""_qs +
                                        tempPath(u"no-such-program"_qs) + u"\"."_qs);
    EXPECT_EQ(boxes.last().instruction, u"Can't open document."_qs);
}

} // namespace
