#include "tools/autoendtag.h"

#include "tools/jyxfindtagclass.h"

#include <algorithm>
#include <vector>

namespace {

// Passes everything back to the start tag of the script element whose end
// tag was just read; false when the text starts first.
bool passScript(JyxFindTagClass &scanner)
{
    while (scanner.findPreviousTag()) {
        if (!scanner.isEndTag() && JyxFindTagClass::namesMatch(scanner.name(), "script"))
            return true;
    }
    return false;
}

} // namespace

AutoEndTagResult autoEndTagText(std::string_view text, std::ptrdiff_t caret, int mode,
                                const std::function<bool(const QString &name)> &takesEndTag)
{
    AutoEndTagResult result;
    result.mode = mode;
    // The walk begins at the character before the caret (before the text's
    // start when the caret is at it: nothing to find).
    JyxFindTagClass scanner(text, std::min<std::ptrdiff_t>(caret, std::ptrdiff_t(text.size())) - 1);
    if (mode == 0 && scanner.findTagAtCaret(1)) {
        if (!scanner.isEndTag() || !scanner.name().empty()) {
            result.outcome = AutoEndTagResult::CaretInTag;
            return result;
        }
        // "</" typed before the caret: complete it, and leave it behind.
        result.mode = 1;
        scanner.position = scanner.tagColumn - 1;
    } else if (mode == 1 && scanner.position >= 1 && text.substr(size_t(scanner.position - 1), 2) == "</") {
        scanner.position -= 2; // the "</" being completed
    }
    std::vector<std::string_view> pending; // newest last
    while (scanner.findPreviousTag()) {
        const std::string_view name = scanner.name();
        if (scanner.isEndTag()) {
            if (JyxFindTagClass::namesMatch(name, "script")) {
                if (!passScript(scanner))
                    break;
            } else {
                pending.push_back(name);
            }
            continue;
        }
        if (scanner.isSelfClosing())
            continue;
        auto waiting = std::find_if(pending.rbegin(), pending.rend(),
                                    [name](std::string_view p) { return JyxFindTagClass::namesMatch(p, name); });
        if (waiting != pending.rend()) {
            pending.erase(std::next(waiting).base());
            continue;
        }
        const QString written = scanner.tagName();
        if (takesEndTag && !takesEndTag(written))
            continue;
        result.outcome = AutoEndTagResult::Insert;
        result.text = (result.mode == 0 ? u"</"_qs : QString()) + written + u">"_qs;
        return result;
    }
    result.outcome = AutoEndTagResult::Unable;
    return result;
}
