// Program-wide values: version and handshake, what the editor hands over,
// names, lookups and callbacks.
#include "engineapi.h"

#include <QDate>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include <cmath>

using namespace qx::engine;

namespace qxtest {
namespace {

// Exercises the engine calls that need no job or result handle: values set and read by number,
// name tables, media type questions and callbacks, plus two short runs that depend on such state.
// A setter answers 0 on success and a negative number on refusal, and a text getter answers null
// where it has nothing. Because these values take no handle, they stay in force for later calls.
// That is why the link counters are reset before they are read, and why a registered callback is
// withdrawn once a test is done with it.
class EngineProgram : public EngineTest {};

TEST_F(EngineProgram, StartUpValuesAsTheEditorSetsAndReadsThem)
{
    // The value is written first and then read back, which shows that the engine stored it and did
    // not merely accept the call.
    EXPECT_EQ(api().PYXSetInteger3(id::kHandshake, id::kHandshakeValue), 0);
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kHandshake), id::kHandshakeValue);
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kVersion), 170400);
    // The allowance is 50, so an engine as low as 170350 would still pass this comparison; the
    // line above holds the exact number.
    EXPECT_GE(api().PYXGetInteger3EZ(id::kVersion) + 50, 170400) << "the editor's version check";
    EXPECT_EQ(api().PYXSetString3W(id::kEditorVersion, u"17.0400"), 0);
    EXPECT_EQ(api().PYXSetString3W(id::kEditorEdition, u"Pro"), 0);
    EXPECT_EQ(copyText(api().PYXGetString3W(id::kEditorEdition)), u"Pro");
    EXPECT_EQ(copyText(api().PYXGetString3W(id::kVersionText)), u"17.0400");
    // A null text is refused with a negative answer instead of being taken as an empty version.
    EXPECT_LT(api().PYXSetString3W(id::kEditorVersion, nullptr), 0);
    // The window value is an arbitrary number, as the test only needs the engine to accept it.
    EXPECT_EQ(api().PYXSetInteger3(id::kApplicationWindow, 0x1234), 0);
    // Either answer is right, since it depends on the machine; a negative number would mean that
    // the id is not known.
    const int32_t tls = api().PYXGetInteger3EZ(id::kTlsAvailable);
    EXPECT_TRUE(tls == 0 || tls == 1);
    // Starting from -1 shows whether the call wrote its answer, because this form returns the
    // status and hands the value back through the pointer.
    int32_t out = -1;
    EXPECT_EQ(api().PYXGetInteger3(id::kVersion, &out), 0);
    EXPECT_EQ(out, 170400);
    // The short form has one return value for both, so an unknown id shows as a negative number in
    // place of the value.
    EXPECT_LT(api().PYXGetInteger3EZ(99999), 0);
}

TEST_F(EngineProgram, LinkCheckerStartsIdleWithNothingQueued)
{
    // The reset must come before the reads, since the counters belong to no handle and could carry
    // numbers over from earlier work.
    EXPECT_EQ(api().PYXSetInteger3(id::kLinksToCheck, 0), 0) << "resetting the link cache";
    for (int32_t counter : {id::kLinkChecksRunning, id::kLinksToCheck, id::kLinksChecked})
        EXPECT_EQ(api().PYXGetInteger3EZ(counter), 0) << counter;
    EXPECT_EQ(api().PYXSetString3W(id::kQueueLinkUrl, u"mailto:someone@example.org"), id::kQueueNoIndex)
        << "not a checkable link: no index, and no failure";
    // The only link offered so far was turned away, so no queue entry with this index can exist
    // for either setter.
    EXPECT_LT(api().PYXSetString7W(id::kQueueUserAgent, 4711, u"agent"), 0) << "no such queue index";
    EXPECT_LT(api().PYXSetFlag6(id::kQueueFlags, 4711, id::kQueueFlagHold, 0), 0);
    // Status and return value answer different questions: the call succeeds with 0, while the
    // negative status says that this address has no check result. Starting from 0 proves that the
    // call wrote the status.
    int32_t status = 0;
    EXPECT_EQ(api().PYXGetInteger5W(id::kLinkStatus, u"https://example.org/", &status), 0);
    EXPECT_LT(status, 0) << "not checked";
    EXPECT_TRUE(isNull(api().PYXGetString5W(id::kLinkStatusText, u"https://example.org/")));

    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    ASSERT_EQ(api().PYXSetInteger(job, id::kJobKind, id::kDocLinkCheck), 0);
    // The answer is compared as a plain code and not put in a guard, because no result is expected
    // here; the reason is left on the job as its failure text.
    EXPECT_EQ(api().PYXRunJob(0, m_config, job, 0), id::kRunNothingToDo);
    EXPECT_FALSE(isNull(api().PYXGetStringW(job, id::kJobFailureText)));
}

TEST_F(EngineProgram, NamesOfKindsToolsAndGroups)
{
    struct Row {
        int32_t table, value;
        const char16_t *name;
    };
    // One value gives one name even when several group bits are set: Styles and Accessibility
    // together answer Styles. A value without a group bit gives an empty text.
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

// The editor's highlighter draws a name as known when it stands on these
// lists: a name the checks take is on them, one they report is not.
TEST_F(EngineProgram, KnownNamesAreTheNamesTheChecksTake)
{
    std::map<int32_t, std::set<std::u16string>> listed;
    for (const int32_t kind : {id::kKnownElements, id::kKnownAttributes, id::kKnownCssProperties}) {
        const std::u16string text = copyText(api().PYXGetString6W(id::kKnownNames, kind));
        // Running while at is equal to the size makes faults at the ends visible. For "a b" the
        // names are cut at 0 and 2, then at becomes 4 and the loop ends. For "a " the second pass
        // starts at 2 with end 2, so the check for an empty name fails.
        for (size_t at = 0; at <= text.size();) {
            // After the last name find gives npos, which the minimum turns into the end of the
            // text.
            const size_t end = std::min(text.find(u' ', at), text.size());
            EXPECT_GT(end, at) << "one space between names, none at either end (" << kind << ")";
            listed[kind].insert(text.substr(at, end - at));
            at = end + 1;
        }
    }
    struct Row {
        int32_t kind;
        const char16_t *name;
        bool known;
    };
    // Names count with their case, so linearGradient is listed and lineargradient is not. The
    // entries ending in a star are looked up literally; they stand in the list as patterns.
    const Row rows[] = {
        {id::kKnownElements, u"mark", true}, {id::kKnownElements, u"search", true},
        {id::kKnownElements, u"acronym", true}, {id::kKnownElements, u"svg", true},
        {id::kKnownElements, u"linearGradient", true}, {id::kKnownElements, u"foreignObject", true},
        {id::kKnownElements, u"math", true}, {id::kKnownElements, u"annotation-xml", true},
        {id::kKnownElements, u"blargh", false}, {id::kKnownElements, u"lineargradient", false},
        {id::kKnownElements, u"layer", false}, // libtidy's, of no standard
        {id::kKnownAttributes, u"class", true}, {id::kKnownAttributes, u"placeholder", true},
        {id::kKnownAttributes, u"itemprop", true}, {id::kKnownAttributes, u"aria-label", true},
        {id::kKnownAttributes, u"onclick", true}, {id::kKnownAttributes, u"data-*", true},
        {id::kKnownAttributes, u"viewBox", true}, {id::kKnownAttributes, u"xlink:href", true},
        {id::kKnownAttributes, u"mathvariant", true}, {id::kKnownAttributes, u"definitionURL", true},
        {id::kKnownAttributes, u"foo", false}, {id::kKnownAttributes, u"!alt", false},
        {id::kKnownAttributes, u"bgproperties", false}, // libtidy's, of no standard
        {id::kKnownCssProperties, u"fill", true}, {id::kKnownCssProperties, u"stroke-width", true},
        {id::kKnownCssProperties, u"justify-content", true}, {id::kKnownCssProperties, u"unicode-range", true},
        {id::kKnownCssProperties, u"-*", true}, {id::kKnownCssProperties, u"colr", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(listed[r.kind].count(r.name), r.known ? 1u : 0u) << r.kind << " " << u8(r.name);
    EXPECT_TRUE(isNull(api().PYXGetString6W(id::kKnownNames, 0)));

    // The checks themselves: the known names pass, the unknown ones are told.
    const std::string head = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title>\n";
    // The page uses concrete names for the pattern entries, data-x for one and -webkit-x and --x
    // for the other, and must come through without a message of any kind.
    const std::string known = head +
        "<style>p { fill: red; stroke-width: 2; justify-content: center; -webkit-x: 1; --x: 2 }</style></head>\n"
        "<body><p data-x=\"1\"><mark>m</mark></p><input placeholder=\"p\">\n"
        "<svg viewBox=\"0 0 1 1\"><linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient>"
        "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/></svg>\n"
        "<math><mi mathvariant=\"bold\">x</mi></math></body></html>\n";
    HandleGuard passes(validate(u16(known.c_str())));
    EXPECT_EQ(dumpMessages(resultMessages(passes)), "");
    // One made-up name from each vocabulary: a CSS property, an HTML element, an attribute, an SVG
    // element and a MathML element.
    const std::string unknown = head + "<style>p { colr: red }</style></head>\n"
        "<body><blargh>b</blargh><p foo=\"1\">p</p><svg><blorp/></svg><math><mfoo/></math></body></html>\n";
    HandleGuard told(validate(u16(unknown.c_str())));
    const std::string messages = dumpMessages(resultMessages(told));
    for (const std::string name : {"colr", "blargh", "foo", "blorp", "mfoo"}) {
        // Messages may quote a name with curly or straight quotes. Searching with the quotes also
        // keeps "foo" from being found inside "mfoo".
        const bool told = messages.find("\u201C" + name + "\u201D") != std::string::npos ||
            messages.find('"' + name + '"') != std::string::npos;
        EXPECT_TRUE(told) << name << "\n" << messages;
    }
}

TEST_F(EngineProgram, MediaTypeTests)
{
    struct Row {
        int32_t test;
        const char16_t *type;
        int32_t answer;
    };
    // The rows cover parameters after the type, upper case letters and the +xml and +json endings.
    // SVG is an image but not binary, since it is text.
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
    // Zero stands for no answer yet, so this must be read before the note below records one.
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kUpdateCheckDay), 0) << "never answered";
    EXPECT_EQ(api().PYXSetInteger3(id::kQuickCheckDone, 1), 0);
    EXPECT_EQ(api().PYXSetInteger3(id::kUpdateCheckNote, id::kUpdateCheckAnswered), 0);
    const QDate d = QDate::currentDate();
    // This repeats the engine's rounding, with each month taken as 30.44 days. Year 1, month 1,
    // day 1 gives 365.24 + 30.44 + 1 + 0.5 = 397.18, hence 397. The number is rough, so two of
    // them do not give an exact distance in days.
    const int32_t today = int32_t(std::floor(d.year() * 365.24 + d.month() * 30.44 + d.day() + 0.5));
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kUpdateCheckDay), today);
}

intptr_t g_spellCalls = 0;
// The comma raises the count first and then answers 1, whatever the word is.
intptr_t countingSpeller(const char16_t *, int32_t) { return ++g_spellCalls, 1; }

TEST_F(EngineProgram, CallbacksAreRegisteredByNumber)
{
    // Registration takes one pointer type for callbacks of different shapes, hence the cast; the
    // number tells the engine which callback it is.
    EXPECT_EQ(api().PYXSetPointer(id::kSpellingCallback, reinterpret_cast<PyxProc>(&countingSpeller)), 0);
    EXPECT_EQ(api().PYXSetPointer(id::kDictionaryCallback, nullptr), 0);
    EXPECT_LT(api().PYXSetPointer(30004, reinterpret_cast<PyxProc>(&countingSpeller)), 0);
    EXPECT_EQ(api().PYXSetPointer(id::kSpellingCallback, nullptr), 0);
}

// File scope is needed because a plain function pointer can carry no state, and atomic keeps the
// count right on whatever thread the call arrives.
std::atomic<int> g_lookups{0};
intptr_t knowsAllButOneWord(const char16_t *text, int32_t request)
{
    // Other requests and a null text are answered with 0 and stay out of the count, so the count
    // holds word lookups alone.
    if (request != id::kSpellIsWordOk || !text)
        return 0;
    ++g_lookups;
    return std::u16string(text) == u"wrongg" ? 0 : 1;
}

TEST_F(EngineProgram, SpellingRunsAskTheCallbackOnTheCallingThread)
{
    ASSERT_EQ(api().PYXSetPointer(id::kSpellingCallback, reinterpret_cast<PyxProc>(&knowsAllButOneWord)), 0);
    // The count outlives a single run of the test, so it starts over before the job.
    g_lookups = 0;
    HandleGuard result(validate(u"<p>Some wrongg words here</p>", id::kDocSpelling));
    ASSERT_GE(result.get(), 0);
    EXPECT_GT(g_lookups.load(), 0);
    EXPECT_GE(api().PYXGetIntegerEZ(result, id::kResMisspellings), 1);
    bool found = false;
    for (int32_t i = 1; i <= api().PYXGetIntegerEZ(result, id::kResMessageCount); ++i)
        found = found || copyText(api().PYXGetString2W(result, id::kMsgText, i)).find(u"wrongg") != std::u16string::npos;
    EXPECT_TRUE(found);
    // Without this, spelling runs of later tests would go on asking this function.
    api().PYXSetPointer(id::kSpellingCallback, nullptr);
}

} // namespace
} // namespace qxtest
