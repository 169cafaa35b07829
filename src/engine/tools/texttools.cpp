/*
 * Template and line-break tools. Dates and times come from the support
 * library's picture formatter, so the template tool writes exactly what the
 * editor's date insertion writes for the same pictures.
 */
#include "engine/tools/texttools.h"

#include "engine_ids.h"
#include "engine/tools/tagtokenizer.h"
#include "support/datetimetexts.h"

#include <array>

namespace qx::engine::tools {

namespace {

std::u16string dateText(const std::optional<std::u16string> &picture)
{
    StrStoreW text;
    // No picture is passed on as a null pointer, while an empty picture still goes through as a
    // string.
    getDateText(&text, picture ? picture->c_str() : nullptr);
    return std::u16string(text.view());
}

std::u16string timeText(const std::optional<std::u16string> &picture)
{
    StrStoreW text;
    getTimeText(&text, picture ? picture->c_str() : nullptr);
    return std::u16string(text.view());
}

std::u16string_view breakText(int32_t lineBreak)
{
    switch (lineBreak) {
    case id::kLineBreakCr: return u"\r";
    case id::kLineBreakCrLf: return u"\r\n";
    // Any value other than the two above, known or not, gives LF.
    default: return u"\n";
    }
}

} // namespace

ToolText fillTemplate(std::u16string_view text, const std::optional<std::u16string> &datePicture,
                      const std::optional<std::u16string> &timePicture)
{
    struct Placeholder {
        std::u16string_view mark;
        std::u16string value; ///< made on first use: the same stamp everywhere
        bool made = false;
    };
    // The order matters: below, the first entry is filled with the date and any other with the
    // time.
    std::array<Placeholder, 2> placeholders{{{kDatePlaceholder, {}, false}, {kTimePlaceholder, {}, false}}};
    ToolText out;
    out.text.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        // Only the input is searched, so a date or time that happens to contain a mark is not
        // expanded again.
        const size_t open = text.find(u"<!--#", at);
        if (open == std::u16string_view::npos)
            break;
        Placeholder *hit = nullptr;
        for (Placeholder &p : placeholders)
            if (sameNameNoCase(text.substr(open, p.mark.size()), p.mark))
                hit = &p;
        out.text.append(text.substr(at, open - at));
        if (!hit) {
            // Another "<!--#" comment is no placeholder: its first five characters are copied and
            // the search goes on behind them, so the remainder follows with the next piece.
            out.text.append(text.substr(open, 5));
            at = open + 5;
            continue;
        }
        if (!hit->made) {
            hit->value = hit == &placeholders[0] ? dateText(datePicture) : timeText(timePicture);
            hit->made = true;
        }
        out.text.append(hit->value);
        // For "A<!--#DATE-->B" the mark starts at 1 and is 12 long, so copying resumes at 13 with
        // "B".
        at = open + hit->mark.size();
        ++out.count;
    }
    out.text.append(text.substr(std::min(at, text.size())));
    return out;
}

ToolText convertLineBreaks(std::u16string_view text, int32_t lineBreak)
{
    const std::u16string_view wanted = breakText(lineBreak);
    ToolText out;
    // Leaves room for some growth when single breaks become CR LF; more breaks than that only cost
    // a reallocation.
    out.text.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            out.text.push_back(c);
            continue;
        }
        // CR LF counts as one break, while LF CR is two. Converting "a\r\nb\n" to LF gives
        // "a\nb\n" with a count of 1, since the second break was already right.
        const bool crlf = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        const std::u16string_view found = crlf ? std::u16string_view(u"\r\n") : text.substr(i, 1);
        if (found != wanted)
            ++out.count;
        out.text.append(wanted);
        // Steps over the LF of a CR LF pair; the loop itself advances past the first character.
        i += found.size() - 1;
    }
    return out;
}

} // namespace qx::engine::tools
