// The Help menu and its Links submenus, the help site setting, and dynamic
// help: the caret probe on its own and the menu-bar item on the real form
// with the real engine. Pages open through the engine's help entry point
// into QDesktopServices, whose per-scheme handlers record them here.
#include "core/globalconfigclass.h"
#include "core/interfaceclass.h"
#include "core/windows/desktopdocuments.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/help/helpcommands.h"
#include "platform/paths.h"
#include "support/jyxregistryexw.h"
#include "support/proxysettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>

#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;

namespace qxtest {
namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(DynamicHelpFinder, FindsTheTopicNearTheCaret)
{
    const DynamicHelpFinder finder([](int32_t lookup, const QString &name) {
        switch (lookup) {
        case id::kCfgKnownHtmlElement:
            return QStringList{u"table"_qs, u"b"_qs, u"font"_qs, u"td"_qs}.contains(name);
        case id::kCfgKnownCssProperty:
            return QStringList{u"color"_qs, u"font"_qs}.contains(name);
        case id::kCfgKnownColonName:
            return name == u"hover"_qs;
        case id::kCfgKnownFunction:
            return name == u"alert"_qs;
        default:
            return false;
        }
    });
    struct Case {
        const char16_t *line;
        QString at; // the caret stands before this text's first character
        QString name;
        int kind;
    } cases[] = {
        {u"  color: red;", u"olor"_qs, u"color"_qs, HelpTopic::kCssProperty},
        {u"p { color: red }", u"ed"_qs, u"color"_qs, HelpTopic::kCssProperty},
        {u"color: red; x", u"x"_qs, {}, HelpTopic::kNone},
        {u"<table border=\"1\">", u"order"_qs, u"table"_qs, HelpTopic::kHtmlElement},
        {u"x <b>", u"x"_qs, u"b"_qs, HelpTopic::kHtmlElement},
        {u"x> <b>", u"x"_qs, {}, HelpTopic::kNone},
        {u"<!-- a comment -->", u"comment"_qs, u"!--"_qs, HelpTopic::kHtmlElement},
        {u"<!doctype html>", u"html"_qs, u"!doctype"_qs, HelpTopic::kHtmlElement},
        {u"  font: 12px serif;", u"ont"_qs, u"font"_qs, HelpTopic::kCssProperty},
        {u"a:hover { }", u"over"_qs, {}, HelpTopic::kNone},
        {u"if (alert(1))", u"lert"_qs, u"alert"_qs, HelpTopic::kFunction},
        {u"<unknownx>", u"nknownx"_qs, {}, HelpTopic::kNone},
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        const auto hit = finder.find(line, line.indexOf(c.at));
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(hit ? hit->name : QString(), c.name);
        EXPECT_EQ(hit ? hit->kind : HelpTopic::kNone, c.kind);
    }
}

class HelpTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Coloured status texts never hold the item against the plain ones.
        setTickSourceForTests([] { return tick += 5000; });
        useDefaultSchemes();
        for (const char *scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
        ASSERT_TRUE(buildForm());
    }
    void TearDown() override
    {
        for (const char *scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        FormTest::TearDown();
        setTickSourceForTests(nullptr);
    }
    static inline uint64_t tick = 0;
    QString lastUrl() const { return recorder.urls.isEmpty() ? QString() : recorder.urls.last().toString(); }
    void caretBefore(const QString &text)
    {
        EditDocument *doc = form->getCurrentFileInfo()->document;
        form->currentEditView()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                                               doc->positionFromOffset(int(doc->text().indexOf(text))));
        form->help().DynamicHelpTimerTimer();
    }
    UrlRecorder recorder;
};

TEST_F(HelpTest, EveryHelpAndLinksItemOpensItsPage)
{
    const QString site = QString::fromUtf16(kMakerWebSite);
    for (const HelpCommands::HelpLink &link : HelpCommands::links()) {
        recorder.urls.clear();
        trigger(link.command);
        ASSERT_EQ(recorder.urls.size(), 1) << link.command;
        const QUrl url = recorder.urls.last();
        const QString target = QString::fromUtf16(link.target);
        switch (link.kind) {
        case HelpCommands::LinkKind::Topic:
            EXPECT_TRUE(url.isLocalFile()) << link.command;
            EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), target);
            EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << "shipped under share/help";
            break;
        case HelpCommands::LinkKind::HelpSite:
            EXPECT_EQ(url.toString(), site + target) << link.command;
            break;
        case HelpCommands::LinkKind::Web:
            EXPECT_EQ(url.toString(), target) << link.command;
            EXPECT_TRUE(url.scheme() == u"https"_qs);
            break;
        }
    }
    ASSERT_TRUE(JyxRegistryExW::writeRegistryString(kHelpSiteAddressValue, u"https://help.example.net/quillox",
                                                    HKEY_CURRENT_USER,
                                                    u"Software\\Brembly\\PYX Quillox v4\\Editor\\Interface"));
    trigger(cmd::HelpOnline);
    EXPECT_EQ(lastUrl(), u"https://help.example.net/quillox/v170/docs/"_qs);
}

TEST_F(HelpTest, LinksSubmenusAndHints)
{
    CommandRegistry &commands = form->commands();
    EXPECT_EQ(commands.menu(cmd::HelpLinksAccessibilitySubmenu)->title(), u"&Accessibility"_qs);
    EXPECT_EQ(commands.menu(cmd::HelpLinksSpecsSubmenu)->title(), u"S&pecifications"_qs);
    EXPECT_TRUE(commands.menu(cmd::HelpLinksAccessibilitySubmenu)->actions().contains(commands.action(cmd::LinksWCAG20)));
    EXPECT_EQ(commands.action(cmd::LinksSpecsCSS21)->statusTip(), u"https://www.w3.org/TR/CSS21/"_qs);
    EXPECT_EQ(commands.menu(cmd::HelpLinksSubmenu)->menuAction()->statusTip(), u"Helpful web links."_qs);
}

TEST_F(HelpTest, DynamicHelpShowsAndOpensTheTopicAtTheCaret)
{
    prg->ifc->flags5 |= HelpCommands::kFlags5DynamicHelp;
    openText(u"a.html"_qs, "<table border=\"1\"><tr><td style=\"color: red\">plain text</td></tr></table>\n");
    ASSERT_TRUE(form->dynamicHelpItem);
    EXPECT_TRUE(form->dynamicHelpItem->isVisible());
    EXPECT_TRUE(form->dynamicHelpTimerEnabled());

    caretBefore(u"order"_qs);
    EXPECT_EQ(form->dynamicHelpItem->text(), u"table (F1)"_qs);
    EXPECT_TRUE(status().startsWith(u"table: "_qs)) << status().toStdString();

    caretBefore(u"olor"_qs);
    EXPECT_EQ(form->dynamicHelpItem->text(), u"color (F1)"_qs);
    EXPECT_TRUE(status().startsWith(u"color: "_qs)) << status().toStdString();

    caretBefore(u"lain"_qs);
    EXPECT_EQ(form->dynamicHelpItem->text(), u"td (F1)"_qs);

    recorder.urls.clear();
    form->dynamicHelpItem->trigger();
    EXPECT_EQ(status(), QString::fromUtf16(HelpCommands::kOpening));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_TRUE(lastUrl().endsWith(u"/help.php?m=2&h=td&v=17.0400+Pro"_qs)) << lastUrl().toStdString();

    trigger(cmd::ViewMenusDynamicHelp);
    EXPECT_FALSE(form->dynamicHelpItem->isVisible());
    EXPECT_FALSE(form->dynamicHelpTimerEnabled());
    form->help().DynamicHelpItemClick();
    EXPECT_EQ(status(), QString::fromUtf16(HelpCommands::kNotOn));
    trigger(cmd::ViewMenusDynamicHelp);
    form->help().DynamicHelpItemClick();
    EXPECT_EQ(status(), QString::fromUtf16(HelpCommands::kNoTopic)) << "switching off forgot the topic";
}

TEST_F(HelpTest, AskQuestionOpensTheContactPage)
{
    openText(u"a.html"_qs, "<p>x</p>");
    QAction *ask = form->findChild<QAction *>(u"AskQuestionItem"_qs);
    ASSERT_TRUE(ask);
    ask->trigger();
    EXPECT_EQ(status(), QString::fromUtf16(HelpCommands::kAskOpening));
    EXPECT_EQ(lastUrl(), QString::fromUtf16(kMakerWebSite) + u"contactus.php?s=Ask+a+Question&v=17.0400+Pro"_qs);
}

} // namespace
} // namespace qxtest

#include "help_test.moc"
