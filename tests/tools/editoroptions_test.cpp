// The editor options dialog and the parser options dialog, driven as a user
// would: every check box round-trips through its settings word, OK copies
// back and Cancel copies nothing, the numeric limits, the File Types page
// with the parser options of a row, the colour questions, the page tree, the
// first page it opens on, and its texts at two screen densities.
#include "tools/teditoroptionsform.h"
#include "tools/teditparserform.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/schemes/parserclass.h"
#include "platform/registry.h"
#include "modal_answer.h"
#include "qx_test.h"
#include "recording_responder.h"
#include "textfit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <Qsci/qsciscintilla.h>

#include <memory>
#include <vector>

namespace {

using Word = TEditorOptionsForm::Word;

// Drives the editor options dialog against the live settings held by the global prg. SetUp builds
// the program object, fills the parser schemes if need be and creates one form. Each test then
// changes prg->cfg or prg->ifc, opens the form through runDialog, acts on its child widgets and
// presses OK or Cancel, and reads the settings again. The same form is reopened by every runDialog
// call in a test, so a later run also shows whether the dialog reloads the settings. The last test
// works on the parser options form alone, without this fixture.
class EditorOptionsTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        // The constructor is handed the address of prg, and the next line already reads through
        // that pointer, so this must come before any use of prg.
        program = std::make_unique<prgclass>(&prg);
        prg->vol->mainWindowReady = true;
        // The scheme list outlives the fixture. Defaults go in only when it is empty, and
        // addedSchemes remembers this so that TearDown clears only what SetUp put there.
        if (parserSchemes().logicalLength() == 0) {
            addDefaultParserSchemes(&parserSchemes());
            addedSchemes = true;
        }
        form = std::make_unique<TEditorOptionsForm>(nullptr);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the form goes while the schemes and the
        // program it was built on still exist.
        form.reset();
        if (addedSchemes)
            parserSchemes().clear();
        program.reset();
        // A plain global pointer, so it is set to null once its object is gone and cannot be
        // followed by a later test.
        prg = nullptr;
        QxTest::TearDown();
    }
    // Finds a widget by its object name. A name that is not found is reported, but null is still
    // returned and most callers use the result at once, so the names here must match those of the
    // form.
    template <typename T>
    T *child(const char *name) const
    {
        T *w = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox *box(const char *name) const { return child<QCheckBox>(name); }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    // Runs the dialog; answer acts inside it, then OK or Cancel.
    void runDialog(const std::function<void()> &answer, bool ok)
    {
        // The answer must be in place before exec, because exec blocks until the dialog closes.
        // The callback runs inside that modal loop, and answered() shows afterwards that it really
        // ran.
        qxtest::ModalAnswer<TEditorOptionsForm> modal([&](TEditorOptionsForm *f) {
            answer();
            auto *buttons = f->findChild<QDialogButtonBox *>();
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        form->exec();
        EXPECT_TRUE(modal.answered());
    }
    // Returns a pointer into the shared scheme list, not a copy, so a test sees what the dialog
    // writes to the scheme. It may be null, which the caller checks.
    parserclass *htmlType() const { return findParserScheme(&parserSchemes(), 2, 1, nullptr); }

    std::unique_ptr<prgclass> program;
    std::unique_ptr<TEditorOptionsForm> form;
    qxtest::RecordingResponder boxes;
    bool addedSchemes = false;
};

// Each box flips its own bit of its word, and only after OK.
TEST_F(EditorOptionsTest, EveryCheckBoxRoundTripsThroughItsBit)
{
    // Each row points at the live settings word, so the same table serves before and after each
    // run. This relies on OK writing into the existing cfg and ifc objects and not replacing them.
    // Many boxes share a word, so each is judged by its own bit.
    const struct {
        const char *name;
        uint32_t *live;
        uint32_t bit;
    } rows[] = {
        {"WatchClipboardCheckBox", &prg->cfg->editorFlags, 0x1000},
        {"ClipboardPyxclipCheckBox", &prg->cfg->editorFlags, 0x8000},
        {"ColorTabsCheckBox", &prg->ifc->flags5, 0x20000},
        {"MultiLineTabsCheckBox", &prg->ifc->flags5, 0x4000},
        {"UppercaseTagsCheckBox", &prg->cfg->editorFlags, 0x400},
        {"StrongEmCheckBox", &prg->ifc->flags3, 0x4000000},
        {"AutoCompleteEndTagsCheckBox", &prg->ifc->flags4, 0x10000000},
        {"AutoTypeEndTagsCheckBox", &prg->ifc->flags3, 0x400},
        {"ErrorLinesCheckBox", &prg->cfg->editorFlags, 0x1000000},
        {"MessageLinesCheckBox", &prg->cfg->editorFlags, 0x100000},
        {"CurrentLineCheckBox", &prg->ifc->flags4, 0x100000},
        {"AutoIndentCheckBox", &prg->ifc->flags1, 0x800000},
        {"UseTabCharCheckBox", &prg->ifc->flags1, 0x20000000},
        {"TrailingSpacesCheckBox", &prg->ifc->flags3, 0x1},
        {"WrapAtMarginCheckBox", &prg->ifc->flags1, 0x200000},
        {"ValidateOpenedCheckBox", &prg->ifc->flags2, 0x2},
        {"SendCredentialsCheckBox", &prg->ifc->flags2, 0x1},
        {"DynamicRefreshCheckBox", &prg->ifc->flags2, 0x100},
        {"SortMessagesCheckBox", &prg->ifc->flags2, 0x20},
        {"LargerFontCheckBox", &prg->ifc->flags4, 0x40},
        {"StartupTipsCheckBox", &prg->ifc->tipFlags, 0x2},
        {"ReopenDocumentsCheckBox", &prg->cfg->editorFlags, 0x400000},
        {"HideSourceTabCheckBox", &prg->ifc->flags4, 0x20},
    };
    // Holds only whether the bit is set: a word of 0x9000 with the bit 0x1000 gives 0x1000, which
    // is stored as true.
    std::vector<bool> before;
    for (const auto &row : rows)
        before.push_back(*row.live & row.bit);
    // Checks the shown state before flipping it. In the second run this also proves that the
    // clicks cancelled in the first run did not stay in the form. A click on a disabled box does
    // nothing, so every box must be enabled when its turn comes.
    auto clickAll = [&] {
        for (size_t i = 0; i < std::size(rows); ++i) {
            EXPECT_EQ(box(rows[i].name)->isChecked(), before[i]) << rows[i].name << " (shown)";
            box(rows[i].name)->click();
        }
    };
    // Cancel comes first because it must leave every word as it was, which gives the OK run the
    // same starting point.
    runDialog(clickAll, false);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(bool(*rows[i].live & rows[i].bit), before[i]) << rows[i].name << " (Cancel)";
    runDialog(clickAll, true);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(bool(*rows[i].live & rows[i].bit), !before[i]) << rows[i].name << " (OK)";
}

// A value below a limit is not always moved to the nearest accepted one: a right margin of 1 gives
// 80, although 2 is accepted as it stands. An empty focus time is treated like 0 and gives 500.
TEST_F(EditorOptionsTest, NumericFieldsKeepTheirLimits)
{
    const struct {
        const char *name;
        const char *text;
        int32_t expected;
        // A pointer to member lets one loop check a different setting in each row.
        int32_t prgconfigclass::*setting;
    } rows[] = {
        {"RightMarginEdit", "1", 80, &prgconfigclass::rightMargin},
        {"RightMarginEdit", "2", 2, &prgconfigclass::rightMargin},
        {"TabWidthEdit", "0", 4, &prgconfigclass::tabWidth},
        {"TabWidthEdit", "8", 8, &prgconfigclass::tabWidth},
        {"IndentWidthEdit", "0", 1, &prgconfigclass::indentWidth},
        {"FocusTimeEdit", "0", 500, &prgconfigclass::focusTimeMs},
        {"FocusTimeEdit", "", 500, &prgconfigclass::focusTimeMs},
    };
    for (const auto &row : rows) {
        // Every row starts from default settings, so a value left by the row before, such as the
        // margin of 2, cannot make the next one pass. The assignment copies into the existing
        // object and prg->cfg stays valid.
        const prgconfigclass defaults;
        *prg->cfg = defaults;
        runDialog([&] { edit(row.name)->setText(QString::fromLatin1(row.text)); }, true);
        EXPECT_EQ((*prg->cfg).*row.setting, row.expected) << row.name << " " << row.text;
    }
    // These two limits are floors: 100 is raised to 256 and 3 is raised to 5. They are kept in
    // prg->ifc, which the loop above does not reset.
    runDialog([&] {
        edit("MaxLineLengthEdit")->setText(u"100"_qs);
        edit("MaxDocsEdit")->setText(u"3"_qs);
    },
              true);
    EXPECT_EQ(prg->ifc->maxLineLengthToParse, 256u);
    EXPECT_EQ(prg->ifc->maxDocsWithMultilineTabs, 5);
    // An empty length also ends at 256, while 40 is stored unchanged, so 5 is a lower bound and
    // not a fixed value.
    runDialog([&] {
        edit("MaxLineLengthEdit")->clear();
        edit("MaxDocsEdit")->setText(u"40"_qs);
    },
              true);
    EXPECT_EQ(prg->ifc->maxLineLengthToParse, 256u);
    EXPECT_EQ(prg->ifc->maxDocsWithMultilineTabs, 40);
}

TEST_F(EditorOptionsTest, TextsRadioGroupsAndFontGoBackOnOk)
{
    runDialog([&] {
        edit("ClipboardTagsEdit")->setText(u"body,div"_qs);
        edit("PreviewExtensionsEdit")->setText(u"htm,html"_qs);
        // The buttons are taken by their order among the group's children, so reordering them in
        // the form changes what is clicked. The index is not the stored value in general: index 2
        // stores 2 here, but index 1 in the next group stores 2 as well.
        child<QGroupBox>("SaveFileFormatGroup")->findChildren<QRadioButton *>().at(2)->click();
        child<QGroupBox>("DocChangeActionGroup")->findChildren<QRadioButton *>().at(1)->click();
    },
              true);
    EXPECT_EQ(prg->cfg->clipboardWatchTags.toQString(), u"body,div"_qs);
    EXPECT_EQ(prg->cfg->browserPreviewExtensions.toQString(), u"htm,html"_qs);
    EXPECT_EQ(prg->cfg->saveFileFormat, 2); // UNIX
    EXPECT_EQ(prg->cfg->docChangeAction, 2);
    // The list holds "div" in lower case, so finding "DIV" shows that the tag comparison ignores
    // case.
    EXPECT_TRUE(prg->cfg->hasClipboardWatchTag(StrStoreW(u"DIV")));

    // A value no item stands for selects none and is kept.
    prg->cfg->saveFileFormat = 7;
    runDialog([&] {
        for (QRadioButton *r : child<QGroupBox>("SaveFileFormatGroup")->findChildren<QRadioButton *>())
            EXPECT_FALSE(r->isChecked());
    },
              true);
    EXPECT_EQ(prg->cfg->saveFileFormat, 7);
}

TEST_F(EditorOptionsTest, ClipboardControlsFollowTheWatchAndLimitBoxes)
{
    // The mask 0x9000 is 0x1000 plus 0x8000, the bits of the watch box and the Pyxclip box in the
    // table of the first test. Both start off, whatever the defaults are.
    prg->cfg->editorFlags &= ~0x9000u;
    runDialog([&] {
        EXPECT_FALSE(box("ClipboardValidateCheckBox")->isEnabled());
        EXPECT_FALSE(edit("ClipboardTagsEdit")->isEnabled());
        // With watching on, the dependent controls wake up. The Pyxclip box then disables the tag
        // field again but leaves validation enabled, so the tag field needs the first box on and
        // the second one off.
        box("WatchClipboardCheckBox")->click();
        EXPECT_TRUE(box("ClipboardForegroundCheckBox")->isEnabled());
        EXPECT_TRUE(edit("ClipboardTagsEdit")->isEnabled());
        box("ClipboardPyxclipCheckBox")->click();
        EXPECT_TRUE(box("ClipboardValidateCheckBox")->isEnabled());
        EXPECT_FALSE(edit("ClipboardTagsEdit")->isEnabled());
    },
              false);
}

TEST_F(EditorOptionsTest, OpensOnItsFirstPage)
{
    // Read before the dialog has ever been shown, so the constructor has already chosen the page;
    // the run below checks that opening it keeps that choice.
    EXPECT_EQ(form->currentPageName(), u"Clipboard"_qs);
    EXPECT_EQ(form->headerText(), u"Clipboard"_qs);
    runDialog([&] { EXPECT_EQ(form->currentPageName(), u"Clipboard"_qs); }, false);
}

// Every page's texts fit at 96 and at 144 DPI: the dialog is opened in a
// child process at that DPI and each page is brought to the front once.
TEST_F(EditorOptionsTest, TextsFitAtStandardAndHighDpi)
{
    // The DISABLED_ prefix makes GoogleTest skip the named test in a normal run, so it has to be
    // started from here. Its output is collected to show which page failed and why.
    for (const int dpi : {96, 144}) {
        QString output;
        EXPECT_EQ(qxtest::runTestAtDpi(u"EditorOptionsTest.DISABLED_TextsInChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for.
TEST_F(EditorOptionsTest, DISABLED_TextsInChild)
{
    // Shown without exec, so control returns at once and the loop can walk through the pages.
    form->show();
    // The iterator visits nested nodes as well as top-level ones and yields null after the last,
    // which ends the loop.
    for (QTreeWidgetItemIterator it(form->EditorOptionsTreeView); *it; ++it) {
        const QString page = (*it)->text(0);
        ASSERT_TRUE(form->selectPage(page)) << page.toStdString();
        // Comparing the joined list with an empty string makes a failure print the clipped texts
        // themselves.
        EXPECT_EQ(qxtest::clippedTexts(form.get()).join(u'\n').toStdString(), "") << "page " << page.toStdString();
    }
}

TEST_F(EditorOptionsTest, TheTreeChoosesThePageHeaderAndHelpTopic)
{
    // A node below another shows its path in the header, as in "Files > File Types", while a
    // top-level node shows its own name. "Editor" shows a prompt in place of a name, and it shares
    // its help topic with "Files".
    const struct {
        const char *node;
        const char *header;
        const char *topic;
    } rows[] = {
        {"Editor", "Please select an options page", "editor_options.htm"},
        {"Files", "Files", "editor_options.htm"},
        {"Fonts and Colors", "Editor > Fonts and Colors", "editor_fonts_and_colors_node.htm"},
        {"File Types", "Files > File Types", "editor_file_types_node.htm"},
        {"Results Window", "Results Window", "editor_results_window_node.htm"},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(form->selectPage(QString::fromLatin1(row.node))) << row.node;
        EXPECT_EQ(form->headerText(), QString::fromLatin1(row.header)) << row.node;
        EXPECT_EQ(form->helpTopic(), QString::fromLatin1(row.topic)) << row.node;
    }
    // Five nodes were selected but only three pages count as filled, so selecting a node does not
    // by itself add to the count.
    EXPECT_EQ(form->filledPages(), 3u);
    EXPECT_FALSE(form->selectPage(u"Nowhere"_qs));
    EXPECT_FALSE(form->selectPage(u"Internet Explorer"_qs)) << "no browser here reads its View Source setting";

    // A page request made before the dialog opens decides the page it shows, here in place of the
    // Results Window page selected last.
    form->setPageRequest(TEditorOptionsForm::kFileTypesPageRequest);
    runDialog([&] { EXPECT_EQ(form->currentPageName(), u"File Types"_qs); }, false);
}

TEST_F(EditorOptionsTest, FileTypesPageEditsARowAndTheNoExtensionType)
{
    // The test changes this scheme in the shared list itself.
    parserclass *html = htmlType();
    ASSERT_NE(html, nullptr);
    // Highlighting is switched on first, so the row must read "On" and the single click further
    // down must turn it off.
    html->options |= parserclass::kHighlighting;
    runDialog([&] {
        form->selectPage(u"File Types"_qs);
        QTreeWidget *list = form->FileTypesListView;
        // Without a selected row the button asks for one.
        form->EditRowBtnClick();
        EXPECT_EQ(boxes.last().content, u"Please select a row to edit."_qs);
        EXPECT_EQ(boxes.last().title, u"PYX Quillox: Select Row"_qs);
        const QList<QTreeWidgetItem *> rows = list->findItems(u"HTML"_qs, Qt::MatchExactly, 0);
        // A failed ASSERT leaves only this lambda. runDialog goes on to press Cancel, so the modal
        // dialog still closes.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]->text(1), u"On"_qs);
        list->setCurrentItem(rows[0]);
        // A second modal dialog opens on top of the first. Its answer is prepared before
        // EditRowBtnClick, which does not return until the parser form has closed.
        qxtest::ModalAnswer<TEditParserForm> parser([](TEditParserForm *f) {
            EXPECT_EQ(f->windowTitle(), u"Edit Options for HTML Documents"_qs);
            f->ExtensionsEdit->clear();
            f->SyntaxHighlightingCheckBox->click();
            f->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        form->EditRowBtnClick();
        EXPECT_TRUE(parser.answered());
        // The same row item is read again, so the list must update it in place and not rebuild its
        // rows.
        EXPECT_EQ(rows[0]->text(1), u"Off"_qs);
        EXPECT_EQ(rows[0]->text(2), QString());
        // These two fields belong to the options dialog itself, so the Cancel that follows must
        // drop them, unlike the parser options already accepted in the inner form.
        form->NoExtensionComboBox->setCurrentText(u"CSS"_qs);
        form->DefaultExtensionEdit->setText(u"htm"_qs);
    },
              false);
    // The row's parser options hold even though the dialog was cancelled.
    EXPECT_TRUE(html->extensions.isEmpty());
    EXPECT_FALSE(html->options & parserclass::kHighlighting);
    EXPECT_TRUE(prg->cfg->noExtensionFileTypeId.isEmpty());

    // The same two edits followed by OK do reach the settings, which shows that it was Cancel that
    // held them back above.
    runDialog([&] {
        form->NoExtensionComboBox->setCurrentText(u"CSS"_qs);
        form->DefaultExtensionEdit->setText(u"htm"_qs);
    },
              true);
    EXPECT_EQ(prg->cfg->noExtensionFileTypeId.toQString(), u"CSS"_qs);
    EXPECT_EQ(prg->cfg->defaultFileExtension.toQString(), u"htm"_qs);
}

TEST_F(EditorOptionsTest, AHighlightColourAsksToTurnTheCurrentLineOn)
{
    // Clears the bit of the current line box, since the question is only expected while that
    // highlighting is off.
    prg->ifc->flags4 &= ~0x100000u;
    boxes.script(6); // Yes
    runDialog([&] {
        form->selectPage(u"Fonts and Colors"_qs);
        EXPECT_TRUE(form->FontLabel->text().startsWith(u"Font: "_qs));
        qxtest::ModalAnswer<QColorDialog> colour([](QColorDialog *d) {
            d->setCurrentColor(QColor(0x11, 0x22, 0x33));
            d->accept();
        });
        form->HighlightColorBtnClick();
        EXPECT_EQ(boxes.last().title, u"PYX Quillox: Enable Current Line Highlighting?"_qs);
        EXPECT_TRUE(box("CurrentLineCheckBox")->isChecked());
        // The colour is stored with red in the low byte: 0x11 + (0x22 << 8) + (0x33 << 16) =
        // 0x332211. It is read from the form's own copy of the settings, as prg->cfg must not
        // change before OK.
        EXPECT_EQ(form->config().selectedLineBgColor, 0x332211);
    },
              false);
    // Cancel discards the colour and the switch.
    EXPECT_FALSE(prg->ifc->flags4 & 0x100000u);
    EXPECT_EQ(prg->cfg->selectedLineBgColor, 0xCEFFFC);
}

// The result is 1 for an error line, 2 for a warning line, 3 for a message line and 0 for none.
// Upper case and text after " line" make no difference, but a further word joined by a hyphen
// does.
TEST_F(EditorOptionsTest, SampleLinesAreColouredByTheirLetters)
{
    EXPECT_EQ(sampleLineKind(u" error line"_qs), 1);
    EXPECT_EQ(sampleLineKind(u" Warning-Stop line here"_qs), 0); // "warningstopline"
    EXPECT_EQ(sampleLineKind(u" Warning line here"_qs), 2);
    EXPECT_EQ(sampleLineKind(u"a message line"_qs), 3);
    EXPECT_EQ(sampleLineKind(u"errorline"_qs), 0); // no " line"
    int coloured = 0;
    // Each comparison adds 0 or 1, so the sum counts coloured lines and does not add up their
    // kinds.
    for (const QString &line : editorOptionsSampleText().split(u'\n'))
        coloured += sampleLineKind(line) != 0;
    EXPECT_EQ(coloured, 3);
}

TEST_F(EditorOptionsTest, PasswordSecurityDeletesStoredPasswordsOnEveryOk)
{
    prg->global.initFolders();
    // Names the same key as the path given to saveToRegistry, but with a leading backslash. The
    // two must be changed together, or the checks would look at a key that was never written.
    const QString key = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebPasswords"_qs;
    auto storePassword = [] {
        prg->ifc->openFromWebPasswords.addStringEx2(u"secret", nullptr, 0);
        ASSERT_TRUE(prg->ifc->openFromWebPasswords.saveToRegistry(
            prg->global.registry.get(), HKEY_CURRENT_USER,
            u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebPasswords", -2,
            StringArrayStoreW::kRegistryScrambled));
    };
    prg->ifc->flags3 &= ~0x40u;
    storePassword();
    // With the bit 0x40 off, OK keeps the key. This also proves that storePassword really writes
    // it, without which the checks for a missing key below would mean nothing.
    runDialog([] {}, true);
    EXPECT_TRUE(qx::platform::Registry().keyExists(key));
    prg->ifc->flags3 |= 0x40u;
    // The bit stays on through both rounds and the password is stored afresh each time, so the
    // second round shows that deletion follows every OK and not only the first one after the
    // switch.
    for (int i = 0; i < 2; ++i) {
        storePassword();
        runDialog([] {}, true);
        EXPECT_FALSE(qx::platform::Registry().keyExists(key)) << i;
    }
}

TEST(ParserOptionsTest, TheWidthIsRememberedForTheRun)
{
    // The remembered width is shared by all instances of the form, so it is reset here and again
    // at the end to keep tests independent of their order.
    TEditParserForm::setRememberedWidthForTests(0);
    parserclass type;
    type.description = u"CSS";
    type.extensions = u"css";
    {
        TEditParserForm form(nullptr);
        form.setParser(&type);
        form.fill();
        form.show();
        form.resize(600, form.height());
        // Lets pending layout and resize events run before the height is measured. The height may
        // be 173 to 175, which leaves room for small differences in layout.
        QCoreApplication::processEvents();
        EXPECT_GE(form.height(), 173);
        EXPECT_LE(form.height(), 175);
    }
    // Read after the block has ended and the first form is destroyed, so the width must outlive
    // the form that set it.
    EXPECT_EQ(TEditParserForm::rememberedWidth(), 600);
    TEditParserForm next(nullptr);
    // The new form has the width as soon as it is constructed, before it is given a parser or
    // shown.
    EXPECT_EQ(next.width(), 600);
    // Cancel changes nothing; the hidden live-spelling box keeps its value.
    type.options = parserclass::kLiveSpelling;
    next.setParser(&type);
    // fill loads the controls from the parser and OKBtnClick writes them back, so it has to come
    // before the edit. Neither needs the form to be visible.
    next.fill();
    next.DelimitersEdit->setText(u" ;"_qs);
    next.OKBtnClick();
    EXPECT_EQ(type.delimiters.toQString(), u" ;"_qs);
    // Comparing the whole word, not just one bit, also shows that OK switched no other option on.
    EXPECT_EQ(type.options, parserclass::kLiveSpelling);
    TEditParserForm::setRememberedWidthForTests(0);
}

} // namespace
