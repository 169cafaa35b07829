// PCRE2 with limits for the script built-ins.
#include "script/scriptregex.h"

#include "support/regexreplacement.h"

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
    ~Code()
    {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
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

bool ScriptRegex::replaceAll(std::u16string_view subject, std::u16string_view replacement, std::u16string &out) const
{
    if (!m_code)
        return false;
    struct Data {
        pcre2_match_data *p;
        ~Data() { pcre2_match_data_free(p); }
    } data{pcre2_match_data_create_from_pattern(m_code->code, nullptr)};
    if (!data.p)
        return false;
    std::u16string result;
    size_t position = 0;
    size_t copiedTo = 0;
    while (position <= subject.size()) {
        const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                                   position, 0, data.p, m_code->context);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0)
            return false;
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data.p);
        const uint32_t groups = pcre2_get_ovector_count(data.p);
        const size_t start = ovector[0];
        const size_t end = ovector[1];
        result.append(subject.substr(copiedTo, start - copiedTo));
        qx::support::appendRegexReplacement(result, replacement, subject, ovector,
                                            std::min(groups, uint32_t(rc)));
        copiedTo = end;
        if (end == start) {
            // An empty match: step over one unit so the search moves on.
            if (end < subject.size())
                result += subject[end];
            position = end + 1;
            copiedTo = position;
        } else {
            position = end;
        }
    }
    if (copiedTo < subject.size())
        result.append(subject.substr(copiedTo));
    out.swap(result);
    return true;
}
