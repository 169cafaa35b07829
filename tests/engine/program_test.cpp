// Program-wide values: version and handshake, what the editor hands over,
// names, lookups and callbacks.
#include "engineapi.h"

#include <QDate>

#include <atomic>

#include <cmath>

using namespace qx::engine;

namespace qxtest {
namespace {

class EngineProgram : public EngineTest {};

TEST_F(EngineProgram, StartUpValuesAsTheEditorSetsAndReadsThem)
{
    EXPECT_EQ(api().PYXSetInteger3(id::kHandshake, id::kHandshakeValue), 0);
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kHandshake), id::kHandshakeValue);
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kVersion), 170400);
    EXPECT_GE(api().PYXGetInteger3EZ(id::kVersion) + 50, 170400) << "the editor's version check";
    EXPECT_EQ(api().PYXSetString3W(id::kEditorVersion, u"17.0400"), 0);
    EXPECT_EQ(api().PYXSetString3W(id::kEditorEdition, u"Pro"), 0);
    EXPECT_EQ(copyText(api().PYXGetString3W(id::kEditorEdition)), u"Pro");
    EXPECT_EQ(copyText(api().PYXGetString3W(id::kVersionText)), u"17.0400");
    EXPECT_LT(api().PYXSetString3W(id::kEditorVersion, nullptr), 0);
    EXPECT_EQ(api().PYXSetInteger3(id::kApplicationWindow, 0x1234), 0);
    const int32_t tls = api().PYXGetInteger3EZ(id::kTlsAvailable);
    EXPECT_TRUE(tls == 0 || tls == 1);
    int32_t out = -1;
    EXPECT_EQ(api().PYXGetInteger3(id::kVersion, &out), 0);
    EXPECT_EQ(out, 170400);
    EXPECT_LT(api().PYXGetInteger3EZ(99999), 0);
}

TEST_F(EngineProgram, LinkCheckerStartsIdleWithNothingQueued)
{
    EXPECT_EQ(api().PYXSetInteger3(id::kLinksToCheck, 0), 0) << "resetting the link cache";
    for (int32_t counter : {id::kLinkChecksRunning, id::kLinksToCheck, id::kLinksChecked})
        EXPECT_EQ(api().PYXGetInteger3EZ(counter), 0) << counter;
    EXPECT_EQ(api().PYXSetString3W(id::kQueueLinkUrl, u"mailto:someone@example.org"), id::kQueueNoIndex)
        << "not a checkable link: no index, and no failure";
    EXPECT_LT(api().PYXSetString7W(id::kQueueUserAgent, 4711, u"agent"), 0) << "no such queue index";
    EXPECT_LT(api().PYXSetFlag6(id::kQueueFlags, 4711, id::kQueueFlagHold, 0), 0);
    int32_t status = 0;
    EXPECT_EQ(api().PYXGetInteger5W(id::kLinkStatus, u"https://example.org/", &status), 0);
    EXPECT_LT(status, 0) << "not checked";
    EXPECT_TRUE(isNull(api().PYXGetString5W(id::kLinkStatusText, u"https://example.org/")));

    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    ASSERT_EQ(api().PYXSetInteger(job, id::kJobKind, id::kDocLinkCheck), 0);
    EXPECT_EQ(api().PYXRunJob(0, m_config, job, 0), id::kRunNothingToDo);
    EXPECT_FALSE(isNull(api().PYXGetStringW(job, id::kJobFailureText)));
}

TEST_F(EngineProgram, NamesOfKindsToolsAndGroups)
{
    struct Row {
        int32_t table, value;
        const char16_t *name;
    };
    const Row rows[] = {
        {id::kMessageTypeName, id::kMsgKindError, u"Error"},
        {id::kMessageTypeName, id::kMsgKindWarning, u"Warning"},
        {id::kMessageTypeName, id::kMsgKindMessage, u"Message"},
        {id::kMessageTypeName, id::kMsgKindComment, u"Comment"},
        {id::kToolName, id::kToolQuoteValues, u"Quote Attribute Values"},
        {id::kToolName, id::kToolTidy, u"HTML Tidy"},
        {id::kGroupName, int32_t(id::kGroupStyles), u"Styles"},
        {id::kGroupName, int32_t(id::kGroupAccessibility), u"Accessibility"},
        {id::kGroupName, int32_t(id::kGroupStyles | id::kGroupAccessibility), u"Styles"},
        {id::kGroupName, 0, u""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(copyText(api().PYXGetString6W(r.table, r.value)), r.name) << r.table << "/" << r.value;
}

TEST_F(EngineProgram, MediaTypeTests)
{
    struct Row {
        int32_t test;
        const char16_t *type;
        int32_t answer;
    };
    const Row rows[] = {
        {id::kIsCssType, u"text/css; charset=utf-8", 1},  {id::kIsCssType, u"text/plain", 0},
        {id::kIsJavaScriptType, u"Application/JavaScript", 1}, {id::kIsImageType, u"image/webp", 1},
        {id::kIsPngType, u"image/png", 1},                {id::kIsPngType, u"image/gif", 0},
        {id::kIsAudioType, u"audio/ogg", 1},              {id::kIsVideoType, u"audio/ogg", 0},
        {id::kIsXmlType, u"application/atom+xml", 1},     {id::kIsJsonType, u"application/ld+json", 1},
        {id::kIsBinaryType, u"application/pdf", 1},       {id::kIsBinaryType, u"image/svg+xml", 0},
        {id::kIsBinaryType, u"text/html", 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(api().PYXGetInteger5EZW(r.test, r.type), r.answer) << r.test << " " << u8(r.type);
}

TEST_F(EngineProgram, UpdateCheckDayIsKeptInTheSettings)
{
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kUpdateCheckDay), 0) << "never answered";
    EXPECT_EQ(api().PYXSetInteger3(id::kQuickCheckDone, 1), 0);
    EXPECT_EQ(api().PYXSetInteger3(id::kUpdateCheckNote, id::kUpdateCheckAnswered), 0);
    const QDate d = QDate::currentDate();
    const int32_t today = int32_t(std::floor(d.year() * 365.24 + d.month() * 30.44 + d.day() + 0.5));
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kUpdateCheckDay), today);
}

intptr_t g_spellCalls = 0;
intptr_t countingSpeller(const char16_t *, int32_t) { return ++g_spellCalls, 1; }

TEST_F(EngineProgram, CallbacksAreRegisteredByNumber)
{
    EXPECT_EQ(api().PYXSetPointer(id::kSpellingCallback, reinterpret_cast<PyxProc>(&countingSpeller)), 0);
    EXPECT_EQ(api().PYXSetPointer(id::kDictionaryCallback, nullptr), 0);
    EXPECT_LT(api().PYXSetPointer(30004, reinterpret_cast<PyxProc>(&countingSpeller)), 0);
    EXPECT_EQ(api().PYXSetPointer(id::kSpellingCallback, nullptr), 0);
}

std::atomic<int> g_lookups{0};
intptr_t knowsAllButOneWord(const char16_t *text, int32_t request)
{
    if (request != id::kSpellIsWordOk || !text)
        return 0;
    ++g_lookups;
    return std::u16string(text) == u"wrongg" ? 0 : 1;
}

TEST_F(EngineProgram, SpellingRunsAskTheCallbackOnTheCallingThread)
{
    ASSERT_EQ(api().PYXSetPointer(id::kSpellingCallback, reinterpret_cast<PyxProc>(&knowsAllButOneWord)), 0);
    g_lookups = 0;
    HandleGuard result(validate(u"<p>Some wrongg words here</p>", id::kDocSpelling));
    ASSERT_GE(result.get(), 0);
    EXPECT_GT(g_lookups.load(), 0);
    EXPECT_GE(api().PYXGetIntegerEZ(result, id::kResMisspellings), 1);
    bool found = false;
    for (int32_t i = 1; i <= api().PYXGetIntegerEZ(result, id::kResMessageCount); ++i)
        found = found || copyText(api().PYXGetString2W(result, id::kMsgText, i)).find(u"wrongg") != std::u16string::npos;
    EXPECT_TRUE(found);
    api().PYXSetPointer(id::kSpellingCallback, nullptr);
}

} // namespace
} // namespace qxtest
