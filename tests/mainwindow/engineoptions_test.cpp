// The Options menu's engine switches and configuration commands on real
// widgets with the real engine: the engine's flag words are the only state,
// the configuration is loaded, saved, cleaned and reset through the engine's
// own windows (answered here), and the side files open in tabs.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/options/engineoptions.h"
#include "mainwindow/tpyxqeform.h"
#include "file_dialog_answer.h"
#include "formfixture.h"
#include "modal_answer.h"
#include "tools/tjyxtipform.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>

namespace id = qx::engine::id;

namespace {

// One engine switch: the menu command that flips it, the flag word it lives in and its bit within
// that word, both passed unchanged to PYXGetFlag and PYXSetFlag.
struct SwitchRow {
    const char *command;
    int32_t word;
    uint32_t mask;
};
// Several rows share the mask 0x1 and differ only in their word, so it takes word and mask
// together to identify a switch.
constexpr SwitchRow kSwitches[] = {
    {cmd::OptionsEnableAccessibilityChecking, 1021, 0x100000}, {cmd::OptionsEnableCSSChecking, 1022, 0x1},
    {cmd::OptionsEnableHTMLTidy, 1029, 0x1},                   {cmd::OptionsEnableJavaScript, 1032, 0x10000},
    {cmd::OptionsEnableJSHint, 1042, 0x1},                     {cmd::OptionsEnableJSLint, 1037, 0x1},
    {cmd::OptionsEnableMobile, 1040, 0x10000},                 {cmd::OptionsEnableNsgmls, 1030, 0x1},
    {cmd::OptionsEnablePHP, 1031, 0x1},                        {cmd::OptionsEnableExtendedMessages, 1001, 0x200},
};

// Replaces PYXGetFlag to make every flag query fail, whatever configuration, word or mask is asked
// for.
int32_t failingGetFlag(int32_t, int32_t, uint32_t) { return id::kUnknownId; }

// The two recorders below are plain functions without an object to write to, so they log here. The
// vector outlives a test, which is why it is cleared before use.
std::vector<int32_t> g_calls;
// Logs the requested page and reports success without opening a window.
int32_t recordOptions(intptr_t, int32_t, int32_t page)
{
    g_calls.push_back(page);
    return 1;
}
// Logs -100 in place of a page number, so one vector shows both which window was asked for and in
// what order: {0, -100} is options page 0, then the editor.
int32_t recordEditor(intptr_t, int32_t, int32_t)
{
    g_calls.push_back(-100);
    return 1;
}

// Builds a small configuration file with one mode per name, in the given order and with duplicates
// kept. Names go in unescaped, so they must not contain quotes or backslashes. An empty list gives
// "modes": [].
QByteArray configWithModes(std::initializer_list<const char *> names)
{
    QByteArray text = "{\"format\": \"pyxvalidator-configuration\", \"version\": \"17.0400\", \"modes\": [";
    bool first = true;
    for (const char *name : names) {
        // The comma goes before each entry except the first, so {"A", "B"} yields two objects with
        // one comma between them and none at the end.
        text += (first ? "" : ",") + QByteArray("{\"name\": \"") + name + "\", \"report\": [\"error\"]}";
        first = false;
    }
    return text + "]}";
}

// Runs against the real engine through the global entry point table pyx. Tests may overwrite
// single entries of that table; the copy in m_saved puts them back, within a test or at its end.
class EngineOptionsTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        ASSERT_TRUE(buildForm());
        m_saved = pyx;
    }
    void TearDown() override
    {
        // If buildForm failed, SetUp returned before taking the copy and m_saved is still all
        // null. Restoring it then would wipe the table instead of repairing it.
        if (m_saved.PYXGetFlag)
            pyx = m_saved;
        // The base class tears the form down last, when the real entry points are in place again.
        FormTest::TearDown();
    }
    // SetUp leaves this idle pass out on purpose of the tests: the engine windows and the reset do
    // nothing until it has run, and one test checks exactly that.
    void ready() { form->idlePass(); }
    int32_t cfg() const { return currentEngineConfiguration(); }
    QAction *action(const char *name) const { return form->commands().action(name); }
    QMenu *menu(const char *name) const { return form->commands().menu(name); }
    // Only a positive answer counts as on, so zero or a negative error code reads as off.
    bool engineFlag(int32_t word, uint32_t mask) const { return pyx.PYXGetFlag(cfg(), word, mask) > 0; }
    int32_t modeCount() const { return pyx.PYXGetIntegerEZ(cfg(), id::kCfgModeCount); }
    QString configurationFile() const { return QString::fromUtf16(pyx.PYXGetStringW(cfg(), id::kCfgFilePath)); }
    // Answers the engine's next file dialog with path ("" cancels).
    std::unique_ptr<qxtest::ModalAnswer<QFileDialog>> chooseFile(const QString &path)
    {
        // The caller must keep the returned object alive while it triggers the command, hence the
        // small blocks around its uses. The path is captured by value because the handler runs
        // after this function has returned.
        return std::make_unique<qxtest::ModalAnswer<QFileDialog>>([path](QFileDialog *files) {
            if (path.isEmpty()) {
                files->reject();
                return;
            }
            qxtest::answerFileDialog(*files, path);
        });
    }

    EngineEntryPoints m_saved{};
};

// Checks both directions for each switch: a click must change the engine's bit, and a bit changed
// directly in the engine must show in the menu.
TEST_F(EngineOptionsTest, SwitchesWriteTheEngineAndTheMenuShowsTheEngine)
{
    QMenu *engine = menu(cmd::OptionsValidatorEngineOptions);
    for (const SwitchRow &row : kSwitches) {
        SCOPED_TRACE(row.command);
        QAction *item = action(row.command);
        const bool was = engineFlag(row.word, row.mask);
        // The marks are refreshed when the menu is about to show, so the signal is emitted by hand
        // and no menu has to open on screen.
        emit engine->aboutToShow();
        EXPECT_EQ(item->isChecked(), was);
        item->trigger();
        EXPECT_EQ(engineFlag(row.word, row.mask), !was);
        item->trigger();
        EXPECT_EQ(engineFlag(row.word, row.mask), was) << "twice: as it was";
        // Changed behind the menu's back: the next opening shows the engine.
        pyx.PYXSetFlag(cfg(), row.word, row.mask, was ? 0 : 1);
        emit engine->aboutToShow();
        EXPECT_EQ(item->isChecked(), !was);
        // Puts the bit back, so that each row leaves the engine as it found it.
        pyx.PYXSetFlag(cfg(), row.word, row.mask, was ? 1 : 0);
    }
    EXPECT_FALSE(action(cmd::OptionsEnableJavaScript)->isVisible()) << "hidden, still bound";
    EXPECT_TRUE(form->commands().isBound(cmd::OptionsEnableJavaScript));

    // A failed read is shown as off.
    pyx.PYXSetFlag(cfg(), id::kFlagsCss, id::kCssOn, 1);
    // The CSS bit was just switched on in the engine, so an unchecked item can only come from the
    // failed read.
    pyx.PYXGetFlag = failingGetFlag;
    emit engine->aboutToShow();
    EXPECT_FALSE(action(cmd::OptionsEnableCSSChecking)->isChecked());
    pyx = m_saved;

    // The submenu ends with the Validate All option, the options dialog and
    // the Default Validation Mode submenu, which is there once.
    QStringList captions;
    // The menu has been opened 21 times by now, twice for each of the ten rows and once for the
    // failed read. A submenu added at each opening would therefore be counted more than once.
    for (QAction *a : engine->actions())
        captions << (a->isSeparator() ? u"-"_qs : a->text());
    emit engine->aboutToShow();
    EXPECT_EQ(captions.count(u"Default &Validation Mode"_qs), 1);
    EXPECT_EQ(captions.last(), u"Default &Validation Mode"_qs);
    EXPECT_TRUE(captions.contains(u"Validator Engine &Options..."_qs));
}

// Uses linkCheckSuppressed as the trace of an automatic link check, going offline and back online
// once with the option off and once with it on.
TEST_F(EngineOptionsTest, OfflineModeFlipsAndLeavingItChecksLinksOnlyWhenAutomatic)
{
    ready();
    fileinfoclass *doc = openText(u"page.html"_qs, "<!DOCTYPE html><title>t</title><p>x\n");
    ASSERT_TRUE(doc);
    // Starts online, so the first click in each round goes offline and the second comes back.
    pyx.PYXSetFlag(cfg(), id::kFlagsNetwork, id::kNetworkOffline, 0);
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        // Bit 0x800000 of flags2 is the automatic check; the other bits of the word are kept.
        prg->ifc->flags2 = automatic ? (prg->ifc->flags2 | 0x800000) : (prg->ifc->flags2 & ~0x800000u);
        trigger(cmd::OptionsOfflineMode);
        EXPECT_TRUE(engineFlag(id::kFlagsNetwork, id::kNetworkOffline));
        emit menu(cmd::Options)->aboutToShow();
        EXPECT_TRUE(action(cmd::OptionsOfflineMode)->isChecked());
        // Cleared while offline, so a mark found after the next click was set by going online and
        // not by opening the file or by the round before.
        doc->linkCheckSuppressed = false;
        trigger(cmd::OptionsOfflineMode);
        EXPECT_FALSE(engineFlag(id::kFlagsNetwork, id::kNetworkOffline));
        // The automatic check marks the document it starts for.
        EXPECT_EQ(doc->linkCheckSuppressed, automatic);
    }
    // A failed read counts as online: the click goes offline.
    pyx.PYXGetFlag = failingGetFlag;
    // The second round ended online, which makes the offline result below the work of this click.
    trigger(cmd::OptionsOfflineMode);
    // The real read has to be back before the next check, because engineFlag goes through the same
    // entry point.
    pyx = m_saved;
    EXPECT_TRUE(engineFlag(id::kFlagsNetwork, id::kNetworkOffline));
}

// Each row points at the live settings word, so the test changes the settings without the commands
// and only the menu opening can carry the change to the marks. Word wrap and wrap at margin share
// flags1, so each bit is set or cleared without touching its neighbours.
TEST_F(EngineOptionsTest, OptionsMenuMarksFollowTheSettingsAtEveryOpening)
{
    const struct {
        const char *command;
        uint32_t *word;
        uint32_t bit;
    } rows[] = {
        {cmd::OptionsLiveSpell, &prg->ifc->flags3, 0x80},
        {cmd::OptionsSyntaxHighlighting, &prg->cfg->editorFlags, 0x200000},
        {cmd::OptionsWordWrap, &prg->ifc->flags1, 0x2},
        {cmd::OptionsWrapAtMargin, &prg->ifc->flags1, 0x200000},
    };
    for (const bool set : {true, false}) {
        for (const auto &row : rows)
            *row.word = set ? (*row.word | row.bit) : (*row.word & ~row.bit);
        emit menu(cmd::Options)->aboutToShow();
        for (const auto &row : rows)
            EXPECT_EQ(action(row.command)->isChecked(), set) << row.command;
    }
}

// SetUp runs no idle pass, so the form starts out not ready. The same two window commands are
// triggered before and after ready(), and only the second round may reach the recorders.
TEST_F(EngineOptionsTest, EngineWindowsAndResetWaitUntilTheProgramIsReady)
{
    pyx.PYXOpenValidatorOptions = recordOptions;
    pyx.PYXOpenConfigurationEditor = recordEditor;
    g_calls.clear();
    for (const char *name : {cmd::OptionsValidatorEngineOptions2, cmd::TBXItem3, cmd::SettingsHTMLConfigReset1})
        action(name)->trigger();
    EXPECT_TRUE(g_calls.empty()) << "before the first idle stage nothing opens";
    // The reset calls neither recorder, so it is judged by the status text: the canceled message
    // would mean it had got as far as asking its question.
    EXPECT_NE(status(), QString::fromUtf16(EngineOptions::kResetCanceled));
    ready();
    trigger(cmd::OptionsValidatorEngineOptions2);
    trigger(cmd::TBXItem3);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{0, -100}));
}

// Follows the configuration's file path and mode count through a damaged load, a good load, a save
// under a new name and a cancelled save.
TEST_F(EngineOptionsTest, LoadAndSaveAsGoThroughTheEnginesFileDialogs)
{
    ready();
    const QString before = configurationFile();
    const int32_t builtIn = modeCount();
    const QString mine = writeFile(u"mine.pyxcfg"_qs, configWithModes({"Mine", "Also mine"}));
    // The text breaks off inside the "modes" key, so it cannot be parsed as JSON although it
    // begins like a configuration.
    const QString damaged = writeFile(u"damaged.pyxcfg"_qs, "{\"format\": \"pyxvalidator-configuration\", \"mo");

    // A damaged file: the engine says why and the configuration stays.
    QString complaint;
    {
        auto answer = chooseFile(damaged);
        // Both answers are armed for one command: the first takes the file dialog, this one the
        // message box that follows when the load fails. Their dialog types keep them apart.
        qxtest::ModalAnswer<QMessageBox> warning([&](QMessageBox *box) {
            complaint = box->text();
            box->accept();
        });
        trigger(cmd::SettingsHTMLConfigLoad1);
        EXPECT_TRUE(warning.answered());
    }
    EXPECT_TRUE(complaint.contains(u"damaged"_qs)) << complaint.toStdString();
    EXPECT_EQ(modeCount(), builtIn);
    EXPECT_EQ(configurationFile(), before);

    {
        auto answer = chooseFile(mine);
        trigger(cmd::SettingsHTMLConfigLoad1);
    }
    // Two, not builtIn plus two: loading replaces the modes.
    EXPECT_EQ(modeCount(), 2);
    EXPECT_EQ(configurationFile(), mine);

    const QString copy = tempPath(u"copy.pyxcfg"_qs);
    {
        auto answer = chooseFile(copy);
        trigger(cmd::SettingsHTMLConfigSaveAs1);
    }
    EXPECT_EQ(configurationFile(), copy) << "the copy is the file in use";
    EXPECT_TRUE(readFile(copy).contains("Also mine"));
    EXPECT_TRUE(readFile(mine).contains("Also mine")) << "the loaded file is untouched";
    {
        // An empty path makes chooseFile reject the dialog.
        auto answer = chooseFile(QString());
        trigger(cmd::SettingsHTMLConfigSaveAs1);
    }
    EXPECT_EQ(configurationFile(), copy) << "cancelled: nothing changes";
}

// Works on one file through clean, save and reset, switching the configured path to a folder
// whenever a write has to fail.
TEST_F(EngineOptionsTest, SaveCleanAndResetKeepAWholeFile)
{
    ready();
    // The first two names differ only in case. Cleaning treats them as the same name and keeps the
    // first, so three modes become two.
    const QString mine = writeFile(u"mine.pyxcfg"_qs, configWithModes({"Mine", "mine", "Other"}));
    // Setting the path and loading through the engine directly gets the file in use without a file
    // dialog.
    pyx.PYXSetStringW(cfg(), id::kCfgFilePath, reinterpret_cast<const char16_t *>(mine.utf16()));
    ASSERT_EQ(pyx.PYXHTMLConfiguration(0, cfg(), id::kCfgLoad), 0);
    ASSERT_EQ(modeCount(), 3);

    EXPECT_FALSE(action(cmd::SettingsHTMLConfigClean1)->isVisible());
    trigger(cmd::SettingsHTMLConfigClean1);
    EXPECT_EQ(modeCount(), 2) << "the repeated name is cleaned away";
    // The quotes are part of the search, so it looks for the whole lowercase name; "Mine" does not
    // match.
    EXPECT_FALSE(readFile(mine).contains("\"mine\"")) << "and the file saved";

    // Saving over a folder fails: the engine tells, the file in use stays.
    const QString folder = tempPath(u"folder.pyxcfg"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    pyx.PYXSetStringW(cfg(), id::kCfgFilePath, reinterpret_cast<const char16_t *>(folder.utf16()));
    {
        qxtest::ModalAnswer<QMessageBox> warning([](QMessageBox *box) { box->accept(); });
        trigger(cmd::SettingsHTMLConfigSave1);
        EXPECT_TRUE(warning.answered());
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Back to the real file, because the reset below writes to the configured path.
    pyx.PYXSetStringW(cfg(), id::kCfgFilePath, reinterpret_cast<const char16_t *>(mine.utf16()));

    // No has to come first: it must leave the two cleaned modes alone, and after Yes they are
    // gone.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
        qxtest::ModalAnswer<QMessageBox> question([button](QMessageBox *box) { box->button(button)->click(); });
        trigger(cmd::SettingsHTMLConfigReset1);
        EXPECT_TRUE(question.answered());
        if (button == QMessageBox::No) {
            EXPECT_EQ(status(), QString::fromUtf16(EngineOptions::kResetCanceled));
            EXPECT_EQ(modeCount(), 2);
        } else {
            EXPECT_EQ(status(), QString::fromUtf16(EngineOptions::kResetDone));
            // The count equals that of the file loaded at the start, so the next check looks for a
            // mode name that file never had.
            EXPECT_EQ(modeCount(), 3);
            EXPECT_TRUE(readFile(mine).contains("Errors only"));
        }
    }
    pyx.PYXSetStringW(cfg(), id::kCfgFilePath, reinterpret_cast<const char16_t *>(folder.utf16()));
    // A reset that cannot be written is no reset.
    {
        std::unique_ptr<qxtest::ModalAnswer<QMessageBox>> warning;
        qxtest::ModalAnswer<QMessageBox> question([&warning](QMessageBox *box) {
            // Armed only once the question is up. Both boxes are QMessageBox, so an answer armed
            // earlier could take the question itself. The pointer lives outside the handler, as
            // the warning appears after the handler has returned.
            warning = std::make_unique<qxtest::ModalAnswer<QMessageBox>>([](QMessageBox *b) { b->accept(); });
            box->button(QMessageBox::Yes)->click();
        });
        trigger(cmd::SettingsHTMLConfigReset1);
        // The pointer stays null if the question never came, so it is tested before it is used.
        ASSERT_TRUE(warning && warning->answered()) << "the engine told why";
    }
    EXPECT_EQ(status(), QString::fromUtf16(EngineOptions::kResetFailed));
}

// Each side file must open under the path the engine reports for it, and a missing path must open
// nothing and show no box.
TEST_F(EngineOptionsTest, SideFilesOpenInTabsAndAdvancedItemsFollowTheirOption)
{
    ready();
    const int tabs = form->LMDTabControl1->count();
    trigger(cmd::OptionsValidatorEngineOptionsEditLinkCheckerConfig);
    EXPECT_EQ(form->LMDTabControl1->count(), tabs) << "the engine names no link checker file: nothing opens";
    EXPECT_EQ(boxes.count(), 0);

    trigger(cmd::OptionsValidatorEngineOptionsEditHTMLTidyProfiles);
    const QString profiles = QString::fromUtf16(pyx.PYXGetStringW(cfg(), id::kCfgTidyProfilesFile));
    ASSERT_TRUE(form->getCurrentFileInfo());
    EXPECT_EQ(form->getCurrentFileInfo()->path.toQString(), profiles);

    trigger(cmd::OptionsValidatorEngineOptionsEditMessageIDConfig);
    ASSERT_TRUE(JyxTipForm);
    EXPECT_TRUE(JyxTipForm->text.contains(u"Reload Message ID Config"_qs));
    EXPECT_EQ(form->getCurrentFileInfo()->path.toQString(),
              QString::fromUtf16(pyx.PYXGetStringW(cfg(), id::kCfgMessageIdFile)));

    QMenu *configuration = menu(cmd::OptionsHTMLConfigurationEditor);
    // Starts with the advanced option off, so the trigger below turns it on. Item visibility is
    // checked after each menu opening, since that is where it is refreshed.
    prg->ifc->flags2 &= ~0x4000u;
    emit configuration->aboutToShow();
    EXPECT_FALSE(action(cmd::OptionsHTMLConfigExportPrograms)->isVisible());
    trigger(cmd::OptionsConfigurationShowAdvanced);
    EXPECT_TRUE(prg->ifc->flags2 & 0x4000);
    emit configuration->aboutToShow();
    EXPECT_TRUE(action(cmd::OptionsConfigurationShowAdvanced)->isChecked());
    EXPECT_TRUE(action(cmd::OptionsHTMLConfigExportPrograms)->isVisible());
    EXPECT_TRUE(action(cmd::OptionsHTMLConfigImportPrograms)->isVisible());
    QString told;
    {
        qxtest::ModalAnswer<QMessageBox> box([&](QMessageBox *b) {
            told = b->text();
            b->accept();
        });
        // The command stays available without an implementation in the engine, so its only result
        // is the message box captured here.
        trigger(cmd::OptionsHTMLConfigExportPrograms);
    }
    EXPECT_EQ(told, u"Tag name programs are not part of this validator engine."_qs) << "the engine says so";
}

} // namespace
