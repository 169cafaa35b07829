/*
 * Finds the words of a text that are worth a spell check and hands the position and length of each
 * to a callback. run walks the text and leaves out markup, quoted lines, addresses and unsuitable
 * words according to the options, with startMarkup and skipMarkup moving over the markup. What is
 * still open at the end of a text, such as a comment or a tag, stays in m_markup, so the next scan
 * carries on inside it unless reset is called. A callback that returns false stops the walk, and
 * resume goes on from there.
 */
#include "core/spelling/spellwordscanner.h"

#include "core/spelling/jyxspellchecker.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxReferenceLength = 12;

// Elements whose text is raw (read to their end tag) and is not prose.
constexpr const char16_t *kRawElements[] = {u"script", u"style"};
// Elements that hold computer code, user input or a program's output.
constexpr const char16_t *kCodeElements[] = {u"code", u"kbd", u"samp", u"pre"};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark(); }

bool isApostrophe(QChar c) { return c == u'\'' || c == QChar(0x2019); }

bool isSpace(QChar c) { return c.isSpace(); }

bool startsWithNoCase(QStringView text, qsizetype at, QStringView what)
{
    return text.size() - at >= what.size() && text.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Whether the tag name at `at` is `name` (and not a longer one).
bool tagNameIs(QStringView text, qsizetype at, QStringView name)
{
    const qsizetype end = at + name.size();
    return startsWithNoCase(text, at, name) && (end >= text.size() || !text[end].isLetterOrNumber());
}

} // namespace

void SpellWordScanner::reset()
{
    m_markup = {};
    m_lineStart = true;
    m_chunkStart = true;
    m_stoppedAt = 0;
}

SpellScanState SpellWordScanner::stateAfter(QStringView text, uint32_t options, const SpellScanState &start)
{
    // Only markup moves the state, and it is read only when it is ignored.
    if (!(options & JyxSpellChecker::kIgnoreHtml))
        return start;
    SpellWordScanner scanner(options, start);
    // The callback never stops the scan, so the state returned is the one at the very end of the
    // text.
    scanner.scan(text, 0, [](const SpellWord &) { return true; });
    return scanner.state();
}

// Inside markup: returns where the text begins again (or the end).
qsizetype SpellWordScanner::skipMarkup(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    switch (m_markup.in) {
    case SpellScanState::In::Comment: {
        const qsizetype close = text.indexOf(u"-->", i);
        // Without an end in this text the state stays as it is, so the next text begins inside the
        // comment.
        if (close < 0)
            return n;
        m_markup.in = SpellScanState::In::Text;
        return close + 3;
    }
    case SpellScanState::In::RawText: {
        // raw is the element's place in kRawElements plus one, with 0 for none. In
        // "<style>a</style>b" raw is 2 until the end tag is found at 8; the state then becomes Tag
        // and 9 is returned, so that the end tag is skipped up to its '>'.
        const QStringView name(kRawElements[m_markup.raw - 1]);
        for (qsizetype at = text.indexOf(u"</", i); at >= 0; at = text.indexOf(u"</", at + 1))
            if (tagNameIs(text, at + 2, name)) {
                m_markup.in = SpellScanState::In::Tag;
                m_markup.raw = 0;
                return at + 1;
            }
        return n;
    }
    case SpellScanState::In::Tag:
        for (; i < n; ++i) {
            const char16_t c = text[i].unicode();
            // A '>' inside a quoted value does not end the tag. The open quote is kept in
            // m_markup, so the value may run on into the next text.
            if (m_markup.quote) {
                if (c == m_markup.quote)
                    m_markup.quote = 0;
            } else if (c == u'"' || c == u'\'') {
                m_markup.quote = c;
            } else if (c == u'>') {
                m_markup.in = m_markup.raw ? SpellScanState::In::RawText : SpellScanState::In::Text;
                return i + 1;
            }
        }
        return n;
    case SpellScanState::In::Text:
        break;
    }
    return i;
}

// A start tag of a code element opens one more; its end tag closes one.
void SpellWordScanner::countCodeElement(QStringView text, qsizetype nameStart, bool closing)
{
    for (const char16_t *name : kCodeElements) {
        if (!tagNameIs(text, nameStart, QStringView(name)))
            continue;
        // The depth counts nested elements, whichever names of the list they have; a stray end tag
        // leaves it at 0.
        if (!closing)
            ++m_markup.codeDepth;
        else if (m_markup.codeDepth > 0)
            --m_markup.codeDepth;
        return;
    }
}

// At a '<' or '&' in text: the position after the markup that starts here,
// or i itself when none does.
qsizetype SpellWordScanner::startMarkup(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    if (text[i] == u'&') {
        qsizetype j = i + 1;
        // At most 12 units may stand between '&' and ';'. For "&amp;" at 0, j stops at 4 on the
        // ';' and 5 is returned; in "a & b" no name follows, so the '&' stays text.
        while (j < n && j - i <= kMaxReferenceLength && (text[j].isLetterOrNumber() || text[j] == u'#'))
            ++j;
        return (j < n && text[j] == u';' && j > i + 1) ? j + 1 : i;
    }
    if (i + 1 >= n)
        return i;
    const QChar next = text[i + 1];
    if (startsWithNoCase(text, i, u"<!--")) {
        m_markup.in = SpellScanState::In::Comment;
        return skipMarkup(text, i + 4);
    }
    if (!next.isLetter() && next != u'/' && next != u'!' && next != u'?')
        return i;
    m_markup.in = SpellScanState::In::Tag;
    m_markup.quote = 0;
    m_markup.raw = 0;
    const bool closing = next == u'/';
    countCodeElement(text, i + (closing ? 2 : 1), closing);
    for (size_t k = 0; k < std::size(kRawElements) && !closing; ++k) {
        if (tagNameIs(text, i + 1, QStringView(kRawElements[k])))
            m_markup.raw = uint8_t(k + 1);
    }
    return skipMarkup(text, i + 1);
}

qsizetype SpellWordScanner::wordEnd(QStringView text, qsizetype i, bool &hasDigit, bool &identifier) const
{
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (isWordChar(c)) {
            hasDigit = hasDigit || c.isDigit();
            ++i;
        } else if (c == u'_') {
            // Underscores are taken in so that an identifier stays one word, which run then drops
            // instead of checking its parts.
            identifier = true;
            ++i;
        } else if (isApostrophe(c) && i + 1 < n && text[i + 1].isLetter()) {
            // Keeps "don't" as one word, while the apostrophe that ends "dogs'" stays outside.
            ++i;
        } else {
            break;
        }
    }
    return i;
}

// The end of the white-space-delimited chunk that starts at i.
qsizetype SpellWordScanner::chunkEnd(QStringView text, qsizetype i) const
{
    while (i < text.size() && !isSpace(text[i]) && text[i] != u'<')
        ++i;
    return i;
}

bool SpellWordScanner::scan(QStringView text, int base, const std::function<bool(const SpellWord &)> &found)
{
    // Only the chunk start is set here; m_markup and m_lineStart carry over from the text before.
    m_chunkStart = true;
    return run(text, 0, base, found);
}

bool SpellWordScanner::resume(QStringView text, int base, const std::function<bool(const SpellWord &)> &found)
{
    return run(text, std::min(m_stoppedAt, text.size()), base, found);
}

bool SpellWordScanner::run(QStringView text, qsizetype i, int base, const std::function<bool(const SpellWord &)> &found)
{
    const bool html = m_options & JyxSpellChecker::kIgnoreHtml;
    const qsizetype n = text.size();
    bool &chunkStart = m_chunkStart;
    while (i < n) {
        if (m_markup.in != SpellScanState::In::Text) {
            i = skipMarkup(text, i);
            chunkStart = true;
            continue;
        }
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            m_lineStart = true;
            chunkStart = true;
            ++i;
            continue;
        }
        // Leading spaces leave m_lineStart set, so an indented '>' marks a quoted line as well.
        if (m_lineStart && (m_options & JyxSpellChecker::kIgnoreQuoted) && c == u'>' && !html) {
            while (i < n && text[i] != u'\n' && text[i] != u'\r')
                ++i;
            continue;
        }
        if (!isSpace(c))
            m_lineStart = false;
        // Code is no prose: only the markup that ends it is looked at.
        if (html && m_markup.codeDepth > 0 && c != u'<') {
            ++i;
            continue;
        }
        if (html && (c == u'<' || c == u'&')) {
            const qsizetype after = startMarkup(text, i);
            if (after != i) {
                i = after;
                // A new chunk may begin after a tag, but a character reference stands inside one,
                // so the text after it is not tested as the start of an address.
                chunkStart = c == u'<';
                continue;
            }
        }
        // Tested before the text is split into words, which would break an address into several;
        // the whole chunk is passed over.
        if (chunkStart && !isSpace(c) && (m_options & JyxSpellChecker::kIgnoreInternet)) {
            const qsizetype end = chunkEnd(text, i);
            const QStringView chunk = text.mid(i, end - i);
            if (chunk.contains(u"://") || chunk.contains(u'@') || chunk.startsWith(u"www.", Qt::CaseInsensitive)) {
                i = end;
                continue;
            }
        }
        chunkStart = isSpace(c) || c == u'>';
        if (!isWordChar(c) && c != u'_') {
            ++i;
            continue;
        }
        bool hasDigit = false;
        bool identifier = false;
        const qsizetype start = i;
        i = wordEnd(text, i, hasDigit, identifier);
        const QStringView word = text.mid(start, i - start);
        bool letter = false;
        for (QChar w : word)
            letter = letter || w.isLetter();
        // Words without a letter, with an underscore or of a single unit are dropped whatever the
        // options say; "mp3" is dropped only with kIgnoreNumbers.
        if (!letter || identifier || word.size() < 2 || (hasDigit && (m_options & JyxSpellChecker::kIgnoreNumbers)))
            continue;
        if (!found(SpellWord{base + int(start), int(word.size())})) {
            // i is already past the reported word: stopping at "one" in "one two" stores 3, and
            // resume then reports "two" at base + 4.
            m_stoppedAt = i;
            return false;
        }
    }
    m_stoppedAt = n;
    return true;
}
