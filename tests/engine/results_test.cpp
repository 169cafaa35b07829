// Running jobs and reading their results as the editor and the batch run
// read them: messages, counts, modes, message-ID settings, structure,
// element statistics, exports and the jobs' own values.
#include "engineapi.h"

#include <QFile>

using namespace qx::engine;

namespace qxtest {
namespace {

// Runs jobs on pages and reads back what the engine holds for them: messages, totals, document
// structure, element statistics, export lines and the job's own values. The usual path is text or
// fixture into a job, the job with a configuration into PYXRunJob, and the result handle into
// getters that take a field id and an index. Messages are numbered from 1, while structure lines,
// elements, source lines and export lines are numbered from 0. Settings are written to the shared
// configuration m_config and take effect with the next run, so a test that changes one compares a
// run before with a run after.
struct Message {
    int32_t kind, line, character, id;
    std::u16string text;
};

class EngineResults : public EngineTest {
protected:
    // The file is read as UTF-8 and copied as UTF-16, the form the engine takes. The cast is
    // possible because a QString holds UTF-16 units.
    static std::u16string fixture(const char *name)
    {
        QFile f(fixturePath(QString::fromLatin1(name)));
        // A function that returns a value cannot use the ASSERT macros, so a missing fixture is
        // reported here and the caller goes on with an empty text.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QString s = QString::fromUtf8(f.readAll());
        return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
    }

    // Copies each message out of the result field by field, so the list stays usable after the
    // handle is closed. A negative count gives an empty list.
    std::vector<Message> messages(int32_t result)
    {
        std::vector<Message> out;
        const int32_t n = api().PYXGetIntegerEZ(result, id::kResMessageCount);
        for (int32_t i = 1; i <= n; ++i)
            out.push_back({api().PYXGetInteger2EZ(result, id::kMsgKind, i), api().PYXGetInteger2EZ(result, id::kMsgLine, i),
                           api().PYXGetInteger2EZ(result, id::kMsgCharacter, i), api().PYXGetInteger2EZ(result, id::kMsgId, i),
                           copyText(api().PYXGetString2W(result, id::kMsgText, i))});
        return out;
    }
};

TEST_F(EngineResults, RealMessagesWithLineAndCharacter)
{
    HandleGuard result(validate(fixture("faults.html")));
    ASSERT_GE(result.get(), 0);
    const auto all = messages(result);
    ASSERT_FALSE(all.empty());
    // "<b>" opened on line 4, character 4, is never closed; the img lacks alt text.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Message &m) { return m.line == 4 && m.character == 4; }));
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Message &m) { return m.line == 5 && m.character == 1; }));
    // Five slots let the kinds 1 to 4 serve as indexes directly; slot 0 stays empty.
    int32_t counts[5] = {};
    for (const Message &m : all) {
        // These two checks must come before the count is raised, since a kind outside 1 to 4 would
        // write to the wrong slot or past the array.
        ASSERT_GE(m.kind, 1);
        ASSERT_LE(m.kind, 4);
        ++counts[m.kind];
        EXPECT_FALSE(m.text.empty());
    }
    // The engine's totals must agree with the numbers counted from the messages themselves.
    EXPECT_EQ(api().PYXGetIntegerEZ(result, id::kResErrors), counts[id::kMsgKindError]);
    EXPECT_EQ(api().PYXGetIntegerEZ(result, id::kResWarnings), counts[id::kMsgKindWarning]);
    EXPECT_EQ(api().PYXGetIntegerEZ(result, id::kResMessages), counts[id::kMsgKindMessage]);
    EXPECT_EQ(api().PYXGetIntegerEZ(result, id::kResComments), counts[id::kMsgKindComment]);
    EXPECT_EQ(api().PYXGetFlag(result, id::kResFlags, id::kResNoOutput), 1) << "validation writes no output";
    EXPECT_EQ(api().PYXGetFlag(result, id::kResToolFlags, id::kResToolFailed), 0);
    EXPECT_FALSE(isNull(api().PYXGetString6W(id::kMessageTypeName, all[0].kind)));
    // Out of range message numbers.
    EXPECT_LT(api().PYXGetInteger2EZ(result, id::kMsgKind, 0), 0);
    // The last message has the number all.size(), so one more is the first number past the end.
    EXPECT_TRUE(isNull(api().PYXGetString2W(result, id::kMsgText, int32_t(all.size()) + 1)));
}

TEST_F(EngineResults, EveryMessageFieldIdAnswersForEveryMessage)
{
    HandleGuard result(validate(fixture("faults.html")));
    ASSERT_GE(result.get(), 0);
    const int32_t n = api().PYXGetIntegerEZ(result, id::kResMessageCount);
    ASSERT_GT(n, 0);
    for (int32_t field : id::kMsgIntegerIds) {
        for (int32_t i = 1; i <= n; ++i) {
            // The long form returns only the status, so a field whose value is negative or zero
            // does not look like a failure.
            int32_t value = 0;
            EXPECT_EQ(api().PYXGetInteger2(result, field, i, &value), 0) << "id " << field << ", message " << i;
        }
        // A known field with a bad message number gives kBadArgument, whereas an id that is no
        // field gives kUnknownId further down. Callers can tell the two apart.
        EXPECT_EQ(api().PYXGetInteger2EZ(result, field, n + 1), id::kBadArgument) << "id " << field;
    }
    for (int32_t field : id::kMsgTextIds) {
        // Only the exact text may be missing.
        if (field != id::kMsgExactText) {
            for (int32_t i = 1; i <= n; ++i)
                EXPECT_FALSE(isNull(api().PYXGetString2W(result, field, i))) << "id " << field << ", message " << i;
        }
        EXPECT_TRUE(isNull(api().PYXGetString2W(result, field, n + 1))) << "id " << field;
    }
    // Ids between the listed ones are not message fields.
    for (int32_t field : {15004, 15012, 15019})
        EXPECT_EQ(api().PYXGetInteger2EZ(result, field, 1), id::kUnknownId) << "id " << field;
    // Text getters have no error code, so an unknown id shows as null, just as a bad index does.
    EXPECT_TRUE(isNull(api().PYXGetString2W(result, 12008, 1)));
}

TEST_F(EngineResults, MessageLineCanBeMovedByTheEditor)
{
    HandleGuard result(validate(fixture("faults.html")));
    ASSERT_GE(api().PYXGetIntegerEZ(result, id::kResMessageCount), 1);
    ASSERT_EQ(api().PYXSetInteger2(result, id::kMsgLine, 1, 42), 0);
    EXPECT_EQ(api().PYXGetInteger2EZ(result, id::kMsgLine, 1), 42);
    // Numbering starts at 1, so 0 is refused and not taken as the first message.
    EXPECT_LT(api().PYXSetInteger2(result, id::kMsgLine, 0, 42), 0);
}

TEST_F(EngineResults, ErrorsOnlyModeReportsErrorsOnly)
{
    const int32_t errorsOnly = api().PYXGetInteger4EZW(m_config, id::kCfgModeByName, u"Errors only");
    // Mode 0 is the one the full run uses. A lookup that ended at 0 would compare that run with
    // itself, so the test stops here.
    ASSERT_GT(errorsOnly, 0);
    const std::u16string page = u"<!DOCTYPE html>\n<html><head><title>x</title></head><body>\n<p><b>x</p>\n<img src=a.png>\n<p><i><i>nested</i></i></p>\n</body></html>\n";
    HandleGuard full(validate(page, id::kDocHtml, 0));
    HandleGuard narrow(validate(page, id::kDocHtml, errorsOnly));
    ASSERT_GE(narrow.get(), 0);
    // If the full run had no warnings, finding none in the narrow run would prove nothing.
    EXPECT_GT(api().PYXGetIntegerEZ(full, id::kResWarnings), 0);
    for (const Message &m : messages(narrow))
        EXPECT_EQ(m.kind, id::kMsgKindError) << u8(m.text);
    // The mode leaves messages out but must not lose or add errors.
    EXPECT_EQ(api().PYXGetIntegerEZ(narrow, id::kResErrors), api().PYXGetIntegerEZ(full, id::kResErrors));
    EXPECT_LT(validate(page, id::kDocHtml, 999), 0) << "an unknown mode fails the run";
}

TEST_F(EngineResults, DisabledIdOverriddenTypeAndDisabledTextChangeTheNextRun)
{
    const std::u16string page = fixture("faults.html");
    HandleGuard first(validate(page));
    const auto before = messages(first);
    // The settings below go by message id, so a message with a positive id is needed; the
    // assertion guards the iterator that is read next.
    const auto withId = std::find_if(before.begin(), before.end(), [](const Message &m) { return m.id > 0; });
    ASSERT_NE(withId, before.end());
    const int32_t messageId = withId->id;
    const auto countId = [&](const std::vector<Message> &ms) {
        return std::count_if(ms.begin(), ms.end(), [&](const Message &m) { return m.id == messageId; });
    };

    ASSERT_EQ(api().PYXSetInteger2(m_config, id::kCfgMessageType, messageId, id::kTypeComment), 0);
    HandleGuard overridden(validate(page));
    const auto asComment = messages(overridden);
    // The override changes the kind alone, so the message must still come as often as before.
    EXPECT_EQ(countId(asComment), countId(before));
    for (const Message &m : asComment) {
        if (m.id == messageId) {
            EXPECT_EQ(m.kind, id::kMsgKindComment) << "type override 3 (comment) is message kind 4";
        }
    }

    // The type override is still in force here, and disabling has to win over it.
    ASSERT_EQ(api().PYXSetInteger2(m_config, id::kCfgMessageEnabled, messageId, 0), 0);
    HandleGuard disabled(validate(page));
    EXPECT_EQ(countId(messages(disabled)), 0);
    // Both settings are put back, so that the drop in messages at the end can only come from the
    // text.
    ASSERT_EQ(api().PYXSetInteger2(m_config, id::kCfgMessageEnabled, messageId, 1), 0);
    ASSERT_EQ(api().PYXSetInteger2(m_config, id::kCfgMessageType, messageId, id::kTypeDefault), 0);

    // Disabling by exact text (the exact-match text when given, else the text), any case.
    const int32_t n = api().PYXGetIntegerEZ(first, id::kResMessageCount);
    const char16_t *exact = api().PYXGetString2W(first, id::kMsgExactText, 1);
    std::u16string match = exact ? std::u16string(exact) : copyText(api().PYXGetString2W(first, id::kMsgText, 1));
    // Upper case is made by hand for a to z: a is 97 and becomes 65. A match then shows that the
    // engine ignores case.
    for (char16_t &c : match)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    ASSERT_EQ(api().PYXSetInteger4W(m_config, id::kCfgExactTextEnabled, match.c_str(), 0), 0);
    HandleGuard byText(validate(page));
    // The same text may belong to several messages, so the count must fall but need not fall by
    // exactly one.
    EXPECT_LT(api().PYXGetIntegerEZ(byText, id::kResMessageCount), n);
}

TEST_F(EngineResults, StructureElementsAndExports)
{
    HandleGuard result(validate(fixture("faults.html")));
    const int32_t lines = api().PYXGetIntegerEZ(result, id::kResStructureCount);
    ASSERT_GT(lines, 0);
    EXPECT_FALSE(isNull(api().PYXGetString2W(result, id::kStructText, 0)));
    EXPECT_GE(api().PYXGetInteger2EZ(result, id::kStructLine, 0), 1);
    // Structure lines run from 0 to lines - 1, so this index is the first without a text.
    EXPECT_TRUE(isNull(api().PYXGetString2W(result, id::kStructText, lines)));

    // The element statistics are asked for first; the count and the rows are read after that.
    ASSERT_EQ(api().PYXSetInteger(result, id::kResPrepareElements, 1), 0);
    const int32_t elements = api().PYXGetIntegerEZ(result, id::kResElementCount);
    ASSERT_GT(elements, 0);
    bool sawP = false;
    for (int32_t i = 0; i < elements; ++i) {
        if (copyText(api().PYXGetString2W(result, id::kElemName, i)) != u"p")
            continue;
        sawP = true;
        EXPECT_EQ(api().PYXGetInteger2EZ(result, id::kElemStarted, i), 2);
        EXPECT_EQ(api().PYXGetInteger2EZ(result, id::kElemEnded, i), 2);
        EXPECT_GE(api().PYXGetInteger2EZ(result, id::kElemUsed, i), 2);
    }
    EXPECT_TRUE(sawP);

    const int32_t n = api().PYXGetIntegerEZ(result, id::kResMessageCount);
    std::vector<std::u16string> xml, csv;
    // The loop has no count to go by: it ends at the first index that gives null.
    for (int32_t i = 0; const char16_t *line = api().PYXGetString2W(result, id::kExportXmlLine, i); ++i)
        xml.emplace_back(line);
    for (int32_t i = 0; const char16_t *line = api().PYXGetString2W(result, id::kExportCsvLine, i); ++i)
        csv.emplace_back(line);
    // Three lines stand beside the n message lines, among them the XML declaration in front and
    // the closing tag at the end.
    ASSERT_EQ(xml.size(), size_t(n) + 3);
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix.
    EXPECT_EQ(xml.front().rfind(u"<?xml", 0), 0u);
    EXPECT_EQ(xml.back(), u"</messages>");
    ASSERT_EQ(csv.size(), size_t(n) + 1);
    EXPECT_EQ(csv[1].rfind(u"1,\"", 0), 0u);
}

TEST_F(EngineResults, JobStaysReadableAfterTheRun)
{
    HandleGuard job(newTextJob(u"<p>one</p>\r\n<p>two</p>"));
    HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
    ASSERT_GE(result.get(), 0);
    EXPECT_EQ(copyText(api().PYXGetStringW(job, id::kJobName)), u"test.html");
    // The text came in with a carriage return and a line feed, and neither may remain in the line.
    EXPECT_EQ(copyText(api().PYXGetString2W(job, id::kJobSourceLine, 0)), u"<p>one</p>");
    EXPECT_EQ(copyText(api().PYXGetString2W(job, id::kJobSourceLine, 1)), u"<p>two</p>");
    EXPECT_TRUE(isNull(api().PYXGetString2W(job, id::kJobSourceLine, 2)));
    EXPECT_TRUE(isNull(api().PYXGetStringW(job, id::kJobFailureText)));
    // Validation makes no output, which the count tells as -1 and not as 0 lines.
    EXPECT_EQ(api().PYXGetIntegerEZ(job, id::kJobOutputLineCount), -1);
    HandleGuard again(api().PYXRunJob(0, m_config, job, 0));
    EXPECT_GE(again.get(), 0) << "a job can run again";
    // Release is asked of both handles while their guards still own them; the last check shows
    // that the source lines can still be read afterwards.
    EXPECT_EQ(api().PYXSetInteger(job, id::kJobRelease, 1), 0);
    EXPECT_EQ(api().PYXSetInteger(result, id::kResRelease, 1), 0);
    EXPECT_EQ(copyText(api().PYXGetString2W(job, id::kJobSourceLine, 1)), u"<p>two</p>");
}

// A run reads the job's text in place: lines handed after it reach the next
// run and the job's own lines, never the result already made.
TEST_F(EngineResults, LinesHandedAfterARunReachTheNextRun)
{
    HandleGuard job(newTextJob(u"<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>"));
    HandleGuard first(api().PYXRunJob(0, m_config, job, 0));
    ASSERT_GE(first.get(), 0);
    const int32_t before = api().PYXGetIntegerEZ(first, id::kResMessageCount);
    ASSERT_EQ(api().PYXSetStringW(job, id::kJobLine, u"<p>a</p class=\"x\"></body></html>"), 0);
    EXPECT_EQ(copyText(api().PYXGetString2W(job, id::kJobSourceLine, 2)), u"<p>a</p class=\"x\"></body></html>");
    HandleGuard second(api().PYXRunJob(0, m_config, job, 0));
    ASSERT_GE(second.get(), 0);
    EXPECT_EQ(api().PYXGetIntegerEZ(first, id::kResMessageCount), before) << "the first result stays as it was";
    bool endTagFault = false;
    // Text and line must match in the same message, so a like fault elsewhere on the page would
    // not count.
    for (int32_t i = 1; i <= api().PYXGetIntegerEZ(second, id::kResMessageCount); ++i)
        endTagFault = endTagFault || (copyText(api().PYXGetString2W(second, id::kMsgText, i)) == u"End tag had attributes." &&
                                         api().PYXGetInteger2EZ(second, id::kMsgLine, i) == 3);
    EXPECT_TRUE(endTagFault) << "the second run read the line handed after the first";
}

TEST_F(EngineResults, UnknownKindsFailWithAText)
{
    // The kind 77 is made up; the job can still be built, and only the run refuses it.
    HandleGuard unknown(newTextJob(u"x", 77));
    EXPECT_LT(api().PYXRunJob(0, m_config, unknown, 0), 0);
    EXPECT_FALSE(isNull(api().PYXGetStringW(unknown, id::kJobFailureText)));
}

TEST_F(EngineResults, DocumentKindsAndTheDefaultConfiguration)
{
    // All kinds get the same text, because the row asks only whether a run succeeds. The handle -1
    // stands for the default configuration.
    for (int32_t kind : {id::kDocHtml, id::kDocLinksOnly, id::kDocCss, id::kDocJavaScript, id::kDocText}) {
        HandleGuard job(newTextJob(u"body { color: red; }", kind));
        HandleGuard result(api().PYXRunJob(0, -1, job, 0));
        EXPECT_GE(result.get(), 0) << kind;
    }
    HandleGuard linksOnly(validate(fixture("faults.html"), id::kDocLinksOnly));
    EXPECT_EQ(api().PYXGetIntegerEZ(linksOnly, id::kResMessageCount), 0);
}

TEST_F(EngineResults, RunsAreLoggedWhileLoggingIsOn)
{
    const QString log = tempPath("engine.log");
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgLogPath, u16(log.toUtf8().constData()).c_str()), 0);
    // The path is already set for this run, so the missing file shows that the flag decides and
    // not the path.
    HandleGuard quiet(validate(u"<p>x</p>"));
    EXPECT_FALSE(QFile::exists(log)) << "logging is off by default";
    ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsLogging, id::kLoggingOn, 1), 0);
    HandleGuard logged(validate(u"<p>x</p>"));
    const QByteArray text = readFile(log);
    EXPECT_TRUE(text.contains("test.html")) << text.toStdString();
    // The mask leaves only the read rights of group and others, and neither may be set on the log.
    EXPECT_EQ(QFile::permissions(log) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

} // namespace
} // namespace qxtest
