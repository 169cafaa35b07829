#include "engine/check/html/htmlchecker.h"

#include "engine/check/rules/conformance.h"
#include "engine/check/css/csschecker.h"
#include "engine/check/rules/doctypecheck.h"
#include "engine/check/rules/documentrules.h"
#include "engine/check/rules/elementneeds.h"
#include "engine/check/foreign/foreigncontent.h"
#include "engine/check/foreign/foreigntext.h"
#include "engine/check/html/gumbotree.h"
#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5parser.h"
#include "engine/check/html/html5source.h"
#include "engine/check/script/datascripts.h"
#include "engine/check/script/jschecker.h"
#include "engine/check/memory/largestack.h"
#include "engine/check/html/linkextractor.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/messagesink.h"
#include "engine/check/html/parseerrors.h"
#include "engine/check/rules/placementchecks.h"
#include "engine/check/serverblocks.h"
#include "engine/check/rules/structurechecks.h"
#include "engine/check/textbytes.h"
#include "engine/check/textmap.h"
#include "engine/check/tidy/tidyarena.h"
#include "engine/check/tidy/tidydocument.h"
#include "engine/check/tidy/tidymessages.h"
#include "engine/check/tidy/tidyseverity.h"
#include "engine/check/html/treeparseerrors.h"
#include "engine/check/xhtml/xhtmlcheck.h"
#include "engine/check/xhtml/xhtmltree.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace qx::engine {

namespace {

using namespace std::literals;

constexpr std::u16string_view kTidyFailure = u"The HTML parser could not check this document.";

// libtidy recurses once per nesting level and may nest deeper than the markup
// says (it reopens inline elements), so it always runs on a thread whose stack
// is far larger than any depth it is given can use. Its time grows with the
// square of the depth and of the attributes on one tag; markup past these
// limits, which real pages stay far below, is not handed to it.
constexpr int kMaxNesting = 2000;
constexpr size_t kMaxAttributes = 1000;
constexpr size_t kMaxElements = 2000000;
constexpr size_t kLargeStackBytes = size_t(512) << 20;
// Markup this shallow keeps libtidy within a few hundred kilobytes of stack
// (it reopens inline elements, at most doubling the depth): its page is
// checked on the caller's thread when that one has this much stack left.
constexpr int kShallowNesting = 100;
constexpr size_t kShallowStackRoom = size_t(4) << 20;
// libtidy's tree takes a few times the document's size (real pages 5 to 11
// times, dense markup 30 times); a document that needs more fails cleanly
// instead of taking the machine's memory. Nothing else of the check is held
// while libtidy runs, so its share bounds the peak.
constexpr size_t kTidyBytesPerByte = 8;
constexpr size_t kTidyBaseBytes = size_t(64) << 20;
constexpr unsigned kTidyShowErrors = 1000000; // report every error; the sink caps the count
constexpr size_t kScanFirstBelow = size_t(512) << 10; // units: a small page's tags are scanned once, before libtidy
constexpr size_t kPollBytes = 1 << 16;        // input read between two looks at the check budget

/// Message kind and group of each libtidy report level; dialogue levels are not document messages.
struct LevelRow {
    TidyReportLevel level;
    MessageKind kind;
    uint32_t groupBits;
};
constexpr LevelRow kLevels[] = {
    {TidyInfo, MessageKind::Message, 0},
    {TidyWarning, MessageKind::Warning, 0},
    {TidyAccess, MessageKind::Warning, kGroupAccessibility},
    {TidyError, MessageKind::Error, 0},
    {TidyBadDocument, MessageKind::Error, 0},
    {TidyFatal, MessageKind::Error, 0},
};

// Elements shown in the structure outline; headings and title also show their text.
constexpr std::string_view kOutlineElements[] = {"html", "head", "title", "body", "header", "footer", "nav", "main",
    "section", "article", "aside", "h1", "h2", "h3", "h4", "h5", "h6", "div", "table", "form", "ul", "ol", "dl",
    "iframe", "frameset", "frame", "noframes", "figure", "details", "dialog", "fieldset", "template", "hgroup",
    "address"};
constexpr std::string_view kTextElements[] = {"title", "h1", "h2", "h3", "h4", "h5", "h6"};
constexpr size_t kOutlineTextLength = 120;

// Script types the script check reads; anything else (JSON, templates) is left alone.
constexpr std::u16string_view kModuleType = u"module";
constexpr std::u16string_view kScriptTypes[] = {u"", u"text/javascript", u"application/javascript", kModuleType,
    u"text/ecmascript", u"application/ecmascript", u"application/x-javascript", u"text/x-javascript", u"text/jscript",
    u"text/livescript", u"text/x-ecmascript", u"javascript"};

bool isScriptType(std::u16string_view type)
{
    return std::any_of(std::begin(kScriptTypes), std::end(kScriptTypes),
        [&](std::u16string_view t) { return equalsNoCase(t, type); });
}

/// A TidyBuffer freed on scope exit.
struct OwnedTidyBuffer {
    TidyBuffer buffer;
    OwnedTidyBuffer() { tidyBufInit(&buffer); }
    ~OwnedTidyBuffer() { tidyBufFree(&buffer); }
    OwnedTidyBuffer(const OwnedTidyBuffer &) = delete;
    OwnedTidyBuffer &operator=(const OwnedTidyBuffer &) = delete;
};

// Elements libtidy inserts around content that needs them (a fault of the page).
constexpr std::string_view kContainers[] = {"ul", "ol", "dl", "table", "tr", "tbody", "select", "colgroup", "html"};

/// An element name as libtidy quotes it ("<div>", "</div>", "div") without the marks.
std::string_view bareName(std::string_view quoted)
{
    while (!quoted.empty() && (quoted.front() == '<' || quoted.front() == '/'))
        quoted.remove_prefix(1);
    while (!quoted.empty() && quoted.back() == '>')
        quoted.remove_suffix(1);
    return quoted;
}

/// A report's first three text arguments (element names without their marks).
std::vector<std::string_view> textArguments(TidyMessage message)
{
    std::vector<std::string_view> arguments;
    for (TidyIterator at = tidyGetMessageArguments(message); at && arguments.size() < 3;) {
        TidyMessageArgument argument = tidyGetNextMessageArgument(message, &at);
        if (tidyGetArgType(message, &argument) != tidyFormatType_STRING)
            continue;
        const char *value = tidyGetArgValueString(message, &argument);
        arguments.push_back(bareName(value ? value : ""));
    }
    arguments.resize(3);
    return arguments;
}

/// The engine's text of a report: format with libtidy's text arguments as %1, %2, %3.
std::string reportText(TidyMessage message, const char16_t *format)
{
    std::vector<std::u16string> arguments;
    for (const std::string_view argument : textArguments(message))
        arguments.push_back(utf8ToUtf16(argument));
    std::string text;
    appendUtf8(text, formatText(format, {arguments[0], arguments[1], arguments[2]}));
    return text;
}

/// The element a report names first, without "<", "/" and ">".
std::string_view firstElement(TidyMessage message)
{
    TidyIterator at = tidyGetMessageArguments(message);
    if (!at)
        return {};
    TidyMessageArgument argument = tidyGetNextMessageArgument(message, &at);
    const char *value = tidyGetArgType(message, &argument) == tidyFormatType_STRING
        ? tidyGetArgValueString(message, &argument)
        : nullptr;
    return bareName(value ? value : "");
}

// gumbo 0.10.1 passes over an end tag of these when no such element is open
// or listed: libtidy's stray end tag stands for it.
constexpr std::string_view kFormattingElements[] = {
    "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};
constexpr std::string_view kStrayEndTagKeys[] = {
    "DISCARDING_UNEXPECTED", "UNEXPECTED_ENDTAG", "UNEXPECTED_ENDTAG_ERR", "UNEXPECTED_ENDTAG_IN"};

/// HTML 4.01, XHTML 1.x and older documents follow their own document type's
/// rules; any other document is HTML5.
bool hasLegacyDoctype(std::u16string_view text)
{
    const std::u16string head = lowerAscii(text.substr(0, std::min<size_t>(text.size(), 2048)));
    const size_t doctype = head.find(u"<!doctype");
    if (doctype == std::u16string::npos)
        return false;
    const std::u16string_view declaration =
        std::u16string_view(head).substr(doctype, head.find(u'>', doctype) - doctype);
    for (const std::u16string_view version : {u"html 4", u"xhtml 1", u"html 3", u"html 2"})
        if (declaration.find(version) != std::u16string_view::npos)
            return true;
    return false;
}

template <size_t N> bool inList(const std::string_view (&list)[N], std::string_view name)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool looksLikeXhtml(std::u16string_view text)
{
    const std::u16string_view head = text.substr(0, std::min<size_t>(text.size(), 1024));
    return head.substr(0, 5) == u"<?xml" || head.find(u"DTD XHTML") != std::u16string_view::npos ||
        head.find(u"http://www.w3.org/1999/xhtml") != std::u16string_view::npos;
}

/// libtidy's input: the text's UTF-8 bytes, with a look at the check budget every so often.
/// A CR alone goes to libtidy as LF: both end one line, but libtidy
/// miscounts the columns of the line after a lone CR (it steps back over
/// the byte after the CR and restores a stale column).
struct GuardedInput {
    Utf8Stream bytes;
    TidyReportGuard &guard;
    size_t untilPoll = kPollBytes;

    static int TIDY_CALL getByte(void *data)
    {
        auto *self = static_cast<GuardedInput *>(data);
        if (--self->untilPoll == 0) {
            self->untilPoll = kPollBytes;
            self->guard.poll();
        }
        const int byte = self->bytes.get();
        if (byte == '\r' && self->bytes.peek() != '\n')
            return '\n';
        return byte == Utf8Stream::kEnd ? static_cast<int>(EndOfStream) : byte;
    }
    static void TIDY_CALL ungetByte(void *data, byte)
    {
        static_cast<GuardedInput *>(data)->bytes.unget();
    }
    static Bool TIDY_CALL atEnd(void *data)
    {
        return static_cast<GuardedInput *>(data)->bytes.atEnd() ? yes : no;
    }
};

/// The same bytes as GuardedInput gives, read from a copy made at once: a
/// usual page's bytes cost less made in one pass than one call at a time.
struct GuardedBytes {
    std::string bytes;
    TidyReportGuard &guard;
    const unsigned char *begin = nullptr;
    const unsigned char *next = nullptr;
    const unsigned char *end = nullptr;
    const unsigned char *pollAt = nullptr; ///< the budget is looked at when next reaches it

    GuardedBytes(std::u16string_view text, size_t length, TidyReportGuard &guard)
        : bytes(length, '\0')
        , guard(guard)
    {
        char *out = bytes.data();
        Utf8Stream rest(text);
        for (size_t i = 0; i < text.size();) {
            // Plain ASCII runs are copied as they are; the rest (NUL and
            // lone surrogates as U+FFFD) as Utf8Stream writes it.
            const size_t run = asciiRun(text, i, 1);
            const char16_t *from = text.data() + i;
            for (size_t k = 0; k < run; ++k)
                out[k] = static_cast<char>(from[k]);
            out += run;
            i += run;
            if (i >= text.size())
                break;
            rest.seek(i);
            do
                *out++ = static_cast<char>(rest.get());
            while (!rest.atCharacterStart());
            i = rest.unit();
        }
        begin = next = reinterpret_cast<const unsigned char *>(bytes.data());
        end = reinterpret_cast<const unsigned char *>(out);
        pollAt = begin + std::min(kPollBytes, static_cast<size_t>(end - begin));
    }

    static int TIDY_CALL getByte(void *data)
    {
        auto *self = static_cast<GuardedBytes *>(data);
        if (self->next < self->pollAt && *self->next != '\r')
            return *self->next++;
        return self->getByteAtPoll();
    }
    // Apart from getByte(), which libtidy calls for every byte: with the
    // poll inline, every call saved and restored registers.
    __attribute__((noinline)) int getByteAtPoll()
    {
        if (next >= end)
            return static_cast<int>(EndOfStream);
        if (next >= pollAt) {
            guard.poll();
            pollAt = next + std::min(kPollBytes, static_cast<size_t>(end - next));
        }
        const unsigned char byte = *next++;
        if (byte == '\r' && (next == end || *next != '\n'))
            return '\n';
        return byte;
    }
    static void TIDY_CALL ungetByte(void *data, byte)
    {
        auto *self = static_cast<GuardedBytes *>(data);
        if (self->next > self->begin)
            --self->next;
    }
    static Bool TIDY_CALL atEnd(void *data)
    {
        auto *self = static_cast<GuardedBytes *>(data);
        return self->next >= self->end ? yes : no;
    }
};

class HtmlCheck {
public:
    HtmlCheck(std::u16string_view text, const CheckOptions &options, CheckResult &result, CheckBudget &budget)
        : options_(options)
        , result_(result)
        , budget_(budget)
        , linksOnly_(options.documentKind == kKindLinksOnly)
        , legacy_(hasLegacyDoctype(text))
        , xhtml5_(!linksOnly_ && !legacy_ &&
              (options.xhtml || isXhtmlDocument(text, options.documentName) ||
                  isSvgDocument(text, options.documentName, false)))
        , svg_(xhtml5_ && isSvgDocument(text, options.documentName, true))
        , html5_(!linksOnly_ && !legacy_ && !xhtml5_ && Html5Parser::errorsReadable())
        , doctype_(legacy_ ? declaredDoctype(text) : nullptr)
        , map_(text, false)
        , sink_(options, map_, result.messages)
    {
    }

    void run();

private:
    /// A libtidy report the configuration lets through, as libtidy gave it.
    struct TidyReport {
        MessageKind kind;
        uint32_t groupBits;
        TidyMessageInfo info;
        int line, column;
        std::string text;
        bool unlessParserOnLine; ///< left out when the HTML standard's parser reported on its line
        std::string missing;     ///< the attribute a report of a missing one names
    };

    static Bool TIDY_CALL onMessage(TidyMessage message);
    void keepReport(TidyMessage message);
    bool notAFault(TidyMessage message, const char *key) const;
    /// Whether the "&name" libtidy reports at line and column ends with ";".
    bool endsWithSemicolon(int line, int column) const;
    /// A report of a fault that the check against the page's DTD tells in its own words.
    bool declarationsReport(TidyMessage message, std::string_view key) const;
    void addTidyMessages(const std::vector<int> &parserLines);
    /// The end tags (by their "<") of formatting elements that a start tag of
    /// their name left open before them: the HTML standard's parser finds that
    /// element open, whatever libtidy closed on its way (a block in a "code").
    std::unordered_set<uint32_t> endTagsOfOpenFormattingElements() const;
    /// Whether the tag that a report inside SVG or MathML stands at lacks the attribute it says is missing.
    bool reallyMissing(const TidyReport &report, const ScannedTag *tag) const;
    void tidyPhase();
    void html5Phase();
    /// Parses source with the HTML standard's parser and adds its messages;
    /// false (and nothing added) when a placeholder of source does not hold.
    bool parseHtml5(const Html5Source &source);
    size_t parserMemoryLimit() const;
    bool markupWithinLimits(const MarkupScan &shape);
    const MarkupScan &scan() const { return *scan_; }
    bool runTidy(TidyDoc doc);
    bool tidyCalls(TidyDoc doc, TidyInputSource *input);
    void walkTree(TidyDoc doc);
    std::u16string nodeText(TidyDoc doc, TidyNode node, TidyBuffer &scratch) const;
    void addElementStats();
    void checkEmbedded();
    /// A script's code, or the data it holds.
    void checkScriptElement(const ScannedTag &tag);
    /// The CSS and scripts of SVG style and script elements, as the parser decoded them.
    void checkForeignTexts(std::vector<CheckLink> *links);
    void checkHandlers(const ScannedTag &tag);
    bool isHandler(const ScannedAttribute &attribute) const;
    TextPosition tidyPosition(int line, int column, size_t *offset = nullptr) const;

    const CheckOptions &options_;
    CheckResult &result_;
    CheckBudget &budget_;
    bool linksOnly_;
    bool legacy_;
    bool xhtml5_; // an XHTML document: read as XML, then checked as HTML
    bool svg_;    // an SVG document: read as XML too, then checked as SVG
    bool html5_;  // the HTML standard's parser checks the document
    const DeclaredDoctype *doctype_; // the older document type the page names, when its DTD is known
    TextMap map_;
    std::optional<MarkupScan> scan_; // of a large page made once libtidy has freed its tree
    MessageSink sink_;
    // Filled by tidyPhase(), which runs on another thread while the caller's waits.
    bool tidyFailed_ = false;
    bool tidyStopped_ = false; // cut short: the document is not in a state to release
    bool html5OutOfMemory_ = false;
    TidyReportGuard reportGuard_;
    std::vector<TidyReport> reports_;
    std::unordered_map<std::string, int> treeCounts_;
    std::vector<int> parserLines_; // lines of the HTML standard's parser's messages, sorted
    std::unordered_set<size_t> altOptional_; // text offsets of the img tags that may go without "alt"
    ForeignFindings foreign_;      // of the last parse: where SVG and MathML stand, their style sheets and scripts
};

TextPosition HtmlCheck::tidyPosition(int line, int column, size_t *offset) const
{
    const size_t at = line > 0 ? map_.offsetOfTidyPosition(line, column) : TextMap::npos;
    if (offset)
        *offset = at;
    return at == TextMap::npos ? TextPosition{} : map_.position(at);
}

Bool TIDY_CALL HtmlCheck::onMessage(TidyMessage message)
{
    auto *self = static_cast<HtmlCheck *>(tidyGetAppData(tidyGetMessageDoc(message)));
    try {
        if (self && !self->linksOnly_)
            self->keepReport(message);
    } catch (...) {
        // Out of memory inside a C callback: the message is lost, the check goes on.
    }
    if (self)
        self->reportGuard_.count(); // back into tidyCalls() past the limit
    return no; // never let libtidy print it
}

void HtmlCheck::keepReport(TidyMessage message)
{
    const TidyReportLevel level = tidyGetMessageLevel(message);
    const auto row =
        std::find_if(std::begin(kLevels), std::end(kLevels), [&](const LevelRow &r) { return r.level == level; });
    // Not tidyGetMessageIsMuted(): libtidy 5.6 leaves that flag unset, and nothing is muted here.
    if (row == std::end(kLevels))
        return;
    const char *key = tidyGetMessageKey(message);
    const TidyReportRule *rule = level == TidyAccess ? nullptr : tidyReportRule(key);
    const TidySeverity severity = rule ? (legacy_ ? rule->legacy : rule->html5) : TidySeverity::Warning;
    bool unlessParserOnLine = false;
    if (severity == TidySeverity::Parser && (html5_ || xhtml5_)) {
        unlessParserOnLine = key && inList(kStrayEndTagKeys, key) && inList(kFormattingElements, firstElement(message));
        if (!unlessParserOnLine)
            return;
    }
    if (severity == TidySeverity::Dropped || notAFault(message, key) || (key && declarationsReport(message, key)))
        return;
    if ((html5_ || xhtml5_) && key) {
        const std::vector<std::string_view> arguments = textArguments(message);
        if (conformanceReports(key, arguments[0], arguments[1]))
            return;
    }
    const TidyMessageInfo info = tidyMessageInfo(tidyGetMessageCode(message), key);
    MessageKind kind = !rule ? row->kind : severity == TidySeverity::Warning ? MessageKind::Warning : MessageKind::Error;
    // Filtered and capped as they arrive: a huge page can make millions of reports.
    if (reports_.size() > kMaxMessages || !sink_.accept(info.id, kind))
        return;
    std::string text;
    if (rule && rule->text) {
        text = reportText(message, rule->text);
    } else if (const char *libtidyText = tidyGetMessageDefault(message)) {
        text = libtidyText;
    }
    std::string missing;
    if (key && std::string_view(key) == "MISSING_ATTRIBUTE")
        missing = textArguments(message)[1];
    reports_.push_back({kind, row->groupBits, info, tidyGetMessageLine(message), tidyGetMessageColumn(message),
        std::move(text), unlessParserOnLine, std::move(missing)});
}

bool HtmlCheck::declarationsReport(TidyMessage message, std::string_view key) const
{
    if (!doctype_)
        return false;
    static constexpr std::string_view kDeclarationKeys[] = {"UNKNOWN_ELEMENT", "PROPRIETARY_ELEMENT",
        "ELEMENT_VERS_MISMATCH_ERROR", "ELEMENT_VERS_MISMATCH_WARN", "OBSOLETE_ELEMENT", "REMOVED_HTML5",
        "PROPRIETARY_ATTRIBUTE", "MISMATCHED_ATTRIBUTE_ERROR", "MISMATCHED_ATTRIBUTE_WARN", "ATTRIBUTE_IS_NOT_ALLOWED",
        "MISSING_ATTRIBUTE"};
    if (inList(kDeclarationKeys, key))
        return true;
    // A value of an attribute the DTD does not have: that it stands there at all is the fault.
    if (key != "BAD_ATTRIBUTE_VALUE" && key != "BAD_ATTRIBUTE_VALUE_REPLACED")
        return false;
    const std::vector<std::string_view> arguments = textArguments(message);
    return !doctypeDeclares(*doctype_, arguments[0], arguments[1]);
}

bool HtmlCheck::notAFault(TidyMessage message, const char *key) const
{
    const std::string_view name = key ? key : "";
    if (xhtml5_ && name == "MISSING_DOCTYPE")
        return true; // optional in the XML syntax
    if (html5_ && name == "UNKNOWN_ENTITY")
        return !endsWithSemicolon(tidyGetMessageLine(message), tidyGetMessageColumn(message));
    // No document type requires it; libtidy asks for it wherever it takes the
    // page for an older one, as an HTML5 page with an XHTML namespace.
    if (name == "MISSING_ATTRIBUTE") {
        const std::vector<std::string_view> arguments = textArguments(message);
        if (arguments[0] == "table" && arguments[1] == "summary")
            return true;
    }
    if (name != "TOO_MANY_ELEMENTS" && name != "INSERTING_TAG")
        return false;
    const std::string_view element = firstElement(message);
    // A second title: the own check reports it where it stands, not at "<head>".
    if (name == "TOO_MANY_ELEMENTS")
        return element == "title";
    // libtidy reopens inline elements after a block: a repair of a fault it
    // reported already. A missing list or table container is a fault of its own.
    return std::find(std::begin(kContainers), std::end(kContainers), element) == std::end(kContainers);
}

bool HtmlCheck::endsWithSemicolon(int line, int column) const
{
    // HTML reads "&name" that no character reference matches as text: only
    // an unknown name ended by ";" is a fault ("?a=1&display=x" is valid).
    size_t at = TextMap::npos;
    tidyPosition(line, column, &at);
    const std::u16string_view text = map_.text();
    if (at == TextMap::npos || at >= text.size() || text[at] != u'&')
        return true;
    ++at;
    while (at < text.size() && text[at] < 0x80 && std::isalnum(static_cast<unsigned char>(text[at])))
        ++at;
    return at < text.size() && text[at] == u';';
}

// SVG and MathML are not libtidy's to judge, nor the HTML they let in: libtidy reads it as theirs and takes
// each attribute of it for unknown. Only an attribute it misses that an HTML tag there lacks is a fault.
bool HtmlCheck::reallyMissing(const TidyReport &report, const ScannedTag *tag) const
{
    return tag && !report.missing.empty() && !scan().find(*tag, utf8ToUtf16(report.missing));
}

std::unordered_set<uint32_t> HtmlCheck::endTagsOfOpenFormattingElements() const
{
    std::unordered_set<uint32_t> found;
    std::array<int, std::size(kFormattingElements)> open{};
    for (const ScannedTag &tag : scan().tags()) {
        const std::u16string_view name = scan().name(tag);
        const auto which = std::find_if(std::begin(kFormattingElements), std::end(kFormattingElements),
            [&](std::string_view element) {
                return name.size() == element.size() &&
                    std::equal(name.begin(), name.end(), element.begin(),
                        [](char16_t a, char b) { return lowerAscii(a) == static_cast<char16_t>(b); });
            });
        if (which == std::end(kFormattingElements))
            continue;
        int &count = open[static_cast<size_t>(which - std::begin(kFormattingElements))];
        if (!tag.isEnd) {
            ++count; // "<b/>" opens a "b" as well
        } else if (count > 0) {
            --count;
            found.insert(tag.begin);
        }
    }
    return found;
}

void HtmlCheck::addTidyMessages(const std::vector<int> &parserLines)
{
    const bool anyStray =
        std::any_of(reports_.begin(), reports_.end(), [](const TidyReport &r) { return r.unlessParserOnLine; });
    const std::unordered_set<uint32_t> openEnds =
        anyStray ? endTagsOfOpenFormattingElements() : std::unordered_set<uint32_t>();
    // libtidy may say one thing twice at one place, under two of its keys
    // (an attribute it knows of no version, and of none of this element's).
    std::set<std::tuple<int, int, std::string_view>> said;
    for (const TidyReport &report : reports_) {
        if (report.unlessParserOnLine && std::binary_search(parserLines.begin(), parserLines.end(), report.line))
            continue;
        if (!said.emplace(report.line, report.column, report.text).second)
            continue;
        CheckMessage out;
        out.kind = report.kind;
        out.id = report.info.id;
        size_t offset = TextMap::npos;
        const TextPosition at = tidyPosition(report.line, report.column, &offset);
        const ScannedTag *tag = offset == TextMap::npos ? nullptr : scan().tagAt(offset);
        if (report.unlessParserOnLine && tag && openEnds.count(tag->begin))
            continue;
        if (report.missing == "alt" && tag && altOptional_.count(tag->begin))
            continue;
        // A drawing is libtidy's to judge only in the HTML its svg lets in: not in its XML declaration or
        // document type, nor, below another root, anywhere.
        if (svg_ && (offset == TextMap::npos || !foreign_.inRoot(offset)))
            continue;
        if (offset != TextMap::npos && foreign_.inRoot(offset) &&
            (foreign_.holds(offset) || !reallyMissing(report, tag)))
            continue;
        out.line = at.line;
        out.character = at.character;
        if (tag)
            out.span = static_cast<int>(tag->end - tag->begin);
        out.text = utf8ToUtf16(report.text);
        out.exactText = out.text;
        out.category = report.info.category;
        out.groupBits = report.groupBits | (report.info.accessibility ? kGroupAccessibility : 0);
        sink_.add(std::move(out));
    }
    reports_.clear();
}

bool HtmlCheck::runTidy(TidyDoc doc)
{
    tidySetAppData(doc, this);
    tidySetMessageCallback(doc, &HtmlCheck::onMessage);
    tidyOptSetInt(doc, TidyTabSize, 1);
    tidyOptSetBool(doc, TidyKeepTabs, yes);
    tidyOptSetBool(doc, TidyMark, no);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, yes);
    tidyOptSetInt(doc, TidyShowErrors, kTidyShowErrors);
    tidySetInCharEncoding(doc, "utf8");
    // An HTML page stays HTML with the XHTML namespace or "xml:lang" on its
    // elements, which libtidy takes for XHTML otherwise: its comments, for
    // one, could then not hold "--".
    if (!legacy_ && !xhtml5_)
        tidyOptSetBool(doc, TidyHtmlOut, yes);
    else if (options_.xhtml || looksLikeXhtml(map_.text()))
        tidyOptSetBool(doc, TidyXhtmlOut, yes);
    if (options_.accessibility && !linksOnly_)
        tidyOptSetInt(
            doc, TidyAccessibilityCheckLevel, static_cast<ulong>(std::clamp(options_.accessibilityLevel, 1, 3)));
    OwnedTidyBuffer errors; // keeps stray libtidy output off stderr
    tidySetErrorBuffer(doc, &errors.buffer);
    reportGuard_.limit = tidyReportLimit(map_.utf8Length());
    reportGuard_.budget = &budget_;
    TidyInputSource source;
    // libtidy reads UTF-8 faster than UTF-16, even with the encoding on the
    // way. A large page is encoded as read, so it is not copied once more.
    if (map_.text().size() < kScanFirstBelow) {
        GuardedBytes input(map_.text(), map_.utf8Length(), reportGuard_);
        tidyInitSource(&source, &input, &GuardedBytes::getByte, &GuardedBytes::ungetByte, &GuardedBytes::atEnd);
        return tidyCalls(doc, &source);
    }
    GuardedInput input{Utf8Stream(map_.text()), reportGuard_};
    tidyInitSource(&source, &input, &GuardedInput::getByte, &GuardedInput::ungetByte, &GuardedInput::atEnd);
    return tidyCalls(doc, &source);
}

// Holds no object with a destructor: a stopped run jumps back into it.
bool HtmlCheck::tidyCalls(TidyDoc doc, TidyInputSource *input)
{
    if (setjmp(reportGuard_.stop) != 0) {
        tidyStopped_ = true;
        return false;
    }
    reportGuard_.armed = true;
    bool ok = tidyParseSource(doc, input) >= 0;
    reportGuard_.poll();
    if (ok && !linksOnly_) {
        ok = tidyCleanAndRepair(doc) >= 0;
        reportGuard_.poll();
        ok = ok && tidyRunDiagnostics(doc) >= 0;
    }
    reportGuard_.armed = false;
    return ok;
}

/// The node after at in a depth-first walk of root's subtree, without
/// recursion; null at the subtree's end.
TidyNode nextInSubtree(TidyNode at, TidyNode root)
{
    if (TidyNode child = tidyGetChild(at))
        return child;
    while (at && at != root && !tidyGetNext(at))
        at = tidyGetParent(at);
    return (at && at != root) ? tidyGetNext(at) : nullptr;
}

std::u16string HtmlCheck::nodeText(TidyDoc doc, TidyNode node, TidyBuffer &scratch) const
{
    std::string bytes;
    for (TidyNode at = tidyGetChild(node); at && bytes.size() < kOutlineTextLength * 3;
         at = nextInSubtree(at, node)) {
        if (tidyNodeGetType(at) != TidyNode_Text)
            continue;
        tidyBufClear(&scratch);
        if (tidyNodeGetValue(doc, at, &scratch) && scratch.bp)
            bytes.append(reinterpret_cast<const char *>(scratch.bp), scratch.size).push_back(' ');
    }
    std::u16string text = collapseSpace(utf8ToUtf16(bytes));
    if (text.size() > kOutlineTextLength) {
        text.resize(kOutlineTextLength);
        text += u"...";
    }
    return text;
}

bool isOutlineElement(std::string_view name)
{
    static const std::unordered_set<std::string_view> names(std::begin(kOutlineElements), std::end(kOutlineElements));
    return names.count(name) != 0;
}

/// What a walk of libtidy's tree asks of element names, asked once per tag
/// id: a known element's id stands for its name (libtidy reads names in
/// lower case), so only unknown elements (id 0) are looked up each time.
class ElementNames {
public:
    /// name is the node's, may be null.
    bool isOutline(TidyNode node, const char *name)
    {
        if (!name)
            return false;
        const TidyTagId id = tidyNodeGetId(node);
        if (id <= TidyTag_UNKNOWN || id >= N_TIDY_TAGS)
            return isOutlineElement(name);
        int8_t &known = outline_[id];
        if (known < 0)
            known = isOutlineElement(name) ? 1 : 0;
        return known != 0;
    }

    /// The count of the node's name in counts (made at the name's first element).
    int &count(TidyNode node, const char *name, std::unordered_map<std::string_view, int> &counts)
    {
        const TidyTagId id = tidyNodeGetId(node);
        if (id <= TidyTag_UNKNOWN || id >= N_TIDY_TAGS)
            return counts[name ? name : ""];
        int *&slot = counts_[id];
        if (!slot)
            slot = &counts[name ? name : ""]; // stays put: an unordered_map never moves its values
        return *slot;
    }

private:
    std::array<int8_t, N_TIDY_TAGS> outline_ = filled(int8_t(-1));
    std::array<int *, N_TIDY_TAGS> counts_{};

    static std::array<int8_t, N_TIDY_TAGS> filled(int8_t value)
    {
        std::array<int8_t, N_TIDY_TAGS> a;
        a.fill(value);
        return a;
    }
};

/// Elements below root that the structure outline shows.
size_t countOutlineElements(TidyNode root, ElementNames &names, CheckBudget &budget)
{
    size_t count = 0;
    for (TidyNode at = tidyGetChild(root); at && !budget.spend(CheckBudget::kTagUnits); at = nextInSubtree(at, root)) {
        const TidyNodeType type = tidyNodeGetType(at);
        if (type != TidyNode_Start && type != TidyNode_StartEnd)
            continue;
        count += names.isOutline(at, tidyNodeGetName(at)) ? 1 : 0;
    }
    return count;
}

void HtmlCheck::walkTree(TidyDoc doc)
{
    OwnedTidyBuffer scratch;
    std::unordered_map<std::string_view, int> counts; // names point into libtidy's document
    ElementNames names;
    // libtidy puts a drawing in the body of an html it implies: the drawing has neither.
    TidyNode body = svg_ ? tidyGetBody(doc) : nullptr;
    TidyNode root = body ? body : tidyGetRoot(doc);
    // Sized first on a large page: grown while libtidy's tree is held, the
    // outline's copies took up to three times its size beside the tree. A
    // page scanned before libtidy is too small for that to matter.
    if (!linksOnly_ && !scan_)
        result_.structure.reserve(result_.structure.size() + countOutlineElements(root, names, budget_));
    int depth = 0;           // outline depth of the current node's children
    std::vector<bool> shown; // per open ancestor: did it add an outline level
    for (TidyNode at = tidyGetChild(root); at && !budget_.spend(CheckBudget::kTagUnits);) {
        bool addsLevel = false;
        const TidyNodeType type = tidyNodeGetType(at);
        if (type == TidyNode_Start || type == TidyNode_StartEnd) {
            const char *rawName = tidyNodeGetName(at);
            ++names.count(at, rawName, counts);
            if (!linksOnly_ && names.isOutline(at, rawName)) {
                const std::string_view name = rawName ? rawName : "";
                StructureLine line;
                std::u16string &out = line.text; // appended in place: a temporary per piece cost more than the walk
                out += u'<';
                out += utf8ToUtf16(name);
                for (TidyAttr attr = tidyAttrFirst(at); attr; attr = tidyAttrNext(attr)) {
                    const char *attrName = tidyAttrName(attr);
                    const char *value = tidyAttrValue(attr);
                    if (attrName && value &&
                        (std::string_view(attrName) == "id" || std::string_view(attrName) == "class")) {
                        out += u' ';
                        out += utf8ToUtf16(attrName);
                        out += u"=\""sv;
                        out += utf8ToUtf16(value);
                        out += u'"';
                    }
                }
                out += u'>';
                if (inList(kTextElements, name)) {
                    const std::u16string text = nodeText(doc, at, scratch.buffer);
                    if (!text.empty()) {
                        out += u' ';
                        out += text;
                    }
                }
                const TextPosition position =
                    tidyPosition(static_cast<int>(tidyNodeLine(at)), static_cast<int>(tidyNodeColumn(at)));
                line.line = position.line;
                line.character = position.character;
                line.depth = depth;
                result_.structure.push_back(std::move(line));
                addsLevel = true;
            }
        }
        if (TidyNode child = tidyGetChild(at)) {
            shown.push_back(addsLevel);
            depth += addsLevel ? 1 : 0;
            at = child;
            continue;
        }
        while (at && !tidyGetNext(at)) {
            at = tidyGetParent(at);
            if (!at || at == root || shown.empty()) {
                at = nullptr;
                break;
            }
            depth -= shown.back() ? 1 : 0;
            shown.pop_back();
        }
        at = at ? tidyGetNext(at) : nullptr;
    }
    for (const auto &[name, count] : counts)
        treeCounts_.emplace(std::string(name), count);
}

void HtmlCheck::addElementStats()
{
    // Names as written, without case: lowered once, at the first tag of each.
    // The short names seen last stand in front of the map.
    std::unordered_map<std::u16string_view, size_t, NameHashNoCase, NameEqualNoCase> index;
    struct Recent {
        uint64_t key = 0;
        size_t stat = 0;
    };
    std::array<Recent, 64> recent{};
    for (const ScannedTag &tag : scan().tags()) {
        if (budget_.spend(CheckBudget::kTagUnits))
            break;
        const std::u16string_view written = scan().name(tag);
        const uint64_t key = packNameNoCase(written);
        Recent &slot = recent[(key * 0x9E3779B97F4A7C15ull) >> 58];
        size_t at = slot.stat;
        if (key == 0 || slot.key != key) {
            auto [it, added] = index.try_emplace(written, result_.elements.size());
            if (added) {
                ElementStat stat;
                stat.name = lowerAscii(written);
                result_.elements.push_back(std::move(stat));
            }
            at = it->second;
            if (key != 0)
                slot = {key, at};
        }
        ElementStat &stat = result_.elements[at];
        if (tag.isEnd) {
            ++stat.endTags;
            continue;
        }
        if (stat.startTags++ == 0) {
            const TextPosition position = map_.position(tag.begin);
            stat.firstLine = position.line;
            stat.firstCharacter = position.character;
        }
    }
    for (ElementStat &stat : result_.elements) {
        std::string name;
        appendUtf8(name, stat.name);
        const auto it = treeCounts_.find(name);
        stat.count = it != treeCounts_.end() ? it->second : stat.startTags;
        if (it != treeCounts_.end())
            treeCounts_.erase(it);
    }
    // Elements only the parser added (html, head, body when left out).
    for (const auto &[name, count] : treeCounts_) {
        ElementStat stat;
        stat.name = utf8ToUtf16(name);
        stat.count = count;
        result_.elements.push_back(std::move(stat));
    }
}

void HtmlCheck::checkHandlers(const ScannedTag &tag)
{
    for (auto *a = scan().attributesBegin(tag), *end = scan().attributesEnd(tag); a != end; ++a)
        if (isHandler(*a))
            checkEventHandler(sink_, a->valueBegin, a->valueEnd);
}

bool HtmlCheck::isHandler(const ScannedAttribute &attribute) const
{
    const std::u16string_view name = scan().attributeName(attribute);
    return attribute.hasValue && name.size() > 2 && equalsNoCase(name.substr(0, 2), u"on"sv);
}

void HtmlCheck::checkScriptElement(const ScannedTag &tag)
{
    const ScannedAttribute *type = scan().find(tag, u"type"sv);
    const std::u16string_view typeText = type ? trimAscii(scan().attributeValue(*type)) : std::u16string_view();
    // XHTML pages wrap scripts in a CDATA section.
    const std::u16string_view body = scan().rawText(tag);
    size_t begin = scan().rawTextBegin(tag), end = scan().rawTextEnd(tag);
    const std::u16string_view trimmed = trimAscii(body);
    if (trimmed.substr(0, 9) == u"<![CDATA["sv) {
        begin += static_cast<size_t>(trimmed.data() - body.data()) + 9;
        if (trimmed.size() >= 12 && trimmed.substr(trimmed.size() - 3) == u"]]>"sv)
            end = static_cast<size_t>(trimmed.data() - map_.text().data()) + trimmed.size() - 3;
    }
    end = std::max(begin, end);
    // Data must be there to be data; an empty script of code is no fault.
    if (DataScript kind; dataScriptKind(typeText, kind)) {
        checkDataScript(sink_, begin, end, kind);
        return;
    }
    const ScriptGoal goal = equalsNoCase(typeText, kModuleType) ? ScriptGoal::Module : ScriptGoal::Classic;
    if (end > begin && isScriptType(typeText))
        checkJavaScript(sink_, begin, end, goal);
}

void HtmlCheck::checkEmbedded()
{
    auto *links = &result_.links;
    for (const ScannedTag &tag : scan().tags()) {
        if (budget_.spend(CheckBudget::kTagUnits))
            return;
        if (tag.isEnd)
            continue;
        const std::u16string_view name = scan().name(tag);
        // One look at the attributes: the first style attribute, and whether any is an event handler.
        const ScannedAttribute *style = nullptr;
        bool handlers = false;
        for (auto *a = scan().attributesBegin(tag), *end = scan().attributesEnd(tag); a != end; ++a) {
            if (!style && equalsNoCase(scan().attributeName(*a), u"style"sv))
                style = a;
            handlers = handlers || isHandler(*a);
        }
        // An SVG style or script element is read from the parser's tree.
        const bool foreign = !foreign_.ranges.empty() && foreign_.holds(tag.begin);
        if (options_.cssChecking || linksOnly_) {
            if (style && style->hasValue)
                checkCss(sink_, style->valueBegin, style->valueEnd, CssSource::Declarations, links, &budget_);
            if (!foreign && equalsNoCase(name, u"style"sv) && scan().rawTextEnd(tag) > scan().rawTextBegin(tag))
                checkCss(
                    sink_, scan().rawTextBegin(tag), scan().rawTextEnd(tag), CssSource::StyleSheet, links, &budget_);
        }
        if (linksOnly_)
            continue;
        if (handlers)
            checkHandlers(tag);
        if (!foreign && equalsNoCase(name, u"script"sv) && tag.hasRawText)
            checkScriptElement(tag);
    }
    checkForeignTexts(links);
}

void HtmlCheck::checkForeignTexts(std::vector<CheckLink> *links)
{
    for (const ForeignText &text : foreign_.texts) {
        if (budget_.exhausted())
            return;
        if (!text.script && (options_.cssChecking || linksOnly_))
            checkForeignText(sink_, text, links, [&](MessageSink &inner, std::vector<CheckLink> *innerLinks) {
                checkCss(inner, 0, text.text.size(), CssSource::StyleSheet, innerLinks, &budget_);
            });
        if (text.script && !linksOnly_ && isScriptType(trimAscii(text.type))) {
            const ScriptGoal goal =
                equalsNoCase(trimAscii(text.type), kModuleType) ? ScriptGoal::Module : ScriptGoal::Classic;
            checkForeignText(sink_, text, nullptr, [&](MessageSink &inner, std::vector<CheckLink> *) {
                checkJavaScript(inner, 0, text.text.size(), goal);
            });
        }
    }
}

size_t HtmlCheck::parserMemoryLimit() const
{
    return options_.markupMemoryLimit ? options_.markupMemoryLimit
                                      : std::max(kTidyBaseBytes, kTidyBytesPerByte * map_.utf8Length());
}

void HtmlCheck::tidyPhase()
{
    // Every block of the document comes from the arena, which frees them at
    // once: libtidy's own release, node by node, cost as much as a tenth of
    // the parse (and a run cut short leaves a document it cannot release).
    TidyArena arena;
    arena.setGuard(&reportGuard_);
    arena.setLimit(parserMemoryLimit());
    const TidyDoc doc = createTidyDocument(arena.allocator());
    tidyFailed_ = !doc || !runTidy(doc);
    if (!tidyFailed_ && !tidyStopped_)
        walkTree(doc);
}

// Runs once libtidy's tree is gone, so the two trees never take memory together.
void HtmlCheck::html5Phase()
{
    if ((!html5_ && !xhtml5_) || tidyStopped_ || budget_.exhausted())
        return;
    // Server code is not the parser's to read; blanked, it leaves every place as it was.
    const std::optional<std::u16string> blanked = blankServerBlocks(map_.text());
    const std::u16string_view text = blanked ? std::u16string_view(*blanked) : map_.text();
    if (xhtml5_) {
        const Html5Source source = Html5Source::whole(text);
        Html5Messages found(&sink_);
        checkXhtml(source, map_.text(), options_.byteOrderMark, svg_ ? XmlRoot::Svg : XmlRoot::Html, found, &budget_,
            &foreign_);
        parserLines_ = found.flush(source, map_.text(), sink_, &budget_);
        return;
    }
    // The skeleton first; the whole text when one of its runs may have had a message.
    if (options_.html5Skeleton && parseHtml5(Html5Source::skeleton(text, &budget_)))
        return;
    if (!budget_.exhausted())
        parseHtml5(Html5Source::whole(text));
}

bool HtmlCheck::parseHtml5(const Html5Source &source)
{
    if (budget_.exhausted())
        return true; // a skeleton cut short is not parsed
    const Html5Parser parser(source.bytes(), parserMemoryLimit(), &budget_);
    html5OutOfMemory_ = parser.outcome() == Html5Parser::Outcome::OutOfMemory;
    foreign_ = {};
    if (parser.outcome() != Html5Parser::Outcome::Parsed)
        return true;
    for (size_t i = 0; i < parser.errorCount(); ++i)
        if (source.placeholderHolding(parser.error(i).position.offset))
            return false;
    Html5Messages found(&sink_);
    collectParseErrors(parser, source.bytes(), found, &budget_);
    checkForeignContent(parser.document(), source, false, found, foreign_, &budget_);
    if (!checkConformance(parser.document(), source, options_.byteOrderMark, found, &budget_) && !budget_.exhausted())
        return false;
    if (!checkDocumentRules(parser.document(), source, map_.text(), found, &budget_) && !budget_.exhausted())
        return false;
    collectTreeParseErrors(parser.document(), source.bytes(), found, &budget_);
    checkPlacement(parser.document(), source.bytes(), found, &budget_);
    parserLines_ = found.flush(source, map_.text(), sink_, &budget_);
    // libtidy asks every img for "alt"; the exceptions need the tree, looked
    // at only when libtidy did ask.
    altOptional_.clear();
    const bool altAsked =
        std::any_of(reports_.begin(), reports_.end(), [](const TidyReport &r) { return r.missing == "alt"; });
    if (budget_.exhausted() || !altAsked)
        return true;
    forEachElement(parser.document(), [&](const GumboNode *node, unsigned) {
        const GumboElement &element = node->v.element;
        if (element.tag == GUMBO_TAG_IMG && element.tag_namespace == GUMBO_NAMESPACE_HTML &&
            element.original_tag.length > 0 && !gumbo_get_attribute(&element.attributes, "alt") &&
            imageMayLackAlt(*node))
            altOptional_.insert(source.unitOf(element.start_pos.offset));
        return true;
    });
    return true;
}

bool HtmlCheck::markupWithinLimits(const MarkupScan &shape)
{
    if (shape.maxDepth() > kMaxNesting) {
        sink_.add(OwnMessage::NestingTooDeep, 0, 0, {toDecimal(kMaxNesting)});
        return false;
    }
    if (shape.maxAttributes() > kMaxAttributes) {
        const size_t tag = shape.firstTagOver();
        sink_.add(OwnMessage::TooManyAttributes, tag == MarkupScan::npos ? 0 : tag, 0,
            {toDecimal(static_cast<long long>(kMaxAttributes))});
        return false;
    }
    if (shape.startTags() > kMaxElements) {
        sink_.add(OwnMessage::TooManyElements, 0, 0, {toDecimal(static_cast<long long>(kMaxElements))});
        return false;
    }
    return true;
}

void HtmlCheck::run()
{
    // A large page is only measured first: its tags would take memory beside libtidy's tree.
    bool withinLimits = false;
    int depth = 0;
    if (map_.text().size() < kScanFirstBelow) {
        scan_.emplace(map_.text(), MarkupScan::Measure{kMaxAttributes, true}, &budget_);
        withinLimits = markupWithinLimits(*scan_);
        depth = scan_->maxDepth();
    } else {
        const MarkupScan shape(map_.text(), MarkupScan::Measure{kMaxAttributes, false, kMaxNesting}, &budget_);
        withinLimits = markupWithinLimits(shape);
        depth = shape.maxDepth();
    }
    const size_t room = depth <= kShallowNesting ? kShallowStackRoom : SIZE_MAX;
    if (withinLimits && !budget_.exhausted() && !runWithStackRoom(room, kLargeStackBytes, [this] {
            tidyPhase();
            html5Phase();
        }))
        tidyFailed_ = true;
    // A parser past its share stops there: what it found stands, with a word on why the rest is missing.
    if (reportGuard_.outOfMemory || html5OutOfMemory_)
        result_.messages.push_back(unplacedMessage(
            OwnMessage::CheckOutOfMemory, {toDecimal(static_cast<long long>((parserMemoryLimit() + (size_t(1) << 20) - 1) >> 20))}));
    else if (reportGuard_.endless)
        result_.messages.push_back(unplacedMessage(OwnMessage::ParserReportsWithoutEnd));
    if (!scan_)
        scan_.emplace(map_.text(), &budget_); // after a stop, libtidy's messages go without their spans
    addTidyMessages(parserLines_);
    if (budget_.exhausted())
        return; // what was found so far is the result
    if (tidyFailed_ && !reportGuard_.outOfMemory && !reportGuard_.endless) {
        result_.failed = true;
        result_.failureText = kTidyFailure;
    }
    extractLinks(scan(), map_, result_, &budget_);
    if (linksOnly_)
        sink_.mute();
    else
        checkStructure(scan(), sink_, &budget_);
    if (doctype_ && !linksOnly_)
        checkDeclarations(scan(), *doctype_, sink_, &budget_);
    checkTextCharacters(map_.text(), options_.bytesEscaped, sink_);
    checkEmbedded();
    addElementStats();
}

} // namespace

void checkHtml(std::u16string_view text, const CheckOptions &options, CheckResult &result, CheckBudget &budget)
{
    HtmlCheck(text, options, result, budget).run();
}

} // namespace qx::engine
