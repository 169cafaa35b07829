/*
 * Turns the rows of the value table into a graph of nodes, held in flat vectors and linked by
 * index, and answers lookups by name with the index of a root node. The constructor works in a
 * fixed order: a CssSyntaxReader parses each syntax by recursive descent and appends nodes, the
 * name lists are sorted, the references collected on the way are tied to their roots, and
 * computeFirsts() derives what each node may begin with. Names and texts stay views of the rows'
 * characters, which must therefore outlive the grammar.
 */
#include "engine/check/css/cssvaluegrammar.h"

#include "support/asciitext.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace qx::engine {

namespace {

constexpr CssGrammarRow kRows[] = {
#include "engine/check/css/css_values.inc"
};

struct BuiltinName {
    std::string_view name;
    CssBuiltin builtin;
};

// Types read by the matcher itself, before the data's own definitions of
// the same names: mixed math such as calc(1px + 10%) is typed as a whole.
constexpr std::array kBuiltinNames{
    BuiltinName{"length", CssBuiltin::Length},
    BuiltinName{"percentage", CssBuiltin::Percentage},
    BuiltinName{"length-percentage", CssBuiltin::LengthPercentage},
    BuiltinName{"number", CssBuiltin::Number},
    BuiltinName{"number-token", CssBuiltin::Number},
    BuiltinName{"integer", CssBuiltin::Integer},
    BuiltinName{"angle", CssBuiltin::Angle},
    BuiltinName{"angle-percentage", CssBuiltin::AnglePercentage},
    BuiltinName{"time", CssBuiltin::Time},
    BuiltinName{"time-percentage", CssBuiltin::TimePercentage},
    BuiltinName{"frequency", CssBuiltin::Frequency},
    BuiltinName{"frequency-percentage", CssBuiltin::FrequencyPercentage},
    BuiltinName{"resolution", CssBuiltin::Resolution},
    BuiltinName{"flex", CssBuiltin::Flex},
    BuiltinName{"dimension", CssBuiltin::Dimension},
    BuiltinName{"dimension-token", CssBuiltin::Dimension},
    BuiltinName{"zero", CssBuiltin::Zero},
    BuiltinName{"string", CssBuiltin::String},
    BuiltinName{"string-token", CssBuiltin::String},
    BuiltinName{"url", CssBuiltin::Url},
    BuiltinName{"ident", CssBuiltin::Ident},
    BuiltinName{"ident-token", CssBuiltin::Ident},
    BuiltinName{"custom-ident", CssBuiltin::CustomIdent},
    BuiltinName{"dashed-ident", CssBuiltin::DashedIdent},
    BuiltinName{"custom-property-name", CssBuiltin::DashedIdent},
    BuiltinName{"hex-color", CssBuiltin::HexColor},
    BuiltinName{"hash-token", CssBuiltin::Hash},
    BuiltinName{"calc-sum", CssBuiltin::MathSum},
    BuiltinName{"any-value", CssBuiltin::Anything},
    BuiltinName{"declaration-value", CssBuiltin::Anything},
    BuiltinName{"declaration", CssBuiltin::Anything},
    BuiltinName{"declaration-list", CssBuiltin::Anything},
    BuiltinName{"opentype-tag", CssBuiltin::OpenTypeTag},
    BuiltinName{"unicode-range-token", CssBuiltin::UnicodeRange},
};

// Numeric types that a percentage may stand beside, and the mixed type a
// math expression of both has.
struct PercentagePair {
    CssBuiltin alone, mixed;
};
constexpr std::array kPercentagePairs{
    PercentagePair{CssBuiltin::Length, CssBuiltin::LengthPercentage},
    PercentagePair{CssBuiltin::Angle, CssBuiltin::AnglePercentage},
    PercentagePair{CssBuiltin::Time, CssBuiltin::TimePercentage},
    PercentagePair{CssBuiltin::Frequency, CssBuiltin::FrequencyPercentage},
};

// Digits and the dot count as well, so a bare number in a syntax, such as 100 or 0.5, is read as
// one keyword.
bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.';
}

// A bound is written in the canonical unit of its type (0s, -90deg, 0Hz),
// so the number before the unit is the bound.
double readBound(std::string_view text)
{
    // The infinities are the values lo and hi of a node start with, so "[0,inf]" leaves the upper
    // side as open as no range does.
    if (text == "inf" || text == "+inf")
        return 1e300;
    if (text == "-inf")
        return -1e300;
    return std::strtod(std::string(text).c_str(), nullptr);
}

// Orders an ASCII name of the table against a UTF-16 one.
int compareName(std::string_view ascii, std::u16string_view name)
{
    for (size_t i = 0; i < std::min(ascii.size(), name.size()); ++i) {
        // Characters are compared as unsigned values and a prefix sorts first. That is the order
        // string_view's own comparison gives, by which the lists are sorted; a different order
        // here would break the binary searches.
        const int order = int(char16_t(uint8_t(ascii[i]))) - int(name[i]);
        if (order != 0)
            return order;
    }
    return ascii.size() < name.size() ? -1 : ascii.size() > name.size() ? 1 : 0;
}

} // namespace

// Reads one value definition syntax into nodes. Precedence from loose to
// tight: "|", "||", "&&", juxtaposition; multipliers bind to the term before.
class CssSyntaxReader {
public:
    CssSyntaxReader(CssGrammar &grammar, std::string_view text)
        : g_(grammar)
        , text_(text)
    {
    }

    // The root node, or nothing when the text cannot be read to its end.
    bool read(uint32_t &root)
    {
        // Text left over means failure: in "a ]" the reading stops before the bracket, short of
        // the end. Nodes added until then stay in the grammar, but no root leads to them.
        if (!readOneOf(root))
            return false;
        skipSpace();
        return pos_ == text_.size();
    }

    // Named references met, to be tied to their rules once all are read.
    struct Reference {
        // An index rather than a pointer, because nodes_ moves as it grows. The flag picks the
        // list in which the name is looked up later.
        uint32_t node;
        bool property;
    };
    std::vector<Reference> references;

private:
    uint32_t add(CssGrammarNode node)
    {
        g_.nodes_.push_back(node);
        return uint32_t(g_.nodes_.size() - 1);
    }

    uint32_t addGroup(CssGrammarNode::Kind kind, const std::vector<uint32_t> &items)
    {
        // A single item needs no group, so a plain "auto" passes through all four levels of
        // precedence as one Keyword node.
        if (items.size() == 1)
            return items.front();
        CssGrammarNode node;
        node.kind = kind;
        node.first = uint32_t(g_.children_.size());
        node.count = uint32_t(items.size());
        // The children are stored only when all items are complete. Nested groups append their own
        // children while they are read, and the range from first must hold this group's items
        // without a gap.
        g_.children_.insert(g_.children_.end(), items.begin(), items.end());
        return add(node);
    }

    void skipSpace()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }

    bool at(std::string_view what)
    {
        skipSpace();
        // Spaces are passed over even when the answer is no, so afterwards pos_ stands on the next
        // sign or at the end.
        return text_.substr(pos_, what.size()) == what;
    }

    bool readOneOf(uint32_t &out)
    {
        // Each level reads its items with the next tighter one. "a | b c && d" becomes a OneOf of
        // a and an All, whose children are the Sequence of b and c, and d.
        return readList(out, "|", CssGrammarNode::Kind::OneOf, &CssSyntaxReader::readAny);
    }
    bool readAny(uint32_t &out)
    {
        return readList(out, "||", CssGrammarNode::Kind::Any, &CssSyntaxReader::readAll);
    }
    bool readAll(uint32_t &out)
    {
        return readList(out, "&&", CssGrammarNode::Kind::All, &CssSyntaxReader::readSequence);
    }

    bool readList(uint32_t &out, std::string_view separator, CssGrammarNode::Kind kind,
        bool (CssSyntaxReader::*readItem)(uint32_t &))
    {
        std::vector<uint32_t> items(1);
        if (!(this->*readItem)(items.back()))
            return false;
        // A single "|" is also the first half of "||", so the longer sign is ruled out before the
        // shorter is taken.
        while (at(separator) && (separator != "|" || !at("||"))) {
            pos_ += separator.size();
            items.emplace_back();
            if (!(this->*readItem)(items.back()))
                return false;
        }
        // This comes before the grouping, so that the added type becomes one more alternative of
        // the same OneOf.
        if (kind == CssGrammarNode::Kind::OneOf)
            addMixedTypes(items);
        out = addGroup(kind, items);
        return true;
    }

    const CssGrammarNode *builtinAmong(const std::vector<uint32_t> &items, CssBuiltin builtin) const
    {
        // Only the items themselves are looked at. A type inside brackets or behind a named
        // reference is not found, since its item is a Sequence or a Rule.
        for (const uint32_t item : items) {
            const CssGrammarNode &n = g_.nodes_[item];
            if (n.kind == CssGrammarNode::Kind::Builtin && n.builtin == builtin)
                return &n;
        }
        return nullptr;
    }

    // Where "<length> | <percentage>" are both taken, so is a math expression
    // that mixes them, such as calc(50% + 1em): its type is the mixed one.
    void addMixedTypes(std::vector<uint32_t> &items)
    {
        const CssGrammarNode *found = builtinAmong(items, CssBuiltin::Percentage);
        if (!found)
            return;
        const CssGrammarNode percentage = *found; // add() may move the nodes
        for (const PercentagePair &pair : kPercentagePairs) {
            const CssGrammarNode *alone = builtinAmong(items, pair.alone);
            if (!alone || builtinAmong(items, pair.mixed))
                continue;
            // The mixed type takes the wider of the two ranges: "<length [0,inf]> | <percentage
            // [0,100]>" adds a length-percentage from 0 to infinity. An alternative that already
            // names the mixed type keeps its own range, as the test above skips the pair.
            CssGrammarNode mixed = *alone;
            mixed.builtin = pair.mixed;
            mixed.lo = std::min(mixed.lo, percentage.lo);
            mixed.hi = std::max(mixed.hi, percentage.hi);
            items.push_back(add(mixed));
        }
    }

    bool endsSequence()
    {
        skipSpace();
        if (pos_ >= text_.size())
            return true;
        const char c = text_[pos_];
        // One "|" is enough to end the sequence, whichever of the two separators it starts, while
        // a lone "&" goes on to become a Delim.
        return c == ']' || c == ')' || c == '|' || (c == '&' && at("&&"));
    }

    bool readSequence(uint32_t &out)
    {
        std::vector<uint32_t> items;
        while (!endsSequence()) {
            items.emplace_back();
            if (!readTerm(items.back()))
                return false;
        }
        // Nothing between separators or brackets makes the whole row unreadable, as in "a |" or "[
        // ]". Empty function arguments never get here; readWord() handles them.
        if (items.empty())
            return false;
        out = addGroup(CssGrammarNode::Kind::Sequence, items);
        return true;
    }

    bool readNumber(uint16_t &out)
    {
        size_t end = pos_;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9')
            ++end;
        if (end == pos_)
            return false;
        // Counts are cut to 1000, far below kCssUnbounded, so a written count cannot be taken for
        // the mark of no limit.
        out = uint16_t(std::min(std::atoi(std::string(text_.substr(pos_, end - pos_)).c_str()), 1000));
        pos_ = end;
        return true;
    }

    // "{A}", "{A,}" or "{A,B}" after the "{".
    bool readBraces(uint16_t &min, uint16_t &max)
    {
        if (!readNumber(min))
            return false;
        // "{2}" gives 2 to 2, "{2,}" 2 to unbounded and "{2,4}" 2 to 4. No space is skipped, so
        // "{2, 4}" fails.
        max = min;
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            max = kCssUnbounded;
            if (pos_ < text_.size() && text_[pos_] != '}' && !readNumber(max))
                return false;
        }
        if (pos_ >= text_.size() || text_[pos_] != '}')
            return false;
        ++pos_;
        return true;
    }

    uint32_t repeat(uint32_t child, uint16_t min, uint16_t max, bool comma)
    {
        CssGrammarNode node;
        node.kind = CssGrammarNode::Kind::Repeat;
        node.child = child;
        node.min = min;
        node.max = max;
        node.comma = comma;
        return add(node);
    }

    bool readMultipliers(uint32_t &term)
    {
        // Multipliers stack, each wrapping the term so far: "a+#" is a comma list whose items are
        // runs of a. They must touch the term, for no space is skipped here: in "a + b" the plus
        // becomes a token of the value.
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            uint16_t min = 0, max = 0;
            if (c == '*' || c == '+' || c == '?') {
                ++pos_;
                term = repeat(term, c == '+' ? 1 : 0, c == '?' ? 1 : kCssUnbounded, false);
            } else if (c == '#') {
                ++pos_;
                min = 1;
                max = kCssUnbounded;
                // Braces right after "#" set the limits of that same comma list: "a#{1,4}" is one
                // Repeat of 1 to 4 with commas, not a repeated list.
                if (pos_ < text_.size() && text_[pos_] == '{') {
                    ++pos_;
                    if (!readBraces(min, max))
                        return false;
                }
                term = repeat(term, min, max, true);
            } else if (c == '{') {
                ++pos_;
                if (!readBraces(min, max))
                    return false;
                term = repeat(term, min, max, false);
            } else if (c == '!') {
                ++pos_;
                if (g_.nodes_[term].kind == CssGrammarNode::Kind::Sequence)
                    g_.nodes_[term].nonEmpty = true;
            } else {
                return true;
            }
        }
        return true;
    }

    bool readTerm(uint32_t &out)
    {
        skipSpace();
        // There is a character to read, because readSequence() calls this only after
        // endsSequence() has said no.
        const char c = text_[pos_];
        bool ok = false;
        if (c == '[') {
            ++pos_;
            ok = readBracket(out);
        } else if (c == '<') {
            ok = readReference(out);
        } else if (c == '(') {
            ok = readParentheses(out);
        } else if (c == '\'') {
            // Quotes let a sign of the syntax itself, such as '[' or '|', stand for a token of the
            // value.
            const size_t close = text_.find('\'', pos_ + 1);
            if (close == std::string_view::npos || close == pos_ + 1)
                return false;
            out = delim(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            ok = true;
        } else if (isWordChar(c)) {
            ok = readWord(out);
        } else {
            out = delim(text_.substr(pos_, 1));
            ++pos_;
            ok = true;
        }
        return ok && readMultipliers(out);
    }

    uint32_t delim(std::string_view text)
    {
        CssGrammarNode node;
        node.kind = CssGrammarNode::Kind::Delim;
        node.text = text;
        return add(node);
    }

    // "( ... )": the parentheses are tokens of the value.
    bool readParentheses(uint32_t &out)
    {
        const uint32_t open = delim(text_.substr(pos_, 1));
        ++pos_;
        uint32_t inner = 0;
        if (!readOneOf(inner) || !at(")"))
            return false;
        // at() has moved pos_ past any spaces, so the one character taken here is the parenthesis.
        const uint32_t close = delim(text_.substr(pos_, 1));
        ++pos_;
        out = addGroup(CssGrammarNode::Kind::Sequence, {open, inner, close});
        return true;
    }

    bool readBracket(uint32_t &out)
    {
        uint32_t inner = 0;
        if (!readOneOf(inner) || !at("]"))
            return false;
        ++pos_;
        // A group of its own, so that "!" after it marks this group only.
        CssGrammarNode node;
        // Built by hand, because addGroup() would hand back the single item instead of a new node.
        node.kind = CssGrammarNode::Kind::Sequence;
        node.first = uint32_t(g_.children_.size());
        node.count = 1;
        g_.children_.push_back(inner);
        out = add(node);
        return true;
    }

    bool readWord(uint32_t &out)
    {
        const size_t start = pos_;
        while (pos_ < text_.size() && isWordChar(text_[pos_]))
            ++pos_;
        const std::string_view word = text_.substr(start, pos_ - start);
        CssGrammarNode node;
        node.text = word;
        // Only a parenthesis that touches the word makes a function; "a (b)" is a keyword followed
        // by a group with parentheses of its own.
        if (pos_ < text_.size() && text_[pos_] == '(') {
            ++pos_;
            node.kind = CssGrammarNode::Kind::Function;
            if (at(")")) {
                // An empty Sequence stands for no arguments, since readOneOf() fails on empty
                // text.
                node.child = addGroup(CssGrammarNode::Kind::Sequence, {});
            } else if (!readOneOf(node.child) || !at(")")) {
                return false;
            }
            ++pos_;
        } else {
            node.kind = CssGrammarNode::Kind::Keyword;
        }
        out = add(node);
        return true;
    }

    // "<name>", "<name [lo,hi]>", "<'property'>", "<name()>".
    bool readReference(uint32_t &out)
    {
        const size_t close = text_.find('>', pos_);
        if (close == std::string_view::npos)
            return false;
        std::string_view inside = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        CssGrammarNode node;
        const bool property = inside.size() > 2 && inside.front() == '\'' && inside.back() == '\'';
        if (property)
            inside = inside.substr(1, inside.size() - 2);
        // "<custom-ident except a b>": a name that is none of those words.
        const size_t except = inside.find(" except ");
        if (except != std::string_view::npos) {
            if (inside.substr(0, except) != "custom-ident")
                return false;
            // Eight is the length of " except ". For "custom-ident except a b" the words kept are
            // "a b", and what remains is the bare name the table of builtins knows.
            node.except = inside.substr(except + 8);
            inside = inside.substr(0, except);
        }
        const size_t range = inside.find(" [");
        if (range != std::string_view::npos) {
            const std::string_view bounds = inside.substr(range + 2);
            const size_t comma = bounds.find(',');
            const size_t end = bounds.find(']');
            if (comma == std::string_view::npos || end == std::string_view::npos || end < comma)
                return false;
            // "integer [1,7]" gives lo 1 and hi 7. The range is cut off before the lookup below,
            // which compares whole names.
            node.lo = readBound(bounds.substr(0, comma));
            node.hi = readBound(bounds.substr(comma + 1, end - comma - 1));
            inside = inside.substr(0, range);
        }
        node.text = inside;
        // A quoted name skips the builtins: <flex> is the basic type, but <'flex'> is the value of
        // the property flex.
        if (!property) {
            for (const BuiltinName &b : kBuiltinNames) {
                if (b.name == inside) {
                    node.kind = CssGrammarNode::Kind::Builtin;
                    node.builtin = b.builtin;
                    out = add(node);
                    return true;
                }
            }
        }
        // The child stays 0 until the constructor ties the reference, as the row it names may not
        // have been read yet.
        node.kind = CssGrammarNode::Kind::Rule;
        out = add(node);
        references.push_back({out, property});
        return true;
    }

    CssGrammar &g_;
    std::string_view text_;
    size_t pos_ = 0;
};

CssGrammar::CssGrammar(const std::vector<CssGrammarRow> &rows)
{
    std::vector<CssSyntaxReader::Reference> references;
    for (const CssGrammarRow &row : rows) {
        if (row.kind == CssGrammarRow::Descriptor)
            descriptors_.push_back(row.name);
        if (row.kind == CssGrammarRow::AtRule)
            atRules_.push_back(row.name);
        // At-rules, and descriptors without an at-rule, give only their names. Their syntax is not
        // read, so they are not listed as unread either.
        if (row.kind == CssGrammarRow::AtRule || (row.kind == CssGrammarRow::Descriptor && row.atRule.empty()))
            continue;
        CssSyntaxReader reader(*this, row.syntax);
        uint32_t root = 0;
        if (!reader.read(root)) {
            unread_.push_back(row.name);
            if (row.kind == CssGrammarRow::Obsolete)
                continue; // anything would pass for obsolete
            // builtin starts as Anything, so the row keeps its name and gets a root that sets no
            // form for its value.
            CssGrammarNode anything;
            anything.kind = CssGrammarNode::Kind::Builtin;
            nodes_.push_back(anything);
            root = uint32_t(nodes_.size() - 1);
        } else {
            // Only a row read to its end hands on its references; those of a failed row belong to
            // nodes no root reaches.
            references.insert(references.end(), reader.references.begin(), reader.references.end());
        }
        if (row.kind == CssGrammarRow::Descriptor)
            checkedDescriptors_.push_back({row.name, root, row.atRule});
        else if (row.kind == CssGrammarRow::Obsolete)
            obsolete_.push_back({row.name, root, row.atRule});
        else
            (row.kind == CssGrammarRow::Property ? properties_ : types_).push_back({row.name, root});
    }
    const auto byName = [](const Named &a, const Named &b) { return a.name < b.name; };
    std::sort(properties_.begin(), properties_.end(), byName);
    std::sort(types_.begin(), types_.end(), byName);
    const auto byRuleAndName = [](const Named &a, const Named &b) {
        // The at-rule is the first key, so the descriptors of one at-rule stand together.
        // findByRuleAndName() and checksAtRule() both search by this order.
        return a.atRule != b.atRule ? a.atRule < b.atRule : a.name < b.name;
    };
    std::sort(checkedDescriptors_.begin(), checkedDescriptors_.end(), byRuleAndName);
    std::sort(obsolete_.begin(), obsolete_.end(), byRuleAndName);
    std::sort(descriptors_.begin(), descriptors_.end());
    std::sort(atRules_.begin(), atRules_.end());
    // This waits until all rows are read and sorted: a syntax may name a later row or its own, and
    // lower_bound() needs the order.
    for (const CssSyntaxReader::Reference &reference : references) {
        CssGrammarNode &node = nodes_[reference.node];
        const std::vector<Named> &list = reference.property ? properties_ : types_;
        const auto it = std::lower_bound(list.begin(), list.end(), Named{node.text, 0}, byName);
        if (it != list.end() && it->name == node.text) {
            // The root is shared, not copied, so rules that name each other form cycles in the
            // graph. Code that walks it must not count on reaching an end.
            node.child = it->root;
        } else {
            node.kind = CssGrammarNode::Kind::Builtin; // a type no data defines: anything goes
            node.builtin = CssBuiltin::Anything;
        }
    }
    computeFirsts();
}

namespace {

uint16_t delimKind(std::string_view text)
{
    if (text.size() != 1)
        return 0; // never matches
    switch (text.front()) {
    case ',':
        return CssFirst::kComma;
    case '(':
        return CssFirst::kOpenParen;
    case ')':
        return CssFirst::kCloseParen;
    case '[':
        return CssFirst::kOpenBracket;
    case ']':
        return CssFirst::kCloseBracket;
    // The remaining signs share one bit, so for "/" the first set says only that some such sign
    // may come, not which.
    default:
        return CssFirst::kDelim;
    }
}

// Adds what may begin from to what may begin into; true when that grew.
bool merge(CssFirst &into, const CssFirst &from)
{
    // empty is left to the callers, because how it follows from the children depends on the kind
    // of node.
    const CssFirst before = into;
    into.kinds |= from.kinds;
    into.functions |= from.functions;
    into.keyword = into.keyword || from.keyword;
    into.open = into.open || from.open;
    return into.kinds != before.kinds || into.functions != before.functions || into.keyword != before.keyword ||
        into.open != before.open;
}

} // namespace

// The first sets of all nodes, grown until none changes: rules refer to
// each other in cycles (calc-sum, calc-value, calc-sum).
void CssGrammar::computeFirsts()
{
    // All sets start with nothing and only gain bits. As there is a limited number of these, some
    // pass adds none and the loop ends, even where rules form cycles.
    firsts_.assign(nodes_.size(), CssFirst{});
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const CssGrammarNode &n = nodes_[i];
            CssFirst f;
            switch (n.kind) {
            case CssGrammarNode::Kind::Keyword:
                f.kinds = CssFirst::kIdent;
                f.keyword = true;
                break;
            case CssGrammarNode::Kind::Delim:
                f.kinds = delimKind(n.text);
                break;
            case CssGrammarNode::Kind::Function:
                f.kinds = CssFirst::kFunction;
                // Names share 64 bits, so two functions may have the same one: a clear bit rules a
                // function out, a set bit does not prove it.
                f.functions = CssFirst::functionBit(n.text);
                break;
            case CssGrammarNode::Kind::Builtin:
                f.open = true;
                break;
            case CssGrammarNode::Kind::Rule:
                f = firsts_[n.child];
                break;
            case CssGrammarNode::Kind::Repeat:
                f = firsts_[n.child];
                // A term that may occur zero times can be left out, whatever its child needs.
                f.empty = f.empty || n.min == 0;
                break;
            case CssGrammarNode::Kind::Sequence: {
                // The children up to the first that takes a token; the
                // matcher leaves out a comma beside terms left out.
                bool empty = true;
                // "a? b" may begin with a or b, as a can be left out, and is not empty because b
                // cannot. In "a? , b" the walk passes the comma too and adds all three.
                for (uint32_t k = 0; k < n.count && empty; ++k) {
                    const CssGrammarNode &child = nodes_[childAt(n, k)];
                    const CssFirst &c = firsts_[childAt(n, k)];
                    merge(f, c);
                    empty = c.empty || (child.kind == CssGrammarNode::Kind::Delim && child.text == ",");
                }
                // For "[ a? b? ]!" both children may be empty, yet the mark says that the group
                // may not.
                f.empty = empty && !n.nonEmpty;
                break;
            }
            default: { // All, Any, OneOf: any child may come first
                // "a? && b" is not empty, since All needs every child to be so; for "a? | b" one
                // empty child is enough. The test of count keeps a group without children from
                // counting as empty here.
                bool allEmpty = n.count > 0;
                for (uint32_t k = 0; k < n.count; ++k) {
                    const CssFirst &c = firsts_[childAt(n, k)];
                    merge(f, c);
                    f.empty = f.empty || c.empty;
                    allEmpty = allEmpty && c.empty;
                }
                if (n.kind == CssGrammarNode::Kind::All)
                    f.empty = allEmpty;
            }
            }
            CssFirst &old = firsts_[i];
            // merge() does not report a change of empty, so it is checked here. Without that, a
            // node read earlier in the pass could keep a first set that lacks what follows an
            // optional term.
            const bool grew = merge(old, f) || (f.empty && !old.empty);
            old.empty = old.empty || f.empty;
            changed = changed || grew;
        }
    }
}

const CssGrammar &CssGrammar::instance()
{
    // The vector is gone after construction. The grammar keeps views of the characters behind
    // kRows, which have static storage, and none of the rows themselves.
    static const CssGrammar grammar(std::vector<CssGrammarRow>(std::begin(kRows), std::end(kRows)));
    return grammar;
}

int64_t CssGrammar::property(std::u16string_view name) const
{
    const auto it = std::lower_bound(properties_.begin(), properties_.end(), name,
        [](const Named &row, std::u16string_view key) { return compareName(row.name, key) < 0; });
    // lower_bound() gives the first name not less than the one sought, which may be another, so
    // equality is tested. Root 0 is a valid index, hence -1 for none and the wider signed type.
    return it != properties_.end() && compareName(it->name, name) == 0 ? int64_t(it->root) : -1;
}

namespace {

// The root of the row of list (sorted by at-rule and name) for atRule and name, or -1.
int64_t findByRuleAndName(const auto &list, std::u16string_view atRule, std::u16string_view name)
{
    const auto it = std::lower_bound(list.begin(), list.end(), std::pair(atRule, name),
        [](const auto &row, const std::pair<std::u16string_view, std::u16string_view> &key) {
            // The same keys in the same order as byRuleAndName in the constructor; the two must
            // change together.
            const int order = compareName(row.atRule, key.first);
            return order != 0 ? order < 0 : compareName(row.name, key.second) < 0;
        });
    if (it == list.end() || compareName(it->atRule, atRule) != 0 || compareName(it->name, name) != 0)
        return -1;
    return int64_t(it->root);
}

} // namespace

int64_t CssGrammar::descriptor(std::u16string_view atRule, std::u16string_view name) const
{
    return findByRuleAndName(checkedDescriptors_, atRule, name);
}

int64_t CssGrammar::obsolete(std::u16string_view atRule, std::u16string_view name) const
{
    // Rows of properties have an empty at-rule, so an empty atRule finds them by the same search.
    return findByRuleAndName(obsolete_, atRule, name);
}

bool CssGrammar::checksAtRule(std::u16string_view atRule) const
{
    // Searching by at-rule alone works because it is the first sort key; the hit is the first
    // descriptor of that at-rule.
    const auto it = std::lower_bound(checkedDescriptors_.begin(), checkedDescriptors_.end(), atRule,
        [](const Named &row, std::u16string_view key) { return compareName(row.atRule, key) < 0; });
    return it != checkedDescriptors_.end() && compareName(it->atRule, atRule) == 0;
}

bool CssGrammar::knowsAtRule(std::u16string_view atRule) const
{
    const auto it = std::lower_bound(atRules_.begin(), atRules_.end(), atRule,
        [](std::string_view row, std::u16string_view key) { return compareName(row, key) < 0; });
    return it != atRules_.end() && compareName(*it, atRule) == 0;
}

bool CssGrammar::knowsName(std::u16string_view name) const
{
    // Descriptors count even when their values are not checked. Obsolete rows are not consulted,
    // so a name that stands only there is unknown.
    if (property(name) >= 0)
        return true;
    const auto it = std::lower_bound(descriptors_.begin(), descriptors_.end(), name,
        [](std::string_view row, std::u16string_view key) { return compareName(row, key) < 0; });
    return it != descriptors_.end() && compareName(*it, name) == 0;
}

std::vector<std::string_view> CssGrammar::names()
{
    std::vector<std::string_view> all;
    for (const CssGrammarRow &row : kRows) {
        // These are the kinds the constructor files under properties_ and descriptors_, where
        // knowsName() looks; a change there must be made here too. The names come in table order,
        // repeats included.
        if (row.kind == CssGrammarRow::Property || row.kind == CssGrammarRow::Descriptor)
            all.push_back(row.name);
    }
    return all;
}

} // namespace qx::engine
