/*
 * Walks the tags of a scanned document once, in source order, and records a link for each
 * attribute that a table lists as holding a URL. The table row names a rule: take() uses it to cut
 * the URL or URLs out of the attribute value and to choose the flags, and add() turns each one
 * into a CheckLink with its position. Links to a fragment of the same page are settled on the spot
 * against the page's anchors. The same walk picks up the base address, title and description, and
 * it ends early when the budget runs out, leaving the results gathered so far in place.
 */
#include "engine/check/html/linkextractor.h"

#include "engine/check/html/pageanchors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_set>

namespace qx::engine {

namespace {

using namespace std::literals;

/// What to do beyond taking the attribute's value.
enum class LinkRule {
    Plain,
    Image,       ///< image (PNG when the URL ends in ".png")
    StyleOrRel,  ///< link href: kind from rel and type
    Srcset,      ///< comma-separated candidates, each "url descriptor"
    MediaSource, ///< source src: audio or video from its type or parent
    MetaRefresh, ///< content="5; url=..."
};

// One row per element and attribute pair. Names are stored in lower case, because the index by
// first letter subtracts u'a' from them. Only the Plain and Srcset rules read flags; the other
// rules work out their own.
struct LinkAttribute {
    std::u16string_view element;
    std::u16string_view attribute;
    std::u16string_view type; ///< link type shown to the user
    uint32_t flags;
    LinkRule rule;
};

// Row order decides the order of links within one tag: an img with srcset written before src still
// reports src first. An element with several URL attributes has one row for each.
constexpr LinkAttribute kLinkAttributes[] = {
    {u"a", u"href", u"a href", 0, LinkRule::Plain},
    {u"area", u"href", u"area href", 0, LinkRule::Plain},
    {u"link", u"href", u"link href", 0, LinkRule::StyleOrRel},
    {u"base", u"href", u"base href", 0, LinkRule::Plain},
    {u"img", u"src", u"img src", 0, LinkRule::Image},
    {u"img", u"srcset", u"img srcset", kLinkImage, LinkRule::Srcset},
    {u"img", u"longdesc", u"img longdesc", 0, LinkRule::Plain},
    {u"script", u"src", u"script src", kLinkScript, LinkRule::Plain},
    {u"iframe", u"src", u"iframe src", 0, LinkRule::Plain},
    {u"frame", u"src", u"frame src", 0, LinkRule::Plain},
    {u"frame", u"longdesc", u"frame longdesc", 0, LinkRule::Plain},
    {u"iframe", u"longdesc", u"iframe longdesc", 0, LinkRule::Plain},
    {u"embed", u"src", u"embed src", 0, LinkRule::Plain},
    {u"object", u"data", u"object data", 0, LinkRule::Plain},
    {u"form", u"action", u"form action", 0, LinkRule::Plain},
    {u"button", u"formaction", u"button formaction", 0, LinkRule::Plain},
    {u"input", u"formaction", u"input formaction", 0, LinkRule::Plain},
    {u"input", u"src", u"input src", 0, LinkRule::Image},
    {u"audio", u"src", u"audio src", kLinkAudio, LinkRule::Plain},
    {u"video", u"src", u"video src", kLinkVideo, LinkRule::Plain},
    {u"video", u"poster", u"video poster", 0, LinkRule::Image},
    {u"source", u"src", u"source src", 0, LinkRule::MediaSource},
    {u"source", u"srcset", u"source srcset", kLinkImage, LinkRule::Srcset},
    {u"track", u"src", u"track src", 0, LinkRule::Plain},
    {u"blockquote", u"cite", u"blockquote cite", 0, LinkRule::Plain},
    {u"q", u"cite", u"q cite", 0, LinkRule::Plain},
    {u"ins", u"cite", u"ins cite", 0, LinkRule::Plain},
    {u"del", u"cite", u"del cite", 0, LinkRule::Plain},
    {u"body", u"background", u"body background", 0, LinkRule::Image},
    {u"table", u"background", u"table background", 0, LinkRule::Image},
    {u"td", u"background", u"td background", 0, LinkRule::Image},
    {u"th", u"background", u"th background", 0, LinkRule::Image},
    {u"html", u"manifest", u"html manifest", 0, LinkRule::Plain},
    {u"head", u"profile", u"head profile", 0, LinkRule::Plain},
    {u"meta", u"content", u"meta refresh", 0, LinkRule::MetaRefresh},
};

// Each row owns one bit of a uint64_t, so a 65th row would have no bit and its shift would be
// undefined.
static_assert(std::size(kLinkAttributes) <= 64);

/// Per lower-case first letter of an element name, the bits of its rows in kLinkAttributes.
constexpr std::array<uint64_t, 26> kRowsByLetter = [] {
    std::array<uint64_t, 26> rows{};
    // For the letter a this sets bits 0, 1 and 18, the rows of a, area and audio. The 1 is widened
    // before the shift because rows from 32 on would not fit a 32-bit int.
    for (size_t i = 0; i < std::size(kLinkAttributes); ++i)
        rows[static_cast<size_t>(kLinkAttributes[i].element[0] - u'a')] |= uint64_t(1) << i;
    return rows;
}();

/// The rows of kLinkAttributes an element name may match, by its first letter.
uint64_t rowsFor(char16_t first)
{
    // The range test also guards the array index: a name starting with anything but a letter
    // matches no row.
    return first >= u'a' && first <= u'z' ? kRowsByLetter[first - u'a'] : 0;
}

// Elements whose type attribute declares the linked resource's media type.
constexpr std::u16string_view kTypedElements[] = {u"a", u"link", u"script", u"source", u"embed", u"object"};

constexpr std::u16string_view kLocalFound = u"Anchor found";
constexpr std::u16string_view kLocalMissing = id::kLinkAnchorNotFound;

bool containsNoCase(std::u16string_view text, std::u16string_view part)
{
    if (part.size() > text.size())
        return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (equalsNoCase(text.substr(i, part.size()), part))
            return true;
    return false;
}

/// True when the path part of url ends with ".png".
bool isPngUrl(std::u16string_view url)
{
    // Cutting at the query or fragment makes "a.png?v=2" a PNG and "show?f=a.png" not one. With
    // neither character present, cut is npos and substr keeps the whole URL.
    const size_t cut = url.find_first_of(u"?#");
    const std::u16string_view path = url.substr(0, cut);
    return path.size() >= 4 && equalsNoCase(path.substr(path.size() - 4), u".png");
}

// State for one walk over one document. It keeps references to the scan, the map and the result,
// so all three must outlive it.
class Extractor {
public:
    Extractor(const MarkupScan &scan, const TextMap &map, CheckResult &result, CheckBudget *budget)
        : scan_(scan)
        , map_(map)
        , result_(result)
        , budget_(budget)
    {
    }

    void run();

private:
    void collectAnchors();
    void take(const ScannedTag &tag, const LinkAttribute &row);
    void add(const ScannedTag &tag, const LinkAttribute &row, std::u16string_view url, size_t at, uint32_t flags);
    // An absent attribute gives an empty view, so callers can compare or search without a separate
    // test. Where presence itself matters, the code asks find() directly.
    std::u16string_view value(const ScannedTag &tag, std::u16string_view attribute) const
    {
        const ScannedAttribute *a = scan_.find(tag, attribute);
        return a ? scan_.attributeValue(*a) : std::u16string_view();
    }

    const MarkupScan &scan_;
    const TextMap &map_;
    CheckResult &result_;
    CheckBudget *budget_;
    // Holds views rather than copies, so the text behind the anchor names must stay alive as long
    // as the set.
    std::unordered_set<std::u16string_view> anchors_; ///< ids and anchor names, collected at the first local link
    // Kept apart from the set, because a page without anchors leaves the set empty and would
    // otherwise be searched again for each local link.
    bool anchorsCollected_ = false;
    uint32_t mediaParent_ = 0; ///< kLinkAudio/kLinkVideo inside <audio>/<video>
};

// Goes through the whole scan, not just the tags walked so far, so a link can find an anchor that
// comes later in the page.
void Extractor::collectAnchors()
{
    forEachAnchor(scan_, [&](std::u16string_view value) { anchors_.insert(value); });
}

// Takes url as a piece of the attribute value and at as its offset in the text, so several links
// cut from one attribute get separate positions. The URL is stored untrimmed; only the tests below
// work on a trimmed view.
void Extractor::add(const ScannedTag &tag, const LinkAttribute &row, std::u16string_view url, size_t at, uint32_t flags)
{
    CheckLink link;
    link.url = std::u16string(url);
    // A NUL in an attribute value is read as U+FFFD; kept, it would end the URL where texts are NUL-terminated.
    std::replace(link.url.begin(), link.url.end(), u'\0', u'\xFFFD');
    link.type = row.type;
    link.flags = flags;
    const TextPosition position = map_.position(at);
    link.line = position.line;
    link.character = position.character;
    const std::u16string_view element = scan_.name(tag);
    // Limited to the listed elements because type means something else elsewhere: on input or
    // button it names the kind of control.
    if (std::any_of(std::begin(kTypedElements), std::end(kTypedElements),
            [&](std::u16string_view e) { return equalsNoCase(e, element); }))
        link.expectedMediaType = std::u16string(trimAscii(value(tag, u"type"sv)));
    const std::u16string_view trimmed = trimAscii(url);
    // Only the href rows of a, area and base pass this test. A link element's href has its own
    // rule, and a src or cite starting with # is not looked up.
    if (!trimmed.empty() && trimmed.front() == u'#' && row.rule == LinkRule::Plain && row.attribute == u"href"sv) {
        // Most targets hold no reference: looked up as written, without a decoded copy.
        const std::u16string_view written = trimmed.substr(1);
        std::u16string decoded;
        // A target such as "a&amp;b" has to become "a&b" before it can match an anchor name. An
        // empty decoded string means that no decoding took place, and the written form is used.
        if (written.find(u'&') != std::u16string_view::npos)
            decoded = decodeReferences(written);
        const std::u16string_view target = decoded.empty() ? written : std::u16string_view(decoded);
        if (!anchorsCollected_) {
            collectAnchors();
            anchorsCollected_ = true;
        }
        const bool found = fragmentFound(target, [&](std::u16string_view name) { return anchors_.count(name) > 0; });
        link.flags |= kLinkLocal;
        link.localStatus = found ? 2 : 3;
        link.localStatusText = found ? kLocalFound : kLocalMissing;
    } else if (startsWithNoCase(trimmed, u"data:"sv) ||
        (startsWithNoCase(trimmed, u"javascript:"sv) && !containsNoCase(trimmed, u"open("sv) &&
            !containsNoCase(trimmed, u"openwindow("sv))) {
        // Script links that open a window keep this flag clear. Both spellings need their own
        // test, since "openwindow(" does not contain "open(".
        link.flags |= kLinkNoAbsoluteUrl;
    }
    result_.links.push_back(std::move(link));
}

// Handles one matching table row for a tag and may add no link, one, or several for srcset. An
// attribute written without a value adds none.
void Extractor::take(const ScannedTag &tag, const LinkAttribute &row)
{
    const ScannedAttribute *attribute = scan_.find(tag, row.attribute);
    if (!attribute || !attribute->hasValue)
        return;
    const std::u16string_view url = scan_.attributeValue(*attribute);
    // Offsets found inside url are added to this one to place a link that starts partway through
    // the value.
    const size_t at = attribute->valueBegin;
    switch (row.rule) {
    case LinkRule::Plain:
        add(tag, row, url, at, row.flags);
        return;
    case LinkRule::Image:
        add(tag, row, url, at, isPngUrl(url) ? kLinkPng : kLinkImage);
        return;
    case LinkRule::StyleOrRel: {
        const std::u16string_view rel = value(tag, u"rel"sv);
        const std::u16string_view type = value(tag, u"type"sv);
        // The first match wins: a style sheet is recognised before an icon, and an icon that is
        // not PNG still goes on to the xml test. Searching for a part of the text lets "shortcut
        // icon" and "application/rss+xml" match.
        uint32_t flags = 0;
        if (containsNoCase(rel, u"stylesheet"sv))
            flags = kLinkStyleSheet;
        else if (containsNoCase(rel, u"icon"sv) && (containsNoCase(type, u"image/png"sv) || isPngUrl(url)))
            flags = kLinkPng;
        else if (containsNoCase(type, u"xml"sv))
            flags = kLinkXml;
        add(tag, row, url, at, flags);
        return;
    }
    case LinkRule::MediaSource: {
        const std::u16string_view type = trimAscii(value(tag, u"type"sv));
        // The enclosing audio or video element is only the default; a source typed "audio/ogg"
        // inside video counts as audio. Outside both and without such a type, the flags stay 0.
        uint32_t flags = mediaParent_;
        if (startsWithNoCase(type, u"audio/"sv))
            flags = kLinkAudio;
        else if (startsWithNoCase(type, u"video/"sv))
            flags = kLinkVideo;
        add(tag, row, url, at, flags);
        return;
    }
    case LinkRule::Srcset:
        // For "a.png 1x, b.png 2x" the first URL spans 0 to 5, the comma at 8 moves i to 9, and
        // the second URL starts at 10. Each round moves i past end, so the loop finishes.
        for (size_t i = 0; i < url.size();) {
            while (i < url.size() && (isAsciiWhiteSpace(url[i]) || url[i] == u','))
                ++i;
            size_t end = i;
            // Only white space ends a URL here, so the comma inside a data: URL does not split it.
            while (end < url.size() && !isAsciiWhiteSpace(url[end]))
                ++end;
            if (end > i) {
                std::u16string_view candidate = url.substr(i, end - i);
                if (candidate.back() == u',')
                    candidate.remove_suffix(1);
                add(tag, row, candidate, at + i, row.flags);
            }
            const size_t comma = url.find(u',', end);
            i = comma == std::u16string_view::npos ? url.size() : comma + 1;
        }
        return;
    case LinkRule::MetaRefresh: {
        // The content of other meta elements is plain text, not an address.
        if (!equalsNoCase(trimAscii(value(tag, u"http-equiv"sv)), u"refresh"sv))
            return;
        // Needs room for "url" and one more character, the equals sign. In "5; url=a.htm" the
        // match is at 3, the equals sign at 6, and the link "a.htm" starts at 7.
        for (size_t i = 0; i + 4 <= url.size(); ++i) {
            if (equalsNoCase(url.substr(i, 3), u"url"sv)) {
                size_t j = i + 3;
                while (j < url.size() && isAsciiWhiteSpace(url[j]))
                    ++j;
                if (j < url.size() && url[j] == u'=') {
                    ++j;
                    while (j < url.size() && (isAsciiWhiteSpace(url[j]) || url[j] == u'\'' || url[j] == u'"'))
                        ++j;
                    // Quotes and white space are dropped from both ends. Stopping at j keeps a
                    // value made only of them from running backwards; it ends up empty and adds no
                    // link.
                    size_t end = url.size();
                    while (end > j && (isAsciiWhiteSpace(url[end - 1]) || url[end - 1] == u'\'' || url[end - 1] == u'"'))
                        --end;
                    if (end > j)
                        add(tag, row, url.substr(j, end - j), at + j, 0);
                    // The first "url=" settles it, so a second one inside the target's own query
                    // string is not taken as another link.
                    return;
                }
            }
        }
        return;
    }
    }
}

void Extractor::run()
{
    // Room for the links of a page with one in every fourth tag (an index
    // page has about that many): growing the list a link at a time moved
    // each of them several times over. Room never written to costs only
    // address space.
    constexpr size_t kMostReserved = 32768;
    result_.links.reserve(result_.links.size() + std::min(scan_.tags().size() / 4, kMostReserved));
    bool haveBase = false, haveTitle = false, haveDescription = false;
    for (const ScannedTag &tag : scan_.tags()) {
        // Charged for end tags too, before any work on the tag.
        if (budgetSpent(budget_, CheckBudget::kTagUnits))
            return;
        const std::u16string_view name = scan_.name(tag);
        // Every name compared below starts with a letter: the first one, lowered, picks what to compare.
        const char16_t first = name.empty() ? 0 : static_cast<char16_t>(name[0] | 0x20);
        if ((first == u'a' || first == u'v') && (equalsNoCase(name, u"audio"sv) || equalsNoCase(name, u"video"sv))) {
            // Set before the rows are matched and kept until an audio or video end tag clears it,
            // so source tags in between can read it. A start tag carries on, since its own src is
            // a link as well.
            mediaParent_ = tag.isEnd ? 0 : (equalsNoCase(name, u"audio"sv) ? kLinkAudio : kLinkVideo);
            if (tag.isEnd)
                continue;
        }
        if (tag.isEnd)
            continue;
        // Visits the set bits from lowest to highest, clearing one each round. For img the letter
        // i gives rows 4, 5, 6, 8, 11, 16, 17 and 26, of which the name test keeps 4, 5 and 6.
        for (uint64_t rows = rowsFor(first); rows != 0; rows &= rows - 1) {
            const LinkAttribute &row = kLinkAttributes[std::countr_zero(rows)];
            if (row.element.size() == name.size() && equalsNoCase(row.element, name))
                take(tag, row);
        }
        // A base without href does not set haveBase, so a later one that has it still counts.
        if (first == u'b' && !haveBase && equalsNoCase(name, u"base"sv) && scan_.find(tag, u"href"sv)) {
            result_.baseHref = decodeReferences(trimAscii(value(tag, u"href"sv)));
            haveBase = true;
        } else if (first == u't' && !haveTitle && equalsNoCase(name, u"title"sv)) {
            // Decoding comes first so that white space written as a reference, such as &#32;, is
            // collapsed too. The flag, not the text, marks the title as taken: an empty first
            // title still shuts out later ones, such as those inside SVG.
            result_.title = collapseSpace(decodeReferences(scan_.rawText(tag)));
            haveTitle = true;
        } else if (first == u'm' && !haveDescription && equalsNoCase(name, u"meta"sv) &&
            equalsNoCase(trimAscii(value(tag, u"name"sv)), u"description"sv)) {
            result_.metaDescription = collapseSpace(decodeReferences(value(tag, u"content"sv)));
            haveDescription = true;
        }
    }
}

} // namespace

// Appends to result.links and keeps what is already there.
void extractLinks(const MarkupScan &scan, const TextMap &map, CheckResult &result, CheckBudget *budget)
{
    Extractor(scan, map, result, budget).run();
}

} // namespace qx::engine
