// The open-from-web dialog: remembered lists through the settings, the
// defaults and the agents upgrade, OK's checks and the record it fills.
#include "core/interfaceclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/topenfromwebform.h"
#include "documentsfixture.h"
#include "support/jyxregistryexw.h"
#include "support/stringarraystorew.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qxtest {
namespace {

// The tests read these settings directly, so they check what was written there and not just the
// lists held in memory.
constexpr const char16_t *kAgentsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebAgents";
constexpr const char16_t *kPasswordsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebPasswords";
constexpr const char16_t *kUserNamesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebUsernames";

// The remembered lists live in the object behind ifc(), not in the dialog, so a test can destroy
// one form and still inspect them, or see what the next form makes of them.
class OpenFromWebTest : public DocumentsTest {
protected:
    interfaceclass &ifc() { return *prg->ifc; }
    static QStringList items(const StringArrayStoreW &list)
    {
        QStringList out;
        list.copyToStringArray(out);
        return out;
    }
    // The stored list under key, read back as the next dialog would.
    static QStringList stored(const char16_t *key, bool scrambled)
    {
        // Loading into a separate list leaves the ones in ifc() untouched. The scrambled argument
        // must match the way the list was saved: credentials are written scrambled, agents and
        // addresses plain.
        StringArrayStoreW list;
        list.maxCount = 30;
        TOpenFromWebForm::loadList(list, key, scrambled);
        return items(list);
    }
    // Shows the dialog in mode, fills the fields and presses OK.
    std::unique_ptr<TOpenFromWebForm> enter(uint32_t mode, const QString &url, const QString &agent = QString(),
                                             bool credentials = false)
    {
        // The form is shown, not executed, and click() runs the OK handler before it returns. By
        // the time the caller gets the form, the checks are done and the lists updated. A refused
        // entry also returns a form, so callers test result(). The mode goes in before show(), so
        // the dialog never appears in another mode first.
        auto form = std::make_unique<TOpenFromWebForm>(nullptr);
        form->mode = mode;
        form->show();
        form->URLCombo->setEditText(url);
        // A null agent, the default, keeps whatever the dialog filled in itself. An empty but
        // non-null string would be typed into the box.
        if (!agent.isNull())
            form->AgentCombo->setEditText(agent);
        form->UseUPCheckBox->setChecked(credentials);
        form->OKBtn->click();
        return form;
    }
};

TEST_F(OpenFromWebTest, ListsStartWithDefaultsAndRoundTripThroughTheSettings)
{
    auto form = std::make_unique<TOpenFromWebForm>(nullptr);
    // These checks run before show(), so they pin that the constructor alone fills the lists.
    EXPECT_EQ(items(ifc().openFromWebAcceptLanguages).first(), QStringLiteral("(not specified)"));
    EXPECT_EQ(ifc().openFromWebAcceptLanguages.Version, 90191);
    EXPECT_EQ(items(ifc().openFromWebPostData), QStringList{QStringLiteral("(none)")});
    // Only the start is compared; the text after the parenthesis may vary without breaking the
    // test.
    EXPECT_TRUE(items(ifc().openFromWebAgents).first().startsWith(QStringLiteral("PYX Quillox Professional (")));
    EXPECT_EQ(ifc().openFromWebAgents.Version, TOpenFromWebForm::kAgentsVersion);
    form->show();
    EXPECT_EQ(form->URLCombo->currentText(), QStringLiteral("https://quillox.example/")) << "the maker's site first";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Open From the Web"));
    EXPECT_EQ(form->OKBtn->text(), QStringLiteral("OK"));
    // Assigning the next form directly would build it while the old one still existed. The reset
    // keeps it to one dialog at a time.
    form.reset();

    form = enter(TOpenFromWebForm::kModeOpenFromWeb, QStringLiteral("  example.com/page  "), QStringLiteral("Bot/1"));
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(form->URLCombo->currentText(), QStringLiteral("http://example.com/page"));
    form->LangCombo->setEditText(QString());
    // fillRequest() returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<fileinfoextraclass> record(form->fillRequest());
    EXPECT_EQ(record->url.toQString(), QStringLiteral("http://example.com/page"));
    EXPECT_EQ(record->agentText().toQString(), QStringLiteral("Bot/1"));
    form.reset();

    // A fresh list read from the settings sees what was entered.
    EXPECT_EQ(stored(u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWeb", false).first(),
              QStringLiteral("http://example.com/page"));
    EXPECT_EQ(stored(kAgentsKey, false).first(), QStringLiteral("Bot/1"));
    // Drops the address from memory but not from the settings. The next form can show it again
    // only if its constructor reloads the stored list.
    ifc().openFromWebAddresses.removeFrom(0);
    form = std::make_unique<TOpenFromWebForm>(nullptr);
    form->show();
    EXPECT_EQ(form->URLCombo->currentText(), QStringLiteral("http://example.com/page"));
    EXPECT_EQ(form->AgentCombo->currentText(), QStringLiteral("Bot/1"));
}

TEST_F(OpenFromWebTest, UrlChecksOnOk)
{
    struct Row {
        const char *typed;
        const char *expected;
    };
    const Row rows[] = {
        {"HTTPS://Example.com/", "HTTPS://Example.com/"},
        {"ftp://example.com/f", "http://ftp://example.com/f"},
        {"\texample.com ", "http://example.com"},
    };
    for (const Row &row : rows) {
        auto form = enter(TOpenFromWebForm::kModeOpenFromWeb, QString::fromLatin1(row.typed));
        EXPECT_EQ(form->URLCombo->currentText(), QString::fromLatin1(row.expected)) << row.typed;
        // The newest entry goes to the front, so each row finds its own result at index 0.
        EXPECT_EQ(items(ifc().openFromWebAddresses).first(), QString::fromLatin1(row.expected)) << row.typed;
    }
    // None of the rows above may raise a box, which also lets the count of expected boxes below
    // start from zero.
    EXPECT_EQ(m_boxes.count(), 0);
    const QStringList remembered = items(ifc().openFromWebAddresses);
    int asked = 0;
    // A null text and one made only of blanks must be refused alike, so trimming has to come
    // before the test for emptiness.
    for (const QString &nothing : {QString(), QStringLiteral(" \t  ")}) {
        auto empty = enter(TOpenFromWebForm::kModeOpenFromWeb, nothing);
        EXPECT_NE(empty->result(), int(QDialog::Accepted)) << "the dialog stays open";
        // Exactly one new box per attempt, so the count goes 1, then 2. The assertion stops the
        // test before last() could be called with nothing recorded.
        ASSERT_EQ(m_boxes.count(), ++asked);
        EXPECT_EQ(m_boxes.last().content, QStringLiteral("Please enter a URL."));
        EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Enter URL"));
        EXPECT_EQ(m_boxes.last().instruction, QStringLiteral("URL needed."));
        EXPECT_EQ(items(ifc().openFromWebAddresses), remembered) << "no \"http://\" is remembered";
    }
}

TEST_F(OpenFromWebTest, EnteringAKnownAgentMovesItToTheFront)
{
    // This form is built only so that its constructor fills the agents list.
    auto first = std::make_unique<TOpenFromWebForm>(nullptr);
    const QStringList before = items(ifc().openFromWebAgents);
    // Guards the index below: before[2] needs at least three entries.
    ASSERT_GT(before.size(), 3);
    const QString third = before[2];
    first.reset();
    auto form = enter(TOpenFromWebForm::kModeOpenFromWeb, QStringLiteral("http://a/"), third);
    const QStringList after = items(ifc().openFromWebAgents);
    EXPECT_EQ(after.first(), third);
    EXPECT_EQ(after.count(third), 1);
    // The entry moves from index 2 to 0 and is not inserted a second time, so the length stays the
    // same.
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(OpenFromWebTest, FillRequestMapsTheSpecialTexts)
{
    // The odd capitals show that the placeholder is matched without regard to case.
    auto form = enter(TOpenFromWebForm::kModeOpenFromWeb, QStringLiteral("http://a/"), QStringLiteral("(NOT specified)"));
    // fillRequest() reads the fields as they stand when it is called, so edits made after OK still
    // reach the record.
    form->PostDataCombo->setEditText(QStringLiteral("(none)"));
    form->LangCombo->setEditText(QStringLiteral("(not specified)"));
    form->HTTP11CheckBox->setChecked(false);
    // The cookie choice is a bit in the shared flags, not a field of the form, so changing it here
    // affects the next fillRequest().
    ifc().flags5 &= ~TOpenFromWebForm::kFlags5EnableCookies;
    std::unique_ptr<fileinfoextraclass> get(form->fillRequest());
    EXPECT_TRUE(get->agentText().isEmpty());
    EXPECT_FALSE(get->isPost());
    EXPECT_TRUE(get->acceptLanguage.isEmpty());
    EXPECT_TRUE(get->flags & fileinfoextraclass::kHttp10);
    EXPECT_TRUE(get->flags & fileinfoextraclass::kNoCookies);
    EXPECT_FALSE(get->flags & fileinfoextraclass::kSendCredentials);

    // Any text other than the placeholder, here "a=1", becomes the post data. The same form then
    // yields a second, independent record.
    form->PostDataCombo->setEditText(QStringLiteral("a=1"));
    form->HTTP11CheckBox->setChecked(true);
    form->UseUPCheckBox->setChecked(true);
    form->UsernameCombo->setEditText(QStringLiteral("ann"));
    ifc().flags5 |= TOpenFromWebForm::kFlags5EnableCookies;
    std::unique_ptr<fileinfoextraclass> post(form->fillRequest());
    EXPECT_EQ(post->postData->toQString(), QStringLiteral("a=1"));
    // The mask joins both bits, so the check fails if either one is set.
    EXPECT_FALSE(post->flags & (fileinfoextraclass::kHttp10 | fileinfoextraclass::kNoCookies));
    EXPECT_TRUE(post->flags & fileinfoextraclass::kSendCredentials);
    EXPECT_EQ(post->userName().toQString(), QStringLiteral("ann"));
}

TEST_F(OpenFromWebTest, AddTargetModeHidesCookiesAndKeepsThemOn)
{
    // With this bit cleared, the normal mode sets kNoCookies, as the test above shows. Its absence
    // below can therefore come only from the add-target mode.
    ifc().flags5 &= ~TOpenFromWebForm::kFlags5EnableCookies;
    auto form = enter(TOpenFromWebForm::kModeAddTarget, QStringLiteral("http://a/"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Enter URL Target to Add"));
    EXPECT_EQ(form->OKBtn->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(form->EnableCookiesItem->isVisible());
    EXPECT_FALSE(form->CloseProgressItem->isVisible());
    std::unique_ptr<fileinfoextraclass> record(form->fillRequest());
    EXPECT_FALSE(record->flags & fileinfoextraclass::kNoCookies);
}

TEST_F(OpenFromWebTest, CredentialsAreStoredScrambledAndNeverWithPasswordSecurity)
{
    ifc().flags3 &= ~TOpenFromWebForm::kFlags3PasswordSecurity;
    {
        // Built by hand because enter() has no way to type a name and password before OK is
        // pressed.
        auto form = std::make_unique<TOpenFromWebForm>(nullptr);
        form->mode = TOpenFromWebForm::kModeOpenFromWeb;
        form->show();
        form->URLCombo->setEditText(QStringLiteral("http://a/"));
        form->UseUPCheckBox->setChecked(true);
        form->UsernameCombo->setEditText(QStringLiteral("ann"));
        form->PasswordCombo->setEditText(QStringLiteral("pw-1"));
        form->OKBtn->click();
    }
    EXPECT_EQ(stored(kUserNamesKey, true), QStringList{QStringLiteral("ann")});
    EXPECT_EQ(stored(kPasswordsKey, true), QStringList{QStringLiteral("pw-1")});
    // Reading the same key without unscrambling must not give the password back.
    EXPECT_NE(stored(kPasswordsKey, false), QStringList{QStringLiteral("pw-1")}) << "not stored in clear";

    ifc().flags3 |= TOpenFromWebForm::kFlags3PasswordSecurity;
    auto form = std::make_unique<TOpenFromWebForm>(nullptr);
    form->mode = TOpenFromWebForm::kModeOpenFromWeb;
    // A child widget counts as visible only while its window is shown, so the visibility checks
    // below need this call first.
    form->show();
    EXPECT_TRUE(form->PasswordEdit->isVisible());
    EXPECT_FALSE(form->PasswordCombo->isVisible()) << "the password list is not shown";
    EXPECT_TRUE(form->PasswordEdit->text().isEmpty());
    form->URLCombo->setEditText(QStringLiteral("http://a/"));
    form->UseUPCheckBox->setChecked(true);
    form->PasswordEdit->setText(QStringLiteral("pw-2"));
    form->OKBtn->click();
    std::unique_ptr<fileinfoextraclass> record(form->fillRequest());
    EXPECT_EQ(record->password().toQString(), QStringLiteral("pw-2"));
    // With the security flag set, OK neither adds the new password nor removes the one stored
    // earlier.
    EXPECT_EQ(stored(kPasswordsKey, true), QStringList{QStringLiteral("pw-1")}) << "the typed password is not remembered";

    // The answer must be queued before the call, because the question is asked inside
    // DeletePasswordsClick().
    m_boxes.script(JyxID::kYes);
    form->DeletePasswordsClick();
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Delete Registry Entries?"));
    EXPECT_TRUE(stored(kPasswordsKey, true).isEmpty());
    EXPECT_TRUE(stored(kUserNamesKey, true).isEmpty());
    // Deleting also empties the list of the open dialog, not only the settings.
    EXPECT_EQ(form->UsernameCombo->count(), 0);
}

TEST_F(OpenFromWebTest, OldAgentsListIsUpgraded)
{
    StringArrayStoreW old;
    old.maxCount = 30;
    for (const char16_t *agent : {u"Old/1", u"Old/2"})
        old.addStringEx2(agent, nullptr, StringArrayStoreW::kAtEnd);
    // The stored version decides which groups of newer agents are added, so it must be set before
    // the list is saved.
    old.Version = 150209;
    ASSERT_TRUE(TOpenFromWebForm::saveList(old, kAgentsKey, false));

    // The constructor loads the old list, appends the newer agents and raises the version; no
    // show() or OK is needed.
    auto form = std::make_unique<TOpenFromWebForm>(nullptr);
    const QStringList agents = items(ifc().openFromWebAgents);
    EXPECT_EQ(ifc().openFromWebAgents.Version, 169900);
    EXPECT_EQ(agents.mid(0, 2), (QStringList{QStringLiteral("Old/1"), QStringLiteral("Old/2")}));
    EXPECT_TRUE(agents.contains(QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                               "Gecko) Chrome/46.0.2486.0 Safari/537.36 Edge/13.10586")));
    EXPECT_EQ(agents.last(), QStringLiteral("Mozilla/5.0 (iPad; CPU OS 10_0_2 like Mac OS X) AppleWebKit/602.1.50 (KHTML, "
                                            "like Gecko) Version/10.0 Mobile/14A456 Safari/602.1"));
    EXPECT_FALSE(agents.contains(QStringLiteral("Mozilla/5.0 (Windows NT 6.3; WOW64; rv:24.0) Gecko/20100101 Firefox/24.0")))
        << "groups below the stored version are not added again";
    // The two stored entries stay in front and seven are added behind them, 9 in all and well
    // under the limit of 30.
    EXPECT_EQ(agents.size(), 2 + 1 + 6);

    // A fresh read proves that the raised version reached the settings, so the next dialog will
    // not add the same agents again.
    StringArrayStoreW back;
    back.maxCount = 30;
    TOpenFromWebForm::loadList(back, kAgentsKey, false);
    EXPECT_EQ(back.Version, 169900) << "written back at once";
}

TEST_F(OpenFromWebTest, HelpBoxes)
{
    // The help handlers are called directly on a form that is never shown; only the recorded boxes
    // matter.
    auto form = std::make_unique<TOpenFromWebForm>(nullptr);
    form->NewAgentHelpButtonClick();
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Agent Quick Help"));
    EXPECT_EQ(m_boxes.last().instruction, QStringLiteral("About the 'Agent' header..."));
    EXPECT_TRUE(m_boxes.last().content.contains(QStringLiteral("\n\nInternet Explorer 8: \"Mozilla/4.0")));
    EXPECT_EQ(m_boxes.last().icon, BoxIcon::Information);
    form->LangHelpButtonClick();
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Accept-Language Quick Help"));
    // The footer names the same placeholder that fillRequest() turns into an empty language.
    EXPECT_TRUE(m_boxes.last().footer.endsWith(QStringLiteral("Use \"(not specified)\" to NOT set a language.")));
}

} // namespace
} // namespace qxtest
