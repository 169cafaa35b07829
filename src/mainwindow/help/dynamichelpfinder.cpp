/*
 * Searches one line of text outwards from the caret for a marker character and returns the known
 * name that belongs to it. find drives the scan and keeps the passed flags for each side;
 * findHelpTopicAt judges a single position and reads the name forwards through elementAt or
 * backwards through wordBefore. The m_knows callback decides whether a name counts, except for the
 * two declarations. Nothing is stored between calls, so the result depends only on the line, the
 * caret and that callback.
 */
#include "mainwindow/help/dynamichelpfinder.h"

#include "engine_ids.h"

namespace id = qx::engine::id;

namespace {

// The hyphen keeps names such as "font-size" in one piece, both when reading a name and when find
// looks for the end of the caret's word.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-'; }

} // namespace

// Blanks before the marker are skipped: in "color : red" with index 6, end moves back to 5 and
// start to 0, giving "color". The result is empty when no name character stands there.
QString DynamicHelpFinder::wordBefore(QStringView line, qsizetype index)
{
    qsizetype end = index;
    while (end > 0 && line[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && isNameChar(line[start - 1]))
        --start;
    return line.mid(start, end - start).toString();
}

std::optional<HelpTopic> DynamicHelpFinder::elementAt(QStringView line, qsizetype index) const
{
    qsizetype i = index + 1;
    while (i < line.size() && line[i].isSpace())
        ++i;
    // A closing tag gives the same topic as its opening tag: "</div>" yields "div".
    if (i < line.size() && line[i] == u'/')
        ++i;
    const qsizetype start = i;
    if (i < line.size() && line[i] == u'!') {
        ++i;
        while (i < line.size() && line[i] == u'-')
            ++i;
    }
    // The colon is accepted so that a prefixed name such as "svg:rect" is read whole.
    while (i < line.size() && (line[i].isLetterOrNumber() || line[i] == u':' || line[i] == u'-'))
        ++i;
    const QString name = line.mid(start, i - start).toString();
    if (name.isEmpty())
        return std::nullopt;
    const bool declaration = name.compare(u"!DOCTYPE"_qs, Qt::CaseInsensitive) == 0 || name == u"!--"_qs;
    // Declarations skip the callback, so they are found even when it knows no names.
    if (!declaration && !m_knows(id::kCfgKnownHtmlElement, name))
        return std::nullopt;
    return HelpTopic{name, HelpTopic::kHtmlElement};
}

std::optional<HelpTopic> DynamicHelpFinder::findHelpTopicAt(QStringView line, qsizetype index, uint32_t passed) const
{
    // The caret may stand behind the last character, where index equals the line's size; that
    // position simply has no topic.
    if (index < 0 || index >= line.size())
        return std::nullopt;
    const QChar c = line[index];
    if (c == u'<' && !(passed & kPassedTagEnd))
        return elementAt(line, index);
    if ((c == u':' || c == u'(') && !(passed & kPassedSemicolon)) {
        const QString name = wordBefore(line, index);
        if (name.isEmpty())
            return std::nullopt;
        if (c == u'(')
            return m_knows(id::kCfgKnownFunction, name) ? std::optional(HelpTopic{name, HelpTopic::kFunction})
                                                        : std::nullopt;
        // The order settles a name known in both lookups: it is reported as a CSS property.
        if (m_knows(id::kCfgKnownCssProperty, name))
            return HelpTopic{name, HelpTopic::kCssProperty};
        if (m_knows(id::kCfgKnownColonName, name))
            return HelpTopic{name, HelpTopic::kColonName};
    }
    return std::nullopt;
}

std::optional<HelpTopic> DynamicHelpFinder::find(QStringView line, qsizetype caret) const
{
    if (auto hit = findHelpTopicAt(line, caret, 0))
        return hit;
    // The right scan starts behind the caret, so a ">" under the caret has to be counted here or
    // it would be missed.
    uint32_t rightPassed = (caret >= 0 && caret < line.size() && line[caret] == u'>') ? kPassedTagEnd : 0;
    uint32_t leftPassed = 0;
    bool inWord = true;
    qsizetype right = caret + 1;
    qsizetype left = caret - 1;
    while (right < line.size() || left >= 0) {
        if (right < line.size()) {
            if (auto hit = findHelpTopicAt(line, right, rightPassed))
                return hit;
            const QChar c = line[right];
            if (c == u';')
                rightPassed |= kPassedSemicolon;
            else if (c == u'>')
                rightPassed |= kPassedTagEnd;
            if (!isNameChar(c))
                inWord = false;
            ++right;
        }
        // The left side waits while the right scan is still inside the caret's word. In "color:
        // red" with the caret at 2, the scan reaches the colon at 5 and returns "color" before any
        // position on the left is probed. Once the left side is used up, only the right one moves
        // on.
        if ((inWord && right < line.size()) || left < 0)
            continue;
        // In "color: red; x" with the caret on the x, the semicolon at 10 sets the flag, so the
        // colon at 5 no longer counts and nothing is found. A ">" sets no flag on this side: from
        // the text in "<p>text" the scan still reaches "<" and finds "p".
        if (line[left] == u';')
            leftPassed |= kPassedSemicolon;
        if (auto hit = findHelpTopicAt(line, left, leftPassed))
            return hit;
        --left;
    }
    return std::nullopt;
}
