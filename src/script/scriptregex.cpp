// PCRE2 with limits for the script built-ins.
#include "script/scriptregex.h"

#include "support/regexreplacement.h"

#include <QChar>
#include <QStringView>

#include <algorithm>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// Limits of one match: enough for any sensible pattern on a document, far
// below what would stall a batch run.
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kDepthLimit = 10000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

} // namespace

struct ScriptRegex::Code {
    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;
    std::u16string pattern;
    uint32_t flags = 0;
    // The pattern without tolerance of bad UTF-16, made on first need (see
    // replaceAll); null when it could not be made.
    pcre2_code *strict = nullptr;
    bool strictTried = false;
    ~Code()
    {
        pcre2_match_context_free(context);
        pcre2_code_free(strict);
        pcre2_code_free(code);
    }

    const pcre2_code *strictCode()
    {
        if (!strictTried) {
            strictTried = true;
            int error = 0;
            PCRE2_SIZE offset = 0;
            strict = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   flags & ~PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
        }
        return strict;
    }
};

ScriptRegex::ScriptRegex(std::u16string_view pattern, uint32_t options)
{
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (options & kIgnoreCase)
        flags |= PCRE2_CASELESS;
    if (options & kMultiLine)
        flags |= PCRE2_MULTILINE;
    if (options & kSingleLine)
        flags |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        const int n = pcre2_get_error_message(error, buffer, 256);
        if (n > 0)
            m_error.assign(reinterpret_cast<const char16_t *>(buffer), size_t(n));
        return;
    }
    m_code = std::make_unique<Code>();
    m_code->code = code;
    m_code->pattern = pattern;
    m_code->flags = flags;
    m_code->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_code->context, kMatchLimit);
    pcre2_set_depth_limit(m_code->context, kDepthLimit);
    pcre2_set_heap_limit(m_code->context, kHeapLimitKiB);
}

ScriptRegex::~ScriptRegex() = default;

bool ScriptRegex::isValid() const noexcept
{
    return m_code != nullptr;
}

bool ScriptRegex::findsMatch(std::u16string_view subject) const
{
    if (!m_code)
        return false;
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(m_code->code, nullptr);
    if (!data)
        return false;
    const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data,
                               m_code->context);
    pcre2_match_data_free(data);
    return rc >= 0;
}

ScriptRegex::Replaced ScriptRegex::replaceAll(std::u16string_view subject, std::u16string_view replacement,
                                              std::u16string &out, size_t maxLength) const
{
    if (!m_code)
        return Replaced::Failed;
    // The pattern that tolerates bad UTF-16 makes PCRE2 look over the rest
    // of the subject on every call, so a text with many matches would take
    // time growing with the square of its length. A well-formed subject is
    // checked once here and searched by a strict copy of the pattern.
    const pcre2_code *code = m_code->code;
    uint32_t matchOptions = 0;
    if (QStringView(subject.data(), qsizetype(subject.size())).isValidUtf16()) {
        if (const pcre2_code *strict = m_code->strictCode()) {
            code = strict;
            matchOptions = PCRE2_NO_UTF_CHECK;
        }
    }
    struct Data {
        pcre2_match_data *p;
        ~Data() { pcre2_match_data_free(p); }
    } data{pcre2_match_data_create_from_pattern(code, nullptr)};
    if (!data.p)
        return Replaced::Failed;
    std::u16string result;
    size_t position = 0;
    size_t copiedTo = 0;
    while (position <= subject.size()) {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), position,
                                   matchOptions, data.p, m_code->context);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0)
            return Replaced::Failed;
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data.p);
        const uint32_t groups = pcre2_get_ovector_count(data.p);
        const size_t start = ovector[0];
        const size_t end = ovector[1];
        result.append(subject.substr(copiedTo, start - copiedTo));
        qx::support::appendRegexReplacement(result, replacement, subject, ovector,
                                            std::min(groups, uint32_t(rc)));
        copiedTo = end;
        // Checked as it grows: a short text with many matches and a long
        // replacement would otherwise fill the memory before the end.
        if (result.size() > maxLength)
            return Replaced::TooLong;
        if (end == start) {
            // An empty match: step over one character (both units of a
            // surrogate pair) so the search moves on.
            size_t next = end + 1;
            if (end + 1 < subject.size() && QChar::isHighSurrogate(subject[end]) &&
                QChar::isLowSurrogate(subject[end + 1]))
                next = end + 2;
            if (end < subject.size())
                result.append(subject.substr(end, next - end));
            position = next;
            copiedTo = position;
        } else {
            position = end;
        }
    }
    if (copiedTo < subject.size())
        result.append(subject.substr(copiedTo));
    if (result.size() > maxLength)
        return Replaced::TooLong;
    out.swap(result);
    return Replaced::Done;
}
