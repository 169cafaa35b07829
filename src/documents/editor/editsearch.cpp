/*
 * Compiles a search text into a PCRE2 pattern once, then runs it over the editor's UTF-8 bytes.
 * Every search goes through matchFrom, which applies the upper bound and the whole-word test; the
 * backward, collecting and counting searches loop over findForward, restarting where afterMatch
 * points. One match data block serves all calls on an object, so each match overwrites the groups
 * of the one before, and an object must not search on two threads at once.
 */
#include "documents/editor/editsearch.h"

#include "support/regexreplacement.h"

#include <Qsci/qsciscintilla.h>

#include <string>
#include <string_view>

// Has to precede pcre2.h, which uses it to map the unsuffixed names to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// Limits of one match: far beyond any sensible pattern on a document, far
// below what would freeze the editor.
constexpr uint32_t kMatchLimit = 10000000;
constexpr uint32_t kDepthLimit = 10000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

// The editor's kinds of characters for whole words: 0 space and line ends,
// 1 word (letters, digits, '_' and everything beyond ASCII), 2 punctuation.
int charKind(unsigned char c)
{
    // Setting bit 0x20 folds upper case to lower: 'A' (0x41) becomes 'a' (0x61). Every byte of a
    // multi-byte character is 0x80 or more, so one byte is enough to class the whole character.
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return 1;
    return c <= ' ' ? 0 : 2;
}

// The length of the UTF-8 character that starts with byte c (1 for a stray
// byte, so a search always moves on).
qsizetype charLength(unsigned char c)
{
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    return c >= 0xC0 ? 2 : 1;
}

// Where the search goes on after a match: its end, or one character further
// for an empty match, so the search always moves on.
qsizetype afterMatch(QByteArrayView text, const SearchMatch &m)
{
    if (m.end > m.start)
        return m.end;
    // An empty match at the end of the text gives size + 1, which ends the caller's loop. With x*
    // on "ab" the matches are empty at 0, 1 and 2, and the next start, 3, is past the end.
    return m.end + (m.end < text.size() ? charLength(static_cast<unsigned char>(text[m.end])) : 1);
}

PCRE2_SPTR bytes(QByteArrayView text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

} // namespace

struct EditSearch::Code {
    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_match_data *data = nullptr;
    ~Code()
    {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

EditSearch::EditSearch(const QString &searchText, Options options) : m_options(options)
{
    if (searchText.isEmpty())
        return;
    const QByteArray pattern = searchText.toUtf8();
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (!options.caseSensitive)
        flags |= PCRE2_CASELESS;
    // PCRE2_LITERAL is rejected at compile time together with PCRE2_MULTILINE or PCRE2_UCP, so
    // those two go with regular expressions only.
    flags |= options.regularExpression ? (PCRE2_MULTILINE | PCRE2_UCP) : PCRE2_LITERAL;
    struct CompileContext {
        pcre2_compile_context *p = pcre2_compile_context_create(nullptr);
        ~CompileContext() { pcre2_compile_context_free(p); }
    } compile;
    // "$" and "^" stand at every kind of line end a document may hold.
    pcre2_set_newline(compile.p, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *code = pcre2_compile(bytes(pattern), size_t(pattern.size()), flags, &error, &offset, compile.p);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        const int n = pcre2_get_error_message(error, buffer, sizeof buffer);
        // The offset counts UTF-8 bytes of the pattern, not characters. A negative n leaves only
        // the offset part.
        m_error = QString::fromUtf8(reinterpret_cast<const char *>(buffer), n > 0 ? n : 0) + u" at offset "_qs +
                  QString::number(offset);
        return;
    }
    m_code = std::make_unique<Code>();
    m_code->code = code;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // without JIT the interpreter matches
    m_code->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_code->context, kMatchLimit);
    pcre2_set_depth_limit(m_code->context, kDepthLimit);
    pcre2_set_heap_limit(m_code->context, kHeapLimitKiB);
    m_code->data = pcre2_match_data_create_from_pattern(code, nullptr);
}

// Defined here because unique_ptr needs the complete Code to delete it, and the header only
// declares it.
EditSearch::~EditSearch() = default;

bool EditSearch::isValid() const { return m_code && m_code->data; }

QByteArrayView EditSearch::viewText(QsciScintilla *view)
{
    if (!view)
        return {};
    const auto *text = reinterpret_cast<const char *>(view->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const auto length = qsizetype(view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    return text ? QByteArrayView(text, length) : QByteArrayView();
}

bool EditSearch::isWholeWord(QByteArrayView text, const SearchMatch &match) const
{
    // Empty matches never count as whole words; this also guarantees a first and last byte to
    // compare below. In "foo_bar" the match "foo" fails, since '_' and 'o' are both word
    // characters.
    if (match.end <= match.start)
        return false;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    if (match.start > 0 && charKind(at(match.start - 1)) == charKind(at(match.start)))
        return false;
    return match.end >= text.size() || charKind(at(match.end)) != charKind(at(match.end - 1));
}

SearchMatch EditSearch::matchFrom(QByteArrayView text, qsizetype from, qsizetype to) const
{
    if (!isValid())
        return {};
    while (from <= to && from <= text.size()) {
        // The whole text is the subject even for a partial range, so look-behinds, "^" and "\b"
        // see what really precedes from.
        const int rc = pcre2_match(m_code->code, bytes(text), size_t(text.size()), size_t(from), 0, m_code->data,
                                   m_code->context);
        if (rc < 0)
            return {};
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(m_code->data);
        const SearchMatch match{qsizetype(ovector[0]), qsizetype(ovector[1])};
        if (match.end > to)
            return {};
        if (!m_options.wholeWords || isWholeWord(text, match))
            return match;
        // A refused match is retried one character after its start, not at its end, so overlapping
        // candidates are not lost. Searching "a a" in "ba a a" refuses 1 to 4 because of the 'b',
        // resumes at 2 and accepts 3 to 6.
        from = match.start + (match.start < text.size() ? charLength(static_cast<unsigned char>(text[match.start])) : 1);
    }
    return {};
}

SearchMatch EditSearch::findForward(QByteArrayView text, qsizetype from, qsizetype to) const
{
    return matchFrom(text, std::max<qsizetype>(0, from), std::min(to, text.size()));
}

SearchMatch EditSearch::findBackward(QByteArrayView text, qsizetype from, qsizetype to) const
{
    SearchMatch last;
    to = std::min(to, text.size());
    // Walks the same sequence as findAll and keeps its last match, so the cost grows with the
    // whole range.
    for (SearchMatch m = findForward(text, from, to); m.found();) {
        last = m;
        m = findForward(text, afterMatch(text, m), to);
    }
    return last;
}

std::vector<SearchMatch> EditSearch::findAll(QByteArrayView text, qsizetype from, qsizetype to) const
{
    std::vector<SearchMatch> matches;
    to = std::min(to, text.size());
    for (SearchMatch m = findForward(text, from, to); m.found();) {
        matches.push_back(m);
        m = findForward(text, afterMatch(text, m), to);
    }
    return matches;
}

qsizetype EditSearch::countAll(QByteArrayView text) const
{
    qsizetype n = 0;
    for (SearchMatch m = findForward(text, 0, text.size()); m.found(); ++n)
        m = findForward(text, afterMatch(text, m), text.size());
    return n;
}

QByteArray EditSearch::replacementFor(QByteArrayView text, const SearchMatch &match,
                                      const QByteArray &replaceText) const
{
    if (!m_options.regularExpression || !isValid())
        return replaceText;
    // SearchMatch keeps only the bounds, so the pattern runs again, anchored at the match's start,
    // to recover the groups. rc is one more than the highest group that was set.
    const int rc = pcre2_match(m_code->code, bytes(text), size_t(text.size()), size_t(match.start), PCRE2_ANCHORED,
                               m_code->data, m_code->context);
    if (rc < 0)
        return replaceText;
    std::string out;
    qx::support::appendRegexReplacement<char>(out, std::string_view(replaceText.constData(), replaceText.size()),
                                              std::string_view(text.data(), size_t(text.size())),
                                              pcre2_get_ovector_pointer(m_code->data), uint32_t(rc));
    return QByteArray(out.data(), qsizetype(out.size()));
}
