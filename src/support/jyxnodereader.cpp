/*
 * The XML node file reader: a line-oriented recursive descent over a
 * FileStoreW and its cursor. It keeps text as it stands (white space and
 * line structure included), decodes character references in text and
 * attribute values, and stops at the first structural problem with a
 * numbered message and a negative result; what was read before stays in the
 * tree. An attribute name followed by the end of the tag or by the next name
 * is an attribute without a value, the form the writer gives one.
 */
#include "support/jyxnodeclassw.h"

#include "support/texttests.h"

#include <utility>
#include <vector>

namespace {

namespace code {
constexpr int32_t childFailed = 2002071604;
constexpr int32_t endTagLt = 2002071600;
constexpr int32_t endTagSlash = 2002071601;
constexpr int32_t misplacedEndTag = 2002071602;
constexpr int32_t endTagGt = 2002071603;
constexpr int32_t unclosedElement = 2004120704;
constexpr int32_t missingEquals = 2004120705;
constexpr int32_t missingGtAfterSlash = 2004120703;
constexpr int32_t unclosedComment = 2004120900;
constexpr int32_t unclosedCData = 2004120901;
constexpr int32_t errorLoadingChild = 2004120702;
} // namespace code

namespace msg {
constexpr char16_t prefix[] = u"JyxNodeClassW::loadNodeTree(): ";
constexpr char16_t childFailed[] = u"JyxNodeClassW::loadNodeTree(): failed for a child node";
constexpr char16_t endTagLt[] = u"JyxNodeClassW::loadNodeTree(): '<' for end tag not found where expected";
constexpr char16_t endTagSlash[] = u"JyxNodeClassW::loadNodeTree(): '/' for end tag not found where expected";
constexpr char16_t endTagGt[] = u"JyxNodeClassW::loadNodeTree(): '>' for end tag not found where expected";
constexpr char16_t unclosedComment[] = u"JyxNodeClassW::loadNodeTree(): missing '-->' after '<!--'";
constexpr char16_t unclosedCData[] = u"JyxNodeClassW::loadNodeTree(): missing ']]>' after '<![CDATA['";
constexpr char16_t errorLoadingChild[] = u"loadNodeTreeAsChildren(): error loading child";
constexpr char16_t tooDeep[] = u"JyxNodeClassW::loadNodeTree(): elements nested too deeply near/on line ";
constexpr char16_t nearLine[] = u" near/on line ";
} // namespace msg

// Joins the pieces of a message: texts as they are, numbers in decimal.
class Message {
public:
    Message &operator<<(const char16_t *text)
    {
        m_text.append(text);
        return *this;
    }
    Message &operator<<(std::u16string_view text)
    {
        m_text.append(text.data(), int(text.size()));
        return *this;
    }
    Message &operator<<(int32_t number)
    {
        m_text.append(StrStoreW(number));
        return *this;
    }
    const char16_t *text() const { return m_text.getString(); }

private:
    StrStoreW m_text{u""};
};

// Whether ch, after an attribute name, makes it a bare name without '='.
bool followsBareName(char16_t ch) { return ch == u'>' || ch == u'/' || isXmlNameStartChar(ch); }

} // namespace

// A tree keeps one string per name, value and text and one array per
// element's attributes and children, all read once and rarely changed: they
// are built in the scratch first and then made with exact sizes, one
// allocation each.
struct JyxNodeClassW::ReadScratch {
    StrStoreW token;
    StrStoreExW declaration;
    StrStoreExW text;
    // The attributes of the start tag being read (the name first).
    std::vector<std::unique_ptr<JyxNodeAttributeStoreW>> attributes;
    // The children read so far of every open element, innermost last.
    std::vector<std::unique_ptr<JyxNodeClassW>> children;
    // A child that read nothing (an end tag ahead), used for the next one.
    std::unique_ptr<JyxNodeClassW> spare;
};

int JyxNodeClassW::loadNodeTreeFromFile(const char16_t *fileName, uint32_t flags)
{
    FileStoreW source;
    if (source.loadFile(fileName, "rb", -1, FileStoreW::kLoadDeclaredCharset) != 1) {
        // The store's reason is the only one the caller can show.
        if (const ErrorStoreW *errors = source.getErrors())
            addErrors(*errors);
        return kReadCannotOpen;
    }
    return loadNodeTree(source, flags | kLoadFromStart);
}

int JyxNodeClassW::loadNodeTree(FileStoreW &source, uint32_t flags)
{
    if (flags & kLoadAsChildren)
        return loadNodeTreeAsChildren(source, flags);
    ReadScratch scratch;
    return readNode(source, flags, 0, scratch);
}

int JyxNodeClassW::loadNodeTreeAsChildren(FileStoreW &source, uint32_t flags)
{
    m_errors.reset();
    ReadScratch scratch;
    uint32_t childFlags = flags & (kLoadFromStart | kLoadDropText | kLoadDropBlankText);
    for (;;) {
        JyxNodeClassW *child = appendChild(std::make_unique<JyxNodeClassW>());
        const int result = child->readNode(source, childFlags, 0, scratch);
        childFlags &= ~kLoadFromStart;
        if (result == kReadNode) {
            if (child->m_kind == kKindDiscarded)
                removeChild(child);
            continue;
        }
        if (result == kReadEndTagAhead || result < 0) {
            if (child->m_errors)
                addErrors(*child->m_errors);
            addError(code::errorLoadingChild, msg::errorLoadingChild);
        }
        // A failed element that holds children stays as a partial tree.
        if (!(result < 0 && child->getChildCount() > 0))
            removeChild(child);
        return result;
    }
}

int JyxNodeClassW::readNode(FileStoreW &source, uint32_t flags, int depth, ReadScratch &scratch)
{
    m_errors.reset();
    if (flags & kLoadFromStart) {
        source.setCursor(1, 1);
        if (source.skipWhiteSpace() == 0 && source.matchesAt(u"<?xml", 0)) {
            if (source.readUntilTextEx(scratch.declaration, u"?>", FileStoreW::kScan) != 1)
                return kReadBadDeclaration;
            // When only white space follows, it is text from the next line
            // on, as it is without a declaration from the first.
            const int32_t declarationLine = source.getCursorLine();
            if (source.skipWhiteSpace() != 0)
                source.setCursor(declarationLine + 1, 1);
        }
        flags &= ~kLoadFromStart;
    }
    if (source.isAtEnd())
        return kReadEndOfSource;
    if (source.matchesAt(u"<!--", FileStoreW::kMatchMove))
        return readDelimited(source, u"-->", kFlagComment, code::unclosedComment, msg::unclosedComment,
                             kReadUnclosedComment, scratch);
    if (source.matchesAt(u"<![CDATA[", FileStoreW::kMatchMove))
        return readDelimited(source, u"]]>", kFlagCData, code::unclosedCData, msg::unclosedCData,
                             kReadUnclosedCData, scratch);
    if (source.currentChar() != u'<') {
        readText(source, flags, scratch);
        return kReadNode;
    }
    if (source.peekNextChar(FileStoreW::kPeekSkipWhiteSpace) == u'/')
        return kReadEndTagAhead;
    return readElement(source, flags, depth, scratch);
}

int JyxNodeClassW::readDelimited(FileStoreW &source, const char16_t *close, uint32_t flag, int32_t code,
                                 const char16_t *message, int result, ReadScratch &scratch)
{
    m_flags |= flag;
    if (source.readUntilTextEx(scratch.text, close, FileStoreW::kScan) == 1) {
        setTextOne(scratch.text.view());
        return kReadNode;
    }
    setKind(kKindTextMulti);
    if (source.readUntilText(&textMulti()->lines, close, FileStoreW::kScan) == 0)
        return kReadNode;
    addError(code, message);
    return result;
}

void JyxNodeClassW::readText(FileStoreW &source, uint32_t flags, ReadScratch &scratch)
{
    // White space up to the next tag is looked at before anything is made
    // of it: in a file of many elements most text is the indentation.
    if ((flags & kLoadDropBlankText) && source.getCursorLine() >= 1) {
        const int32_t line = source.getCursorLine();
        const int32_t column = source.getCursorColumn();
        if (source.skipWhiteSpace() == 0 && source.currentChar() == u'<') {
            setKind(kKindDiscarded);
            return;
        }
        source.setCursor(line, column < 1 ? 1 : column);
    }
    const bool keep = !(flags & kLoadDropText);
    if (source.charAheadOnLine(u'<', FileStoreW::kScan)) {
        StrStoreExW &text = scratch.text;
        source.readUntilCharOnLine(text, u'<', FileStoreW::kScan);
        if (keep) {
            text.decodeCharacterReferences(0);
            setTextOne(text.view());
        } else {
            setKind(kKindDiscarded);
        }
        return;
    }
    if (keep) {
        setKind(kKindTextMulti);
        source.readUntilChar(&textMulti()->lines, u'<', FileStoreW::kScan | FileStoreW::kLinesDecodeReferences);
    } else {
        source.readUntilChar(nullptr, u'<', FileStoreW::kScan);
        setKind(kKindDiscarded);
    }
}

int JyxNodeClassW::readElement(FileStoreW &source, uint32_t flags, int depth, ReadScratch &scratch)
{
    if (depth >= kMaxDepth) {
        addError(0, (Message() << msg::tooDeep << source.getCursorLine()).text());
        return kReadNoChild;
    }
    const SpecificLocationW start{-1, source.getCursorLine(), source.getCursorColumn() < 1 ? 1
                                                                                          : source.getCursorColumn()};
    StrStoreW &token = scratch.token;
    auto &attributes = scratch.attributes;
    attributes.clear();
    source.readToken(token, FileStoreW::kTokenWord);
    source.readToken(token, FileStoreW::kTokenXmlName);
    attributes.push_back(std::make_unique<JyxNodeAttributeStoreW>(token.view()));
    attributes.back()->hasNoValue = true;
    setKind(kKindTag);
    tag()->sourceLocation = start;

    for (;;) {
        source.readToken(token, FileStoreW::kTokenXmlName);
        const std::u16string_view t = token.view();
        if (t == u"/") {
            takeAttributes(scratch);
            source.readToken(token, FileStoreW::kTokenXmlName);
            if (token.view() != u">")
                addError(code::missingGtAfterSlash,
                         (Message() << msg::prefix << u"missing '>' after '/'" << msg::nearLine
                                    << source.getCursorLine())
                             .text());
            return kReadNode;
        }
        if (t == u">") {
            takeAttributes(scratch);
            return readContent(source, flags, depth, scratch);
        }
        auto attribute = std::make_unique<JyxNodeAttributeStoreW>(t);
        // A bare name (the writer's form of an attribute without a value) is
        // followed by the end of the tag or the next name.
        if (!t.empty() && isXmlNameStartChar(t[0]) && source.skipWhiteSpace() == 0
            && followsBareName(source.currentChar())) {
            attribute->hasNoValue = true;
            attributes.push_back(std::move(attribute));
            continue;
        }
        source.readToken(token, FileStoreW::kTokenWord);
        if (token.view() != u"=") {
            takeAttributes(scratch);
            addError(code::missingEquals, (Message() << msg::prefix << u"missing '=' for attribute \""
                                                     << attribute->view() << u"\" for tag \"" << getName()
                                                     << u"\"" << msg::nearLine << source.getCursorLine())
                                              .text());
            return kReadMissingEquals;
        }
        source.readToken(token, FileStoreW::kTokenWord);
        attribute->sourceValue.emplace(token, StrStoreW::kExact);
        attributes.push_back(std::move(attribute));
    }
}

int JyxNodeClassW::readContent(FileStoreW &source, uint32_t flags, int depth, ReadScratch &scratch)
{
    const size_t first = scratch.children.size();
    for (;;) {
        std::unique_ptr<JyxNodeClassW> child =
            scratch.spare ? std::move(scratch.spare) : std::make_unique<JyxNodeClassW>();
        const int result = child->readNode(source, flags, depth + 1, scratch);
        if (result == kReadNode) {
            if (child->m_kind != kKindDiscarded) {
                scratch.children.push_back(std::move(child));
            } else {
                child->clear(kClearNode);
                scratch.spare = std::move(child);
            }
            continue;
        }
        if (child->m_errors)
            addErrors(*child->m_errors);
        if (result == kReadEndTagAhead || result == kReadEndOfSource) {
            // It read nothing.
            scratch.spare = std::move(child);
        } else if (child->getChildCount() > 0) {
            // A failed child that holds children of its own stays: a partial tree.
            scratch.children.push_back(std::move(child));
        }
        // However the content ends, the children are all in.
        takeChildren(scratch, first);
        if (result == kReadEndTagAhead)
            return readEndTag(source, scratch);
        if (result == kReadEndOfSource) {
            addError(code::unclosedElement, (Message() << msg::prefix << u"ran into end of file before end tag for \""
                                                       << getName() << u"\".")
                                                .text());
            return kReadUnclosedElement;
        }
        addError(code::childFailed, msg::childFailed);
        return kReadChildFailed;
    }
}

void JyxNodeClassW::setTextOne(std::u16string_view text)
{
    m_stuff = std::make_unique<JyxNodeStuff_Text_One>(text);
    m_kind = kKindTextOne;
    m_isTag = false;
}

void JyxNodeClassW::takeAttributes(ReadScratch &scratch)
{
    PointerArrayManagerT<JyxNodeAttributeStoreW> &array = attributeArray();
    array.reserveSlots(array.inarray + uint32_t(scratch.attributes.size()));
    for (std::unique_ptr<JyxNodeAttributeStoreW> &attribute : scratch.attributes)
        appendAttribute(std::move(attribute));
    scratch.attributes.clear();
}

void JyxNodeClassW::takeChildren(ReadScratch &scratch, size_t first)
{
    auto &pending = scratch.children;
    if (pending.size() > first) {
        PointerArrayManagerT<JyxNodeClassW> &children = childArray();
        children.reserveSlots(children.inarray + uint32_t(pending.size() - first));
        for (size_t i = first; i < pending.size(); ++i)
            appendChild(std::move(pending[i]));
    }
    pending.resize(first);
}

int JyxNodeClassW::readEndTag(FileStoreW &source, ReadScratch &scratch)
{
    StrStoreW &token = scratch.token;
    source.readToken(token, FileStoreW::kTokenWord);
    if (token.view() != u"<")
        addError(code::endTagLt, msg::endTagLt);
    source.readToken(token, FileStoreW::kTokenWord);
    if (token.view() != u"/")
        addError(code::endTagSlash, msg::endTagSlash);
    source.readToken(token, FileStoreW::kTokenXmlName);
    if (token.view() == getName()) {
        source.readToken(token, FileStoreW::kTokenWord);
        if (token.view() != u">")
            addError(code::endTagGt, msg::endTagGt);
    } else {
        addError(code::misplacedEndTag, (Message() << msg::prefix << u"found misplaced end tag for \"" << token.view()
                                                   << u"\"" << msg::nearLine << source.getCursorLine()
                                                   << u" - end tag for \"" << getName() << u"\" should come first")
                                             .text());
    }
    return (m_errors && m_errors->hasError()) ? kReadBadEndTag : kReadNode;
}
