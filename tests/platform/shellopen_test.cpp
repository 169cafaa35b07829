#include "platform/paths.h"
#include "platform/shellopen.h"
#include "qx_test.h"

namespace {

using ShellOpenTest = qxtest::QxTest;

TEST_F(ShellOpenTest, DocumentUrls)
{
    struct Case {
        QString document;
        QUrl expected;
    } cases[] = {
        {u"https://example.com/a b"_qs, QUrl(u"https://example.com/a%20b"_qs)},
        {u"file:///tmp/x.html"_qs, QUrl(u"file:///tmp/x.html"_qs)},
        {u"mailto:a@example.com"_qs, QUrl(u"mailto:a@example.com"_qs)},
        {u"/tmp/page #1.html"_qs, QUrl::fromLocalFile(u"/tmp/page #1.html"_qs)},
        {u"C:\\docs\\a.html"_qs, QUrl::fromLocalFile(QDir::currentPath() + u"/C:\\docs\\a.html"_qs)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::platform::documentUrl(c.document), c.expected) << c.document.toStdString();
    EXPECT_FALSE(qx::platform::documentUrl(QString()).isValid());
}

TEST_F(ShellOpenTest, OpenerAndStarterSeams)
{
    QList<QUrl> opened;
    qx::platform::setUrlOpenerForTests([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(qx::platform::openDocument(u"https://example.com/"_qs));
    EXPECT_FALSE(qx::platform::openDocument(QString()));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://example.com/"_qs)});
    qx::platform::setUrlOpenerForTests({});
    // No GUI application here: the default opener has no desktop.
    EXPECT_FALSE(qx::platform::openUrl(QUrl(u"https://example.com/"_qs)));

    QStringList started;
    qx::platform::setProgramStarterForTests([&](const QString &program, const QStringList &arguments) {
        started = QStringList{program} + arguments;
        return true;
    });
    EXPECT_TRUE(qx::platform::startProgram(u"editor"_qs, {u"a file.html"_qs, u"; rm -rf /"_qs}));
    EXPECT_EQ(started, (QStringList{u"editor"_qs, u"a file.html"_qs, u"; rm -rf /"_qs}));
    EXPECT_FALSE(qx::platform::startProgram(QString(), {}));
    qx::platform::setProgramStarterForTests({});
    EXPECT_FALSE(qx::platform::startProgram(u"/nonexistent/program"_qs, {}));
}

TEST_F(ShellOpenTest, HelpTopicsStayInTheHelpFolder)
{
    const QUrl topic = qx::platform::helpTopicUrl(u"message_flags.htm#flag3"_qs);
    ASSERT_TRUE(topic.isValid());
    EXPECT_TRUE(topic.isLocalFile());
    EXPECT_EQ(topic.fragment(), u"flag3"_qs);
    EXPECT_TRUE(topic.toLocalFile().endsWith(u"/help/message_flags.htm"_qs));
    for (const QString &bad : {u"../registry"_qs, u"sub/x.htm"_qs, u"..\\x.htm"_qs, u"missing.htm"_qs, u"#top"_qs,
                               QString()})
        EXPECT_FALSE(qx::platform::helpTopicUrl(bad).isValid()) << bad.toStdString();
}

} // namespace
