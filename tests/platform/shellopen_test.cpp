/*
 * Turns document names and help topics into URLs and hands URLs and programs to an opener or a
 * starter, checking the result at each stage. The opener and starter are process-wide hooks: a
 * test puts in a lambda that records what arrives, and must take it out again with an empty
 * function before the recorded variables go out of scope. The help tests work on the real help
 * folder, so they need its pages and index in place.
 */
#include "platform/paths.h"
#include "platform/shellopen.h"
#include "qx_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

using ShellOpenTest = qxtest::QxTest;

TEST_F(ShellOpenTest, DocumentUrls)
{
    // A text with a scheme is read as a URL and its space encoded. A plain path becomes a file URL
    // in which # belongs to the file name and starts no fragment. The C: of a drive path must not
    // pass for a scheme; here that path is relative and is joined to the current directory.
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
    // Only one URL was recorded, so the empty document was refused before it reached the opener.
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
    // Arguments arrive as separate entries, unsplit at spaces, and the semicolon is plain text.
    EXPECT_EQ(started, (QStringList{u"editor"_qs, u"a file.html"_qs, u"; rm -rf /"_qs}));
    // The recording starter would return true, so false here means that an empty program name does
    // not get as far as the starter.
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
    // Names with a folder part or without a file name give an invalid URL, not the index page that
    // an unknown plain name gets.
    for (const QString &bad : {u"../registry"_qs, u"sub/x.htm"_qs, u"..\\x.htm"_qs, u"#top"_qs, QString()})
        EXPECT_FALSE(qx::platform::helpTopicUrl(bad).isValid()) << bad.toStdString();
}

// A topic the help does not ship opens its index, which names the topic.
TEST_F(ShellOpenTest, AMissingHelpTopicOpensTheIndexNamingIt)
{
    const QUrl url = qx::platform::helpTopicUrl(u"no such topic.htm#part"_qs);
    ASSERT_TRUE(url.isValid());
    EXPECT_TRUE(url.toLocalFile().endsWith(u"/help/index.htm"_qs)) << url.toString().toStdString();
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"missing"_qs, QUrl::FullyDecoded), u"no such topic.htm"_qs);
    // The fragment named a place in the missing page, so it is not carried over to the index.
    EXPECT_TRUE(url.fragment().isEmpty());
    QFile index(url.toLocalFile());
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(index.readAll());
    // Every topic the folder holds is listed, and only those.
    const QDir folder = QFileInfo(index).dir();
    for (const QString &topic : folder.entryList({u"*.htm"_qs}, QDir::Files)) {
        if (topic != u"index.htm"_qs)
            EXPECT_TRUE(page.contains(u"href=\""_qs + topic + u'"')) << topic.toStdString();
    }
    // Each link must be the bare name of a file in the folder; a web address or a link with a
    // fragment in the index would fail here.
    for (const QRegularExpressionMatch &link : QRegularExpression(u"href=\"([^\"]+)\""_qs).globalMatch(page))
        EXPECT_TRUE(folder.exists(link.captured(1))) << link.captured(1).toStdString();
}

} // namespace
