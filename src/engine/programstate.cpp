/*
 * Program-wide values. Names are tables; the link-check counters answer 0 and
 * its queue refuses entries until the link checker exists.
 */
#include "engine/programstate.h"

#include "engine/check/checker.h"
#include "engine/enginesettings.h"
#include "engine_ids.h"
#include "engine/enginelinkchecker.h"
#include "engine/mediatypes.h"
#include "engine/netmodulelink.h"
#include "engine/pathmappingstore.h"
#include "engine/textutil.h"

#include <QDate>

#include <array>
#include <cmath>

namespace qx::engine {

namespace {

struct NumberName {
    int32_t number;
    std::u16string_view name;
};

constexpr std::array<NumberName, 4> kMessageTypeNames{{
    {id::kMsgKindError, u"Error"},
    {id::kMsgKindWarning, u"Warning"},
    {id::kMsgKindMessage, u"Message"},
    {id::kMsgKindComment, u"Comment"},
}};

constexpr std::array<NumberName, 9> kToolNames{{
    {id::kToolLowerCase, u"Lowercase Tags"},
    {id::kToolUpperCase, u"Uppercase Tags"},
    {id::kToolRemoveTags, u"Remove Tags"},
    {id::kToolTemplate, u"Template"},
    {id::kToolConvert, u"Convert File Format"},
    {id::kToolQuoteValues, u"Quote Attribute Values"},
    {id::kToolTidyDialog, u"HTML Tidy"},
    {id::kToolTidy, u"HTML Tidy"},
    {id::kToolMapLinks, u"Map Internal Links"},
}};

// Group bits in order of precedence: a message in several groups is named by the first.
constexpr std::array<NumberName, 3> kGroupNames{{
    {int32_t(id::kGroupStyles), u"Styles"},
    {int32_t(id::kGroupAccessibility), u"Accessibility"},
    {int32_t(id::kGroupNote), u"Note"},
}};

constexpr const char16_t *kVersionText = u"17.0400";
constexpr const char16_t *kUpdateDaySetting = u"UpdateCheckDay";

/// Values the editor hands over and may read back.
constexpr std::array<int32_t, 5> kStoredIntegers{id::kHandshake, id::kValidateAllDone, id::kApplicationWindow,
                                                 id::kQuickCheckDone, id::kBatchStarting};
// The only text ids that setString stores and getString looks up in m_strings; a new stored text
// needs its id here.
constexpr std::array<int32_t, 2> kStoredStrings{id::kEditorVersion, id::kEditorEdition};
constexpr std::array<int32_t, 2> kFlagWords{id::kProgramFlags, id::kProgramFlags2};

// Gives the name in the first row with this number, or nullopt when no row has it.
template <size_t N>
TextAnswer nameOf(const std::array<NumberName, N> &table, int32_t number)
{
    for (const NumberName &n : table)
        if (n.number == number)
            return std::u16string(n.name);
    return std::nullopt;
}

template <size_t N>
bool contains(const std::array<int32_t, N> &ids, int32_t value)
{
    for (int32_t v : ids)
        if (v == value)
            return true;
    return false;
}

/// The editor's day number: integer part of (year x 365.24 + month x 30.44 + day + 0.5).
int32_t dayNumber(const QDate &d)
{
    // For 1 January 2024: 739245.76 + 30.44 + 1 + 0.5 = 739277.70, so 739277. The numbers are not
    // a strict count of days: 29 February 2024 gives 739336 and 1 March gives 739338.
    return int32_t(std::floor(d.year() * 365.24 + d.month() * 30.44 + d.day() + 0.5));
}

} // namespace

ProgramState &ProgramState::instance()
{
    static ProgramState state;
    return state;
}

// Asks the link checker first; an id it does not answer falls through to the computed values and
// then to the stored ones. The lock is taken only for the stored integers, so neither the link
// checker, the network module nor the settings are called with it held.
IntAnswer ProgramState::getInteger(int32_t integerId)
{
    if (const auto answer = EngineLinkChecker::instance().getInteger(integerId))
        return *answer;
    switch (integerId) {
    case id::kVersion:
        return IntAnswer::of(id::kEngineVersion);
    case id::kHelpCookie:
        return IntAnswer::of(0);
    case id::kTlsAvailable: {
        // The first query may load the network module; if that fails the answer is 0, the same as
        // for a module without TLS support.
        qx::net::NetModule *module = netModule();
        return IntAnswer::of(module && module->tlsSupported() ? 1 : 0);
    }
    case id::kUpdateCheckDay: {
        const auto day = EngineSettings::instance().readNumber(kUpdateDaySetting);
        // A missing day, or one outside 1 to INT32_MAX, reads as 0, which also keeps the cast
        // within range.
        return IntAnswer::of(day && *day > 0 && *day <= INT32_MAX ? int32_t(*day) : 0);
    }
    default:
        break;
    }
    if (!contains(kStoredIntegers, integerId))
        return IntAnswer::fail(id::kUnknownId);
    std::lock_guard lock(m_mutex);
    const auto it = m_integers.find(integerId);
    // A known id that was never set answers 0; only an id outside kStoredIntegers is a failure.
    return IntAnswer::of(it == m_integers.end() ? 0 : it->second);
}

int32_t ProgramState::setInteger(int32_t integerId, int32_t value)
{
    if (const auto answer = EngineLinkChecker::instance().setInteger(integerId, value))
        return *answer;
    // This id is an event, not a stored value: with the answered bit set, today's day number goes
    // into the settings, where getInteger reads it for kUpdateCheckDay. Without that bit nothing
    // is written and the call still succeeds. A failed write or flush gives kFail.
    if (integerId == id::kUpdateCheckNote) {
        if (!(value & id::kUpdateCheckAnswered))
            return 0;
        EngineSettings &s = EngineSettings::instance();
        return s.writeNumber(kUpdateDaySetting, dayNumber(QDate::currentDate())) && s.flush() ? 0 : id::kFail;
    }
    if (!contains(kStoredIntegers, integerId))
        return id::kUnknownId;
    std::lock_guard lock(m_mutex);
    m_integers[integerId] = value;
    return 0;
}

IntAnswer ProgramState::getIntegerByText(int32_t textId, std::u16string_view text)
{
    // Media type tests come first, then the link checker's results; the switch sees only ids that
    // both left unanswered.
    if (const auto answer = testMediaType(textId, text))
        return IntAnswer::of(*answer);
    if (const auto answer = EngineLinkChecker::instance().resultInteger(textId, text))
        return *answer;
    switch (textId) {
    case id::kScriptNameCheck:
        return IntAnswer::of(0);
    default:
        return IntAnswer::fail(id::kUnknownId);
    }
}

IntAnswer ProgramState::getFlagWord(int32_t word)
{
    if (!contains(kFlagWords, word))
        return IntAnswer::fail(id::kUnknownId);
    // Fetched before the lock is taken. The link checker's own bits are merged in at each read and
    // are not saved in m_flags.
    const uint32_t linkBits = word == id::kProgramFlags ? EngineLinkChecker::instance().programFlagBits() : 0u;
    std::lock_guard lock(m_mutex);
    const auto it = m_flags.find(word);
    return IntAnswer::of(int32_t((it == m_flags.end() ? 0u : it->second) | linkBits));
}

int32_t ProgramState::setFlag(int32_t word, uint32_t mask, bool on)
{
    if (!contains(kFlagWords, word))
        return id::kUnknownId;
    // The link checker hears of the change before the word is updated, and outside the lock. It
    // gets the full mask, including the command bits that are cleared from the stored word below.
    if (word == id::kProgramFlags)
        EngineLinkChecker::instance().applyProgramFlag(mask, on);
    std::lock_guard lock(m_mutex);
    // A word used for the first time starts at 0. With bits 0b0101 and mask 0b0100, switching off
    // leaves 0b0001; bits outside the mask keep their state.
    uint32_t &bits = m_flags[word];
    bits = on ? (bits | mask) : (bits & ~mask);
    // Abort and forced stop are commands to the link checker, not states.
    if (word == id::kProgramFlags)
        bits &= ~(id::kProgramAbortLinkCheck | id::kProgramForceShutdown);
    return 0;
}

TextAnswer ProgramState::getString(int32_t stringId)
{
    if (stringId == id::kVersionText)
        return std::u16string(kVersionText);
    if (stringId == id::kNewHtml5Tip)
        return std::u16string();
    if (!contains(kStoredStrings, stringId))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto it = m_strings.find(stringId);
    // A text the editor has not handed over yet is reported as missing, just like an unknown id.
    if (it == m_strings.end())
        return std::nullopt;
    return it->second;
}

int32_t ProgramState::setString(int32_t stringId, TextArg text)
{
    // Queueing a URL is an action of the link checker: the text is passed on before the null check
    // below and is not stored here.
    if (stringId == id::kQueueLinkUrl)
        return EngineLinkChecker::instance().queueUrl(text);
    if (!contains(kStoredStrings, stringId))
        return id::kUnknownId;
    if (!text)
        return id::kBadArgument;
    std::lock_guard lock(m_mutex);
    // Stores a copy, so the caller's buffer need not outlive the call.
    m_strings[stringId] = std::u16string(*text);
    return 0;
}

TextAnswer ProgramState::getStringByText(int32_t textId, std::u16string_view text)
{
    // The three description lookups trim the text, fill this variable and share the ending, where
    // an empty description becomes nullopt. The path lookups return directly and use the text
    // untrimmed.
    std::u16string description;
    switch (textId) {
    case id::kCssPropertyText:
        description = describeCssProperty(trimAscii(text));
        break;
    case id::kHtmlElementText:
        description = describeHtmlElement(trimAscii(text));
        break;
    case id::kFunctionText:
        description = describeFunction(trimAscii(text));
        break;
    case id::kPathToUrl:
        // The mappings are read from the settings store on each call, so no copy here has to be
        // refreshed after writePathMappings.
        return tools::mappedUrl(readPathMappings(), text);
    case id::kRootFolder:
        return tools::rootFolder(readPathMappings(), text);
    default:
        // Here the link checker is asked last, after the ids handled above, unlike in getInteger
        // and getIntegerByText.
        if (const auto answer = EngineLinkChecker::instance().resultString(textId, text))
            return *answer;
        return std::nullopt;
    }
    if (description.empty())
        return std::nullopt;
    return description;
}

TextAnswer ProgramState::getStringByNumber(int32_t tableId, int32_t value)
{
    switch (tableId) {
    case id::kMessageTypeName:
        return nameOf(kMessageTypeNames, value);
    case id::kToolName:
        return nameOf(kToolNames, value);
    case id::kKnownNames:
        return knownNames(value);
    case id::kGroupName:
        // The value is a set of bits, not a row number, so nameOf does not fit. A value with both
        // the note and the styles bit gives "Styles", because that row is tested first.
        for (const NumberName &g : kGroupNames)
            if (uint32_t(value) & uint32_t(g.number))
                return std::u16string(g.name);
        return std::u16string();
    default:
        return std::nullopt;
    }
}

int32_t ProgramState::setQueueString(int32_t stringId, int32_t index, TextArg text)
{
    // The link checker owns the queue; when it returns no value for the id, the caller gets
    // kUnknownId.
    return EngineLinkChecker::instance().setQueueString(stringId, index, text).value_or(id::kUnknownId);
}

int32_t ProgramState::setQueueFlag(int32_t word, int32_t index, uint32_t mask, bool on)
{
    return EngineLinkChecker::instance().setQueueFlag(word, index, mask, on).value_or(id::kUnknownId);
}

int32_t ProgramState::setCallback(int32_t callbackId, PyxProc function)
{
    std::lock_guard lock(m_mutex);
    if (callbackId == id::kSpellingCallback) {
        // PyxProc is only a carrier type: the pointer must be cast back to its real signature
        // before it is called, so each callback id needs its own typed member.
        m_spelling = reinterpret_cast<PyxSpellingCallback>(function);
        return 0;
    }
    if (callbackId == id::kDictionaryCallback) {
        m_dictionary = reinterpret_cast<PyxDictionaryNameCallback>(function);
        return 0;
    }
    return id::kUnknownId;
}

PyxSpellingCallback ProgramState::spellingCallback()
{
    // Null until a callback is registered, so callers have to test the result. They hold a copy,
    // which a later setCallback does not change.
    std::lock_guard lock(m_mutex);
    return m_spelling;
}

PyxDictionaryNameCallback ProgramState::dictionaryCallback()
{
    std::lock_guard lock(m_mutex);
    return m_dictionary;
}

} // namespace qx::engine
