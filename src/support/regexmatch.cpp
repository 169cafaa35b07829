/*
 * PCRE2 behind RegexMatcher. Texts may hold unpaired surrogates:
 * PCRE2_MATCH_INVALID_UTF lets such subjects match instead of failing.
 */
#include "support/regexmatch.h"

// Compiles a pattern once in the constructor and runs it against each subject in findsMatch, which
// keeps only the yes or no. The width must be defined before pcre2.h is included, since it selects
// the 16-bit functions behind the unsuffixed names.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace qx::support {

struct RegexMatcher::Code {
    pcre2_code *code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

RegexMatcher::RegexMatcher(std::u16string_view pattern, Options options)
{
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (options.ignoreCase)
        flags |= PCRE2_CASELESS;
    if (options.multiLine)
        flags |= PCRE2_MULTILINE;
    if (options.singleLine)
        flags |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                     &offset, nullptr);
    // On a compile error m_code stays null, which is how isValid and findsMatch recognise a bad
    // pattern.
    if (code) {
        m_code = std::make_unique<Code>();
        m_code->code = code;
    }
}

// Defined here because unique_ptr needs the complete Code type to delete it.
RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::findsMatch(std::u16string_view subject) const
{
    if (!m_code)
        return false;
    struct MatchData {
        pcre2_match_data *data;
        ~MatchData() { pcre2_match_data_free(data); }
    } match{pcre2_match_data_create_from_pattern(m_code->code, nullptr)};
    if (!match.data)
        return false;
    const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                               match.data, nullptr);
    return rc >= 0;
}

} // namespace qx::support
