// The desktop opener with a stand-in handler program: a handler that ends
// with a failure, or cannot be started at all, is reported with its URL;
// one that succeeds is not. Openings through the desktop services reach it
// once it holds the web schemes.
#include "event_wait.h"
#include "platform/desktopopener.h"
#include "qx_test.h"

#include <QDesktopServices>
#include <QScopeGuard>

namespace {

using qx::platform::DesktopOpener;

class DesktopOpenerTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        opener = DesktopOpener::instance();
        ASSERT_NE(opener, nullptr);
        connection = QObject::connect(opener, &DesktopOpener::openFailed,
                                      [this](const QUrl &url) { failed.append(url); });
    }
    void TearDown() override
    {
        QObject::disconnect(connection);
        opener->setHandlerForTests({});
        QxTest::TearDown();
    }
    // A handler that ends with the exit code.
    void handlerExits(int code)
    {
        opener->setHandlerForTests({u"/bin/sh"_qs, u"-c"_qs, u"exit %1"_qs.arg(code), u"handler"_qs});
    }
    bool settled() { return qxtest::waitUntil([this] { return !opener->watching(); }, 10000); }

    DesktopOpener *opener = nullptr;
    QMetaObject::Connection connection;
    QList<QUrl> failed;
};

TEST_F(DesktopOpenerTest, AHandlerThatFailsIsReported)
{
    const QUrl page(u"https://example.com/help.html"_qs);
    const struct {
        int exitCode;
        bool reported;
    } rows[] = {{4, true}, {3, true}, {0, false}};
    for (const auto &row : rows) {
        failed.clear();
        handlerExits(row.exitCode);
        EXPECT_TRUE(opener->open(page)) << "exit " << row.exitCode;
        ASSERT_TRUE(settled()) << "exit " << row.exitCode;
        EXPECT_EQ(failed, row.reported ? QList<QUrl>{page} : QList<QUrl>{}) << "exit " << row.exitCode;
    }
}

TEST_F(DesktopOpenerTest, AHandlerThatCannotStartIsReportedAtOnce)
{
    opener->setHandlerForTests({u"/nonexistent/xdg-open"_qs});
    const QUrl file = QUrl::fromLocalFile(u"/tmp/report.html"_qs);
    EXPECT_FALSE(opener->open(file));
    EXPECT_EQ(failed, QList<QUrl>{file});
    EXPECT_EQ(DesktopOpener::displayText(file), u"/tmp/report.html"_qs);
}

TEST_F(DesktopOpenerTest, DesktopServicesReachItForTheWebSchemes)
{
    handlerExits(4);
    opener->takeOverWebSchemes();
    const auto giveBack = qScopeGuard([this] { opener->giveBackWebSchemes(); });
    EXPECT_EQ(DesktopOpener::webSchemesHolder(), opener);
    const QList<QUrl> urls = {QUrl(u"http://example.com/"_qs), QUrl::fromLocalFile(u"/tmp/topic.htm"_qs)};
    for (const QUrl &url : urls)
        EXPECT_TRUE(QDesktopServices::openUrl(url)) << url.toString().toStdString();
    ASSERT_TRUE(settled());
    EXPECT_EQ(failed.size(), urls.size());
    for (const QUrl &url : urls)
        EXPECT_TRUE(failed.contains(url)) << url.toString().toStdString();
    opener->giveBackWebSchemes();
    EXPECT_EQ(DesktopOpener::webSchemesHolder(), nullptr);
}

// The application deletes the opener at its end; one that still holds the
// schemes gives them back, so Qt keeps no dead handler (and says nothing).
TEST_F(DesktopOpenerTest, AnOpenerThatGoesGivesTheSchemesBack)
{
    opener->takeOverWebSchemes();
    QObject::disconnect(connection);
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings.append(text);
    });
    delete opener;
    qInstallMessageHandler(previous);
    EXPECT_EQ(DesktopOpener::webSchemesHolder(), nullptr);
    EXPECT_TRUE(warnings.filter(u"unsetUrlHandler"_qs).isEmpty()) << warnings.join(u'\n').toStdString();
    opener = DesktopOpener::instance(); // a new one for the fixture's tear-down
    ASSERT_NE(opener, nullptr);
}

} // namespace
