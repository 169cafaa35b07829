// Help topics and URLs open through QDesktopServices, whose per-scheme
// handlers stand in for the user's viewer here.
#include "engineapi.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

using namespace qx::engine;

namespace qxtest {
namespace {

// Checks which URLs the engine's help entry points hand to the desktop, without starting a real
// viewer. The fixture routes the file, https and mailto schemes to a catcher object, which appends
// every URL it receives. A test calls the engine first and then reads that list by position, so
// the order of the calls matters. The handlers are process-wide, so they are set before a test and
// removed after it.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class EngineHelp : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Qt invokes the handler by its name, so "open" has to stay a slot that takes one QUrl.
        for (const char *scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
    }
    void TearDown() override
    {
        // The handlers refer to a member of this fixture and are taken back before it is
        // destroyed.
        for (const char *scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        EngineTest::TearDown();
    }
    UrlCatcher m_catcher;
};

TEST_F(EngineHelp, UrlsAndFilesOpenWithTheViewer)
{
    EXPECT_EQ(api().PYXDisplayHelpW(0, id::kHelpOpenUrl, u"https://example.org/help.php?m=1", 0), 0);
    EXPECT_EQ(api().PYXDisplayHelpW(0, id::kHelpOpenUrl, u"/tmp/report.html", id::kHelpFlagViewer), 0);
    ASSERT_EQ(m_catcher.urls.size(), 2);
    EXPECT_EQ(m_catcher.urls[0].toString(), QStringLiteral("https://example.org/help.php?m=1"));
    EXPECT_EQ(m_catcher.urls[1], QUrl::fromLocalFile(QStringLiteral("/tmp/report.html")));
    EXPECT_LT(api().PYXDisplayHelpW(0, id::kHelpOpenUrl, u"", 0), 0);
    EXPECT_LT(api().PYXDisplayHelpW(0, id::kHelpOpenUrl, nullptr, 0), 0);
    EXPECT_LT(api().PYXDisplayHelpW(0, 12345, u"https://example.org/", 0), 0);
}

TEST_F(EngineHelp, TopicsAreFilesOfTheHelpFolderOnly)
{
    EXPECT_EQ(api().PYXDisplayHelpW(0, id::kHelpTopic, u"message_flags.htm", 0), 0);
    EXPECT_EQ(api().PYXDisplayHelp(0, id::kHelpOnFlag, "16", 0), 0);
    ASSERT_EQ(m_catcher.urls.size(), 2);
    EXPECT_TRUE(m_catcher.urls[0].isLocalFile());
    EXPECT_TRUE(m_catcher.urls[0].toLocalFile().endsWith(QStringLiteral("/help/message_flags.htm")));
    // The flag number travels as text: "16" opens a page at its fragment flag16.
    EXPECT_EQ(m_catcher.urls[1].fragment(), QStringLiteral("flag16"));
    EXPECT_LT(api().PYXDisplayHelpW(0, id::kHelpTopic, u"../../etc/passwd", 0), 0);
    EXPECT_LT(api().PYXDisplayHelp(0, id::kHelpOnFlag, "not a number", 0), 0);
    // Both refused calls above must open nothing, so the count is still the two from before.
    EXPECT_EQ(m_catcher.urls.size(), 2);
    // A topic the help does not have opens its index, which names it.
    EXPECT_EQ(api().PYXDisplayHelpW(0, id::kHelpTopic, u"no_such_topic.htm", 0), 0);
    ASSERT_EQ(m_catcher.urls.size(), 3);
    EXPECT_TRUE(m_catcher.urls[2].toLocalFile().endsWith(QStringLiteral("/help/index.htm")));
    EXPECT_EQ(m_catcher.urls[2].query(), QStringLiteral("missing=no_such_topic.htm"));
}

} // namespace
} // namespace qxtest

#include "help_test.moc"
