/*
 * Holds a page's start tags against the element and attribute lists of the document type it names.
 * The included table is turned into lookup structures once, on first use, and these live until the
 * program ends. declaredDoctype reads the public identifier near the start of the text and finds
 * its entry there; callers pass that entry on to checkDeclarations, which goes through the scanned
 * tags, or to doctypeDeclares, which answers a single question. Names must be brought into the
 * table's form before a lookup, and whether case matters depends on the entry's xml flag.
 */
#include "engine/check/rules/doctypecheck.h"

#include "engine/check/textmap.h"
#include "support/charclass.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::engine {

namespace {

enum class RowKind : uint8_t { AttributeSet, Doctype, Declared, Alias };

// One shape for all four kinds of row, so that the table can be a single constexpr array. Which
// members mean something depends on kind.
struct TableRow {
    RowKind kind;
    std::string_view first, second; ///< names, or a doctype's identifier and name
    int number;                     ///< a set's index; a doctype's xml flag
};

// The included file consists of calls to these four macros, each giving one row with its trailing
// comma. They are undefined again right after the array.
#define QX_ATTRIBUTE_SET(index, names) TableRow{RowKind::AttributeSet, names, {}, index},
#define QX_DOCTYPE(publicId, name, xml) TableRow{RowKind::Doctype, publicId, name, xml ? 1 : 0},
#define QX_DECLARED(element, set) TableRow{RowKind::Declared, element, {}, set},
#define QX_ALIAS(alias, publicId) TableRow{RowKind::Alias, alias, publicId, 0},
constexpr TableRow kTable[] = {
#include "engine/check/rules/doctype_table.inc"
};
#undef QX_ATTRIBUTE_SET
#undef QX_DOCTYPE
#undef QX_DECLARED
#undef QX_ALIAS

struct DeclaredAttribute {
    std::string_view name;
    bool required;
};
using AttributeSet = std::vector<DeclaredAttribute>;

// Bounds the search on long pages. An identifier whose closing quote lies beyond this many units
// is not found.
constexpr size_t kDoctypeSearchUnits = 2048;

} // namespace

// Stands outside the unnamed namespace because the header declares it for callers, who see only an
// incomplete type.
struct DeclaredDoctype {
    std::string_view publicId, name;
    bool xml = false; ///< names are compared as written, not without case
    // The sets are owned by Doctypes::sets, and several elements may point to the same one.
    std::unordered_map<std::string_view, const AttributeSet *> elements;

    const AttributeSet *element(std::string_view lowerOrExact) const
    {
        const auto it = elements.find(lowerOrExact);
        return it == elements.end() ? nullptr : it->second;
    }
};

namespace {

// The doctypes are held by unique_ptr so that their addresses, kept in byIdentifier, stay the same
// while the vector grows.
struct Doctypes {
    std::vector<AttributeSet> sets;
    std::vector<std::unique_ptr<DeclaredDoctype>> doctypes;
    std::vector<std::pair<std::string_view, const DeclaredDoctype *>> byIdentifier;
};

const Doctypes &doctypes()
{
    static const Doctypes all = [] {
        Doctypes d;
        // The sets need a pass of their own before the others: elements will point into d.sets,
        // and a later resize could move them.
        for (const TableRow &row : kTable) {
            if (row.kind != RowKind::AttributeSet)
                continue;
            AttributeSet set;
            // Splits the names at spaces and takes a leading "!" as the mark of a required
            // attribute. "!alt src" gives alt, required, from units 0 to 4, then src from 5 to 8;
            // an empty list gives an empty set.
            for (size_t at = 0; at < row.first.size();) {
                size_t end = row.first.find(' ', at);
                if (end == std::string_view::npos)
                    end = row.first.size();
                std::string_view name = row.first.substr(at, end - at);
                const bool required = name.starts_with('!');
                set.push_back({required ? name.substr(1) : name, required});
                at = end + 1;
            }
            // The size only grows, so set indexes may come in any order: index 5 after three sets
            // makes six.
            d.sets.resize(std::max(d.sets.size(), static_cast<size_t>(row.number) + 1));
            d.sets[static_cast<size_t>(row.number)] = std::move(set);
        }
        for (const TableRow &row : kTable) {
            if (row.kind == RowKind::Doctype) {
                auto doctype = std::make_unique<DeclaredDoctype>();
                doctype->publicId = row.first;
                doctype->name = row.second;
                doctype->xml = row.number != 0;
                d.byIdentifier.emplace_back(row.first, doctype.get());
                d.doctypes.push_back(std::move(doctype));
            } else if (row.kind == RowKind::Declared) {
                // The row belongs to the last doctype row before it, so the table's order matters
                // and a doctype must precede its elements. If an element is listed twice, the
                // first entry stays.
                d.doctypes.back()->elements.emplace(row.first, &d.sets[static_cast<size_t>(row.number)]);
            }
        }
        // Aliases come last because their target may stand anywhere in the table. One whose
        // identifier is not found is dropped.
        for (const TableRow &row : kTable) {
            if (row.kind != RowKind::Alias)
                continue;
            const auto it = std::find_if(d.byIdentifier.begin(), d.byIdentifier.end(),
                [&](const auto &entry) { return entry.first == row.second; });
            if (it != d.byIdentifier.end())
                d.byIdentifier.emplace_back(row.first, it->second);
        }
        // Returning d at most moves it. Moved vectors keep their storage, so the pointers into
        // sets and doctypes stay valid.
        return d;
    }();
    return all;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

/// The public identifier of the doctype among the text's first units, spaces collapsed; empty without one.
std::string publicIdentifier(std::u16string_view text)
{
    const std::u16string_view head = text.substr(0, std::min(text.size(), kDoctypeSearchUnits));
    size_t at = 0;
    for (;; ++at) {
        at = head.find(u'<', at);
        if (at == std::u16string_view::npos)
            return {};
        if (startsWithNoCase(head.substr(at), u"<!doctype"))
            break;
    }
    // The length of "<!doctype", just matched.
    at += 9;
    const auto skipSpace = [&] {
        while (at < head.size() && isSpace(head[at]))
            ++at;
    };
    skipSpace();
    // Stopping at ">" too makes "<!doctype html>" end here, so the test for "public" fails and the
    // result is empty.
    while (at < head.size() && !isSpace(head[at]) && head[at] != u'>')
        ++at; // the root element's name
    skipSpace();
    if (!startsWithNoCase(head.substr(at), u"public"))
        return {};
    at += 6;
    skipSpace();
    if (at >= head.size() || (head[at] != u'"' && head[at] != u'\''))
        return {};
    // The identifier ends at the same kind of quote that opened it; the other kind may occur
    // inside.
    const size_t end = head.find(head[at], at + 1);
    if (end == std::u16string_view::npos)
        return {};
    std::string identifier;
    for (size_t i = at + 1; i < end; ++i) {
        const char16_t c = head[i];
        if (c >= 0x80)
            return {};
        if (isSpace(c)) {
            // Leading spaces are dropped and a run becomes one space. At most one trailing space
            // is left, which the loop below removes.
            if (!identifier.empty() && identifier.back() != ' ')
                identifier.push_back(' ');
            continue;
        }
        identifier.push_back(static_cast<char>(c));
    }
    while (!identifier.empty() && identifier.back() == ' ')
        identifier.pop_back();
    return identifier;
}

/// A name as the table holds it: without case for SGML, as written for XML; empty when it cannot be one.
std::string tableName(std::u16string_view name, bool xml)
{
    std::string out;
    out.reserve(name.size());
    for (const char16_t c : name) {
        // A character outside ASCII empties the whole name instead of being cut down to a char,
        // which could turn it into another name. "TD" becomes "td" for SGML and stays "TD" for
        // XML.
        if (c >= 0x80)
            return {};
        out.push_back(static_cast<char>(xml ? c : lowerAscii(c)));
    }
    return out;
}

// The pointer leads into set itself, which lets checkDeclarations work out the attribute's index
// from it.
const DeclaredAttribute *findAttribute(const AttributeSet &set, std::string_view name)
{
    const auto it = std::find_if(set.begin(), set.end(), [&](const DeclaredAttribute &a) { return a.name == name; });
    return it == set.end() ? nullptr : &*it;
}

} // namespace

// Identifiers are compared without case, and the first match wins. The result belongs to the
// static table, so the caller must not free it.
const DeclaredDoctype *declaredDoctype(std::u16string_view text)
{
    const std::string identifier = publicIdentifier(text);
    if (identifier.empty())
        return nullptr;
    for (const auto &[known, doctype] : doctypes().byIdentifier)
        if (equalsNoCase(std::string_view(identifier), known))
            return doctype;
    return nullptr;
}

void checkDeclarations(const MarkupScan &scan, const DeclaredDoctype &doctype, MessageSink &sink, CheckBudget *budget)
{
    const std::u16string shownType = utf8ToUtf16(doctype.name);
    for (const ScannedTag &tag : scan.tags()) {
        // Asked before every tag, end tags included. Messages added so far remain in sink when it
        // stops.
        if (budgetSpent(budget, CheckBudget::kTagUnits))
            return;
        const std::u16string_view written = scan.name(tag);
        if (tag.isEnd || written.empty() || !support::isAsciiLetter(written[0]))
            continue;
        const AttributeSet *declared = doctype.element(tableName(written, doctype.xml));
        if (!declared) {
            // An undeclared element gets this one message; with no set to compare against, its
            // attributes are passed over.
            sink.add(OwnMessage::ElementNotDeclared, tag.begin, static_cast<int>(tag.end - tag.begin),
                {written, shownType});
            continue;
        }
        // Runs parallel to declared: given[i] tells whether attribute i was written on this tag.
        std::vector<bool> given(declared->size(), false);
        for (auto *a = scan.attributesBegin(tag), *end = scan.attributesEnd(tag); a != end; ++a) {
            const std::u16string_view name = scan.attributeName(*a);
            const DeclaredAttribute *found = findAttribute(*declared, tableName(name, doctype.xml));
            if (found) {
                // The distance from the set's first entry is the attribute's index. An attribute
                // written twice just sets the same flag again.
                given[static_cast<size_t>(found - declared->data())] = true;
                continue;
            }
            // Without a value the message covers the name alone: a name at 10 of length 5 ends at
            // 15.
            const uint32_t attributeEnd = a->hasValue ? a->valueEnd : a->nameBegin + a->nameLength;
            sink.add(OwnMessage::AttributeNotDeclared, a->nameBegin, static_cast<int>(attributeEnd - a->nameBegin),
                {name, written, shownType});
        }
        // Each missing attribute gets its own message, placed on the whole tag. Being written is
        // enough; the value plays no part.
        for (size_t i = 0; i < declared->size(); ++i)
            if ((*declared)[i].required && !given[i])
                sink.add(OwnMessage::MissingRequiredAttribute, tag.begin, static_cast<int>(tag.end - tag.begin),
                    {written, utf8ToUtf16((*declared)[i].name)});
    }
}

bool doctypeDeclares(const DeclaredDoctype &doctype, std::string_view element, std::string_view attribute)
{
    std::string elementName(element), attributeName(attribute);
    // Table names for SGML types are matched in lower case, so the copies are lowered; for XML
    // they are looked up exactly as given.
    if (!doctype.xml) {
        std::transform(elementName.begin(), elementName.end(), elementName.begin(), [](char c) { return lowerAscii(c); });
        std::transform(
            attributeName.begin(), attributeName.end(), attributeName.begin(), [](char c) { return lowerAscii(c); });
    }
    const AttributeSet *declared = doctype.element(elementName);
    // With an empty attribute the question is about the element alone, so the search of the set is
    // skipped.
    return declared && (attribute.empty() || findAttribute(*declared, attributeName));
}

} // namespace qx::engine
