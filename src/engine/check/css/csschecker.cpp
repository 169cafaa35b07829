#include "engine/check/css/csschecker.h"

#include "engine/check/css/csschars.h"
#include "engine/check/css/cssselectors.h"
#include "engine/check/css/cssvalueform.h"
#include "engine/check/css/cssvaluematcher.h"
#include "engine/check/memory/largeallocator.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/values/mediaqueries.h"
#include "engine/check/values/valuetext.h"
#include "engine/check/values/valuetokens.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace qx::engine {

namespace {

constexpr size_t kQuoteLength = 60; // longest piece of CSS quoted in a message

constexpr std::array<std::u16string_view, 10> kRuleListAtRules{u"media", u"supports", u"document", u"-moz-document",
    u"layer", u"container", u"scope", u"starting-style", u"keyframes", u"-webkit-keyframes"};

// The group rules that, nested in a style rule, hold its declarations too.
constexpr std::array<std::u16string_view, 6> kNestedGroupRules{
    u"media", u"supports", u"layer", u"container", u"scope", u"starting-style"};

// The blocks of @font-feature-values, whose declarations name the author's
// own feature values ("nice-style: 12").
constexpr std::array<std::u16string_view, 7> kFeatureValueBlocks{u"stylistic", u"historical-forms", u"styleset",
    u"character-variant", u"swash", u"ornaments", u"annotation"};

// The one at-rule whose block takes properties beside its descriptors; in
// the other at-rules whose descriptors are checked, other names do nothing.
constexpr std::u16string_view kAtRuleWithProperties = u"@page";

bool isOneOf(std::u16string_view word, const auto &list)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

constexpr std::u16string_view kUrlLinkType = u"style url";
constexpr std::u16string_view kImportLinkType = u"style @import";

using css::isNameChar;

std::u16string quote(std::u16string_view text)
{
    std::u16string out = collapseSpace(text);
    if (out.size() > kQuoteLength) {
        out.resize(kQuoteLength);
        out += u"...";
    }
    return out;
}

// The property names of one block, kept as places in the checked text and
// compared without ASCII case: a hostile block of distinct vendor
// properties holds millions, so no name is copied and a lookup touches one
// slot of a flat table.
class PropertyNames {
public:
    // False when the name was there already.
    bool insert(std::u16string_view name)
    {
        if ((count_ + 1) * 4 > slots_.size() * 3)
            grow();
        const uint32_t hash = hashOf(name);
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot &slot = slots_[i];
            if (!slot.data) {
                slot = {name.data(), hash, uint32_t(name.size())};
                ++count_;
                return true;
            }
            if (slot.hash == hash && qx::support::ascii::equalsNoCase(slot.view(), name))
                return false;
        }
    }

private:
    struct Slot {
        const char16_t *data = nullptr;
        uint32_t hash = 0;
        uint32_t size = 0;
        std::u16string_view view() const { return {data, size}; }
    };

    static uint32_t hashOf(std::u16string_view name)
    {
        uint64_t h = 14695981039346656037ull;
        for (const char16_t c : name)
            h = (h ^ lowerAscii(c)) * 1099511628211ull;
        return uint32_t(h ^ (h >> 32));
    }
    void grow()
    {
        Table old(std::max<size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot &slot : old) {
            if (!slot.data)
                continue;
            size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].data)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }

    // Tables of millions of names are mapped with huge pages: faulting in
    // fresh 4 KB pages took longer than filling them.
    using Table = std::vector<Slot, LargeAllocator<Slot>>;
    Table slots_;
    size_t count_ = 0;
};

struct Declaration {
    std::u16string_view name, value;
};

// The property without a vendor's prefix ("-webkit-x" is x).
std::u16string_view unprefixed(std::u16string_view name)
{
    if (name.size() < 2 || name[0] != u'-' || name[1] == u'-')
        return name;
    const size_t dash = name.find(u'-', 1);
    return dash == std::u16string_view::npos ? name : name.substr(dash + 1);
}

// The declarations of one property that stand one after the other in a
// block, its vendors' forms among them ("-webkit-x: a; x: a; -webkit-x: b;
// x: b"): a fallback and the value it falls back from. Only the last of
// each name is kept, and a few names at most.
class DeclarationRun {
public:
    /// The declaration of the same name earlier in the run, if any; d
    /// joins the run, or starts a new one when it sets another property.
    std::optional<Declaration> follow(const Declaration &d)
    {
        if (size_ > 0 && !equalsNoCase(unprefixed(items_[0].name), unprefixed(d.name)))
            size_ = 0;
        for (size_t i = 0; i < size_; ++i) {
            if (equalsNoCase(items_[i].name, d.name))
                return std::exchange(items_[i], d);
        }
        if (size_ == items_.size())
            size_ = 0; // a hostile run of vendors' names: start again
        items_[size_++] = d;
        return std::nullopt;
    }
    void clear() { size_ = 0; }

private:
    std::array<Declaration, 8> items_{};
    size_t size_ = 0;
};

// The CSS-wide keywords, which no author's name may be.
constexpr std::string_view kCssWideKeywords[] = {"inherit", "initial", "unset", "revert", "revert-layer", "default"};

bool isOwnName(const ValueToken &t)
{
    return t.kind == ValueToken::Ident && !qx::engine::isOneOf(kCssWideKeywords, t.text);
}

/// "Found “x” where <expected> should be." of tokens[at], or past the last
/// token "It ends where <expected> should follow."
std::u16string foundToken(std::string_view text, const std::vector<ValueToken> &t, size_t at,
    std::u16string_view expected)
{
    if (at >= t.size())
        return u"It ends where " + std::u16string(expected) + u" should follow.";
    return u"Found " + quotedText(text.substr(t[at].begin, t[at].end - t[at].begin)) + u" where " +
        std::u16string(expected) + u" should be.";
}

/// The index after the layer name at tokens[at] ("a" or "a.b", no space at
/// the dots); at when there is none.
size_t layerNameEnd(const std::vector<ValueToken> &t, size_t at)
{
    if (at >= t.size() || !isOwnName(t[at]))
        return at;
    size_t i = at + 1;
    while (i + 1 < t.size() && t[i].kind == ValueToken::Delim && t[i].text == "." && t[i - 1].end == t[i].begin &&
        t[i].end == t[i + 1].begin && isOwnName(t[i + 1]))
        i += 2;
    return i;
}

/// Why the prelude of @layer is wrong: a comma-separated list of layer
/// names, or with a block one name at most.
std::u16string layerFault(std::string_view prelude, const std::vector<ValueToken> &t, bool block)
{
    if (t.empty())
        return block ? std::u16string() : u"@layer without a block names one or more layers.";
    for (size_t i = 0;;) {
        const size_t end = layerNameEnd(t, i);
        if (end == i)
            return foundToken(prelude, t, i, u"a layer name");
        if (end == t.size())
            return {};
        if (block)
            return u"@layer with a block names one layer at most.";
        if (t[end].kind != ValueToken::Comma)
            return foundToken(prelude, t, end, u"a comma between layer names");
        if (end + 1 == t.size())
            return foundToken(prelude, t, end + 1, u"a layer name");
        i = end + 1;
    }
}

// The at-rules whose preludes are checked.
constexpr std::array<std::u16string_view, 4> kPreludesChecked{
    u"@layer", u"@property", u"@keyframes", u"@-webkit-keyframes"};

/// Why the prelude of an at-rule of kPreludesChecked is wrong, empty when it
/// is fine. block: the rule has a block.
std::u16string preludeFault(std::u16string_view atRule, std::string_view prelude, bool block)
{
    const std::vector<ValueToken> t = valueTokens(prelude);
    if (atRule == u"@layer")
        return layerFault(prelude, t, block);
    if (atRule == u"@property") {
        if (t.size() != 1 || t[0].kind != ValueToken::Ident || !t[0].text.starts_with("--"))
            return u"It names the custom property it registers, such as \u201C--angle\u201D.";
        return {};
    }
    if (t.size() != 1 ||
        !(t[0].kind == ValueToken::String || (isOwnName(t[0]) && !support::ascii::equalsNoCase(t[0].text, "none"))))
        return u"It names the animation with one name of the author's own or a string.";
    return {};
}

// The at-rules whose preludes are media or container queries.
constexpr std::array<std::u16string_view, 3> kQueriedAtRules{u"@media", u"@container", u"@import"};

/// Why a keyframe's selector is wrong: a comma-separated list of "from",
/// "to" and percentages, these after a timeline range name or not.
std::u16string keyframeSelectorFault(std::string_view prelude)
{
    static constexpr std::string_view kRanges[] = {
        "cover", "contain", "entry", "exit", "entry-crossing", "exit-crossing"};
    const std::vector<ValueToken> t = valueTokens(prelude);
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i].kind == ValueToken::Ident && qx::engine::isOneOf(kRanges, t[i].text))
            ++i;
        const bool ok = i < t.size() &&
            ((t[i].kind == ValueToken::Percentage && t[i].number >= 0 && t[i].number <= 100) ||
                (t[i].kind == ValueToken::Ident && (i == 0 || t[i - 1].kind == ValueToken::Comma) &&
                    (support::ascii::equalsNoCase(t[i].text, "from") ||
                        support::ascii::equalsNoCase(t[i].text, "to"))));
        if (!ok)
            return foundToken(prelude, t, i, u"\u201Cfrom\u201D, \u201Cto\u201D or a percentage from 0% to 100%");
        if (++i == t.size())
            return {};
        if (t[i].kind != ValueToken::Comma)
            return foundToken(prelude, t, i, u"a comma");
    }
    return {};
}

// The descriptors a @property needs, and whether its syntax is "*".
constexpr unsigned char kSyntax = 1, kInherits = 2, kInitialValue = 4, kUniversal = 8;

unsigned char registrationBits(std::u16string_view name, std::u16string_view value)
{
    if (name == u"syntax")
        return kSyntax | (value == u"'*'" || value == u"\"*\"" ? kUniversal : 0);
    if (name == u"inherits")
        return kInherits;
    return name == u"initial-value" ? kInitialValue : 0;
}

class CssChecker {
public:
    CssChecker(MessageSink &sink, size_t begin, size_t end, CssSource source, std::vector<CheckLink> *links,
        CheckBudget *budget)
        : sink_(sink)
        , text_(sink.map().text())
        , begin_(begin)
        , end_(std::min(end, text_.size()))
        , inline_(source == CssSource::Declarations)
        , links_(links)
        , budget_(budget)
    {
        blocks_.emplace_back(begin, inline_, inline_);
    }

    void run();

private:
    struct Block {
        Block(size_t openAt, bool holdsDeclarations, bool checksValues, bool styleRule = false,
            std::u16string descriptorsOf = {})
            : open(openAt)
            , declarations(holdsDeclarations)
            , values(checksValues)
            , style(styleRule)
            , atRule(std::move(descriptorsOf))
        {
        }
        /// In an at-rule such as @font-face, which takes its descriptors only.
        bool descriptorsOnly() const { return !atRule.empty() && atRule != kAtRuleWithProperties; }
        size_t open;
        bool declarations;
        bool values;                    ///< values are checked (not in @font-feature-values or an unknown at-rule)
        bool style = false;             ///< a style rule, or a group rule nested in one: holds declarations
        bool ownNames = false;          ///< the declarations set names of the author's, not properties
        bool keyframes = false;         ///< @keyframes: its rules' preludes are keyframe selectors
        size_t ruleAt = 0;              ///< where the at-rule begins
        unsigned char registered = 0;   ///< @property: the descriptors it needs that it has (kSyntax...)
        std::u16string atRule;          ///< whose descriptors' grammar the values follow ("@font-face"), or none
        PropertyNames seen;             ///< property names set in this block
        DeclarationRun run;             ///< the declarations just before, for fallbacks
    };
    struct Open {
        char16_t bracket;
        size_t at;
        bool inIf = false; ///< inside if(), whose conditions and values ";" separates
    };

    void startToken(size_t at);
    void endSegment(size_t at, char16_t why);
    void openBlock(size_t at, std::u16string_view prelude);
    void openBracket(char16_t bracket, size_t at);
    void closeValueBlock();
    void reportUnclosed(const Open &bracket);
    bool opensValueBlock() const;
    void endDeclaration(size_t at);
    void checkAtRule(size_t at, char16_t why);
    void checkQueries(std::u16string_view atRule, size_t from, size_t at);
    /// The prelude text_[from, at) of atRule (lower case), or of a keyframe when atRule is empty.
    void checkPrelude(std::u16string_view atRule, size_t from, size_t at, bool block);
    void checkRegistration(const Block &block);
    /// The selectors of a style rule; nested: in another style rule, so they may be relative.
    void checkSelectors(std::u16string_view prelude, bool nested);
    void checkValue(std::u16string_view name, std::u16string_view lowerName, std::u16string_view value);
    void closeBrackets();
    void addLink(size_t at, std::u16string_view url, bool import);
    size_t skipString(size_t at);
    size_t skipName(size_t at) const;
    size_t skipUrl(size_t at);

    MessageSink &sink_;
    std::u16string_view text_;
    size_t begin_, end_;
    bool inline_;
    std::vector<CheckLink> *links_;
    CheckBudget *budget_;
    std::vector<Block> blocks_;
    std::vector<Open> brackets_;
    size_t valueBlocks_ = 0; ///< "{" among brackets_: {} blocks in a value
    bool ruleSeen_ = false;  ///< a rule that an @import may not follow
    CssValueMatcher values_;
    size_t segment_ = std::u16string_view::npos; ///< first token of the current segment
    bool bracketFault_ = false;                  ///< a bracket of the segment was reported
    size_t colon_ = std::u16string_view::npos;   ///< first ":" of the segment at bracket depth 0
    bool valueSeen_ = false;                     ///< a token after that colon
    bool valueBlockSeen_ = false;                ///< a {} block after that colon, outside brackets
    enum class PendingLink { None, Url, Import };
    PendingLink pending_ = PendingLink::None; ///< the next string is the URL of url( or @import
};

void CssChecker::startToken(size_t at)
{
    if (segment_ == std::u16string_view::npos) {
        segment_ = at;
        if (!blocks_.back().declarations && text_.substr(at, 7) == u"@import")
            pending_ = PendingLink::Import;
    } else if (colon_ != std::u16string_view::npos) {
        valueSeen_ = true;
    }
}

void CssChecker::addLink(size_t at, std::u16string_view url, bool import)
{
    if (!links_)
        return;
    CheckLink link;
    link.url = std::u16string(trimAscii(url));
    link.type = import ? kImportLinkType : kUrlLinkType;
    link.flags = import ? kLinkStyleSheet : 0;
    const TextPosition position = sink_.map().position(at);
    link.line = position.line;
    link.character = position.character;
    links_->push_back(std::move(link));
}

size_t CssChecker::skipString(size_t at)
{
    const char16_t quoteChar = text_[at];
    size_t i = at + 1;
    while (i < end_) {
        const char16_t c = text_[i];
        if (c == u'\\') {
            i += (i + 2 < end_ && text_[i + 1] == u'\r' && text_[i + 2] == u'\n') ? 3 : 2;
            continue;
        }
        if (c == quoteChar) {
            if (pending_ != PendingLink::None)
                addLink(at + 1, text_.substr(at + 1, i - at - 1), pending_ == PendingLink::Import);
            pending_ = PendingLink::None;
            return i + 1;
        }
        if (c == u'\n' || c == u'\r' || c == u'\f')
            break;
        ++i;
    }
    sink_.add(OwnMessage::CssUnterminatedString, at, static_cast<int>(std::min(i, end_) - at));
    return std::min(i, end_);
}

size_t CssChecker::skipName(size_t at) const
{
    size_t i = at;
    while (i < end_) {
        if (text_[i] == u'\\' && i + 1 < end_) {
            i += 2;
        } else if (inline_ && text_[i] == u'&') {
            // A character reference in an attribute is one character of the value.
            size_t j = i + 1;
            while (j < end_ && j - i < 12 && (isNameChar(text_[j]) || text_[j] == u'#'))
                ++j;
            i = (j < end_ && text_[j] == u';') ? j + 1 : i + 1;
        } else if (isNameChar(text_[i])) {
            ++i;
        } else {
            break;
        }
    }
    return std::max(i, at + 1);
}

size_t CssChecker::skipUrl(size_t at)
{
    // at: just after "url("; an unquoted URL runs to ")" and never over a line or "}".
    size_t close = at;
    while (
        close < end_ && text_[close] != u')' && text_[close] != u'}' && text_[close] != u'\n' && text_[close] != u'\r')
        ++close;
    if (close >= end_ || text_[close] != u')') {
        sink_.add(OwnMessage::CssUnterminatedUrl, at - 4, 4);
        return close;
    }
    addLink(at, text_.substr(at, close - at), pending_ == PendingLink::Import);
    pending_ = PendingLink::None;
    return close + 1;
}

void CssChecker::reportUnclosed(const Open &bracket)
{
    const char16_t open[2] = {bracket.bracket, 0};
    const std::u16string_view close = bracket.bracket == u'(' ? u")" : bracket.bracket == u'[' ? u"]" : u"}";
    sink_.add(OwnMessage::CssMissingClose, bracket.at, 1, {open, close});
    bracketFault_ = true;
}

// One message for the outermost bracket left open: the ones inside it are
// the same fault, and a hostile run of them would flood the results.
void CssChecker::closeBrackets()
{
    reportUnclosed(brackets_.front());
    brackets_.clear();
    valueBlocks_ = 0;
}

void CssChecker::openBracket(char16_t bracket, size_t at)
{
    startToken(at);
    const bool inIf = (!brackets_.empty() && brackets_.back().inIf) ||
        (bracket == u'(' && at >= begin_ + 2 && equalsNoCase(text_.substr(at - 2, 2), u"if") &&
            (at == begin_ + 2 || !isNameChar(text_[at - 3])));
    if (bracket == u'{' && brackets_.empty())
        valueBlockSeen_ = true;
    brackets_.push_back({bracket, at, inIf});
    if (bracket == u'{')
        ++valueBlocks_;
}

// "}" closes the innermost {} block of a value; the brackets left open
// inside it are one fault.
void CssChecker::closeValueBlock()
{
    size_t brace = brackets_.size() - 1;
    while (brackets_[brace].bracket != u'{')
        --brace;
    if (brace + 1 < brackets_.size() && !bracketFault_)
        reportUnclosed(brackets_[brace + 1]);
    brackets_.resize(brace);
    --valueBlocks_;
}

void CssChecker::endDeclaration(size_t at)
{
    Block &block = blocks_.back();
    const std::u16string_view declaration = trimAscii(text_.substr(segment_, at - segment_));
    if (declaration.empty())
        return;
    if (declaration.front() == u'@' || colon_ == std::u16string_view::npos)
        block.run.clear(); // a rule, or what was meant as another declaration, stands between
    if (declaration.front() == u'@')
        return;
    if (colon_ == std::u16string_view::npos) {
        sink_.add(OwnMessage::CssMissingColon, segment_, static_cast<int>(declaration.size()), {quote(declaration)});
        return;
    }
    const std::u16string_view name = trimAscii(text_.substr(segment_, colon_ - segment_));
    std::u16string_view value = trimAscii(text_.substr(colon_ + 1, at - colon_ - 1));
    const size_t bang = value.rfind(u'!');
    if (bang != std::u16string_view::npos && equalsNoCase(trimAscii(value.substr(bang + 1)), u"important"))
        value = trimAscii(value.substr(0, bang));
    const std::optional<Declaration> previous = block.run.follow({name, value});
    if (name.size() >= 2 && name.substr(0, 2) == u"--")
        return; // custom property
    if (!valueSeen_) {
        sink_.add(OwnMessage::CssMissingValue, segment_, static_cast<int>(name.size()), {quote(name)});
        return;
    }
    const bool vendor = name.size() > 1 && name.front() == u'-';
    const std::u16string lowerName = lowerAscii(name);
    if (!vendor && block.descriptorsOnly() && CssGrammar::instance().descriptor(block.atRule, lowerName) < 0 &&
        CssGrammar::instance().obsolete(block.atRule, lowerName) < 0) {
        sink_.add(OwnMessage::CssNotADescriptor, segment_, static_cast<int>(name.size()), {quote(name), block.atRule});
        return;
    }
    // A style rule takes properties only: an at-rule's descriptor
    // (unicode-range, syntax) does nothing there.
    const bool propertiesOnly = block.atRule.empty() && (block.style || inline_);
    const bool known = propertiesOnly ? CssGrammar::instance().property(lowerName) >= 0 : isKnownCssProperty(lowerName);
    if (!vendor && !block.ownNames && !known) {
        sink_.add(OwnMessage::CssUnknownProperty, segment_, static_cast<int>(name.size()), {quote(name)});
        return;
    }
    // A repeat right after the first in another form is a fallback for
    // browsers that do not read the second.
    const bool fallback = previous && !sameCssValueForm(previous->value, value);
    if (!block.seen.insert(name) && !fallback)
        sink_.add(OwnMessage::CssDuplicateProperty, segment_, static_cast<int>(name.size()), {quote(name)});
    if (block.values && !vendor && !bracketFault_)
        checkValue(name, lowerName, value);
    if (block.atRule == u"@property")
        block.registered |= registrationBits(lowerName, value);
}

// A registration lacking syntax or inherits, or an initial value when its
// syntax is not the universal "*", is dropped.
void CssChecker::checkRegistration(const Block &block)
{
    const unsigned char needed = kSyntax | kInherits | (block.registered & kUniversal ? 0 : kInitialValue);
    for (const auto &[bit, name] : {std::pair{kSyntax, u"syntax"}, std::pair{kInherits, u"inherits"},
             std::pair{kInitialValue, u"initial-value"}}) {
        if ((needed & bit) && !(block.registered & bit)) {
            const std::u16string_view rule = trimAscii(text_.substr(block.ruleAt, block.open - block.ruleAt));
            sink_.add(
                OwnMessage::CssMissingDescriptor, block.ruleAt, static_cast<int>(rule.size()), {quote(rule), name});
            return;
        }
    }
}

void CssChecker::checkValue(std::u16string_view name, std::u16string_view lowerName, std::u16string_view value)
{
    const std::u16string_view atRule = blocks_.back().atRule;
    const CssValueVerdict verdict =
        atRule.empty() ? values_.check(lowerName, value) : values_.checkDescriptor(atRule, lowerName, value);
    budgetSpent(budget_, verdict.steps * CheckBudget::kTagUnits);
    if (verdict.fault == CssValueFault::None)
        return;
    static constexpr OwnMessage kMessages[] = {OwnMessage::CssValueInvalid, OwnMessage::CssValueInvalid,
        OwnMessage::CssValueUnknownKeyword, OwnMessage::CssValueMissingUnit, OwnMessage::CssValueTooMany,
        OwnMessage::CssValueBadColour, OwnMessage::CssValueOutOfRange, OwnMessage::CssValueNotChecked,
        OwnMessage::CssValueReservedWord, OwnMessage::CssValueBadFeatureTag, OwnMessage::CssValueBadLanguageTag,
        OwnMessage::CssValueBadAreaRow, OwnMessage::CssValueUnevenAreaRows, OwnMessage::CssValueAreaNotRectangle,
        OwnMessage::CssValueBadPathData, OwnMessage::CssValueObsolete};
    static_assert(std::size(kMessages) == size_t(CssValueFault::Obsolete) + 1);
    const size_t start = size_t(value.data() - text_.data());
    if (verdict.fault == CssValueFault::Obsolete && !atRule.empty() &&
        CssGrammar::instance().obsolete(atRule, lowerName) >= 0) {
        sink_.add(OwnMessage::CssObsoleteDescriptor, segment_, static_cast<int>(name.size()), {quote(name), atRule});
        return;
    }
    sink_.add(kMessages[size_t(verdict.fault)], start, static_cast<int>(value.size()),
        {quote(name), quote(value), quote(value.substr(verdict.at, verdict.length))});
}

// A "{" right after a declaration's colon begins a {} block of its value
// ("width: { a: b }"), and so does every later one of that value; after
// anything else it begins a nested rule ("a:hover {"). A custom property's
// value may hold blocks anywhere ("--x: a {b} c"): a name that begins with
// "--" always makes a declaration. So does a property whose colon nothing
// follows that could begin a pseudo-class ("width: 1px {"), as no selector
// reads so: its value is one value however many blocks it holds.
bool CssChecker::opensValueBlock() const
{
    if (!blocks_.back().declarations || colon_ == std::u16string_view::npos)
        return false;
    if (!valueSeen_ || valueBlockSeen_)
        return true;
    const std::u16string_view name = trimAscii(text_.substr(segment_, colon_ - segment_));
    if (skipName(segment_) != segment_ + name.size())
        return false; // more than one name before the colon: a selector
    if (name.starts_with(u"--"))
        return true;
    const char16_t next = colon_ + 1 < end_ ? text_[colon_ + 1] : u' ';
    if (css::isNameStart(next) || next == u'-' || next == u'\\' || next == u':')
        return false;
    return CssGrammar::instance().knowsName(lowerAscii(name));
}

void CssChecker::openBlock(size_t at, std::u16string_view prelude)
{
    Block &parent = blocks_.back();
    parent.run.clear(); // a declaration after the rule does not follow the ones before it
    if (prelude.empty() || prelude.front() != u'@') {
        ruleSeen_ = true;
        if (parent.keyframes)
            checkPrelude({}, segment_ == std::u16string_view::npos ? at : segment_, at, true);
        else if (parent.style || !parent.declarations)
            checkSelectors(prelude, parent.style);
        blocks_.emplace_back(at, true, true, true);
        return;
    }
    const size_t nameEnd = skipName(segment_ + 1);
    const std::u16string name = lowerAscii(text_.substr(segment_ + 1, nameEnd - segment_ - 1));
    if (isOneOf(name, kRuleListAtRules)) {
        // In a style rule a group rule holds declarations and rules alike.
        const bool nested = parent.style && isOneOf(name, kNestedGroupRules);
        const bool values = nested && parent.values; // parent is gone once the block is added
        blocks_.emplace_back(at, nested, values, nested).keyframes = name.ends_with(u"keyframes");
        return;
    }
    if (isOneOf(name, kFeatureValueBlocks)) {
        blocks_.emplace_back(at, true, false).ownNames = true;
        return;
    }
    std::u16string atRule = u"@" + name;
    if (CssGrammar::instance().checksAtRule(atRule))
        blocks_.emplace_back(at, true, true, false, std::move(atRule)).ruleAt = segment_;
    else
        blocks_.emplace_back(at, true, false);
}

// An at-rule no standard defines is dropped with its block; a vendor's own
// ("@-moz-document") is left alone. An @import after any other rule but
// @charset and @layer statements is dropped too.
void CssChecker::checkAtRule(size_t at, char16_t why)
{
    const size_t nameEnd = std::min(skipName(segment_ + 1), at);
    const std::u16string_view name = text_.substr(segment_, nameEnd - segment_);
    const std::u16string lowerName = lowerAscii(name);
    if (!(name.size() > 2 && name[1] == u'-') && !CssGrammar::instance().knowsAtRule(lowerName)) {
        sink_.add(OwnMessage::CssUnknownAtRule, segment_, static_cast<int>(name.size()), {quote(name)});
        return;
    }
    if (isOneOf(lowerName, kQueriedAtRules))
        checkQueries(lowerName, nameEnd, at);
    checkPrelude(lowerName, nameEnd, at, why == u'{');
    if (lowerName == u"@import") {
        if (ruleSeen_ || blocks_.size() > 1 || inline_)
            sink_.add(OwnMessage::CssImportNotFirst, segment_, static_cast<int>(name.size()));
        return;
    }
    if (lowerName != u"@charset" && !(lowerName == u"@layer" && why != u'{'))
        ruleSeen_ = true;
}

// Where the media query list of an @import's prelude begins, in bytes:
// after its URL, "layer" or layer() and supports(). npos when there is none.
size_t importMediaStart(const std::string &prelude, const std::vector<ValueToken> &tokens)
{
    size_t i = 0;
    if (i < tokens.size() && tokens[i].kind == ValueToken::String)
        ++i;
    else if (i < tokens.size() && tokens[i].kind == ValueToken::Function && equalsNoCase(tokens[i].text, "url"))
        i = blockEnd(tokens, i);
    else
        return std::string::npos; // no URL: the rule is dropped anyway
    if (i < tokens.size() && equalsNoCase(tokens[i].text, "layer") &&
        (tokens[i].kind == ValueToken::Ident || tokens[i].kind == ValueToken::Function))
        i = tokens[i].kind == ValueToken::Ident ? i + 1 : blockEnd(tokens, i);
    if (i < tokens.size() && tokens[i].kind == ValueToken::Function && equalsNoCase(tokens[i].text, "supports"))
        i = blockEnd(tokens, i);
    return i < tokens.size() ? tokens[i].begin : prelude.size();
}

void CssChecker::checkPrelude(std::u16string_view atRule, size_t from, size_t at, bool block)
{
    if (bracketFault_ || (!atRule.empty() && !isOneOf(atRule, kPreludesChecked)))
        return; // keyframe selectors come with an empty atRule
    const std::u16string_view prelude = trimAscii(text_.substr(from, at - from));
    std::string utf8;
    appendUtf8(utf8, prelude);
    const std::u16string why = atRule.empty() ? keyframeSelectorFault(utf8) : preludeFault(atRule, utf8, block);
    if (why.empty())
        return;
    const size_t start = prelude.empty() ? segment_ : size_t(prelude.data() - text_.data());
    sink_.add(OwnMessage::CssBadPrelude, start, static_cast<int>(std::max<size_t>(prelude.size(), 1)),
        {quote(prelude), atRule.empty() ? std::u16string_view(u"a keyframe") : atRule, why});
}

void CssChecker::checkSelectors(std::u16string_view prelude, bool nested)
{
    if (prelude.empty() || bracketFault_)
        return;
    const SelectorFault fault = selectorFault(prelude, nested);
    const size_t at = size_t(prelude.data() - text_.data()) + fault.at;
    const int length = static_cast<int>(std::max<size_t>(fault.length, 1));
    if (fault.kind == SelectorFault::UnknownPseudo)
        sink_.add(OwnMessage::CssUnknownPseudo, at, length, {prelude.substr(fault.at, fault.length), quote(prelude)});
    else if (fault.kind == SelectorFault::Structure)
        sink_.add(OwnMessage::CssBadSelector, at, length, {quote(prelude), fault.why});
}

// A media query list the browser cannot read is "not all": the rule never
// applies. A container query is a media condition after an optional name.
void CssChecker::checkQueries(std::u16string_view atRule, size_t from, size_t at)
{
    const std::u16string_view prelude = trimAscii(text_.substr(from, at - from));
    if (prelude.empty() || bracketFault_)
        return; // a bracket left open was said already
    std::string utf8;
    appendUtf8(utf8, prelude);
    const std::vector<ValueToken> tokens = valueTokens(utf8);
    size_t start = 0;
    std::u16string why;
    if (atRule == u"@container") {
        const size_t first = !tokens.empty() && tokens[0].kind == ValueToken::Ident &&
                !equalsNoCase(tokens[0].text, "not") ? 1 : 0;
        if (first < tokens.size())
            why = mediaConditionFault(utf8, tokens, first, tokens.size());
    } else {
        start = atRule == u"@import" ? importMediaStart(utf8, tokens) : 0;
        if (start != std::string::npos && start < utf8.size())
            why = mediaQueryListFault(std::string_view(utf8).substr(start));
    }
    if (why.empty())
        return;
    const std::u16string_view list = prelude.substr(utf8ToUtf16(std::string_view(utf8).substr(0, start)).size());
    sink_.add(OwnMessage::CssBadMediaQuery, size_t(list.data() - text_.data()), static_cast<int>(list.size()),
        {quote(list), atRule, why});
}

void CssChecker::endSegment(size_t at, char16_t why)
{
    if (!brackets_.empty())
        closeBrackets();
    const bool declarations = blocks_.back().declarations;
    if (segment_ != std::u16string_view::npos) {
        const std::u16string_view prelude = trimAscii(text_.substr(segment_, at - segment_));
        if (!prelude.empty() && prelude.front() == u'@')
            checkAtRule(at, why);
        if (why == u'{') {
            openBlock(at, prelude);
        } else if (declarations) {
            endDeclaration(at);
        } else if (!prelude.empty() && prelude.front() != u'@') {
            sink_.add(
                OwnMessage::CssSelectorWithoutBlock, segment_, static_cast<int>(prelude.size()), {quote(prelude)});
        }
    } else if (why == u'{') {
        openBlock(at, {});
    }
    segment_ = colon_ = std::u16string_view::npos;
    valueSeen_ = valueBlockSeen_ = false;
    bracketFault_ = false;
    pending_ = PendingLink::None;
    if (why == u'}') {
        if (blocks_.size() > 1 && blocks_.back().atRule == u"@property")
            checkRegistration(blocks_.back());
        if (blocks_.size() > 1)
            blocks_.pop_back();
        else
            sink_.add(OwnMessage::CssUnexpectedCloseBrace, at, 1);
    }
}

void CssChecker::run()
{
    size_t i = begin_;
    size_t spent = i; // the text before this is paid for
    while (i < end_) {
        if (budgetSpent(budget_, i - spent + 1))
            return; // no word on what was left open: the rest was not read
        spent = i;
        const char16_t c = text_[i];
        if (isAsciiWhiteSpace(c)) {
            ++i;
        } else if (c == u'/' && i + 1 < end_ && text_[i + 1] == u'*') {
            const size_t close = text_.find(u"*/", i + 2);
            if (close == std::u16string_view::npos || close + 2 > end_) {
                sink_.add(OwnMessage::CssUnterminatedComment, i, 2);
                i = end_;
            } else {
                i = close + 2;
            }
        } else if (text_.substr(i, 4) == u"<!--" || text_.substr(i, 9) == u"<![CDATA[") {
            i += text_[i + 1] == u'!' && text_[i + 2] == u'[' ? 9 : 4;
        } else if (text_.substr(i, 3) == u"-->" || text_.substr(i, 3) == u"]]>") {
            i += 3;
        } else if (c == u'"' || c == u'\'') {
            startToken(i);
            i = skipString(i);
        } else if (c == u';' && !brackets_.empty() && brackets_.back().inIf) {
            startToken(i);
            ++i;
        } else if ((c == u'}' || c == u';') && valueBlocks_ > 0) {
            startToken(i);
            if (c == u'}')
                closeValueBlock();
            ++i;
        } else if (c == u'(' || c == u'[' || (c == u'{' && (!brackets_.empty() || opensValueBlock()))) {
            // A {} block inside brackets, or as a declaration's value, is part of what they hold.
            openBracket(c, i);
            ++i;
        } else if (c == u'{' || c == u'}' || c == u';') {
            endSegment(i, c);
            ++i;
        } else if (c == u')' || c == u']') {
            startToken(i);
            const char16_t open = c == u')' ? u'(' : u'[';
            if (!brackets_.empty() && brackets_.back().bracket == open) {
                brackets_.pop_back();
            } else if (!bracketFault_) {
                const char16_t closeText[2] = {c, 0}, openText[2] = {open, 0};
                sink_.add(OwnMessage::CssUnexpectedClose, i, 1, {closeText, openText});
                bracketFault_ = true; // the segment's other strays are the same fault
            }
            ++i;
        } else if (c == u':' && brackets_.empty() && colon_ == std::u16string_view::npos) {
            startToken(i);
            colon_ = i;
            ++i;
        } else if (isNameChar(c) || c == u'\\' || (inline_ && c == u'&')) {
            startToken(i);
            const size_t nameEnd = skipName(i);
            if (nameEnd - i == 3 && nameEnd < end_ && text_[nameEnd] == u'(' &&
                equalsNoCase(text_.substr(i, 3), u"url")) {
                size_t j = nameEnd + 1;
                while (j < end_ && isAsciiWhiteSpace(text_[j]))
                    ++j;
                if (j < end_ && text_[j] != u'"' && text_[j] != u'\'') {
                    i = skipUrl(nameEnd + 1);
                    continue;
                }
                if (pending_ == PendingLink::None)
                    pending_ = PendingLink::Url;
            }
            i = nameEnd;
        } else {
            startToken(i);
            ++i;
        }
    }
    endSegment(end_, 0);
    // The outermost block left open: the blocks inside it are the same fault.
    if (blocks_.size() > 1)
        sink_.add(OwnMessage::CssMissingCloseBrace, blocks_[1].open, 1);
}

} // namespace

void checkCss(MessageSink &sink, size_t begin, size_t end, CssSource source, std::vector<CheckLink> *links,
    CheckBudget *budget)
{
    CssChecker(sink, begin, end, source, links, budget).run();
}

} // namespace qx::engine
