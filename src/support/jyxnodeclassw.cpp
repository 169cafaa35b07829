/*
 * JyxNodeClassW: nodes, children, attributes with their lazily decoded
 * values, namespace declarations, errors and the content tests.
 */
#include "support/jyxnodeclassw.h"

#include "support/charclass.h"
#include "support/numbertext.h"
#include "support/textcompare.h"

#include <utility>

namespace {

// Matched without regard to case by registerNamespace and appendAttribute; its length of 5 also
// sets where a prefix may start, after the colon at index 5.
constexpr std::u16string_view kXmlns = u"xmlns";

// The ASCII set is used for node text, so hasContent can judge a character differently from
// hasNonWhiteSpace, which tests the C library's wide white space.
bool isPlainBlank(char16_t c) noexcept { return qx::support::isAsciiWhiteSpace(c); }

bool holdsNonBlank(std::u16string_view text) noexcept
{
    for (char16_t c : text) {
        if (!isPlainBlank(c))
            return true;
    }
    return false;
}

// Keeps "no value" distinct from "empty value": null stays null, and anything else becomes a
// separate store that the copied attribute owns.
std::unique_ptr<StrStoreW> copyOf(const StrStoreW *s)
{
    return s ? std::make_unique<StrStoreW>(*s, StrStoreW::kExact) : nullptr;
}

// Building a string_view from a null pointer is undefined, so null is mapped to an empty view
// first. Other text is taken up to its terminating null.
std::u16string_view viewOf(const char16_t *text) { return text ? std::u16string_view(text) : std::u16string_view(); }

} // namespace

// ---- attributes ----

JyxNodeAttributeStoreW::JyxNodeAttributeStoreW(const JyxNodeAttributeStoreW &other)
    : StrStoreExW(other), sourceValue(other.sourceValue), decodedValue(copyOf(other.decodedValue.get())),
      sourceIsFinal(other.sourceIsFinal), hasNoValue(other.hasNoValue)
{
}

// Works as a small cache with three states: final source value, decoded copy already made, or not
// yet read. The result points into this attribute, so setting the value again invalidates it. It
// is not const because the first read may store the decoded copy or mark the source as final.
const StrStoreW *JyxNodeAttributeStoreW::readValue()
{
    if (sourceIsFinal)
        return sourceValue ? &*sourceValue : nullptr;
    // Returning the stored copy keeps decoding to a single pass over the source value. With source
    // text "&amp;lt;" the result stays "&lt;"; decoding that result again would turn it into "<".
    if (decodedValue)
        return decodedValue.get();
    if (!sourceValue)
        return nullptr;
    // Without an '&' there is nothing to decode, so the source itself can serve as the value and
    // no second string is allocated. The source value is kept in both cases.
    if (sourceValue->view().find(u'&') != std::u16string_view::npos) {
        decodedValue = std::make_unique<StrStoreW>(*sourceValue, StrStoreW::kExact);
        decodedValue->decodeCharacterReferences(0);
        return decodedValue.get();
    }
    sourceIsFinal = true;
    return &*sourceValue;
}

// ---- nodes ----

JyxNodeClassW::JyxNodeClassW() = default;

JyxNodeClassW::~JyxNodeClassW() = default;

// Copies recursively, one call per level. The order matters: clear first, then children, then the
// kind, and only then the attributes or text, because setKind replaces the kind part by an empty
// one. Parent and index stay untouched, as kClearNode does not include the detach bit.
JyxNodeClassW &JyxNodeClassW::operator=(const JyxNodeClassW &other)
{
    if (&other == this)
        return *this;
    // The target keeps its place in its own tree.
    clear(kClearNode);
    for (int i = 0; i < other.getChildCount(); ++i) {
        // Each copy is filled before it is attached, and appendChild then gives it this node as
        // parent and its position as index.
        auto copy = std::make_unique<JyxNodeClassW>();
        *copy = *other.getChild(i);
        appendChild(std::move(copy));
    }
    if (other.m_errors)
        m_errors = std::make_unique<ErrorStoreW>(*other.m_errors);
    m_flags = other.m_flags;
    setKind(other.m_kind);
    if (const JyxNodeStuff_Tag *from = other.tag()) {
        // Goes through storeAttribute, which registers no namespace. A null slot becomes an empty
        // attribute so that later attributes keep their indices; index 0 again becomes the tag
        // name.
        for (int i = 0; i < other.getAttributeCount(); ++i) {
            const JyxNodeAttributeStoreW *attribute = other.getAttribute(i);
            // Namespace declarations are not copied.
            storeAttribute(attribute ? std::make_unique<JyxNodeAttributeStoreW>(*attribute)
                                     : std::make_unique<JyxNodeAttributeStoreW>());
        }
        tag()->sourceLocation = from->sourceLocation;
    } else if (const JyxNodeStuff_Text_One *from = other.textOne()) {
        textOne()->text = from->text;
    } else if (const JyxNodeStuff_Text_Multi *from = other.textMulti()) {
        textMulti()->lines = from->lines;
    }
    return *this;
}

// Only the detach bit is tested, so every mode empties the node. With kClearDetach the node
// forgets its parent, but the parent's child array is not changed here.
void JyxNodeClassW::clear(uint32_t mode)
{
    m_children.reset();
    m_stuff.reset();
    m_errors.reset();
    m_kind = kKindEmpty;
    m_isTag = false;
    m_flags = 0;
    if (mode & kClearDetach) {
        m_parent = nullptr;
        m_indexInParent = -1;
    }
}

// Discards the old text or attributes even when the kind stays the same. Children, flags and
// errors are kept. m_isTag mirrors the kind and must change together with it.
void JyxNodeClassW::setKind(int32_t kind)
{
    m_stuff.reset();
    m_kind = kind;
    m_isTag = kind == kKindTag;
    if (kind == kKindTextOne)
        m_stuff = std::make_unique<JyxNodeStuff_Text_One>();
    else if (kind == kKindTextMulti)
        m_stuff = std::make_unique<JyxNodeStuff_Text_Multi>();
    else if (kind == kKindTag)
        m_stuff = std::make_unique<JyxNodeStuff_Tag>();
}

// Null means either an index out of range or an empty slot, so loops over the children test the
// result before using it.
JyxNodeClassW *JyxNodeClassW::getChild(int index) const noexcept
{
    if (!m_children || index < 0 || uint32_t(index) >= m_children->inarray)
        return nullptr;
    return m_children->items[index];
}

std::u16string_view JyxNodeClassW::getName() const noexcept
{
    const JyxNodeStuff_Tag *t = tag();
    return t && t->name ? t->name->view() : std::u16string_view();
}

// The cast relies on setKind and clear changing m_kind and m_stuff together. The same pairing
// carries textMulti and tag.
JyxNodeClassW::JyxNodeStuff_Text_One *JyxNodeClassW::textOne() const noexcept
{
    return m_kind == kKindTextOne ? static_cast<JyxNodeStuff_Text_One *>(m_stuff.get()) : nullptr;
}

JyxNodeClassW::JyxNodeStuff_Text_Multi *JyxNodeClassW::textMulti() const noexcept
{
    return m_kind == kKindTextMulti ? static_cast<JyxNodeStuff_Text_Multi *>(m_stuff.get()) : nullptr;
}

JyxNodeClassW::JyxNodeStuff_Tag *JyxNodeClassW::tag() const noexcept
{
    return m_kind == kKindTag ? static_cast<JyxNodeStuff_Tag *>(m_stuff.get()) : nullptr;
}

// The tag name counts as well: an element with one real attribute gives 2, and a loop over the
// real ones starts at 1.
int JyxNodeClassW::getAttributeCount() const noexcept
{
    const JyxNodeStuff_Tag *t = tag();
    return t && t->attributes ? int(t->attributes->inarray) : 0;
}

JyxNodeAttributeStoreW *JyxNodeClassW::getAttribute(int index) const noexcept
{
    // A count above zero implies a tag with an attribute array, so this test also protects the
    // dereferences below.
    if (index < 0 || index >= getAttributeCount())
        return nullptr;
    return tag()->attributes->items[index];
}

// ---- children ----

PointerArrayManagerT<JyxNodeClassW> &JyxNodeClassW::childArray()
{
    if (!m_children)
        m_children = std::make_unique<PointerArrayManagerT<JyxNodeClassW>>();
    return *m_children;
}

// The raw pointer is released from the unique_ptr only after it is in the array. If appending
// throws, the child is still owned here and is deleted rather than leaked.
JyxNodeClassW *JyxNodeClassW::appendChild(std::unique_ptr<JyxNodeClassW> child)
{
    JyxNodeClassW *node = child.get();
    node->m_parent = this;
    node->m_indexInParent = childArray().appendPointer(node);
    (void)child.release();
    return node;
}

// A new child starts as kind 0 and becomes a tag when its name is stored as attribute 0. Without a
// name it remains kind 0, and kReuseChild has no effect.
JyxNodeClassW *JyxNodeClassW::addChildTag(const char16_t *name, uint32_t flags)
{
    if ((flags & kReuseChild) && name) {
        if (JyxNodeClassW *existing = findChildTag(name, true))
            return existing;
    }
    auto child = std::make_unique<JyxNodeClassW>();
    if (name)
        child->addAttribute(std::u16string_view(name), nullptr, kAttrNoValue);
    return appendChild(std::move(child));
}

JyxNodeClassW *JyxNodeClassW::findChildTag(std::u16string_view name, bool caseSensitive) const
{
    for (int i = 0; i < getChildCount(); ++i) {
        JyxNodeClassW *child = getChild(i);
        if (!child || !child->isTag())
            continue;
        const std::u16string_view childName = child->getName();
        if (caseSensitive ? childName == name : qx::support::equalsNoCase(childName, name))
            return child;
    }
    return nullptr;
}

int JyxNodeClassW::indexOfChild(JyxNodeClassW *child) const
{
    if (!m_children || !child)
        return -1;
    const int index = m_children->indexOfPointer(child);
    // Refreshes the index cached in the child, even though this method is const, so that
    // removeChild can find it without a scan.
    if (index >= 0)
        child->m_indexInParent = index;
    return index;
}

void JyxNodeClassW::removeChild(JyxNodeClassW *child)
{
    if (!m_children || !child)
        return;
    // The cached index is only a hint. It is used when that slot really holds the child; otherwise
    // the array is searched, and a node that is not a child here is left alone.
    int index = child->m_indexInParent;
    if (index < 0 || uint32_t(index) >= m_children->inarray || m_children->items[index] != child)
        index = m_children->indexOfPointer(child);
    if (index < 0)
        return;
    m_children->removePointerAt(index);
    // Siblings after the gap moved down by one, so their cached indices follow: after removing
    // index 1 of four children, the former 2 and 3 become 1 and 2. An index of -1 means unknown
    // and stays so.
    for (uint32_t i = uint32_t(index); i < m_children->inarray; ++i) {
        JyxNodeClassW *later = m_children->items[i];
        if (later && later->m_indexInParent != -1)
            --later->m_indexInParent;
    }
}

void JyxNodeClassW::removeChildTags(std::u16string_view name)
{
    // The index advances only when nothing was removed, because a removal moves the next child
    // into the current position.
    for (int i = 0; i < getChildCount();) {
        JyxNodeClassW *child = getChild(i);
        if (child && child->isTag() && child->getName() == name)
            removeChild(child);
        else
            ++i;
    }
}

std::vector<std::unique_ptr<JyxNodeClassW>> JyxNodeClassW::detachChildren()
{
    std::vector<std::unique_ptr<JyxNodeClassW>> children;
    if (!m_children)
        return children;
    // Reserving up front means that no emplace_back below has to allocate, so none can fail while
    // a child has left the array and has no owner yet.
    children.reserve(m_children->inarray);
    for (uint32_t i = 0; i < m_children->inarray; ++i) {
        JyxNodeClassW *child = m_children->items[i];
        // The slot is emptied before ownership passes to the vector, so the array and the vector
        // never both own the child.
        m_children->items[i] = nullptr;
        if (!child)
            continue;
        child->m_parent = nullptr;
        child->m_indexInParent = -1;
        children.emplace_back(child);
    }
    m_children->inarray = 0;
    return children;
}

// Takes the child out of the array without deleting it; the caller receives a raw pointer and has
// to take ownership. Null when there are no children or the last slot is empty.
JyxNodeClassW *JyxNodeClassW::detachLastChild()
{
    if (!m_children || m_children->inarray == 0)
        return nullptr;
    JyxNodeClassW *last = m_children->items[m_children->inarray - 1];
    m_children->detachPointerAt(int(m_children->inarray - 1));
    if (last) {
        last->m_parent = nullptr;
        last->m_indexInParent = -1;
    }
    return last;
}

// ---- attributes ----

PointerArrayManagerT<JyxNodeAttributeStoreW> &JyxNodeClassW::attributeArray()
{
    // Requires a tag node, since tag() is null for other kinds. storeAttribute ensures this by
    // setting the kind first.
    JyxNodeStuff_Tag &t = *tag();
    if (!t.attributes)
        t.attributes = std::make_unique<PointerArrayManagerT<JyxNodeAttributeStoreW>>();
    return *t.attributes;
}

JyxNodeAttributeStoreW *JyxNodeClassW::storeAttribute(std::unique_ptr<JyxNodeAttributeStoreW> attribute)
{
    // Turning a node into a tag goes through setKind, so text it held is dropped.
    if (!m_isTag)
        setKind(kKindTag);
    // The tag's name pointer refers to the attribute owned by the array and is set only when the
    // append lands at index 0.
    JyxNodeAttributeStoreW *added = attribute.get();
    if (attributeArray().appendPointer(added) == 0)
        tag()->name = added;
    (void)attribute.release();
    return added;
}

JyxNodeAttributeStoreW *JyxNodeClassW::appendAttribute(std::unique_ptr<JyxNodeAttributeStoreW> attribute)
{
    JyxNodeAttributeStoreW *added = storeAttribute(std::move(attribute));
    const std::u16string_view name = added->view();
    // Testing the first unit rejects most names cheaply before the comparison. It is
    // case-sensitive while the rest is not: "xMLNS:p" goes on to registerNamespace, "XMLNS:p" does
    // not.
    if (!name.empty() && name[0] == u'x' && name.size() >= kXmlns.size()
        && qx::support::equalsNoCase(name.substr(0, kXmlns.size()), kXmlns))
        registerNamespace(added);
    return added;
}

JyxNodeAttributeStoreW *JyxNodeClassW::addAttribute(std::u16string_view name, const char16_t *value, uint32_t flags)
{
    auto attribute = std::make_unique<JyxNodeAttributeStoreW>();
    attribute->setStringAndStringLength_NoTerminatingNull(name.data(), uint32_t(name.size()));
    // Three outcomes: a bare name without a value, a literal marked final so that an '&' in it
    // stays as it is, or a source value whose decoding waits for the first readValue.
    if (!value || (flags & kAttrNoValue)) {
        attribute->hasNoValue = true;
    } else if (flags & kAttrLiteral) {
        attribute->sourceValue.emplace(value, StrStoreW::kExact);
        attribute->sourceIsFinal = true;
    } else {
        attribute->sourceValue.emplace(value);
    }
    return appendAttribute(std::move(attribute));
}

JyxNodeAttributeStoreW *JyxNodeClassW::addAttribute(const StrStoreW &name, const StrStoreW *value, uint32_t flags)
{
    return addAttribute(name.view(), value ? value->getString() : nullptr, flags);
}

void JyxNodeClassW::registerNamespace(const JyxNodeAttributeStoreW *attribute)
{
    JyxNodeStuff_Tag *t = tag();
    if (!attribute || !t)
        return;
    const std::u16string_view name = attribute->view();
    if (name.size() < kXmlns.size() || !qx::support::equalsNoCase(name.substr(0, kXmlns.size()), kXmlns))
        return;
    std::u16string_view prefix;
    // "xmlns" gives an empty prefix and "xmlns:p" gives "p". "xmlns:" has 6 units, not more than
    // 6, and declares nothing, and neither does "xmlnsx".
    if (name.size() == kXmlns.size()) {
        prefix = {};
    } else if (name.size() > kXmlns.size() + 1 && name[kXmlns.size()] == u':') {
        prefix = name.substr(kXmlns.size() + 1);
    } else {
        return;
    }
    auto declaration = std::make_unique<JyxNodeNamespaceW>();
    // The declaration keeps a plain pointer to the attribute, so the attribute has to outlive it;
    // removeAttribute refuses such names for that reason.
    declaration->attribute = attribute;
    declaration->prefix.setStringAndStringLength_NoTerminatingNull(prefix.data(), uint32_t(prefix.size()));
    // The cast is needed because readValue may cache its decoded copy. The namespace name is
    // copied at this moment, and stays empty for an attribute without a value.
    if (const StrStoreW *value = const_cast<JyxNodeAttributeStoreW *>(attribute)->readValue())
        declaration->name.setStringAndStringLength_NoTerminatingNull(value->getString(), value->getStringLength());
    if (!t->namespaces)
        t->namespaces = std::make_unique<PointerArrayManagerT<JyxNodeNamespaceW>>();
    t->namespaces->appendPointer(declaration.get());
    (void)declaration.release();
}

JyxNodeAttributeStoreW *JyxNodeClassW::findAttribute(std::u16string_view name, uint32_t flags) const
{
    for (int i = (flags & kSkipName) ? 1 : 0; i < getAttributeCount(); ++i) {
        JyxNodeAttributeStoreW *attribute = getAttribute(i);
        if (attribute && attribute->view() == name)
            return attribute;
    }
    return nullptr;
}

JyxNodeAttributeStoreW *JyxNodeClassW::findAttributeNoCase(std::u16string_view name, uint32_t flags) const
{
    for (int i = (flags & kSkipName) ? 1 : 0; i < getAttributeCount(); ++i) {
        JyxNodeAttributeStoreW *attribute = getAttribute(i);
        if (!attribute || !qx::support::equalsNoCase(attribute->view(), name))
            continue;
        // The first name match decides: with Id="" before ID="5", a search for "id" gives null
        // although the second value is not blank.
        if (flags & kNeedNonBlankValue) {
            const StrStoreW *value = attribute->readValue();
            return value && hasNonWhiteSpace(value->getString()) ? attribute : nullptr;
        }
        return attribute;
    }
    return nullptr;
}

JyxNodeAttributeStoreW *JyxNodeClassW::findAttributeWithLength(const char16_t *name, int length,
                                                                uint32_t flags) const
{
    if (!name || length <= 0)
        return nullptr;
    return findAttribute(std::u16string_view(name, size_t(length)), flags);
}

bool JyxNodeClassW::removeAttribute(std::u16string_view name)
{
    if (name.substr(0, 5) == u"xmlns") // declarations are referenced by the namespace list
        return false;
    // Starts at 1 so that the tag name, to which the name pointer refers, cannot be removed.
    for (int i = 1; i < getAttributeCount(); ++i) {
        JyxNodeAttributeStoreW *attribute = getAttribute(i);
        if (attribute && attribute->view() == name)
            return tag()->attributes->removePointerAt(i);
    }
    return false;
}

const char16_t *JyxNodeClassW::getAttributeValue(std::u16string_view name, uint32_t flags) const
{
    // The flags are handed on to the search, so kSkipName works in both forms, while
    // kNeedNonBlankValue takes effect only together with kLookupNoCase.
    JyxNodeAttributeStoreW *attribute =
        (flags & kLookupNoCase) ? findAttributeNoCase(name, flags) : findAttribute(name, flags);
    const StrStoreW *value = attribute ? attribute->readValue() : nullptr;
    if (!value)
        return nullptr;
    if (flags & kValueDigitsOnly) {
        for (char16_t c : value->view()) {
            if (!qx::support::isDecimalDigit(c))
                return nullptr;
        }
    }
    return value->getString();
}

const StrStoreW *JyxNodeClassW::getAttributeValueStore(const char16_t *name, int nameLength) const
{
    JyxNodeAttributeStoreW *attribute = findAttributeWithLength(name, nameLength, kSkipName);
    return attribute ? attribute->readValue() : nullptr;
}

// A stored value of "-1" gives the same result as a missing attribute; callers that must tell them
// apart need getAttributeValue.
int32_t JyxNodeClassW::getAttributeValueInt(std::u16string_view name, uint32_t flags) const
{
    const char16_t *value = getAttributeValue(name, flags);
    return value ? parseInteger(value) : -1;
}

int JyxNodeClassW::setAttributeValue(std::u16string_view name, const char16_t *value, uint32_t flags)
{
    if (JyxNodeAttributeStoreW *attribute = findAttribute(name, kSkipName)) {
        const std::u16string_view text = value ? std::u16string_view(value) : std::u16string_view();
        // A bare name skips the comparison, so setting an empty value on it still turns it into an
        // attribute with a value.
        if (!attribute->hasNoValue) {
            if (const StrStoreW *current = attribute->readValue(); current && current->view() == text)
                return 1;
        }
        // A literal value is a final source value: read as it is, never
        // decoded. Its buffer is reused when the value is set again.
        if (!attribute->sourceValue)
            attribute->sourceValue.emplace();
        attribute->sourceValue->setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
        attribute->sourceIsFinal = true;
        // The copy decoded from the previous source value no longer applies.
        attribute->decodedValue.reset();
        // A value set on a bare name must be written.
        attribute->hasNoValue = false;
        return 1;
    }
    if (!(flags & kAddMissing))
        return 0;
    addAttribute(name, value ? value : u"", kAttrLiteral);
    return 2;
}

bool JyxNodeClassW::attributeHasNoValue(int index) const noexcept
{
    const JyxNodeAttributeStoreW *attribute = getAttribute(index);
    return attribute && attribute->hasNoValue;
}

// ---- errors ----

void JyxNodeClassW::addError(int32_t code, const char16_t *text)
{
    if (!m_errors)
        m_errors = std::make_unique<ErrorStoreW>();
    m_errors->addError(code, text);
}

void JyxNodeClassW::addErrors(const ErrorStoreW &other)
{
    // Returns before a store is made, so getErrors() stays null when there was nothing to add.
    if (!other.hasError())
        return;
    if (!m_errors)
        m_errors = std::make_unique<ErrorStoreW>();
    m_errors->addErrorFrom(other);
}

// ---- content tests ----

bool JyxNodeClassW::allChildrenAreOneLineText() const noexcept
{
    for (int i = 0; i < getChildCount(); ++i) {
        const JyxNodeClassW *child = getChild(i);
        if (!child || child->m_kind != kKindTextOne)
            return false;
    }
    return true;
}

// Text nodes answer for themselves; other nodes search their children recursively and stop at the
// first content found. CDATA text counts like ordinary text, and a flagged tag counts without its
// children being looked at.
bool JyxNodeClassW::hasContent(bool allowFlag) const noexcept
{
    if (const JyxNodeStuff_Text_One *one = textOne())
        return !(m_flags & kFlagComment) && holdsNonBlank(one->text.view());
    if (const JyxNodeStuff_Text_Multi *multi = textMulti()) {
        if (m_flags & kFlagComment)
            return false;
        const PointerArrayManagerT<StrStoreW> &lines = multi->lines.lines();
        for (uint32_t i = 0; i < lines.inarray; ++i) {
            if (lines.items[i] && holdsNonBlank(lines.items[i]->view()))
                return true;
        }
        return false;
    }
    if (m_isTag && allowFlag && (m_flags & kFlagHasContent))
        return true;
    for (int i = 0; i < getChildCount(); ++i) {
        const JyxNodeClassW *child = getChild(i);
        if (child && child->hasContent(allowFlag))
            return true;
    }
    return false;
}

bool hasNonWhiteSpace(const char16_t *text)
{
    for (char16_t c : viewOf(text)) {
        if (!qx::support::isCWhiteSpace(c))
            return true;
    }
    return false;
}

// Null and "" give false here and in hasNonWhiteSpace, so the two are not opposites: for empty
// text neither is true.
bool isOnlyWhiteSpace(const char16_t *text)
{
    const std::u16string_view v = viewOf(text);
    return !v.empty() && !hasNonWhiteSpace(text);
}
