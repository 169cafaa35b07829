/*
 * Builds one inserter item from the attributes of a "tag" element. The node's attributes are first
 * reduced to the known ones that carry a value, then stored in the item in file order, and only
 * after the last one are the parts settled that depend on several attributes: the image, the
 * escapes, the caption and the hint. One name table serves both the lookup while reading and the
 * check offered to other code. The finished item is handed to the list as a raw pointer.
 */
#include "tools/ticlass.h"

#include "support/jyxnodeclassw.h"

#include <limits>

namespace {

// The attributes of a "tag" element, looked up by exact name.
enum class AttributeKind {
    Caption,
    Command,
    Flags,
    Hint,
    InsertText,
    Image,
    Menu,
    Submenu,
    ShiftPrependText,
    PrependEachLine,
    AppendEachLine,
    ShellExecute,
    ShellParams,
    ShellFlags,
};

constexpr struct {
    std::u16string_view name;
    AttributeKind attribute;
} kAttributes[] = {
    {u"caption", AttributeKind::Caption},
    {u"command", AttributeKind::Command},
    {u"flags", AttributeKind::Flags},
    {u"hint", AttributeKind::Hint},
    {u"inserttext", AttributeKind::InsertText},
    {u"image", AttributeKind::Image},
    {u"menu", AttributeKind::Menu},
    {u"submenu", AttributeKind::Submenu},
    {u"shiftprependtext", AttributeKind::ShiftPrependText},
    {u"prependeachline", AttributeKind::PrependEachLine},
    {u"appendeachline", AttributeKind::AppendEachLine},
    {u"shellexecute", AttributeKind::ShellExecute},
    {u"shellparams", AttributeKind::ShellParams},
    {u"shellflags", AttributeKind::ShellFlags},
};

// Compares exactly, case included: "caption" is found, "Caption" gives nullopt and is skipped by
// the callers.
std::optional<AttributeKind> attributeNamed(std::u16string_view name)
{
    for (const auto &row : kAttributes)
        if (row.name == name)
            return row.attribute;
    return std::nullopt;
}

bool isCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Moves the text out of value in spite of the name, so the caller must not read value afterwards.
std::unique_ptr<StrStoreW> copyOf(StrStoreW &value) { return std::make_unique<StrStoreW>(std::move(value)); }

// Makes the extra part on first use. An item without per-line or shell attributes keeps a null
// extra, which hasPerLineTexts and shellProgramText test for.
ticlass::tiextraclass &extraOf(ticlass &item)
{
    if (!item.extra)
        item.extra = std::make_unique<ticlass::tiextraclass>();
    return *item.extra;
}

void escapeIfNeeded(StrStoreW *text)
{
    if (text && text->findEx(u"\\", 0) >= 0)
        applyBackslashEscapes(*text);
}

// A borrowed caption can hold these characters once "\t", "\r" and "\b" in the insert text have
// been resolved. Line feeds are kept.
void removeControlCharacters(StrStoreW &text)
{
    QString q = text.toQString();
    q.remove(u'\t');
    q.remove(u'\r');
    q.remove(QChar(8));
    text.setQString(q);
}

// Takes the value over.
void setAttribute(ticlass &item, AttributeKind attribute, StrStoreW &value, std::optional<int32_t> &image)
{
    switch (attribute) {
    case AttributeKind::Caption:
        item.caption = std::move(value);
        break;
    case AttributeKind::Hint:
        item.hint = copyOf(value);
        break;
    case AttributeKind::InsertText:
        item.insertText = copyOf(value);
        break;
    case AttributeKind::Menu:
        item.menu = copyOf(value);
        break;
    case AttributeKind::Submenu:
        item.submenu = copyOf(value);
        break;
    case AttributeKind::Command:
        item.command = readDecimalAttribute(value);
        break;
    case AttributeKind::Flags:
        item.flags = readDecimalAttribute(value);
        // The alias is stored as both bits: a value of 16 becomes 18.
        if (item.flags & ticlass::kNoUpperCaseAlias)
            item.flags |= ticlass::kNeverUpperCase;
        break;
    case AttributeKind::Image:
        // Held outside the item until all attributes are read, because the item's default of 0
        // could not be told from an explicit image of 0.
        image = readDecimalAttribute(value);
        break;
    case AttributeKind::ShiftPrependText:
        // An empty value is stored as null, so a later empty duplicate also removes an earlier
        // text.
        item.shiftPrependText = value.isEmpty() ? nullptr : copyOf(value);
        break;
    case AttributeKind::PrependEachLine:
        extraOf(item).prependEachLine = std::move(value);
        break;
    case AttributeKind::AppendEachLine:
        extraOf(item).appendEachLine = std::move(value);
        break;
    case AttributeKind::ShellExecute:
        extraOf(item).shellProgram = copyOf(value);
        break;
    case AttributeKind::ShellParams:
        extraOf(item).shellParams = copyOf(value);
        break;
    case AttributeKind::ShellFlags:
        extraOf(item).shellFlags = readDecimalAttribute(value);
        break;
    }
}

void completeCaptionAndHint(ticlass &item)
{
    if (item.flags & ticlass::kSeparator) {
        item.caption.setQString(u"-");
    } else if (item.caption.isEmpty()) {
        // Presence decides, not content: an insert text that exists wins over the program even
        // when it is empty.
        if (item.insertText)
            item.caption = *item.insertText;
        else if (item.extra && item.extra->shellProgram)
            item.caption = *item.extra->shellProgram;
        removeControlCharacters(item.caption);
    }
    // A separator leaves here with the hint it was given, possibly null; textOf turns null into an
    // empty string.
    if ((item.hint && !item.hint->isEmpty()) || (item.flags & ticlass::kSeparator))
        return;
    QString hint = item.caption.toQString();
    // Drops the caret marker from the hint only: the caption "<b>|</b>" stays as it is and gives
    // the hint "<b></b>".
    hint.remove(u'|');
    item.hint = std::make_unique<StrStoreW>(hint);
}

} // namespace

// For example, " -12px" gives -12 and "abc" gives 0.
int32_t readDecimalAttribute(const StrStoreW &value)
{
    const std::u16string_view v = value.view();
    size_t i = 0;
    while (i < v.size() && isCSpace(v[i]))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-'))
        negative = v[i++] == u'-';
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    int64_t n = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) {
        // The magnitude may reach 2147483648, one above the largest result, so that "-2147483648"
        // is read exactly; the same digits without the sign give 2147483647.
        n = n * 10 + (v[i] - u'0');
        if (n > kMax + 1) // saturated either way; keep the number small
            n = kMax + 1;
    }
    if (negative)
        return int32_t(std::max(-n, kMin));
    return int32_t(std::min(n, kMax));
}

void applyBackslashEscapes(StrStoreW &text)
{
    const std::u16string_view v = text.view();
    // The view reads text's own storage, so the result is built apart and stored only after the
    // last character was read.
    std::u16string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != u'\\' || i + 1 >= v.size()) {
            out.push_back(v[i]);
            continue;
        }
        const char16_t next = v[i + 1];
        switch (next) {
        case u'\\':
            out.push_back(u'\\');
            break;
        case u'b':
            out.push_back(u'\b');
            break;
        case u'r':
            out.push_back(u'\r');
            break;
        case u't':
            out.push_back(u'\t');
            break;
        default:
            out.push_back(u'\\');
            out.push_back(next);
            break;
        }
        // Steps over the second character so it cannot start another escape: two backslashes and a
        // "t" give one backslash and "t", not a tab.
        ++i;
    }
    text.setStringAndStringLength(out.c_str(), int(out.size()));
}

void ticlass::createFromNode(PointerArrayManagerT<ticlass> &items, JyxNodeClassW &node)
{
    std::vector<Attribute> attributes;
    // Reading starts at index 1, hence one less; the clamp keeps a count of 0 from becoming a huge
    // size_t.
    attributes.reserve(size_t(std::max(0, node.getAttributeCount() - 1)));
    for (int i = 1; i < node.getAttributeCount(); ++i) {
        JyxNodeAttributeStoreW *attribute = node.getAttribute(i);
        if (!attribute || attribute->hasNoValue || !attributeNamed(attribute->view()))
            continue;
        // The name stays a view, while the value is copied because setAttribute moves it away.
        if (const StrStoreW *value = attribute->readValue())
            attributes.push_back({attribute->view(), *value});
    }
    createFromAttributes(items, attributes);
}

void ticlass::createFromAttributes(PointerArrayManagerT<ticlass> &items, std::vector<Attribute> &attributes)
{
    auto item = std::make_unique<ticlass>();
    std::optional<int32_t> image;
    for (Attribute &attribute : attributes) {
        if (const std::optional<AttributeKind> which = attributeNamed(attribute.name))
            setAttribute(*item, *which, attribute.value, image);
    }
    if (image)
        item->image = *image;
    else if (item->command == kCommandReloadConfiguration)
        item->image = kReloadImage;
    // Must come before the caption is completed, which may borrow the insert text; otherwise the
    // caption would show "\t" as two characters.
    escapeIfNeeded(item->insertText.get());
    if (item->extra) {
        escapeIfNeeded(&item->extra->appendEachLine);
        escapeIfNeeded(&item->extra->prependEachLine);
    }
    completeCaptionAndHint(*item);
    items.appendPointer(item.release());
}

std::u16string_view ticlass::knownAttributeName(std::string_view name)
{
    for (const auto &row : kAttributes) {
        // The comparison below reads as many characters from the row as name has, so equal lengths
        // are a precondition.
        if (row.name.size() != name.size())
            continue;
        if (std::equal(name.begin(), name.end(), row.name.begin(), [](char a, char16_t b) { return char16_t(a) == b; }))
            return row.name;
    }
    return {};
}

const QString &ticlass::displayHint()
{
    // The text is kept after the first call, so a later change of hint does not show up here.
    if (!displayHintText) {
        QString text = textOf(hint);
        if (text.contains(u'&'))
            text.replace(u'&', u"&&"_qs);
        displayHintText = text;
    }
    return *displayHintText;
}
