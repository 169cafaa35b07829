/*
 * The XML node file writer: turns a JyxNodeClassW tree into lines of a
 * FileStoreW and hands them to the text-file writer. Element children go on
 * lines of their own, indented one space per level; text is written where it
 * stands, so a file that is read and written again keeps its text. Where the
 * writer puts a tag on a new line, white space the text left on that line is
 * replaced by the writer's own indentation, so that reading and writing a
 * file again gives the same bytes. The dump form marks the structure instead
 * of writing markup.
 */
#include "support/jyxnodeclassw.h"

#include "support/charclass.h"
#include "support/codepages.h"

namespace {

constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\"?>";
constexpr char16_t kDeclarationUtf8[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Escaping options of StrStoreW::setHtmlEscaped.
constexpr uint32_t kEscapeText = 4;          // & < >, quotes unchanged

// Line breaks (and in attribute values tabs) become references: reading
// turns raw line breaks in a value into spaces and in text into new lines,
// so a value or a one-line text that holds them would not come back as it
// was.
struct ControlReference {
    char16_t ch;
    const char16_t *reference;
    bool inText;
};
constexpr ControlReference kControlReferences[] = {
    {u'\r', u"&#13;", true},
    {u'\n', u"&#10;", true},
    {u'\t', u"&#9;", false},
};

// out becomes escaped with the control characters as references.
void writeReferences(StrStoreW &out, const StrStoreW &escaped, bool attribute)
{
    out.clear();
    for (char16_t c : escaped.view()) {
        const ControlReference *reference = nullptr;
        for (const ControlReference &row : kControlReferences) {
            if (row.ch == c && (attribute || row.inText))
                reference = &row;
        }
        if (reference)
            out.append(reference->reference);
        else
            out.append(c);
    }
}

void escapeText(StrStoreW &out, std::u16string_view text)
{
    StrStoreW source(0, text.size() + 1);
    source.setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
    StrStoreW escaped;
    escaped.setHtmlEscaped(source, nullptr, kEscapeText);
    writeReferences(out, escaped, false);
}

// Reading skips white space before the document's first node, so the
// leading white space of a text written first goes out as references.
void escapeLeadingText(StrStoreW &out, std::u16string_view text)
{
    size_t white = 0;
    while (white < text.size() && qx::support::isCWhiteSpace(text[white]))
        ++white;
    escapeText(out, text.substr(white));
    StrStoreW references;
    references.setNumericReferences(text.data(), int(white), nullptr, 0);
    out.prepend(references.getString());
}

// Appends an attribute value as written between double quotes: '&', '<'
// and '"' escaped, line breaks and tabs as references; runs of other
// characters go in whole.
void appendEscapedAttributeValue(StrStoreW &out, std::u16string_view value)
{
    size_t run = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t *reference = nullptr;
        switch (value[i]) {
        case u'&': reference = u"&amp;"; break;
        case u'<': reference = u"&lt;"; break;
        case u'"': reference = u"&quot;"; break;
        case u'\r': reference = u"&#13;"; break;
        case u'\n': reference = u"&#10;"; break;
        case u'\t': reference = u"&#9;"; break;
        default: continue;
        }
        if (i > run)
            out.append(value.data() + run, int(i - run));
        out.append(reference);
        run = i + 1;
    }
    if (value.size() > run)
        out.append(value.data() + run, int(value.size() - run));
}

void escapeAttributeValue(StrStoreW &out, const StrStoreW &value)
{
    out.clear();
    appendEscapedAttributeValue(out, value.view());
}

bool isBlankLine(const StrStoreW *line) noexcept
{
    if (!line)
        return true;
    for (char16_t c : line->view()) {
        if (!qx::support::isAsciiWhiteSpace(c))
            return false;
    }
    return true;
}

// Continues the current line with text, leaving it open.
void continueLine(FileStoreW &target, std::u16string_view text)
{
    target.addStringAsLines(text, FileStoreW::kLinesLeaveOpen);
}

// Starts a new open line indented for args.level (the dump's prefix in dump
// mode). An open line that holds only white space (left by text) becomes the
// indentation itself, so text read from a file does not add to the writer's
// own indentation.
// With text: the new line holds the indentation and the text at once.
void beginIndentedLine(JyxNodeClassW::JyxNodeprintNodeTreeArgs &args, std::u16string_view text = {})
{
    JyxNodeClassW::makeIndentation(args);
    FileStoreW &target = *args.target;
    PointerArrayManagerT<StrStoreW> &lines = target.lines();
    const std::u16string_view indentation = args.indentation.view().substr(1); // without "\n"
    thread_local StrStoreW line;
    line.setStringAndStringLength_NoTerminatingNull(indentation.data(), uint32_t(indentation.size()));
    if (!text.empty())
        line.append(text.data(), int(text.size()));
    if (lines.inarray > 0 && target.isLastLineOpen()) {
        StrStoreW *&last = lines.items[lines.inarray - 1];
        if (isBlankLine(last) && !(args.flags & JyxNodeClassW::kPrintDump)) {
            if (!last)
                last = new StrStoreW();
            last->setStringAndStringLength_NoTerminatingNull(line.getString(), line.getStringLength());
            return;
        }
    }
    target.addStringAsLines(line.view(), FileStoreW::kLinesForgetOpen | FileStoreW::kLinesLeaveOpen);
}

// Where the last line of the target stands: its line number and the column
// after its text.
SpecificLocationW endOfTarget(const FileStoreW &target, int32_t span)
{
    const PointerArrayManagerT<StrStoreW> &lines = target.lines();
    const StrStoreW *last = lines.inarray ? lines.items[lines.inarray - 1] : nullptr;
    return SpecificLocationW{span, int32_t(lines.inarray), int32_t(last ? last->getStringLength() : 0) + 1};
}

} // namespace

const char16_t *JyxNodeClassW::getXmlDeclaration(int kind) noexcept
{
    if (kind == 1)
        return kDeclaration;
    if (kind == 2)
        return kDeclarationUtf8;
    return nullptr;
}

int JyxNodeClassW::saveNodeTreeToFile(const char16_t *fileName, int32_t codePage, uint32_t writeMode,
                                      int32_t level, uint32_t flags)
{
    FileStoreW store;
    JyxNodeprintNodeTreeArgs args;
    args.target = &store;
    args.level = level;
    args.flags = flags;
    if (flags & (kPrintUtf8Declaration | kPrintHeader)) {
        args.header = std::make_unique<StrStoreW>(
            getXmlDeclaration(codePage == qx::support::kCodePageUtf8 ? 2 : 1));
        args.flags = (flags & ~(kPrintUtf8Declaration | kPrintHeader)) | kPrintHeader;
    }
    printNodeTree(args);
    if (store.writeToFile(fileName, codePage, -1, nullptr, writeMode) < 0) {
        if (const ErrorStoreW *errors = store.getErrors())
            addErrors(*errors);
        return kReadCannotOpen;
    }
    return 0;
}

void JyxNodeClassW::makeIndentation(JyxNodeprintNodeTreeArgs &args)
{
    StrStoreW &out = args.indentation;
    out.setString(u"\n");
    for (int32_t i = 0; i < args.level; ++i)
        out.append((args.flags & kPrintDump) ? u"| " : u" ");
}

void JyxNodeClassW::printNodeTree(JyxNodeprintNodeTreeArgs &args) const
{
    if (args.flags & kPrintUtf8Declaration)
        args.target->addStringAsLines(std::u16string_view(kDeclarationUtf8), FileStoreW::kLinesForgetOpen);
    else if ((args.flags & kPrintHeader) && args.header)
        args.target->addStringAsLines(args.header->view(), FileStoreW::kLinesForgetOpen);
    args.flags &= ~(kPrintUtf8Declaration | kPrintHeader);

    printNode(args);
    const int32_t level = args.level;
    if (m_flags & kFlagInline)
        args.level = -1;
    else if (level >= 0 && m_isTag)
        args.level = level + 1;
    for (int i = 0; i < getChildCount(); ++i) {
        if (const JyxNodeClassW *child = getChild(i))
            child->printNodeTree(args);
    }
    args.level = level;
    printEndTag(args);
}

void JyxNodeClassW::printNode(JyxNodeprintNodeTreeArgs &args) const
{
    const bool first = !args.bodyStarted;
    if (m_isTag) {
        args.bodyStarted = true;
        printStartTag(args);
    } else if ((m_kind == kKindTextOne || m_kind == kKindTextMulti) && !(args.flags & kPrintDump)) {
        args.bodyStarted = true;
        printText(args, first);
    }
}

void JyxNodeClassW::printStartTag(JyxNodeprintNodeTreeArgs &args) const
{
    const bool dump = args.flags & kPrintDump;
    // The tag is composed in place: a list of many elements is written
    // without a string per attribute.
    thread_local StrStoreW text;
    text.clear();
    text.append(u'<');
    const std::u16string_view name = getName();
    text.append(name.data(), int(name.size()));
    for (int i = 1; !dump && i < getAttributeCount(); ++i) {
        JyxNodeAttributeStoreW *attribute = getAttribute(i);
        if (!attribute)
            continue;
        text.append(u' ');
        text.append(*attribute);
        if (attribute->hasNoValue)
            continue;
        text.append(u"=\"");
        if (const StrStoreW *value = attribute->readValue())
            appendEscapedAttributeValue(text, value->view());
        text.append(u'"');
    }
    if (getChildCount() == 0 && !(m_flags & (kFlagEndTag | kFlagEndTag2)))
        text.append(u" /");
    text.append(u'>');
    if (dump) {
        const JyxNodeStuff_Tag *t = tag();
        if ((args.flags & kPrintDumpLines) && t && t->sourceLocation) {
            text.append(u" (");
            text.append(StrStoreW(uint32_t(t->sourceLocation->line)));
            text.append(u')');
        }
        if ((args.flags & kPrintDumpMark) && (m_flags & kFlagDumpAnnotation))
            text.append(u" (i)");
    }
    if (args.level >= 0 && args.target->lines().inarray > 0)
        beginIndentedLine(args, text.view());
    else
        continueLine(*args.target, text.view());
    if (dump && args.locations) {
        auto location = std::make_unique<SpecificLocationW>(endOfTarget(*args.target, int32_t(text.getStringLength())));
        location->character -= int32_t(text.getStringLength());
        args.locations->appendPointer(location.get());
        (void)location.release();
    }
}

void JyxNodeClassW::printEndTag(JyxNodeprintNodeTreeArgs &args) const
{
    if (!m_isTag || (getChildCount() == 0 && !(m_flags & (kFlagEndTag | kFlagEndTag2))) || getName().empty())
        return;
    StrStoreW text(u"</");
    const std::u16string_view name = getName();
    text.append(name.data(), int(name.size()));
    text.append(u'>');
    FileStoreW &target = *args.target;
    if ((args.flags & kPrintDump) && (args.flags & kPrintDumpEndTagOnLine)) {
        continueLine(target, u" ");
    } else if (!(m_flags & kFlagInline) && args.level >= 0 && !allChildrenAreOneLineText()) {
        beginIndentedLine(args);
    }
    continueLine(target, text.view());
}

void JyxNodeClassW::printText(JyxNodeprintNodeTreeArgs &args, bool first) const
{
    FileStoreW &target = *args.target;
    const bool comment = m_flags & kFlagComment;
    const bool cdata = !comment && (m_flags & kFlagCData);
    const bool bare = comment ? (m_flags & kFlagBareDeclaration) : (cdata && (m_flags & kFlagBareCData));
    const char16_t *open = bare ? u"<" : comment ? u"<!--" : cdata ? u"<![CDATA[" : u"";
    const char16_t *close = bare ? u">" : comment ? u"-->" : cdata ? u"]]>" : u"";
    const bool plain = !comment && !cdata;
    StrStoreW line;
    auto compose = [&](std::u16string_view text, bool opening, bool last) {
        if (plain && opening && first)
            escapeLeadingText(line, text);
        else if (plain)
            escapeText(line, text);
        else
            line.setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
        if (opening)
            line.prepend(open);
        if (last)
            line.append(close);
    };
    if (const JyxNodeStuff_Text_One *one = textOne()) {
        compose(one->text.view(), true, true);
        continueLine(target, line.view());
        return;
    }
    const JyxNodeStuff_Text_Multi *multi = textMulti();
    const PointerArrayManagerT<StrStoreW> &lines = multi->lines.lines();
    const uint32_t count = lines.inarray;
    if (count == 0) {
        compose(std::u16string_view(), true, true);
        continueLine(target, line.view());
        return;
    }
    // A closed last line ends with a line break: a closing "-->" or "]]>"
    // goes on the next line.
    const bool lastOpen = multi->lines.isLastLineOpen();
    for (uint32_t i = 0; i < count; ++i) {
        const StrStoreW *stored = lines.items[i];
        const bool last = i + 1 == count;
        compose(stored ? stored->view() : std::u16string_view(), i == 0, last && lastOpen);
        target.addStringAsLines(line.view(), last && lastOpen ? FileStoreW::kLinesLeaveOpen : 0);
    }
    if (!lastOpen && *close)
        continueLine(target, close);
}

int JyxNodeClassW::getNodeText(StrStoreW &out, int what, int index, bool quote) const
{
    out.clear();
    if (what == kTextTagName) {
        const std::u16string_view name = getName();
        out.append(name.data(), int(name.size()));
    } else {
        JyxNodeAttributeStoreW *attribute = getAttribute(index);
        if (!attribute)
            return -1;
        if (what == kTextAttributeName) {
            out.append(*attribute);
        } else if (what == kTextAttributeValue) {
            if (const StrStoreW *value = attribute->readValue())
                escapeAttributeValue(out, *value);
        } else {
            return -1;
        }
    }
    if (quote) {
        out.prepend(u"\"");
        out.append(u'"');
    }
    return 0;
}
