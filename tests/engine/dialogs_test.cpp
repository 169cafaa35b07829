// The engine's own windows, driven as a user would: each opens modal on the
// offscreen platform, shows the configuration's current values, and OK
// applies (and stores) what was changed while Cancel drops it.
#include "engineapi.h"
#include "file_dialog_answer.h"
#include "textfit.h"

#include "platform/registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <vector>

using namespace qx::engine;

namespace qxtest {
namespace {

/// Runs act on the next modal window of type T once it shows (from inside
/// its event loop); gives up after a few seconds so a test never hangs.
template <class T = QDialog, class F>
void onModal(F act)
{
    // The timer has no parent because it must outlive this call: onModal only arms it and returns,
    // and the caller then makes the blocking call that opens the window. So onModal has to come
    // before that call. The handler deletes the timer itself.
    auto *timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    // The handler keeps its own copy of act, but a test's act mostly captures by reference. The
    // locals it writes to must therefore live until the modal call has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, act] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        // Counts just the ticks that find no window of type T; a modal window of another type
        // counts as none. On the 1000th such tick the wait ends with w null and act is not run. A
        // QMessageBox is a QDialog too, so the default T also matches message boxes.
        if (!w && ++*ticks < 1000)
            return;
        // Stopped before act runs, because act may open a further modal window whose event loop
        // would fire this timer again and run act twice. deleteLater() is not carried out inside
        // such a nested loop, so the timer lasts until control is back in the loop that called
        // this handler.
        timer->stop();
        timer->deleteLater();
        if (w)
            act(*w);
    });
    // 5 ms a tick and at most 1000 ticks make about 5 seconds of waiting.
    timer->start(5);
}

// Clicks the standard button in the first button box that has it. The click is synchronous: if it
// opens a message box, press() returns after that box is closed, so a waiter for the box must be
// armed before press() is called.
void press(QDialog &d, QDialogButtonBox::StandardButton which)
{
    // A dialog may hold several button boxes; button() gives null for a box without the wanted
    // button, and the search goes on.
    for (auto *box : d.findChildren<QDialogButtonBox *>())
        if (QPushButton *b = box->button(which)) {
            b->click();
            // Leaves after one click, since the click may have ended the dialog.
            return;
        }
    ADD_FAILURE() << "no such button";
}

// Finds a descendant by object name; the names used in the tests are thus a contract with the
// dialogs. If several widgets share type and name, one of them is returned.
template <class W>
W &child(QWidget &parent, const QString &name)
{
    W *w = parent.findChild<W *>(name);
    if (!w) {
        ADD_FAILURE() << "no widget " << name.toStdString();
        static W dummy;
        return dummy;
    }
    return *w;
}

// The flag word in decimal and the mask in hexadecimal without prefix: flagBox(1021, 0x100000)
// gives "flag1021_100000", flagBox(1022, 1) gives "flag1022_1".
QString flagBox(int32_t word, uint32_t mask) { return QStringLiteral("flag%1_%2").arg(word).arg(mask, 0, 16); }

// Adds to EngineTest what the dialog tests share: reading texts, running an operation that asks
// for a file, and opening a second configuration that shows what was stored rather than what
// m_config holds in memory.
class EngineDialogs : public EngineTest {
protected:
    // The spelling tests lend the engine functions that work on g_checker, which is null again
    // once those tests end. The callbacks are withdrawn before the base class tears down, so
    // nothing can call them from then on.
    void TearDown() override
    {
        api().PYXSetPointer(id::kSpellingCallback, nullptr);
        api().PYXSetPointer(id::kDictionaryCallback, nullptr);
        EngineTest::TearDown();
    }

    std::u16string text(int32_t handle, int32_t textId) { return copyText(api().PYXGetStringW(handle, textId)); }

    // One round of the file dialog. A negative answer also means that a complaint box is expected;
    // 0 stands for cancelled and 1 for done.
    struct FileCase {
        QString chosen; ///< empty: cancel
        int32_t answer;
        QString inUse;  ///< the configuration file afterwards
    };
    /// Runs the operation once per case, choosing the case's file in the
    /// engine's file dialog and answering its complaint, if any.
    void runAskingForFiles(uint32_t operation, std::initializer_list<FileCase> cases)
    {
        // The cases share m_config and run in order, so the file in use after one case is the
        // starting point of the next. A failing case must therefore leave the earlier path in
        // place for its successor.
        for (const FileCase &c : cases) {
            bool complained = false;
            onModal<QFileDialog>([&](QFileDialog &files) {
                if (c.chosen.isEmpty()) {
                    files.reject();
                    return;
                }
                // The waiter for the complaint is armed before the file is chosen, since the box
                // comes as a result of that choice. It may run after this lambda has ended, so it
                // touches just complained, which lives in the loop body.
                if (c.answer < 0)
                    onModal<QMessageBox>([&](QMessageBox &box) {
                        complained = true;
                        box.accept();
                    });
                answerFileDialog(files, c.chosen);
            });
            // Blocks until the file dialog and a possible complaint are closed; the values written
            // by the lambdas are complete from here on.
            EXPECT_EQ(api().PYXHTMLConfiguration(0, m_config, operation), c.answer) << c.chosen.toStdString();
            // Checked both ways: a failure must show a box, and a cancelled or successful round
            // must not.
            EXPECT_EQ(complained, c.answer < 0);
            EXPECT_EQ(QString::fromStdU16String(text(m_config, id::kCfgFilePath)), c.inUse);
        }
    }

    /// A fresh configuration read from the stored settings.
    int32_t stored()
    {
        // The caller owns the new handle; the tests here put it into a HandleGuard. It shares
        // nothing with m_config, so a value found in it came from the stored settings.
        const int32_t h = api().PYXGetNewHandle(id::kKindConfiguration);
        api().PYXReadFromRegistry(h, 0);
        return h;
    }
};

TEST_F(EngineDialogs, OptionsOpenAtTheAskedPage)
{
    // Pages are single bits from 1 to 1024, each with its own stack page. Both 0 and a bit that
    // names no page, 0x40000000, open page4.
    const struct {
        int32_t page;
        const char *shown;
    } cases[] = {{0, "page4"},     {1, "page1"},     {2, "page2"},      {4, "page4"},
                 {8, "page8"},     {16, "page16"},   {32, "page32"},    {64, "page64"},
                 {128, "page128"}, {256, "page256"}, {512, "page512"}, {1024, "page1024"},
                 {0x40000000, "page4"}};
    for (const auto &c : cases) {
        QString shown, title;
        onModal([&](QDialog &d) {
            // Name and title are copied out while the dialog is open and compared after the call,
            // when its widgets may be gone.
            shown = child<QStackedWidget>(d, QStringLiteral("stack")).currentWidget()->objectName();
            title = d.windowTitle();
            press(d, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(api().PYXOpenValidatorOptions(0, m_config, c.page), 0) << c.page;
        EXPECT_EQ(shown.toStdString(), c.shown) << c.page;
        EXPECT_EQ(title, QStringLiteral("Validator Engine Options - PYX Quillox Pro 17.04"));
    }
}

TEST_F(EngineDialogs, OptionsShowCurrentValuesAndOkStoresChanges)
{
    // These values are set through the API on m_config and not stored, so the dialog can show them
    // only by reading the configuration it was given.
    api().PYXSetFlag(m_config, id::kFlagsAccessibility, id::kAccessibilityOn, 1);
    api().PYXSetInteger(m_config, id::kCfgSlowResponseMs, 4500);
    api().PYXSetStringW(m_config, id::kCfgDatePicture, u"yyyy");
    api().PYXSetInteger(m_config, id::kCfgProxyMode, id::kProxyConfigured);
    api().PYXSetStringW(m_config, id::kCfgProxyHost, u"proxy.local");
    api().PYXSetStringW(m_config, id::kCfgTidyProfile, u"Mine");

    // Cancel goes first. Its edits must be dropped, so the second round finds the same starting
    // values and the same "shown" check holds for both.
    for (bool accept : {false, true}) {
        bool shown = false;
        onModal([&](QDialog &d) {
            // Must be read before the edits below, which change these same widgets. One differing
            // value makes the whole expression false.
            shown = child<QCheckBox>(d, flagBox(1021, 0x100000)).isChecked() &&
                    child<QSpinBox>(d, QStringLiteral("int4018")).value() == 4500 &&
                    child<QLineEdit>(d, QStringLiteral("text7014")).text() == QStringLiteral("yyyy") &&
                    child<QRadioButton>(d, QStringLiteral("proxy1")).isChecked() &&
                    child<QLineEdit>(d, QStringLiteral("text7002")).text() == QStringLiteral("proxy.local") &&
                    child<QCheckBox>(d, flagBox(1022, 1)).isChecked() &&
                    child<QComboBox>(d, QStringLiteral("text7092")).currentText() == QStringLiteral("Mine");
            child<QCheckBox>(d, flagBox(1021, 0x100000)).setChecked(false);
            child<QSpinBox>(d, QStringLiteral("int4018")).setValue(6000);
            child<QLineEdit>(d, QStringLiteral("text7014")).setText(QStringLiteral("dd.MM.yyyy"));
            // Checking this radio button must also release proxy1; after OK the proxy mode reads
            // as kProxySystem.
            child<QRadioButton>(d, QStringLiteral("proxy4")).setChecked(true);
            child<QLineEdit>(d, QStringLiteral("text7007")).setText(QStringLiteral("secret"));
            // CSS shows on two pages: clearing it on the second one must stick.
            auto twins = child<QStackedWidget>(d, QStringLiteral("stack")).findChildren<QCheckBox *>(flagBox(1022, 1));
            // Both boxes carry the same object name, so child() would return just one of them. The
            // list search reaches the twin on the other page as well.
            EXPECT_EQ(twins.size(), 2);
            // The test does not touch the other twin itself. If the two were not kept in step, a
            // still checked one could put the flag back when OK applies the pages.
            twins.back()->setChecked(false);
            press(d, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(api().PYXOpenValidatorOptions(0, m_config, 4), accept ? 1 : 0);
        EXPECT_TRUE(shown) << "current values shown";
        EXPECT_EQ(api().PYXGetFlag(m_config, id::kFlagsAccessibility, id::kAccessibilityOn), accept ? 0 : 1);
        EXPECT_EQ(api().PYXGetFlag(m_config, id::kFlagsCss, id::kCssOn), accept ? 0 : 1);
        EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgSlowResponseMs), accept ? 6000 : 4500);
        EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgProxyMode), accept ? id::kProxySystem : id::kProxyConfigured);
        EXPECT_EQ(text(m_config, id::kCfgDatePicture), accept ? u"dd.MM.yyyy" : u"yyyy");
        if (!accept) {
            // No password was set before, and an unset text reads as "<null>". Seeing that here
            // shows that the "secret" typed into the cancelled dialog did not reach the
            // configuration.
            EXPECT_EQ(text(m_config, id::kCfgProxyPassword), u"<null>");
            continue;
        }
        EXPECT_EQ(text(m_config, id::kCfgProxyPassword), u"secret");
        // Read anew from the stored settings, since m_config would show the changes even if OK had
        // stored nothing.
        HandleGuard fresh(stored());
        EXPECT_EQ(api().PYXGetIntegerEZ(fresh, id::kCfgSlowResponseMs), 6000) << "OK stores the options";
        EXPECT_EQ(text(fresh, id::kCfgDatePicture), u"dd.MM.yyyy");
        // The host was set through the API and not edited in the dialog: OK stores the current
        // options as a whole, not just the fields that were changed.
        EXPECT_EQ(text(fresh, id::kCfgProxyHost), u"proxy.local");
        EXPECT_EQ(text(fresh, id::kCfgProxyPassword), u"<null>") << "a password is never stored";
    }
}

TEST_F(EngineDialogs, ToolsPageChoosesTheLineBreakOfConvert)
{
    api().PYXSetInteger(m_config, id::kCfgConvertLineBreak, id::kLineBreakCr);
    int32_t shown = 0;
    onModal([&](QDialog &d) {
        // The items carry the line break ids as their data, so the test reads and selects by id
        // and does not depend on the order or wording of the list. An id without an item would
        // give index -1 and fail the last check.
        auto &combo = child<QComboBox>(d, QStringLiteral("int4030"));
        shown = combo.currentData().toInt();
        combo.setCurrentIndex(combo.findData(id::kLineBreakCrLf));
        press(d, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(api().PYXOpenValidatorOptions(0, m_config, 8), 1);
    EXPECT_EQ(shown, id::kLineBreakCr);
    EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgConvertLineBreak), id::kLineBreakCrLf);
}

// The mappings belong to the program and not to a configuration: they are seeded through the
// registry and checked with PYXGetString5W, which takes no handle.
TEST_F(EngineDialogs, PathMappingPageEditsTheProgramWideMappings)
{
    {
        // The inner scope ends the registry object's life once the key is closed and flushed,
        // before the library is first asked for a URL.
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Brembly\\PYX Validator Engine v17"), true));
        // One mapping a line: the local folder, a tab, the URL, a line feed.
        ASSERT_TRUE(reg.writeString(QStringLiteral("PathMappings"), QStringLiteral("/srv/a\thttp://a.local/\n")));
        reg.closeKey();
        ASSERT_TRUE(qx::platform::Registry::flush());
    }
    // Turns a null answer into an empty string, so that a path without a mapping can be compared
    // with u"".
    const auto urlOf = [&](const char16_t *path) {
        const char16_t *answer = api().PYXGetString5W(id::kPathToUrl, path);
        return isNull(answer) ? std::u16string() : copyText(answer);
    };
    ASSERT_EQ(urlOf(u"/srv/a/x.html"), u"http://a.local/x.html");

    // Cancel first again: the OK round expects to find the seeded mapping as the single row, which
    // also shows that the cancelled edits are gone.
    for (bool accept : {false, true}) {
        QStringList shown;
        QString refusal;
        onModal([&](QDialog &d) {
            auto &table = child<QTableWidget>(d, QStringLiteral("pathMappings"));
            for (int r = 0; r < table.rowCount(); ++r)
                shown << table.item(r, 0)->text() + QLatin1Char(' ') + table.item(r, 1)->text();
            // The table starts with one row, so the added mapping is row 1. Its cells are used at
            // once, so the click must have created their items.
            child<QPushButton>(d, QStringLiteral("addMapping")).click();
            // The blanks around the folder are deliberate: the lookup of /srv/b/y.html at the end
            // succeeds only if they are trimmed.
            table.item(1, 0)->setText(QStringLiteral(" /srv/b "));
            if (accept) {
                // Half a mapping is refused with a box, and the dialog stays.
                onModal<QMessageBox>([&](QMessageBox &box) {
                    refusal = box.text();
                    box.accept();
                });
                // Returns after the refusal box was closed by the waiter armed above. The options
                // dialog must still be open then, because the steps below go on editing it.
                press(d, QDialogButtonBox::Ok);
                EXPECT_TRUE(d.isVisible());
            }
            // Completes the half mapping, so the second OK is accepted.
            table.item(1, 1)->setText(QStringLiteral("http://b.local"));
            // Remove works on the current row, so the seeded mapping is made current first.
            // Removing it afterwards leaves /srv/b as the one mapping.
            table.setCurrentCell(0, 0);
            child<QPushButton>(d, QStringLiteral("removeMapping")).click();
            press(d, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(api().PYXOpenValidatorOptions(0, m_config, 128), accept ? 1 : 0);
        EXPECT_EQ(shown, QStringList{QStringLiteral("/srv/a http://a.local/")});
        if (!accept) {
            EXPECT_EQ(urlOf(u"/srv/a/x.html"), u"http://a.local/x.html") << "Cancel keeps the mappings";
            EXPECT_EQ(urlOf(u"/srv/b/y.html"), u"");
            continue;
        }
        // The message counts rows from one: table row 1 is mapping 2.
        EXPECT_EQ(refusal, QStringLiteral("Path mapping 2 needs both a local folder and a URL."));
        EXPECT_EQ(urlOf(u"/srv/a/x.html"), u"");
        EXPECT_EQ(urlOf(u"/srv/b/y.html"), u"http://b.local/y.html");
    }
}

TEST_F(EngineDialogs, MessageIdPageEditsOverridesAndDisabledIds)
{
    // One changed type and one disabled message make two rows in the table, 1203 in row 0 and 1204
    // in row 1.
    api().PYXSetInteger2(m_config, id::kCfgMessageType, 1203, id::kTypeWarning);
    api().PYXSetInteger2(m_config, id::kCfgMessageEnabled, 1204, 0);
    int rows = 0;
    onModal([&](QDialog &d) {
        auto &table = child<QTableWidget>(d, QStringLiteral("messageIds"));
        rows = table.rowCount();
        child<QPushButton>(d, QStringLiteral("addId")).click(); // 1205, not reported
        // The cast is unchecked, so column 1 must hold a QComboBox in this row. Its first entry is
        // the default type, which takes the override of 1203 away.
        static_cast<QComboBox *>(table.cellWidget(0, 1))->setCurrentIndex(0); // 1203 back to default
        press(d, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(api().PYXOpenValidatorOptions(0, m_config, 64), 1);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageType, 1203), id::kTypeDefault);
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageEnabled, 1204), 0);
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageEnabled, 1205), 0);
    // Reads the message-ID file again, so the check that follows sees what OK wrote there and not
    // just what is in memory.
    ASSERT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgReloadMessageIds), 0);
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageEnabled, 1205), 0) << "saved to the message-ID file";
}

TEST_F(EngineDialogs, OptionsExportAndImportThroughFiles)
{
    const QString path = tempPath("all.veo");
    api().PYXSetInteger(m_config, id::kCfgFastResponseMs, 321);
    onModal([&](QDialog &d) {
        // Armed before the click on export, which does not return until the file dialog has been
        // answered. The same order is needed for the import below.
        onModal<QFileDialog>([&](QFileDialog &files) {
            answerFileDialog(files, path);
        });
        child<QPushButton>(d, QStringLiteral("export")).click();
        // Export writes the file at once; cancelling the options afterwards does not take it back.
        press(d, QDialogButtonBox::Cancel);
    });
    api().PYXOpenValidatorOptions(0, m_config, 0);
    const QByteArray written = readFile(path);
    // The line feeds on both sides make sure that the whole line matches, not a longer key or a
    // number that merely begins with 321.
    EXPECT_TRUE(written.contains("\nFastResponseMs=321\n")) << written.toStdString();
    EXPECT_FALSE(written.contains("ProxyPassword"));

    // Moves the configuration away from the exported value, so the 321 seen in the dialog can only
    // have come from the file.
    api().PYXSetInteger(m_config, id::kCfgFastResponseMs, 100);
    onModal([&](QDialog &d) {
        onModal<QFileDialog>([&](QFileDialog &files) {
            answerFileDialog(files, path);
        });
        child<QPushButton>(d, QStringLiteral("import")).click();
        // Import fills the dialog's fields and leaves the configuration alone: after Cancel the
        // value is still 100.
        EXPECT_EQ(child<QSpinBox>(d, QStringLiteral("int4017")).value(), 321) << "imported into the dialog";
        press(d, QDialogButtonBox::Cancel);
    });
    api().PYXOpenValidatorOptions(0, m_config, 32);
    EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgFastResponseMs), 100) << "Cancel drops the import";
}

TEST_F(EngineDialogs, ConfigurationEditorEditsModesIdsAndFlags)
{
    // The count before any edit. Modes are numbered from 0, so it is also the index the added mode
    // gets: with 5 modes, 0 to 4, the new one is 5.
    const int32_t modes = api().PYXGetIntegerEZ(m_config, id::kCfgModeCount);
    for (bool accept : {false, true}) {
        int shownModes = 0;
        onModal([&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("PYX Quillox Pro Configuration Editor"));
            auto &table = child<QTableWidget>(d, QStringLiteral("modes"));
            shownModes = table.rowCount();
            child<QPushButton>(d, QStringLiteral("addMode")).click();
            // The new mode is the last row. Column 0 holds the name, and column 2 is the check
            // mark for warnings.
            table.item(table.rowCount() - 1, 0)->setText(QStringLiteral("Errors and comments"));
            table.item(table.rowCount() - 1, 2)->setCheckState(Qt::Unchecked); // no warnings
            // The configuration has no message rows of its own yet, so the added row takes ID 1
            // and switches it off, as the check of message 1 below expects.
            child<QPushButton>(d, QStringLiteral("addId")).click();
            child<QCheckBox>(d, flagBox(1007, 0x2)).setChecked(false);
            press(d, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(api().PYXOpenConfigurationEditor(0, m_config, 4), accept ? 1 : 0);
        EXPECT_EQ(shownModes, modes);
        EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgModeCount), accept ? modes + 1 : modes);
        EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageEnabled, 1), accept ? 0 : 1);
        EXPECT_EQ(api().PYXGetFlag(m_config, id::kFlagsMessages, 0x2), accept ? 0 : 1);
    }
    EXPECT_EQ(copyText(api().PYXGetString2W(m_config, id::kCfgModeName, modes)), u"Errors and comments");
    HandleGuard fresh(stored());
    // The stored settings give the path of the configuration file, while the modes are in the file
    // itself; they have to be loaded before the lookup.
    ASSERT_EQ(api().PYXHTMLConfiguration(0, fresh, id::kCfgLoad), 0);
    // The name is asked for in lower case although it was saved with a capital: the lookup ignores
    // case and answers with the mode's index.
    EXPECT_EQ(api().PYXGetInteger4EZW(fresh, id::kCfgModeByName, u"errors and comments"), modes) << "saved to the file";
}

TEST_F(EngineDialogs, ConfigurationEditorRefusesModesWithoutUniqueNames)
{
    const int32_t modes = api().PYXGetIntegerEZ(m_config, id::kCfgModeCount);
    const char *names[] = {"", "full"};
    for (const char *name : names) {
        QString complaint;
        onModal([&](QDialog &d) {
            auto &table = child<QTableWidget>(d, QStringLiteral("modes"));
            child<QPushButton>(d, QStringLiteral("addMode")).click();
            table.item(table.rowCount() - 1, 0)->setText(QString::fromLatin1(name));
            // Armed before OK is pressed, as the complaint runs inside that press.
            onModal<QMessageBox>([&](QMessageBox &box) {
                complaint = box.text();
                box.accept();
                // The refusal leaves the editor open, and nothing else would close it. The box is
                // already accepted here, so this waiter for any QDialog finds the editor, cancels
                // it and lets the blocking call return 0.
                onModal([&](QDialog &still) { press(still, QDialogButtonBox::Cancel); });
            });
            press(d, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(api().PYXOpenConfigurationEditor(0, m_config, 0), 0) << name;
        EXPECT_FALSE(complaint.isEmpty()) << name;
        EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgModeCount), modes);
    }
}

TEST_F(EngineDialogs, LoadAsksForTheFileAndKeepsTheCurrentOneOnFailure)
{
    const QString other = tempPath("other.pyxcfg");
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgFilePath, u16(other.toUtf8().constData()).c_str()), 0);
    // Writes a proper file at the other path first, for the last case to load. The path is then
    // set to first.pyxcfg, which is not written: it serves just as the path that must survive a
    // cancelled and a failed load.
    ASSERT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgSave), 0);
    const std::u16string first = u16(tempPath("first.pyxcfg").toUtf8().constData());
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgFilePath, first.c_str()), 0);
    const QString damaged = writeFile("damaged.pyxcfg", "{ not json");
    // The order matters: cancelling and the damaged file must both leave the first path in use,
    // and only then does a successful load replace it.
    runAskingForFiles(id::kCfgLoadAsk, {{QString(), 0, QString::fromStdU16String(first)},
                                        {damaged, id::kFail, QString::fromStdU16String(first)},
                                        {other, 1, other}});
    // The new path was not stored by the test, so finding it in a fresh configuration shows that
    // loading remembers the file for the next start.
    HandleGuard fresh(stored());
    EXPECT_EQ(QString::fromStdU16String(text(fresh, id::kCfgFilePath)), other) << "the loaded file is the one to use";
}

TEST_F(EngineDialogs, SaveAsAsksForTheFileAndKeepsTheCurrentOneOnFailure)
{
    const std::u16string first = u16(tempPath("first.pyxcfg").toUtf8().constData());
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgFilePath, first.c_str()), 0);
    ASSERT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgSave), 0);
    const QString copy = tempPath("copy.pyxcfg");
    // A file where the folder should be: the copy cannot be written.
    const QString plain = writeFile("plain", "not a folder");
    // The second case uses a plain file as if it were a folder, so the write must fail and the
    // path in use must stay. The third then saves normally and moves the configuration to the
    // copy.
    runAskingForFiles(id::kCfgSaveAs, {{QString(), 0, QString::fromStdU16String(first)},
                                       {plain + "/copy.pyxcfg", id::kFail, QString::fromStdU16String(first)},
                                       {copy, 1, copy}});
    EXPECT_EQ(readFile(plain), QByteArray("not a folder")) << "nothing written over";
    HandleGuard fresh(stored());
    // Loading through the remembered path shows that the copy is a complete file; the equal mode
    // count below compares its content with the source.
    ASSERT_EQ(api().PYXHTMLConfiguration(0, fresh, id::kCfgLoad), 0);
    EXPECT_EQ(QString::fromStdU16String(text(fresh, id::kCfgFilePath)), copy) << "the saved copy is the one to use";
    EXPECT_EQ(api().PYXGetIntegerEZ(fresh, id::kCfgModeCount), api().PYXGetIntegerEZ(m_config, id::kCfgModeCount));
}

TEST_F(EngineDialogs, ResetAsksFirstAndPutsTheBuiltInModesBack)
{
    // Taken before the file is loaded, because loading replaces the modes: the one mode in
    // mine.pyxcfg makes the count 1, not one more than before.
    const int32_t builtIn = api().PYXGetIntegerEZ(m_config, id::kCfgModeCount);
    const QString path = writeFile("mine.pyxcfg", "{\"format\": \"pyxvalidator-configuration\", \"modes\": "
                                                  "[{\"name\": \"Only mine\", \"report\": [\"error\"]}]}");
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgFilePath, u16(path.toUtf8().constData()).c_str()), 0);
    ASSERT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgLoad), 0);
    ASSERT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgModeCount), 1);
    // No comes first and must change nothing, so that Yes still finds the single loaded mode to
    // replace.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        onModal<QMessageBox>([&](QMessageBox &box) {
            question = box.text();
            box.button(button)->click();
        });
        const int32_t answer = api().PYXHTMLConfiguration(0, m_config, id::kCfgReset);
        EXPECT_TRUE(question.contains(path)) << question.toStdString();
        EXPECT_EQ(answer, button == QMessageBox::Yes ? 1 : 0);
        EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgModeCount), button == QMessageBox::Yes ? builtIn : 1);
    }
    // The file held just "Only mine" until now, so this name can only have been written by the
    // reset.
    EXPECT_TRUE(readFile(path).contains("Errors only")) << "the reset modes are saved";
}

TEST_F(EngineDialogs, MessagesAnswerWithTheButtonPressed)
{
    QWidget owner;
    owner.show();
    // winId() creates the native window if there is none yet. The engine gets only this number and
    // must find the QWidget behind it, which the parent check below confirms.
    const intptr_t handle = intptr_t(owner.winId());
    const struct {
        int32_t what, arg;
        const char *button; ///< text of the button to press, null: the default close
        int32_t answer;
    } cases[] = {
        {id::kMessageAskToolOnOtherType, 0, "&Yes", 1},
        {id::kMessageAskToolOnOtherType, 0, "&No", 0},
        {id::kMessageAbout, 1, "Check for &Updates", 1},
        {id::kMessageAbout, 1, nullptr, 0},
        {id::kMessageAbout, 0, nullptr, 0},
        {id::kMessageQuickHelp, 0, nullptr, 0},
    };
    // The answer is 1 for the button that agrees to the offer and 0 for No or for closing the box.
    for (const auto &c : cases) {
        QWidget *parent = nullptr;
        int buttons = 0;
        onModal<QMessageBox>([&](QMessageBox &box) {
            parent = box.parentWidget();
            buttons = int(box.buttons().size());
            // Texts are compared with their & shortcut marks, as the cases spell them.
            for (QAbstractButton *b : box.buttons())
                if (c.button && b->text() == QString::fromLatin1(c.button)) {
                    b->click();
                    // Without this return the box would also be rejected after its button was
                    // clicked.
                    return;
                }
            box.reject();
        });
        EXPECT_EQ(api().PYXDisplayMessage(handle, c.what, c.arg), c.answer) << c.what << " " << (c.button ? c.button : "");
        EXPECT_EQ(parent, &owner) << "modal to the given owner";
        if (c.what == id::kMessageAbout) {
            EXPECT_EQ(buttons, c.arg ? 2 : 1) << "the update check is offered only when asked";
        }
    }
}

// The editor's spell checker, as lent through the two callbacks.
struct FakeChecker {
    // The list the two callbacks work on. It carries over from one case to the next, whereas the
    // log of requests is cleared before each.
    std::vector<std::u16string> dictionaries{u"american.adm", u"html.adm"};
    std::vector<std::pair<int32_t, std::u16string>> requests;
};
// The callbacks are plain functions without a context argument, so they reach their state through
// this pointer. It must be set before the engine can call them.
FakeChecker *g_checker = nullptr;

// Logs the request before acting on it, so requests it does not handle are recorded too. A null
// text is logged as an empty one.
intptr_t fakeSpelling(const char16_t *text, int32_t request)
{
    const std::u16string t = text ? text : u"";
    auto &d = g_checker->dictionaries;
    g_checker->requests.emplace_back(request, t);
    switch (request) {
    case id::kSpellDictionaryCount:
        return intptr_t(d.size());
    case id::kSpellClearDictionaries:
        d.clear();
        return 0;
    case id::kSpellAddDictionary:
        d.push_back(t);
        // The answer is the index of the new entry: adding to a list of one gives 1.
        return intptr_t(d.size() - 1);
    case id::kSpellRemoveDictionary:
        for (size_t i = 0; i < d.size(); ++i)
            if (d[i] == t) {
                d.erase(d.begin() + long(i));
                // Returns at once with the index the entry had; the loop must not go on over the
                // shortened list.
                return intptr_t(i);
            }
        return -1;
    case id::kSpellIsDictionary:
        return std::find(d.begin(), d.end(), t) != d.end() ? 1 : 0;
    default:
        return 0;
    }
}

// Answers just for kind 1 and a valid index, otherwise with null. The pointer belongs to the
// string in the list and holds until that list is changed, for instance by a remove or clear
// request.
const char16_t *fakeDictionaryName(int32_t kind, int32_t index)
{
    if (kind != 1 || index < 0 || size_t(index) >= g_checker->dictionaries.size())
        return nullptr;
    return g_checker->dictionaries[size_t(index)].c_str();
}

TEST_F(EngineDialogs, SpellingOptionsChangeTheLentCheckersDictionaries)
{
    FakeChecker checker;
    g_checker = &checker;
    api().PYXSetPointer(id::kSpellingCallback, reinterpret_cast<PyxProc>(&fakeSpelling));
    api().PYXSetPointer(id::kDictionaryCallback, reinterpret_cast<PyxProc>(&fakeDictionaryName));
    using Requests = std::vector<std::pair<int32_t, std::u16string>>;
    // The cases build on each other: "remove all" starts with the american and british
    // dictionaries left by the case before it. Reordering them would change both the rows shown
    // and the expected lists.
    const struct {
        const char *name;
        std::function<void(QDialog &)> edit;
        QDialogButtonBox::StandardButton button;
        Requests requests;
        std::vector<std::u16string> after;
    } cases[] = {
        {"cancel", [](QDialog &) {}, QDialogButtonBox::Cancel, {{1024, u""}}, {u"american.adm", u"html.adm"}},
        {"unchanged", [](QDialog &) {}, QDialogButtonBox::Ok, {{1024, u""}}, {u"american.adm", u"html.adm"}},
        {"remove and add",
         [](QDialog &d) {
             // Row 1 is html.adm here, as the two cases before must have left the list untouched.
             child<QListWidget>(d, QStringLiteral("dictionaries")).setCurrentRow(1);
             child<QPushButton>(d, QStringLiteral("remove")).click();
             child<QLineEdit>(d, QStringLiteral("dictionaryName")).setText(QStringLiteral("british.adm"));
             child<QPushButton>(d, QStringLiteral("add")).click();
         },
         QDialogButtonBox::Ok,
         {{1024, u""}, {4096, u"html.adm"}, {8192, u"british.adm"}, {2048, u"british.adm"}, {2, u""}},
         {u"american.adm", u"british.adm"}},
        {"remove all",
         [](QDialog &d) { child<QPushButton>(d, QStringLiteral("removeAll")).click(); },
         QDialogButtonBox::Ok,
         {{1024, u""}, {512, u""}, {2, u""}},
         {}},
    };
    for (const auto &c : cases) {
        checker.requests.clear();
        QStringList shown;
        onModal([&](QDialog &d) {
            auto &list = child<QListWidget>(d, QStringLiteral("dictionaries"));
            for (int i = 0; i < list.count(); ++i)
                shown << list.item(i)->text();
            c.edit(d);
            press(d, c.button);
        });
        // Copied before the call that opens the dialog, since OK may change the list; the dialog
        // must have shown as many rows as there were then.
        const std::vector<std::u16string> before = checker.dictionaries;
        EXPECT_EQ(api().PYXSpellCheckW(id::kSpellingOptions), c.button == QDialogButtonBox::Ok ? 1 : 0) << c.name;
        EXPECT_EQ(shown.size(), qsizetype(before.size())) << c.name;
        // Compares the requests in number, order and text. Cancel and an unchanged OK leave the
        // same single request, so an OK without edits must not ask the checker to change anything.
        EXPECT_EQ(checker.requests, c.requests) << c.name;
        EXPECT_EQ(checker.dictionaries, c.after) << c.name;
    }
    // checker is a local of this test, so the pointer must not outlast it.
    g_checker = nullptr;
}

TEST_F(EngineDialogs, TextsFitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        // The test is named by its full name in a string, so renaming it below must be repeated
        // here. The child's output is shown only when the run fails.
        EXPECT_EQ(runTestAtDpi(u"EngineDialogs.DISABLED_TextsFitInChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for: every page of the options,
// every tab of the configuration editor and the spelling options.
TEST_F(EngineDialogs, DISABLED_TextsFitInChild)
{
    // An empty string means that all texts fit; otherwise the failure lists the clipped ones, one
    // a line.
    const auto clipped = [](QDialog &d) { return clippedTexts(&d).join(u'\n').toStdString(); };
    // Shifts the single page bit from 1 up to 1024, which makes eleven pages. A page added beyond
    // that needs a higher limit here.
    for (int32_t page = 1; page <= 1024; page <<= 1) {
        onModal([&](QDialog &d) {
            EXPECT_EQ(clipped(d), "") << "options page " << page;
            press(d, QDialogButtonBox::Cancel);
        });
        api().PYXOpenValidatorOptions(0, m_config, page);
    }
    onModal([&](QDialog &d) {
        for (QTabWidget *tabs : d.findChildren<QTabWidget *>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                // Brings each tab to the front before measuring, so the texts on its page are
                // checked as a user would see them.
                tabs->setCurrentIndex(i);
                EXPECT_EQ(clipped(d), "") << "configuration editor tab " << tabs->tabText(i).toStdString();
            }
        }
        press(d, QDialogButtonBox::Cancel);
    });
    api().PYXOpenConfigurationEditor(0, m_config, 0);

    // The spelling dialog takes its list from the lent checker, so the fake is set up here too;
    // its two dictionary names are among the texts on show.
    FakeChecker checker;
    g_checker = &checker;
    api().PYXSetPointer(id::kSpellingCallback, reinterpret_cast<PyxProc>(&fakeSpelling));
    api().PYXSetPointer(id::kDictionaryCallback, reinterpret_cast<PyxProc>(&fakeDictionaryName));
    onModal([&](QDialog &d) {
        EXPECT_EQ(clipped(d), "") << "spelling options";
        press(d, QDialogButtonBox::Cancel);
    });
    api().PYXSpellCheckW(id::kSpellingOptions);
    g_checker = nullptr;
}

} // namespace
} // namespace qxtest
