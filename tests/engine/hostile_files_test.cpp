// Files read by path that try to hang the engine or trick its decoding:
// devices and FIFOs, encodings web pages may not use, a UTF-16 name in an
// 8-bit page, a NUL inside a link.
#include "engineapi.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

using namespace qx::engine;

namespace qxtest {
namespace {

// Feeds the engine files and pages meant to block it, mislead its decoding or keep its parser
// busy, and checks that each run still ends with a usable answer. File tests write a temporary
// file, run it as an HTML job by path and read links and messages from the result handle; the stop
// tests pass the page text directly. A negative run result means failure, and its reason is then
// in m_failure. The caller owns the result handles that runFile returns and wraps them in a
// HandleGuard.
class EngineHostileFiles : public EngineTest {
protected:
    int32_t runFile(const QString &path)
    {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        api().PYXSetInteger(job, id::kJobKind, id::kDocHtml);
        api().PYXSetInteger(job, id::kJobInputKind, id::kInputFile);
        // QString holds UTF-16 already, so only the pointer type changes; path outlives the call.
        api().PYXSetStringW(job, id::kJobName, reinterpret_cast<const char16_t *>(path.utf16()));
        const int32_t result = api().PYXRunJob(0, m_config, job, 0);
        // The failure text belongs to the job, whose guard releases it on return, so it is copied
        // here. A successful run clears the text of an earlier failure.
        m_failure = result < 0 ? copyText(api().PYXGetStringW(job, id::kJobFailureText)) : std::u16string();
        return result;
    }

    QString writeFile(const char *name, const QByteArray &bytes)
    {
        const QString path = tempPath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::vector<std::u16string> links(int32_t result)
    {
        std::vector<std::u16string> out;
        // The array is looked up by name once, and the id found then selects it for both the count
        // and the texts, which are numbered from 0.
        const int32_t array = api().PYXGetInteger4EZW(result, id::kArrayIdByName, id::kArrLinks);
        for (int32_t i = 0; i < api().PYXGetInteger2EZ(result, id::kArrayCount, array); ++i)
            out.push_back(copyText(api().PYXGetString4W(result, id::kArrayText, array, i)));
        return out;
    }

    std::vector<std::string> messages(int32_t result)
    {
        std::vector<std::string> out;
        // Messages are numbered from 1 up to and including the count, unlike the array entries in
        // links().
        for (int32_t i = 1; i <= api().PYXGetIntegerEZ(result, id::kResMessageCount); ++i)
            out.push_back(u8(api().PYXGetString2W(result, id::kMsgText, i)));
        return out;
    }

    std::u16string m_failure;
};

TEST_F(EngineHostileFiles, OnlyRegularFilesAreRead)
{
    const QString fifo = tempPath(QStringLiteral("pipe.html"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Reading /dev/zero would never reach an end, and opening a FIFO that has no writer blocks, so
    // both have to be refused before any reading starts. The directory covers a path that exists
    // but has no content to read.
    for (const QString &path : {QStringLiteral("/dev/zero"), fifo, tempDir()}) {
        EXPECT_LT(runFile(path), 0) << path.toStdString();
        EXPECT_NE(u8(m_failure).find("is not a regular file"), std::string::npos) << u8(m_failure);
    }
}

TEST_F(EngineHostileFiles, EncodingsWebPagesMayNotUseAreNotDecoded)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        const char *link;   // the one link the page must give
        const char *noteHas; // empty: no note about the encoding
    };
    // The first page spells a second link, to evil.html, in UTF-7 escapes: decoding it as its meta
    // asks would give two links instead of one. The second is an 8-bit page that calls itself
    // UTF-16; its bytes C3 A9 must come out as one UTF-8 letter in the link, in spite of the
    // invalid FF at the end.
    const Row rows[] = {
        {"utf7.html", "<!DOCTYPE html><meta charset=\"utf-7\"><title>T</title>+ADw-a href=+ACI-evil.html+ACI-+AD4-x "
                      "<a href=\"plain.html\">p</a>\xE9",
            "plain.html", "\"utf-7\" may not be used by web pages: the document was read as windows-1252"},
        {"utf16meta.html", "<!DOCTYPE html><meta charset=\"utf-16\"><title>T</title><a href=\"caf\xC3\xA9.html\">x</a>\xFF",
            "caf\xC3\xA9.html", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            HandleGuard result(runFile(writeFile(row.name, row.bytes)));
            ASSERT_GE(result.get(), 0) << row.name << ": " << u8(m_failure);
            EXPECT_EQ(links(result), std::vector<std::u16string>{u16(row.link)}) << row.name;
            const auto texts = messages(result);
            // An empty string is found in every text, so the first character of noteHas is tested
            // before the search.
            const bool noted = std::any_of(texts.begin(), texts.end(),
                [&](const std::string &t) { return *row.noteHas && t.find(row.noteHas) != std::string::npos; });
            EXPECT_EQ(noted, *row.noteHas != 0) << row.name;
        }();
    }
}

TEST_F(EngineHostileFiles, ANulInsideALinkKeepsTheWholeLink)
{
    // Joined from three pieces because a plain C string would end at the NUL and cut the page off
    // there.
    const QByteArray page = QByteArray("<!DOCTYPE html><title>T</title><a href=\"a") + '\0' + QByteArray("b.html\">x</a>");
    HandleGuard result(runFile(writeFile("nul.html", page)));
    ASSERT_GE(result.get(), 0) << u8(m_failure);
    // The NUL becomes one U+FFFD, and the "b.html" after it is still part of the link.
    EXPECT_EQ(links(result), std::vector<std::u16string>{u"a\uFFFDb.html"});
}

TEST_F(EngineHostileFiles, AStopRequestEndsTheRunWithWhatWasFound)
{
    // Each of the 3000 lines has a stray end tag, so a full run gives thousands of messages and a
    // stopped one is easy to tell from it.
    std::u16string page = u"<!DOCTYPE html><title>T</title>";
    for (int i = 0; i < 3000; ++i)
        page += u"<p>a</q>\n";
    HandleGuard job(newTextJob(page));
    const auto stoppedNote = [&](int32_t result) {
        const auto texts = messages(result);
        return std::count(texts.begin(), texts.end(),
            std::string("Checking was stopped: only the messages found until then are shown."));
    };
    // Asked before the run starts (another thread may be a moment early): the run stops at once.
    ASSERT_EQ(api().PYXSetInteger(job, id::kJobStop, 1), 0);
    EXPECT_EQ(api().PYXGetIntegerEZ(job, id::kJobStop), 1);
    HandleGuard stopped(api().PYXRunJob(0, m_config, job, 0));
    ASSERT_GE(stopped.get(), 0) << u8(api().PYXGetStringW(job, id::kJobFailureText));
    EXPECT_EQ(stoppedNote(stopped), 1);
    EXPECT_EQ(api().PYXGetIntegerEZ(job, id::kJobStop), 0) << "the request ends with its run";
    // The same job runs again without a new request: since the first run cleared the stop, this
    // one must go through the whole page.
    HandleGuard whole(api().PYXRunJob(0, m_config, job, 0));
    ASSERT_GE(whole.get(), 0);
    EXPECT_EQ(stoppedNote(whole), 0);
    EXPECT_GT(api().PYXGetIntegerEZ(whole, id::kResMessageCount), 2000);
}

// libtidy reports "<dl> isn't allowed in <tr> elements" without end on this
// page: the run answers with what was found and says why it stopped.
TEST_F(EngineHostileFiles, APageTheParserCannotFinishGivesItsMessagesAndWhyItStopped)
{
    const std::u16string page =
        u"<tble><tr><dl><img src=a.gif><a href=x>click here</a></table><script>if(x{){$`a}}`/re/</script>";
    // The setting is written in both passes, so neither depends on the default or on what the
    // other pass left behind.
    for (const bool accessibility : {false, true}) {
        SCOPED_TRACE(accessibility ? "accessibility checks on" : "accessibility checks off");
        ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsAccessibility, id::kAccessibilityOn, accessibility ? 1 : 0), 0);
        HandleGuard job(newTextJob(page));
        HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
        ASSERT_GE(result.get(), 0) << u8(api().PYXGetStringW(job, id::kJobFailureText));
        const auto texts = messages(result);
        EXPECT_EQ(std::count(texts.begin(), texts.end(),
                      std::string("Checking stopped: the HTML parser reported the same problems again and again "
                                  "without end. Only the messages found until then are shown.")),
            1);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
            [](const std::string &t) { return t.find("tble") != std::string::npos; }))
            << "what was found before the stop";
        // Links found before the stop are kept in page order, and an image source counts as a link
        // too.
        EXPECT_EQ(links(result), (std::vector<std::u16string>{u"a.gif", u"x"}));
    }
}

TEST_F(EngineHostileFiles, TheCheckTimeIsAConfigurationSetting)
{
    EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgCheckSeconds), 60);
    // A negative time is refused, while 0 is a valid value and reads back as 0.
    EXPECT_EQ(api().PYXSetInteger(m_config, id::kCfgCheckSeconds, -1), id::kBadArgument);
    ASSERT_EQ(api().PYXSetInteger(m_config, id::kCfgCheckSeconds, 0), 0);
    EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgCheckSeconds), 0);
}

} // namespace
} // namespace qxtest
