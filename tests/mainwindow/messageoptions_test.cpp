// The results popup and its Message Options on real widgets with the real
// engine: what each option writes into the engine's configuration and what
// the next validation reports because of it.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "documents/links/linklistmodel.h"
#include "documents/msginfoclass.h"
#include "documents/results/resultlistmodel.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/links/linkstab.h"
#include "mainwindow/messageoptions/messageoptions.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "formfixture.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

namespace id = qx::engine::id;

namespace {

// Two unknown CSS properties (one message ID, two texts, message flag 16)
// and an obsolete element (message flag 2).
constexpr const char *kPage = "<!DOCTYPE html>\n"
                              "<html lang=\"en\">\n"
                              "<head><title>t</title>\n"
                              "<style>p { colr: red; fnt: bold }</style></head>\n"
                              "<body>\n"
                              "<center>x</center>\n"
                              "</body>\n"
                              "</html>\n";
// The id shared by both CSS messages of kPage. The status tip expected in the first test spells
// the number out as text, so a change here needs a change there as well.
constexpr int32_t kUnknownProperty = 5008;

// What the engine's windows were asked for while the test replaced them.
std::vector<int32_t> g_pages;
// These records are globals because the engine's entry points are replaced by plain functions,
// which cannot capture the fixture. They outlive a test, so whoever uses them clears them first.
std::vector<std::string> g_flagHelp;
std::vector<int32_t> g_messages;
int32_t recordPage(intptr_t, int32_t, int32_t page)
{
    g_pages.push_back(page);
    return 0;
}
// Stores the two arguments as one string, so a call with 35000 and the text 16 reads "35000:16".
// The text must not be null, since it is appended to a std::string.
int32_t recordFlagHelp(intptr_t, int32_t what, const char *text, int32_t)
{
    g_flagHelp.push_back(std::to_string(what) + ":" + text);
    return 0;
}
int32_t recordMessage(intptr_t, int32_t what, int32_t)
{
    g_messages.push_back(what);
    return 0;
}

class MessageOptionsTest : public qxtest::FormTest {
protected:
    // The interface flags and the validation mode are set before the document is opened and
    // validated, so the first results already follow them. Each test body therefore starts with a
    // validated page and a filled Main list.
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        // A failed assertion leaves SetUp at once. The test body is then skipped but TearDown
        // still runs, so TearDown has to cope with everything below not having happened.
        ASSERT_TRUE(buildForm());
        // A copy of the whole entry point table, taken before a test can replace single entries in
        // it.
        m_saved = pyx;
        form->idlePass();
        results = &form->resultsWindow();
        options = static_cast<MessageOptions *>(form->findChild<QObject *>(u"MessageOptions"_qs));
        ASSERT_TRUE(options);
        prg->ifc->flags2 &= ~viewflags::kJumpToFirst;
        // Style messages are listed on Main too, and every kind is reported.
        prg->ifc->flags2 |= 0x40;
        prg->ifc->defaultValidationMode.setQString(u"Full"_qs);
        openText(u"page.html"_qs, kPage);
        validate();
    }
    void TearDown() override
    {
        // m_saved starts out all null, so a null PYXGetFlag means SetUp never got as far as the
        // copy, and writing it back would wipe the table. The table is put back before the base
        // class takes the fixture down, so that work no longer reaches the recording functions.
        if (m_saved.PYXGetFlag)
            pyx = m_saved;
        FormTest::TearDown();
    }

    // Runs the menu command instead of calling the engine. The tests read the Main list as soon as
    // this returns, so they depend on the results being there by then.
    void validate() { trigger(cmd::ToolsValidate); }
    QTreeView *mainList() const { return results->messageList(ResultsWindow::kMain); }
    ResultListModel *model() const { return results->listModel(mainList()); }
    // Asked for anew at each use instead of being kept, so that the checks read whichever
    // configuration is current at that moment.
    int32_t cfg() const { return currentEngineConfiguration(); }

    // The Main list's messages with this ID, by text.
    QStringList textsWithId(int32_t messageId) const
    {
        QStringList texts;
        for (int r = 0; r < model()->rowCount(); ++r) {
            const msginfoclass *m = model()->messageAt(r);
            if (m && m->messageId == messageId)
                texts << m->text.toQString();
        }
        return texts;
    }
    // Makes the first row with the ID current and returns its message. The default for the text is
    // an empty string, which every text contains, so the ID alone decides then. Without a match
    // the result is null and the current row stays as it was, which is why callers assert on it.
    // After a new validation the tests select again instead of using the earlier pointer.
    const msginfoclass *select(int32_t messageId, const QString &containing = {})
    {
        for (int r = 0; r < model()->rowCount(); ++r) {
            const msginfoclass *m = model()->messageAt(r);
            if (m && m->messageId == messageId && m->text.toQString().contains(containing)) {
                mainList()->setCurrentIndex(model()->index(r, 0));
                return m;
            }
        }
        return nullptr;
    }
    // Appends a placed message without an ID to the Main list and selects it.
    void selectMessageWithoutId(msginfoclass &plain)
    {
        plain.kind = msginfoclass::kMessage;
        plain.text.setQString(u"A note"_qs);
        ResultListModel::Row row;
        row.texts = {u"Message"_qs, u"1"_qs, u"A note"_qs};
        row.data = &plain;
        model()->appendRow(row);
        mainList()->setCurrentIndex(model()->index(model()->rowCount() - 1, 0));
    }
    QMenu *popup() const { return form->commands().menu(cmd::ResultsPopupMenu); }
    QMenu *messageOptions() const { return form->commands().menu(cmd::ResultsPopupMessageOptions); }
    QAction *action(const char *name) const { return form->commands().action(name); }
    // Emits the signals that Qt sends before a menu is shown, in the order a user would cause
    // them: the popup first, then its submenu. Nothing appears on the screen and no menu loop
    // blocks the test. Checks, texts and flag items are brought up to date by an opening, so tests
    // call this again after each change they want to see in the menu.
    void openSubmenu()
    {
        emit popup()->aboutToShow();
        emit messageOptions()->aboutToShow();
    }
    // The shown items of the popup, separators as "-".
    QStringList shownItems() const
    {
        QStringList items;
        for (QAction *a : popup()->actions()) {
            if (a->isVisible())
                items << (a->isSeparator() ? u"-"_qs : a->text());
        }
        return items;
    }

    // Both pointers refer to objects that belong to the form. They are set in SetUp and must not
    // be deleted here.
    ResultsWindow *results = nullptr;
    MessageOptions *options = nullptr;

private:
    // Value-initialized, so its function pointers are null until SetUp fills it; TearDown relies
    // on that.
    EngineEntryPoints m_saved{};
};

TEST_F(MessageOptionsTest, PopupOffersMessageOptionsOnMessageTabsAndLinkItemsForAUsableLink)
{
    // An ID is needed for this part: the status tip checked below names it.
    const msginfoclass *message = select(kUnknownProperty);
    ASSERT_TRUE(message) << "the engine reports unknown CSS properties";
    emit popup()->aboutToShow();
    QStringList items = shownItems();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), u"&Message Options"_qs) << items.join(u'|').toStdString();
    // value() gives an empty string when the list is too short, so a missing item fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(items.value(1), u"-"_qs);
    EXPECT_FALSE(items.contains(u"Open Link in &Editor"_qs));
    EXPECT_TRUE(messageOptions()->menuAction()->isEnabled());
    EXPECT_EQ(messageOptions()->menuAction()->statusTip(), u"This message's ID is 5008."_qs);

    // On the Links tab: no Message Options; the link items only for a link
    // whose absolute URL is no status text, once however often it opens.
    prg->ifc->flags3 |= viewflags::kTabLinks;
    // Setting the flag alone does not change the window; the tabs have to be brought in line with
    // it before the Links page can be made the active one.
    results->applyResultsTabVisibility();
    results->setActivePage(ResultsWindow::kLinks);
    LinkListModel *links = form->linksTab().model();
    linklist::Row row;
    row.texts[linklist::kAbsolute] = u"[not available]"_qs;
    linklist::Row good;
    good.texts[linklist::kAbsolute] = u"https://example.org/"_qs;
    // Row 0 has a status text in place of an address and row 1 a real URL. The two selections
    // below differ in nothing else that is set here, so the address alone decides whether the link
    // items appear.
    links->setRows({row, good});
    form->linksTab().list()->setCurrentIndex(links->index(0, 0));
    emit popup()->aboutToShow();
    items = shownItems();
    EXPECT_FALSE(items.contains(u"&Message Options"_qs));
    EXPECT_FALSE(items.contains(u"Open Link in &Editor"_qs));
    form->linksTab().list()->setCurrentIndex(links->index(1, 0));
    // Opened twice without a change in between. If an opening added its items without regard to
    // those already there, the count of Open Link in Editor at the end would be 2.
    for (int twice = 0; twice < 2; ++twice)
        emit popup()->aboutToShow();
    items = shownItems();
    EXPECT_EQ(items.mid(0, 4), (QStringList{u"Open Link in &Editor"_qs, u"Open Link in &Browser"_qs,
                                            u"Copy Li&nk to Clipboard"_qs, u"-"_qs}))
        << items.join(u'|').toStdString();
    // Index 4 is the place right after the separator that closes the link items. An empty value,
    // when nothing follows, passes as well.
    EXPECT_NE(items.value(4), u"-"_qs) << "no doubled separator";
    EXPECT_EQ(items.count(u"Open Link in &Editor"_qs), 1);
}

TEST_F(MessageOptionsTest, TypeOverrideChangesTheNextValidation)
{
    ASSERT_TRUE(select(kUnknownProperty));
    openSubmenu();
    EXPECT_TRUE(action(cmd::ResultsPopupChangeToDefault)->isChecked());
    // The override numbers: 3 is comment and 4 message.
    const struct {
        // The order of the rows matters: the warning comes last, so the engine is left with
        // override 2, and the checks after the loop and after the next validation look for a
        // warning.
        const char *item;
        int32_t written;
    } rows[] = {{cmd::ResultsPopupChangeToComment, 3},
                {cmd::ResultsPopupChangeToMessage, 4},
                {cmd::ResultsPopupChangeToWarning, 2}};
    for (const auto &row : rows) {
        // Reopened in each round, so the item acts on the selected message under the override that
        // the round before has written.
        openSubmenu();
        action(row.item)->trigger();
        EXPECT_EQ(pyx.PYXGetInteger2EZ(cfg(), id::kCfgMessageType, kUnknownProperty), row.written) << row.item;
        EXPECT_FALSE(action(row.item)->isChecked()) << "the mark waits for the next opening";
    }
    // Only this opening reads the override back, so exactly the last one written is marked and
    // Default has lost its mark.
    openSubmenu();
    EXPECT_TRUE(action(cmd::ResultsPopupChangeToWarning)->isChecked()) << "the mark is the engine's";
    EXPECT_FALSE(action(cmd::ResultsPopupChangeToDefault)->isChecked());

    validate();
    const msginfoclass *message = select(kUnknownProperty);
    ASSERT_TRUE(message);
    // The override alone leaves the results as they are. The kind changes with the validation that
    // follows it, so the message has to be selected anew from the new results.
    EXPECT_EQ(message->kind, msginfoclass::kWarning);
    openSubmenu();
    action(cmd::ResultsPopupChangeToDefault)->trigger();
    validate();
    ASSERT_TRUE((message = select(kUnknownProperty)));
    EXPECT_EQ(message->kind, msginfoclass::kError) << "the default type again";
}

TEST_F(MessageOptionsTest, MessageIdDisabledAndEnabledAgain)
{
    // Both texts of the ID have to be there at the start, or the empty list at the end would prove
    // nothing.
    ASSERT_EQ(textsWithId(kUnknownProperty).size(), 2);
    ASSERT_TRUE(select(kUnknownProperty));
    openSubmenu();
    QAction *byId = action(cmd::ResultsPopupDisableMessageUsingID);
    EXPECT_TRUE(byId->isEnabled());
    EXPECT_FALSE(byId->isChecked());
    // The item is a switch whose check mark means disabled. Its three triggers in this test take
    // the ID from enabled to disabled, back to enabled, and to disabled again.
    byId->trigger();
    EXPECT_EQ(pyx.PYXGetInteger2EZ(cfg(), id::kCfgMessageEnabled, kUnknownProperty), 0);
    // The results still show the message: its item is checked and enables it.
    openSubmenu();
    EXPECT_TRUE(byId->isChecked());
    byId->trigger();
    // Any value other than 0 counts as enabled, so the check does not insist on a particular
    // number.
    EXPECT_NE(pyx.PYXGetInteger2EZ(cfg(), id::kCfgMessageEnabled, kUnknownProperty), 0);
    validate();
    EXPECT_EQ(textsWithId(kUnknownProperty).size(), 2);

    ASSERT_TRUE(select(kUnknownProperty));
    openSubmenu();
    // This time the validation follows while the ID is disabled, so both texts have to go, unlike
    // with the exact text option, which leaves one of them.
    byId->trigger();
    validate();
    EXPECT_TRUE(textsWithId(kUnknownProperty).isEmpty()) << "every message with the ID is gone";
}

TEST_F(MessageOptionsTest, ExactTextDisablesThatTextOnly)
{
    const msginfoclass *message = select(kUnknownProperty, u"colr"_qs);
    ASSERT_TRUE(message);
    // Copied out of the message before the next validation, because the text is still needed after
    // the results have been replaced.
    const QString text = message->text.toQString();
    openSubmenu();
    QAction *byText = action(cmd::ResultsPopupDisableMessageUsingExactMatch);
    EXPECT_FALSE(byText->isChecked());
    byText->trigger();
    validate();
    const QStringList left = textsWithId(kUnknownProperty);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().contains(u"fnt"_qs)) << "the other text of the same ID stays";
    // The text was disabled as the engine wrote it and is asked for in upper case; the answer 0
    // shows that the entry is found all the same. The string is kept in a local variable so that
    // the pointer from c_str() stays valid during the call.
    const std::u16string upper = text.toUpper().toStdU16String();
    EXPECT_EQ(pyx.PYXGetInteger4EZW(cfg(), id::kCfgExactTextEnabled, upper.c_str()), 0) << "compared without case";
}

TEST_F(MessageOptionsTest, FlagItemSwitchesTheFlagAndOffersToValidateAgain)
{
    ASSERT_TRUE(select(kUnknownProperty));
    openSubmenu();
    ASSERT_EQ(options->flagActions().size(), 1u) << "one flag, one item";
    QAction *item = options->flagActions().front();
    EXPECT_EQ(item->text(), u"Disable Flag 16 (currently enabled)"_qs);
    // The flag item comes first in the submenu and is followed by a separator, ahead of the fixed
    // items.
    EXPECT_EQ(messageOptions()->actions().value(0)->text(), item->text());
    EXPECT_TRUE(messageOptions()->actions().value(1)->isSeparator());

    // The answers are used in the order they are scripted: Yes to switching the flag off, then No
    // to the offer to validate again. Both must be in place before the trigger, since the boxes
    // are answered while it runs.
    boxes.script(JyxID::kYes);
    boxes.script(JyxID::kNo);
    item->trigger();
    ASSERT_EQ(boxes.count(), 2);
    const BoxDescription ask = boxes.boxes().first();
    EXPECT_EQ(ask.title, u"PYX Quillox: Disable Flag?"_qs);
    EXPECT_EQ(ask.instruction, u"Disable flag 16?"_qs);
    EXPECT_EQ(ask.content, u"Are you sure that you want to disable tag name program flag 16? This will affect all "
                           u"messages and functionality tied to this flag.\n\nFlag description: Report unknown CSS "
                           u"properties.\n\nDisable this flag?"_qs);
    EXPECT_TRUE(ask.footer.startsWith(u"For specific information about each flag"_qs));
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Flag Disabled"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Flag 16 has been disabled."_qs);
    // The flag is off although the second answer was No. That answer concerns the new validation
    // only and does not take the change back.
    EXPECT_EQ(pyx.PYXGetFlag(cfg(), id::kFlagsMessages, 16), 0);
    EXPECT_EQ(textsWithId(kUnknownProperty).size(), 2) << "No: not validated again";

    // The old results still show the message: its item now enables the flag.
    openSubmenu();
    ASSERT_EQ(options->flagActions().size(), 1u);
    EXPECT_EQ(options->flagActions().front()->text(), u"Enable Flag 16 (currently disabled)"_qs);
    // Clears the boxes recorded so far and scripts a single No. Declining the first question ends
    // the matter, so there is no second box to answer.
    boxes.clear();
    boxes.script(JyxID::kNo);
    options->flagActions().front()->trigger();
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Enable Flag?"_qs);
    EXPECT_EQ(pyx.PYXGetFlag(cfg(), id::kFlagsMessages, 16), 0) << "No changes nothing";

    // Switched elsewhere meanwhile: told, nothing asked.
    boxes.clear();
    // Called directly, because the submenu now offers to enable the flag and has no item that
    // would lead here. The flag is still off from the first step, so the call finds nothing to do
    // and reports it in one box.
    options->disableFlagClick(16);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Flag Already Disabled"_qs);
    EXPECT_EQ(boxes.last().content, u"Tag name program flag 16 has already been disabled."_qs);

    // Yes and Yes: switched off and validated at once, without its messages.
    pyx.PYXSetFlag(cfg(), id::kFlagsMessages, 16, 1);
    ASSERT_TRUE(select(kUnknownProperty));
    openSubmenu();
    boxes.script(JyxID::kYes);
    boxes.script(JyxID::kYes);
    options->flagActions().front()->trigger();
    // The empty list can only come from the validation started by the second Yes, since the test
    // itself starts none.
    EXPECT_TRUE(textsWithId(kUnknownProperty).isEmpty());
}

TEST_F(MessageOptionsTest, EngineWindowsOpenOnTheirPages)
{
    // Replaced in the engine's table, so the commands run as usual up to the call and the window
    // that would open is only recorded. TearDown puts the real functions back.
    pyx.PYXOpenValidatorOptions = recordPage;
    pyx.PYXDisplayHelp = recordFlagHelp;
    pyx.PYXDisplayMessage = recordMessage;
    g_pages.clear();
    g_flagHelp.clear();
    g_messages.clear();
    ASSERT_TRUE(select(kUnknownProperty));
    // The page depends on the command and on the active tab. From Main, the flag options ask for
    // 256 and the ID options for 64; from Styles, the flag options ask for 512. The vector below
    // holds them in that order.
    trigger(cmd::ResultsPopupFlagOptions);
    trigger(cmd::ResultsPopupMessageIDOptions);
    prg->ifc->flags3 |= viewflags::kTabStyles;
    results->applyResultsTabVisibility();
    results->setActivePage(ResultsWindow::kStyles);
    trigger(cmd::ResultsPopupFlagOptions);
    EXPECT_EQ(g_pages, (std::vector<int32_t>{256, 64, 512}));
    // The flag number reaches the engine as text: 16 becomes "16", next to the number 35000.
    options->flagHelpClick(16);
    EXPECT_EQ(g_flagHelp, std::vector<std::string>{"35000:16"});
    trigger(cmd::ResultsPopupQuickHelp);
    EXPECT_EQ(g_messages, std::vector<int32_t>{34000});
}

TEST_F(MessageOptionsTest, TheLinkItemsHaveTheirHints)
{
    const struct {
        const char *item;
        const char16_t *hint;
    } rows[] = {
        {cmd::ResultsPopupOpenLinkInEditor, u"Open the selected link in the editor."},
        {cmd::ResultsPopupOpenLinkInBrowser, u"Open the selected link in the integrated web browser."},
        {cmd::ResultsPopupCopyLinkToClipboard, u"Copy the absolute URL of the selected link to the clipboard."},
    };
    // The command name is printed when a hint differs, as all rows share one expectation.
    for (const auto &row : rows)
        EXPECT_EQ(action(row.item)->statusTip(), QString::fromUtf16(row.hint)) << row.item;
}

TEST_F(MessageOptionsTest, WithoutAnIdOnlyTheExactTextIsOffered)
{
    // A placed message without an ID: the text option only.
    msginfoclass plain;
    selectMessageWithoutId(plain);
    // The popup's opening alone sets the status tip, so it is checked before the submenu is
    // opened. The states of the single options are settled by the submenu's own opening below.
    emit popup()->aboutToShow();
    EXPECT_EQ(messageOptions()->menuAction()->statusTip(),
              u"This message does not have a message ID so some options are not available."_qs);
    emit messageOptions()->aboutToShow();
    EXPECT_FALSE(form->commands().menu(cmd::ResultsPopupChangeMessageType)->menuAction()->isEnabled());
    EXPECT_FALSE(action(cmd::ResultsPopupDisableMessageUsingID)->isEnabled());
    EXPECT_TRUE(action(cmd::ResultsPopupDisableMessageUsingExactMatch)->isEnabled());
    EXPECT_TRUE(options->flagActions().empty());
    // Disabling the menu's own action does not disable the items inside it, so trigger() can still
    // reach this one. The ID of the page's CSS messages is then read to see that it kept the
    // default type.
    action(cmd::ResultsPopupChangeToError)->trigger();
    EXPECT_EQ(pyx.PYXGetInteger2EZ(cfg(), id::kCfgMessageType, kUnknownProperty), id::kTypeDefault)
        << "an item without an ID writes nothing";
}

// After the submenu showed a message with an ID, the type items of one
// without an ID carry no ID: none of them writes the earlier message's.
TEST_F(MessageOptionsTest, TypeItemsOfAMessageWithoutAnIdNeverWriteTheIdShownBefore)
{
    // The first opening has to show a message with an ID, and its type menu has to be enabled.
    // Without that there would be no earlier ID for the items to hold on to.
    ASSERT_TRUE(select(kUnknownProperty));
    openSubmenu();
    ASSERT_TRUE(form->commands().menu(cmd::ResultsPopupChangeMessageType)->menuAction()->isEnabled());
    msginfoclass plain;
    selectMessageWithoutId(plain);
    openSubmenu();
    for (const char *item : {cmd::ResultsPopupChangeToError, cmd::ResultsPopupChangeToWarning,
                             cmd::ResultsPopupChangeToMessage, cmd::ResultsPopupChangeToComment}) {
        EXPECT_FALSE(action(item)->isChecked()) << item;
        action(item)->trigger();
        // Read after each trigger and not once at the end, so a failure names the item that wrote
        // the override.
        EXPECT_EQ(pyx.PYXGetInteger2EZ(cfg(), id::kCfgMessageType, kUnknownProperty), id::kTypeDefault) << item;
    }
}

} // namespace
