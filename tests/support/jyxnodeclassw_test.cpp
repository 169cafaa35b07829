/*
 * Tests a tree node that can be empty, text or a tag, and that owns its children. A tag's name is
 * stored as its attribute 0, so attribute counts, lookups and copies all have to treat that slot
 * specially. Attribute values are kept as source text and decoded on first read. Each change to
 * the child list must keep the parent pointers and the indices in step, which the tests check
 * after removing, detaching and copying.
 */
#include "qx_test.h"
#include "support/jyxnodeclassw.h"

#include <gtest/gtest.h>
#include <string>

using qxtest::u8;

namespace {

using N = JyxNodeClassW;

// A null node becomes a text of its own, so a lookup that finds nothing shows as a failed
// comparison and not as a crash.
std::string nameOf(const JyxNodeClassW *node) { return node ? u8(std::u16string(node->getName())) : "<null>"; }

// Null and the empty string must stay distinct here, because lookups return null for no value and
// "" for an empty one.
std::string valueOf(const char16_t *value) { return value ? u8(value) : "<null>"; }

TEST(JyxNodeClassWTest, NewNodesAndKinds)
{
    JyxNodeClassW node;
    EXPECT_EQ(node.getKind(), N::kKindEmpty);
    EXPECT_FALSE(node.isTag());
    EXPECT_EQ(node.getIndexInParent(), -1);
    EXPECT_EQ(node.getParent(), nullptr);
    EXPECT_EQ(node.getChildCount(), 0);
    EXPECT_EQ(node.getErrors(), nullptr);
    struct Case {
        int32_t kind;
        bool one, multi, tag;
    };
    const Case cases[] = {
        {N::kKindTextOne, true, false, false},
        {N::kKindTextMulti, false, true, false},
        {N::kKindTag, false, false, true},
        {N::kKindDiscarded, false, false, false},
        {N::kKindEmpty, false, false, false},
    };
    // The same node goes through all the kinds in turn, so each step also shows that setKind has
    // dropped the data of the kind before: the accessors for the other kinds return null.
    for (const Case &c : cases) {
        node.setKind(c.kind);
        EXPECT_EQ(node.getKind(), c.kind);
        EXPECT_EQ(node.isTag(), c.tag);
        EXPECT_EQ(node.textOne() != nullptr, c.one);
        EXPECT_EQ(node.textMulti() != nullptr, c.multi);
        EXPECT_EQ(node.tag() != nullptr, c.tag);
    }
}

TEST(JyxNodeClassWTest, ChildTagsAndTheirNames)
{
    JyxNodeClassW root;
    JyxNodeClassW *item = root.addChildTag(u"item");
    EXPECT_EQ(item->getAttributeCount(), 1);
    // The name sits in attribute 0, hence a count of 1 for a new tag. kSkipName hides that slot,
    // so an attribute search cannot hit the tag's own name.
    EXPECT_EQ(item->findAttribute(u"item", N::kSkipName), nullptr);
    EXPECT_NE(item->findAttribute(u"item", 0), nullptr);
    EXPECT_TRUE(item->attributeHasNoValue(0));
    EXPECT_EQ(item->getParent(), &root);
    // With kReuseChild a child of that name is returned if there is one; without the flag a second
    // child of the same name is added.
    EXPECT_EQ(root.addChildTag(u"item", N::kReuseChild), item);
    JyxNodeClassW *second = root.addChildTag(u"item");
    EXPECT_NE(second, item);
    // A null name still appends a child, but leaves it without a kind.
    JyxNodeClassW *empty = root.addChildTag(nullptr);
    EXPECT_EQ(empty->getKind(), N::kKindEmpty);

    // The second argument asks for an exact match of case. Of the two children named item, the
    // first is found.
    EXPECT_EQ(root.findChildTag(u"ITEM", false), item);
    EXPECT_EQ(root.findChildTag(u"ITEM", true), nullptr);
    EXPECT_EQ(root.indexOfChild(empty), 2);
    JyxNodeClassW stranger;
    EXPECT_EQ(root.indexOfChild(&stranger), -1);

    // Removing the second of three leaves indices 0 and 1.
    root.removeChild(second);
    ASSERT_EQ(root.getChildCount(), 2);
    EXPECT_EQ(root.getChild(0)->getIndexInParent(), 0);
    EXPECT_EQ(root.getChild(1)->getIndexInParent(), 1);
    EXPECT_EQ(root.getChild(1), empty);

    // The children are now item, empty, item, other. Removing both items in one call moves other
    // from index 3 to 1, so the indices have to be corrected for more than one gap.
    root.addChildTag(u"item");
    root.addChildTag(u"other");
    root.removeChildTags(u"item");
    ASSERT_EQ(root.getChildCount(), 2);
    EXPECT_EQ(root.getChild(0), empty);
    EXPECT_EQ(nameOf(root.getChild(1)), "other");
    EXPECT_EQ(root.getChild(1)->getIndexInParent(), 1);
}

// Three ways for a value are told apart. Text with a reference is decoded into decodedValue on the
// first read, text without one is marked final and gets no second object, and kAttrLiteral text is
// not decoded at all.
TEST(JyxNodeClassWTest, AttributeValuesAreDecodedOnceOnFirstRead)
{
    JyxNodeClassW tag;
    tag.addAttribute(std::u16string_view(u"t"), nullptr, N::kAttrNoValue);
    JyxNodeAttributeStoreW *coded = tag.addAttribute(std::u16string_view(u"a"), u"a&amp;b");
    JyxNodeAttributeStoreW *plain = tag.addAttribute(std::u16string_view(u"p"), u"plain");
    tag.addAttribute(std::u16string_view(u"lit"), u"&amp;", N::kAttrLiteral);
    EXPECT_EQ(nameOf(&tag), "t");

    const char16_t *first = tag.getAttributeValue(u"a");
    EXPECT_EQ(valueOf(first), "a&b");
    // Pointers are compared here, not texts: a second read must hand out the same buffer, so the
    // first pointer stays usable.
    EXPECT_EQ(tag.getAttributeValue(u"a"), first); // the same decoded object
    EXPECT_NE(coded->decodedValue, nullptr);
    EXPECT_EQ(valueOf(tag.getAttributeValue(u"p")), "plain");
    EXPECT_TRUE(plain->sourceIsFinal);
    EXPECT_EQ(plain->decodedValue, nullptr);
    EXPECT_EQ(valueOf(tag.getAttributeValue(u"lit")), "&amp;");
    EXPECT_EQ(valueOf(tag.getAttributeValue(u"t", 0)), "<null>");

    // The result tells what happened: 2 for an attribute added, 1 for one changed, 0 for nothing
    // done. Values set this way are literal, so &amp; reads back unchanged.
    EXPECT_EQ(tag.setAttributeValue(u"x", u"&amp;", N::kAddMissing), 2);
    EXPECT_EQ(valueOf(tag.getAttributeValue(u"x")), "&amp;");
    EXPECT_EQ(tag.setAttributeValue(u"y", u"1"), 0);
    EXPECT_EQ(tag.getAttributeValue(u"y"), nullptr);
    // This attribute was already decoded to a&b above. Setting it must also discard that decoded
    // text, or the old value would still be read.
    EXPECT_EQ(tag.setAttributeValue(u"a", u"&lt;"), 1);
    EXPECT_EQ(valueOf(tag.getAttributeValue(u"a")), "&lt;");
    EXPECT_EQ(tag.setAttributeValue(u"t", u"no"), 0); // the name is not an attribute
}

// Ownership passes to the returned pointers. The detached nodes lose their parent and index, but
// the nodes themselves do not move, so a grandchild's parent pointer stays right.
TEST(JyxNodeClassWTest, ChildrenAreHandedOverInOrder)
{
    JyxNodeClassW root;
    root.addChildTag(u"a");
    root.addChildTag(u"b")->addChildTag(u"c");
    std::vector<std::unique_ptr<JyxNodeClassW>> children = root.detachChildren();
    EXPECT_EQ(root.getChildCount(), 0);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(nameOf(children[0].get()), "a");
    EXPECT_EQ(children[1]->getParent(), nullptr);
    EXPECT_EQ(children[1]->getIndexInParent(), -1);
    EXPECT_EQ(children[1]->getChild(0)->getParent(), children[1].get());
    root.addChildTag(u"d"); // the node goes on as an empty parent
    EXPECT_EQ(root.getChild(0)->getIndexInParent(), 0);
}

TEST(JyxNodeClassWTest, LookupsByCaseDigitsAndLength)
{
    JyxNodeClassW tag;
    tag.addAttribute(std::u16string_view(u"Tag"), nullptr);
    tag.addAttribute(std::u16string_view(u"Count"), u"123");
    tag.addAttribute(std::u16string_view(u"mixed"), u"12a");
    tag.addAttribute(std::u16string_view(u"empty"), u"");
    tag.addAttribute(std::u16string_view(u"blank"), u" \t");
    tag.addAttribute(std::u16string_view(u"neg"), u"-42x");
    tag.addAttribute(std::u16string_view(u"bare"), nullptr);

    struct Case {
        const char16_t *name;
        uint32_t flags;
        std::string value;
        int32_t number;
    };
    // The number is -1 when the lookup gives no value; otherwise it is read from the front of the
    // text, so 12a gives 12 and -42x gives -42. Empty and blank values give 0. kValueDigitsOnly
    // refuses 12a as a whole but lets the empty value pass. Without kSkipName, "tag" finds the
    // name slot, which has no value.
    const Case cases[] = {
        {u"Count", N::kSkipName, "123", 123},
        {u"count", N::kSkipName, "<null>", -1},
        {u"count", N::kSkipName | N::kLookupNoCase, "123", 123},
        {u"Count", N::kSkipName | N::kValueDigitsOnly, "123", 123},
        {u"mixed", N::kSkipName | N::kValueDigitsOnly, "<null>", -1},
        {u"mixed", N::kSkipName, "12a", 12},
        {u"empty", N::kSkipName | N::kValueDigitsOnly, "", 0},
        {u"neg", N::kSkipName, "-42x", -42},
        {u"BLANK", N::kSkipName | N::kLookupNoCase, " \t", 0},
        {u"BLANK", N::kSkipName | N::kLookupNoCase | N::kNeedNonBlankValue, "<null>", -1},
        {u"tag", N::kLookupNoCase, "<null>", -1},
        {u"bare", N::kSkipName, "<null>", -1},
        {u"missing", N::kSkipName, "<null>", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.name));
        EXPECT_EQ(valueOf(tag.getAttributeValue(c.name, c.flags)), c.value);
        EXPECT_EQ(tag.getAttributeValueInt(c.name, c.flags), c.number);
    }
    EXPECT_NE(tag.findAttributeNoCase(u"TAG", 0), nullptr);
    EXPECT_EQ(tag.findAttributeNoCase(u"TAG", N::kSkipName), nullptr);
    // Only the first five characters of the name count, so Countdown finds Count. A length of 0
    // finds nothing, and neither does a null name.
    EXPECT_NE(tag.findAttributeWithLength(u"Countdown", 5, N::kSkipName), nullptr);
    EXPECT_EQ(tag.findAttributeWithLength(u"Count", 0, N::kSkipName), nullptr);
    EXPECT_EQ(tag.findAttributeWithLength(nullptr, 3, N::kSkipName), nullptr);
    const StrStoreW *store = tag.getAttributeValueStore(u"Count", 5);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->toQString().toStdString(), "123");
    // Attribute 6 is bare, counting the name as 0. An index past the end gives false, not an
    // error.
    EXPECT_TRUE(tag.attributeHasNoValue(6));
    EXPECT_FALSE(tag.attributeHasNoValue(1));
    EXPECT_FALSE(tag.attributeHasNoValue(99));

    // Lookups on nodes that are not tags find nothing.
    JyxNodeClassW text;
    text.setKind(N::kKindTextOne);
    EXPECT_EQ(text.findAttribute(u"x", 0), nullptr);
    EXPECT_EQ(text.getAttributeValueInt(u"x"), -1);
    EXPECT_EQ(text.findChildTag(u"x", true), nullptr);
}

// Declarations are collected while attributes are added. A plain xmlns has the empty prefix, but
// "xmlns:" with nothing after the colon is no declaration. After the lower-case x the case of the
// other letters does not matter, so xMLNS:r counts. The stored name is the decoded one, urn:a&b.
TEST(JyxNodeClassWTest, NamespaceDeclarations)
{
    JyxNodeClassW tag;
    tag.addAttribute(std::u16string_view(u"root"), nullptr);
    tag.addAttribute(std::u16string_view(u"xmlns"), u"urn:a&amp;b");
    tag.addAttribute(std::u16string_view(u"xmlns:p"), u"urn:p");
    tag.addAttribute(std::u16string_view(u"xmlns:"), u"urn:none");
    tag.addAttribute(std::u16string_view(u"xmlnsx"), u"urn:none");
    tag.addAttribute(std::u16string_view(u"Xmlns:q"), u"urn:none"); // must begin with a lower-case x
    tag.addAttribute(std::u16string_view(u"xMLNS:r"), u"urn:r");
    const auto *namespaces = tag.tag()->namespaces.get();
    ASSERT_NE(namespaces, nullptr);
    ASSERT_EQ(namespaces->inarray, 3u);
    struct Expect {
        const char *prefix;
        const char *name;
    };
    const Expect expected[] = {{"", "urn:a&b"}, {"p", "urn:p"}, {"r", "urn:r"}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(namespaces->items[i]->prefix.toQString().toStdString(), expected[i].prefix);
        EXPECT_EQ(namespaces->items[i]->name.toQString().toStdString(), expected[i].name);
    }

    // A copy has the attributes but declares nothing.
    JyxNodeClassW copy;
    copy = tag;
    EXPECT_EQ(copy.getAttributeCount(), tag.getAttributeCount());
    // The list may be absent or empty; both mean that the copy declares nothing.
    EXPECT_TRUE(!copy.tag()->namespaces || copy.tag()->namespaces->inarray == 0);
}

// The target already has a parent and a child of its own. Assignment must replace its contents,
// yet leave it where it stands in its tree.
TEST(JyxNodeClassWTest, DeepCopyKeepsNamesParentsAndTexts)
{
    JyxNodeClassW root;
    root.addAttribute(std::u16string_view(u"root"), nullptr);
    root.addAttribute(std::u16string_view(u"v"), u"a&amp;b");
    root.setFlags(N::kFlagInline);
    JyxNodeClassW *child = root.addChildTag(u"child");
    child->addChildTag(u"grandchild");
    JyxNodeClassW *text = root.appendChild(std::make_unique<JyxNodeClassW>());
    text->setKind(N::kKindTextMulti);
    text->textMulti()->lines.addStringAsLines(std::u16string_view(u"one\ntwo"), FileStoreW::kLinesLeaveOpen);
    root.addError(5, u"kept");

    JyxNodeClassW holder;
    JyxNodeClassW *target = holder.addChildTag(u"old");
    target->addChildTag(u"gone");
    *target = root;
    EXPECT_EQ(target->getParent(), &holder); // keeps its own place
    EXPECT_EQ(target->getIndexInParent(), 0);
    EXPECT_EQ(nameOf(target), "root");
    // The name pointer has to lead to the target's own attribute 0. Copied as it was, it would
    // point into the source node and dangle once that is gone.
    EXPECT_EQ(target->tag()->name, target->getAttribute(0));
    EXPECT_EQ(valueOf(target->getAttributeValue(u"v")), "a&b");
    EXPECT_EQ(target->getFlags(), N::kFlagInline);
    ASSERT_EQ(target->getChildCount(), 2);
    EXPECT_EQ(target->getChild(0)->getParent(), target);
    EXPECT_EQ(nameOf(target->getChild(0)->getChild(0)), "grandchild");
    EXPECT_EQ(target->getChild(1)->getIndexInParent(), 1);
    // "one\ntwo" makes two lines, but the second was left open and is not counted.
    EXPECT_EQ(target->getChild(1)->textMulti()->lines.lineCount(), 1);
    EXPECT_TRUE(target->getChild(1)->textMulti()->lines.isLastLineOpen());
    ASSERT_NE(target->getErrors(), nullptr);
    EXPECT_EQ(target->getErrors()->getCode(), 5);

    *target = *target; // self-assignment does nothing
    EXPECT_EQ(target->getChildCount(), 2);

    // Plain contents are not all that goes here: kClearDetach also drops the link to the parent.
    target->clear(N::kClearDetach);
    EXPECT_EQ(target->getKind(), N::kKindEmpty);
    EXPECT_EQ(target->getChildCount(), 0);
    EXPECT_EQ(target->getParent(), nullptr);
}

TEST(JyxNodeClassWTest, ContentTests)
{
    // The kind must be set before textOne() is used, since that accessor returns null for other
    // kinds.
    auto textNode = [](JyxNodeClassW &parent, const char16_t *text, uint32_t flags) {
        JyxNodeClassW *node = parent.appendChild(std::make_unique<JyxNodeClassW>());
        node->setKind(N::kKindTextOne);
        node->textOne()->text.setString(text);
        node->setFlags(flags);
        return node;
    };
    JyxNodeClassW tag;
    tag.addAttribute(std::u16string_view(u"t"), nullptr);
    // A tag without children passes, as there is no child to break the rule.
    EXPECT_TRUE(tag.allChildrenAreOneLineText());
    EXPECT_FALSE(tag.hasContent());
    textNode(tag, u" \r\n\t\f", 0);
    textNode(tag, u"comment", N::kFlagComment);
    EXPECT_TRUE(tag.allChildrenAreOneLineText());
    EXPECT_FALSE(tag.hasContent());
    // The flag can stand in for real content, but only when the caller asks for it by passing
    // true.
    tag.setFlags(N::kFlagHasContent);
    EXPECT_TRUE(tag.hasContent(true));
    EXPECT_FALSE(tag.hasContent(false));
    JyxNodeClassW *inner = tag.addChildTag(u"inner");
    EXPECT_FALSE(tag.allChildrenAreOneLineText());
    textNode(*inner, u"x", 0);
    EXPECT_TRUE(tag.hasContent(false));

    // The wide space U+3000 and the line separator U+2028 count as white space too. The empty
    // string is not "only white space", so that test needs at least one character.
    EXPECT_TRUE(hasNonWhiteSpace(u" a "));
    EXPECT_FALSE(hasNonWhiteSpace(u" \u3000\t"));
    EXPECT_FALSE(hasNonWhiteSpace(nullptr));
    EXPECT_TRUE(isOnlyWhiteSpace(u" \u2028"));
    EXPECT_FALSE(isOnlyWhiteSpace(u""));
    EXPECT_FALSE(isOnlyWhiteSpace(u" x"));
}

// Each added error puts its code in front and its message at the end. Code 1 with "first", then
// code 2 with "second", therefore reads "2: 1: first; second".
TEST(JyxNodeClassWTest, ErrorsCollect)
{
    JyxNodeClassW node;
    node.addError(1, u"first");
    ErrorStoreW other;
    node.addErrors(other); // holds nothing: nothing added
    other.addError(2, u"second");
    node.addErrors(other);
    StrStoreW text;
    EXPECT_EQ(node.getErrors()->getErrorString(text).toQString().toStdString(), "2: 1: first; second");
}

} // namespace
