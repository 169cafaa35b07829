/*
 * Finds the partner of the tag at or before the caret and reports it with a status text. An end
 * tag sends findStartTag backwards, a start tag sends findEndTag forwards. Both walk with a second
 * scanner and a depth counter over tags of the same name; the first opposite tag met at depth zero
 * is the partner.
 */
#include "tools/matchingtag.h"

#include "tools/jyxfindtagclass.h"

namespace {

using Pos = JyxFindTagClass::Pos;

// " - skipped n contained "name" element(s)." when nested elements were passed.
QString skippedPart(int deepest, const QString &name)
{
    if (deepest <= 0)
        return {};
    return u" - skipped %1 contained \"%2\" %3."_qs.arg(deepest).arg(name, deepest == 1 ? u"element"_qs : u"elements"_qs);
}

MatchingTagResult failure(const QString &text) { return {text, MatchingTagResult::kFailed, -1}; }

MatchingTagResult found(const QString &text, Pos target) { return {text, MatchingTagResult::kFound, target}; }

MatchingTagResult findStartTag(const JyxFindTagClass &atCaret)
{
    const JyxFindTagClass::NameMatcher sameName(atCaret.name());
    const QString shown = atCaret.tagName();
    // Starting just before the tag's own "<" keeps it from being met again; for a tag at byte 0
    // this is -1, before the text.
    JyxFindTagClass scanner(atCaret.text(), atCaret.tagColumn - 1);
    int depth = 0;
    int deepest = 0;
    while (scanner.findPreviousTag()) {
        if (!sameName(scanner.name()))
            continue;
        if (scanner.isEndTag()) {
            // Walking back, an end tag opens a nested element: from the last tag of
            // "<b><b></b></b>" the depth goes to 1, back to 0, and then the first "<b>" matches.
            deepest = std::max(deepest, ++depth);
        } else if (depth == 0) {
            return found(u"Found possible matching start tag - <"_qs + shown + u">"_qs + skippedPart(deepest, shown),
                         scanner.nameStart);
        } else {
            --depth;
        }
    }
    return failure(u"Can't find matching <"_qs + shown + u"> start tag - reached top of document."_qs);
}

MatchingTagResult findEndTag(JyxFindTagClass &atCaret)
{
    const QString shown = atCaret.tagName();
    // This has to run first: it sets the self-closing flag tested next and the tagEndColumn from
    // which the forward walk starts.
    if (!atCaret.findTagEnd())
        return failure(u"Can't find end of tag to search for - reached end of document."_qs);
    if (atCaret.isSelfClosing())
        return failure(u"This tag has no end tag. It is in the form <"_qs + shown + u" ... />"_qs);
    const JyxFindTagClass::NameMatcher sameName(
        atCaret.text().substr(size_t(atCaret.nameStart), size_t(atCaret.nameEndColumn - atCaret.nameStart)));
    JyxFindTagClass scanner(atCaret.text(), atCaret.tagEndColumn + 1);
    int depth = 0;
    int deepest = 0;
    while (scanner.findNextTag(sameName)) {
        if (!scanner.isEndTag()) {
            deepest = std::max(deepest, ++depth);
            continue;
        }
        if (depth == 0)
            return found(u"Found possible matching end tag - </"_qs + shown + u">"_qs + skippedPart(deepest, shown),
                         scanner.nameStart);
        --depth;
        scanner.position = scanner.nameEnd;
    }
    return failure(u"Can't find matching </"_qs + shown + u"> end tag - reached end of document."_qs);
}

} // namespace

MatchingTagResult findMatchingTag(std::string_view text, std::ptrdiff_t caret)
{
    JyxFindTagClass atCaret(text, caret);
    // Mode 0 lets the caret stand in the text behind a tag; the name is empty for a form such as
    // "</>".
    if (!atCaret.findTagAtCaret(0) || atCaret.name().empty())
        return failure(u"Can't find tag to search for."_qs);
    return atCaret.isEndTag() ? findStartTag(atCaret) : findEndTag(atCaret);
}
