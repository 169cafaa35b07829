/*
 * Walks the scanned tags once, in document order, and reports repeated ids, a further title and
 * skipped heading levels to the sink. The checking object carries what the walk has met so far:
 * the first offset of an id, the first title, the last heading level and how deep it is in svg and
 * math. Ids are compared inside foreign content too, titles and headings only outside it. Nothing
 * resets that state, so one object serves one run.
 */
#include "engine/check/rules/structurechecks.h"

#include <algorithm>
#include <unordered_map>

namespace qx::engine {

namespace {

using namespace std::literals;

// Inside these, "title" is the foreign element's own and does not name the document.
constexpr std::u16string_view kForeignRoots[] = {u"svg", u"math"};

bool isForeignRoot(std::u16string_view name)
{
    return std::any_of(std::begin(kForeignRoots), std::end(kForeignRoots),
        [&](std::u16string_view root) { return equalsNoCase(root, name); });
}

/// 1 to 6 for "h1" to "h6", else 0.
int headingLevel(std::u16string_view name)
{
    if (name.size() != 2 || (name[0] != u'h' && name[0] != u'H') || name[1] < u'1' || name[1] > u'6')
        return 0;
    return name[1] - u'0';
}

class StructureCheck {
public:
    StructureCheck(const MarkupScan &scan, MessageSink &sink)
        : scan_(scan)
        , sink_(sink)
    {
    }

    void run(CheckBudget *budget)
    {
        for (const ScannedTag &tag : scan_.tags()) {
            if (budgetSpent(budget, CheckBudget::kTagUnits))
                return;
            const std::u16string_view name = scan_.name(tag);
            if (!tag.isEnd)
                checkId(tag); // an svg or math element's own id too: one page often holds two copies of an icon
            if (isForeignRoot(name)) {
                // A stray end tag leaves the depth at 0. Counted as -1, it would let the next
                // "svg" bring the depth back to 0 only, and the "title" inside would be taken for
                // the document's.
                foreignDepth_ += tag.isEnd ? (foreignDepth_ > 0 ? -1 : 0) : (tag.selfClosing ? 0 : 1);
                continue;
            }
            if (tag.isEnd)
                continue;
            if (foreignDepth_ > 0)
                continue;
            if (equalsNoCase(name, u"title"sv))
                checkTitle(tag);
            if (const int level = headingLevel(name))
                checkHeading(tag, level);
        }
    }

private:
    int lineOf(size_t offset) const { return sink_.map().position(offset).line; }

    void checkId(const ScannedTag &tag)
    {
        const ScannedAttribute *id = scan_.find(tag, u"id"sv);
        if (!id || !id->hasValue)
            return;
        const std::u16string_view raw = scan_.attributeValue(*id);
        // Compared by value, not by spelling: "a&amp;b" and "a&b" are the same id.
        std::u16string value = raw.find(u'&') == std::u16string_view::npos ? std::u16string(raw) : decodeReferences(raw);
        if (value.empty())
            return;
        // On a duplicate try_emplace keeps the stored offset, so a third copy is also reported
        // against the first.
        const auto [first, added] = ids_.try_emplace(std::move(value), id->nameBegin);
        if (!added)
            sink_.add(OwnMessage::DuplicateId, id->nameBegin, static_cast<int>(id->valueEnd - id->nameBegin),
                {first->first, toDecimal(lineOf(first->second))});
    }

    void checkTitle(const ScannedTag &tag)
    {
        if (firstTitle_ == TextMap::npos) {
            firstTitle_ = tag.begin;
            return;
        }
        sink_.add(OwnMessage::SecondTitle, tag.begin, static_cast<int>(tag.end - tag.begin),
            {toDecimal(lineOf(firstTitle_))});
    }

    void checkHeading(const ScannedTag &tag, int level)
    {
        // Only a step deeper can skip: h2 to h4 is reported (4 > 2 + 1), h4 to h2 is not. The
        // first heading may have any level, as previousHeading_ is still 0.
        if (previousHeading_ > 0 && level > previousHeading_ + 1) {
            const char16_t from[3] = {u'h', static_cast<char16_t>(u'0' + previousHeading_), 0};
            const char16_t to[3] = {u'h', static_cast<char16_t>(u'0' + level), 0};
            sink_.add(OwnMessage::HeadingLevelSkipped, tag.begin, static_cast<int>(tag.end - tag.begin), {from, to});
        }
        // Set after a skip as well, so h2, h4, h5 gives one message.
        previousHeading_ = level;
    }

    const MarkupScan &scan_;
    MessageSink &sink_;
    std::unordered_map<std::u16string, size_t> ids_; ///< id -> offset of its first "id"
    size_t firstTitle_ = TextMap::npos;
    int previousHeading_ = 0;
    int foreignDepth_ = 0;
};

} // namespace

void checkStructure(const MarkupScan &scan, MessageSink &sink, CheckBudget *budget)
{
    StructureCheck(scan, sink).run(budget);
}

} // namespace qx::engine
