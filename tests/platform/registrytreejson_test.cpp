// The settings file's text: the writer must give the bytes that the earlier
// QJsonDocument-based writer gave, so files do not change between versions.
#include "platform/registrytree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qx::platform;

namespace {

// The earlier writer, kept as the reference.
QByteArray utf16Bytes(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        // The low byte goes first, so the result is UTF-16LE on any host: 0xD800 becomes the bytes
        // 00 D8, in Base64 "ANg=".
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Gives an object whose single member name tells the type. A value of type None gives an empty
// object, so its name still shows up under "values".
QJsonObject referenceValue(const RegistryValue &v)
{
    QJsonObject o;
    switch (v.type) {
    // A double holds each 32-bit number exactly, while an int would turn 2147483648 and above
    // negative.
    case RegistryType::Dword: o.insert(QLatin1String("dword"), double(v.dword)); break;
    case RegistryType::String:
        // A lone surrogate has no UTF-8 form, so such a text is stored as the Base64 of its UTF-16
        // units under another name, "sz16".
        if (v.string.isValidUtf16())
            o.insert(QLatin1String("sz"), v.string);
        else
            o.insert(QLatin1String("sz16"), QString::fromLatin1(utf16Bytes(v.string).toBase64()));
        break;
    case RegistryType::Binary: o.insert(QLatin1String("binary"), QString::fromLatin1(v.binary.toBase64())); break;
    case RegistryType::None: break;
    }
    return o;
}

// Recurses through the child keys. "values" and "keys" are written only when there is something in
// them, so an empty key is an empty object. QJsonObject sorts its members by name, so the order in
// which names come from the node does not matter here, and the tested writer has to arrive at the
// same sorted order.
QJsonObject referenceNode(const RegistryNode &node)
{
    QJsonObject o;
    if (node.hasValues()) {
        QJsonObject values;
        for (const QString &name : node.valueNames())
            values.insert(name, referenceValue(*node.value(name)));
        // QJsonObject is a value type: names added to the inner object after this insert would not
        // reach the outer one, so it goes in when complete.
        o.insert(QLatin1String("values"), values);
    }
    if (node.hasChildren()) {
        QJsonObject keys;
        for (const QString &name : node.childNames())
            keys.insert(name, referenceNode(*node.child(name)));
        o.insert(QLatin1String("keys"), keys);
    }
    return o;
}

QByteArray referenceJson(const RegistryNode &root)
{
    QJsonObject doc;
    doc.insert(QLatin1String("quilloxRegistry"), 1);
    doc.insert(QLatin1String("tree"), referenceNode(root));
    // Indented output is part of what is compared: four spaces a level, empty objects spread over
    // two lines, and a final newline.
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QString text(std::initializer_list<char16_t> units) { return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size())); }

// Names and texts that differ in how they sort, escape and encode.
QStringList awkwardTexts()
{
    // U+1F600 and U+FF21 sort differently by UTF-16 unit (0xD83D comes before 0xFF21) and by code
    // point, which shows a writer that sorts by UTF-8 bytes. U+07FF and U+0800 sit on either side
    // of the step from two to three UTF-8 bytes.
    QStringList out = {u""_qs,      u"a"_qs,       u"A"_qs,         u"b"_qs,           u"aa"_qs,
                       u"Z"_qs,     u"_x"_qs,      u"1"_qs,         u"quote\"d"_qs,    u"back\\slash"_qs,
                       u"a/b"_qs,   u"tab\there"_qs, u"line\nbreak"_qs, u"\u00e9t\u00e9"_qs, u"\u00c9"_qs,
                       u"\u0100"_qs, u"\u07ff\u0800"_qs, u"\uffff"_qs, u"\U0001F600"_qs, u"\uff21"_qs,
                       u"\u2028\u2029"_qs, u"\u007f\u0080"_qs};
    QString controls;
    for (char16_t c = 1; c < 0x20; ++c)
        controls.append(QChar(c));
    out.append(controls);
    out.append(text({0xD800}));         // a lone high surrogate
    out.append(text({u'x', 0xDC00}));   // a lone low surrogate
    out.append(text({0xDBFF, 0xDFFF})); // the last pair
    return out;
}

void fillAwkwardly(RegistryNode &node)
{
    const QStringList names = awkwardTexts();
    uint32_t n = 0;
    for (const QString &name : names) {
        // Each text serves as string data, as part of a key name and, in the child key, as a bare
        // value name, so the empty text also gives an empty value name.
        node.setValue(u"s-"_qs + name, RegistryValue::fromString(name));
        // Key paths are split at backslashes, so no key name holds one.
        if (!name.contains(u'\\'))
            node.ensureChild(u"k-"_qs + name).setValue(name, RegistryValue::fromDword(n++));
    }
    QString everyUnit;
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end. Leaving out the surrogates keeps the text valid, so it takes the "sz"
    // form with all its escapes.
    for (uint32_t u = 1; u <= 0xFFFF; ++u)
        if (!QChar::isSurrogate(char32_t(u)))
            everyUnit.append(QChar(char16_t(u)));
    node.setValue(u"every unit"_qs, RegistryValue::fromString(everyUnit));
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    node.setValue(u"every byte"_qs, RegistryValue::fromBinary(everyByte));
    node.setValue(u"no bytes"_qs, RegistryValue::fromBinary({}));
    // These are the edges of number formatting: 1000000 would become 1e+06 in a six-digit general
    // format, 2147483648 is the first number past a signed int, and 4294967295 is the largest.
    for (uint32_t d : {0u, 1u, 9u, 10u, 100000u, 1000000u, 123456789u, 2147483648u, 4294967295u})
        node.setValue(u"d"_qs + QString::number(d), RegistryValue::fromDword(d));
    node.ensureChild(u"empty key"_qs);
    node.ensureChild(u"only keys"_qs).ensureChild(u"deeper"_qs).ensureChild(u"deepest"_qs);
}

// Gives zero to five units, as the upper bound is exclusive. The two surrogates are drawn on their
// own, so names hold lone halves as well as, by chance, whole pairs.
QString randomName(QRandomGenerator &random)
{
    static const char16_t kUnits[] = {u'a', u'B', u'z', u'0', u' ', u'"', u'\\', u'\u00e9', u'\u00c9', u'\u4e2d',
                                      u'\uff21', 0xD83D, 0xDE00, 0x1F, u'\u2028'};
    QString name;
    const int length = random.bounded(0, 6);
    for (int i = 0; i < length; ++i)
        name.append(QChar(kUnits[random.bounded(int(std::size(kUnits)))]));
    return name;
}

void fillRandomly(RegistryNode &node, QRandomGenerator &random, int depth)
{
    const int values = random.bounded(0, 6);
    for (int i = 0; i < values; ++i) {
        const QString name = randomName(random);
        switch (random.bounded(3)) {
        case 0: node.setValue(name, RegistryValue::fromDword(random.generate())); break;
        case 1: node.setValue(name, RegistryValue::fromString(randomName(random))); break;
        default: node.setValue(name, RegistryValue::fromBinary(randomName(random).toUtf8())); break;
        }
    }
    // Calls at depth 4 set values but add no children. With at most three children a call, a tree
    // takes at most 1+3+9+27+81 = 121 calls.
    if (depth >= 4)
        return;
    const int children = random.bounded(0, 4);
    // A backslash in the name splits it into a path, so one call can go down more than one level;
    // depth counts calls, not key levels.
    for (int i = 0; i < children; ++i)
        fillRandomly(node.ensureChild(randomName(random)), random, depth + 1);
}

TEST(RegistryTreeJsonTest, WritesWhatTheEarlierWriterWrote)
{
    RegistryNode sparse;
    EXPECT_EQ(registryTreeToJson(sparse), referenceJson(sparse));
    sparse.setValue(u"no type"_qs, RegistryValue());
    sparse.ensureChild(u"empty key"_qs);
    EXPECT_EQ(registryTreeToJson(sparse), referenceJson(sparse));

    RegistryNode rich;
    fillAwkwardly(rich);
    // The same content two keys further down is written with deeper indentation.
    fillAwkwardly(rich.ensureChild(u"Software"_qs).ensureChild(u"Nested"_qs));
    const QByteArray json = registryTreeToJson(rich);
    EXPECT_EQ(json, referenceJson(rich));
    // Reading the text back and writing it again must give the same bytes, which also covers the
    // "sz16" form that the reference alone cannot read.
    RegistryNode back;
    QString why;
    ASSERT_TRUE(registryTreeFromJson(json, back, &why)) << qPrintable(why);
    EXPECT_EQ(registryTreeToJson(back), json);

    // The fixed seed gives the same trees on each run. The rounds share one generator, so a
    // failing round can only be repeated by running the rounds before it too.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 200; ++round) {
        RegistryNode tree;
        fillRandomly(tree, random, 0);
        ASSERT_EQ(registryTreeToJson(tree), referenceJson(tree)) << "round " << round;
    }
}

} // namespace

namespace {

// Look-ups fold names with a fast path for ASCII; every name folds as Qt's
// full case folding does.
TEST(RegistryNodeTest, NamesFoldAsQtFoldsThem)
{
    // The characters @ [ ` { are the direct neighbours of A, Z, a and z, so a range check that is
    // off by one shows up. In "sÄ" the first non-ASCII letter comes after an ASCII one, where a
    // fast path has to give up midway.
    const QString names[] = {u""_qs, u"software"_qs, u"Software"_qs, u"PYX Quillox v4"_qs, u"ALL_CAPS-09[]@`{"_qs,
                             u"Ärger"_qs, u"sÄ"_qs, u"Straße"_qs, u"ΣΊΣΥΦΟΣ"_qs, u"mixed ÖL Key"_qs};
    for (const QString &name : names)
        EXPECT_EQ(RegistryNode::fold(name), name.toCaseFolded()) << name.toStdString();
    RegistryNode tree;
    // The key is looked up in other ASCII case and the value with another case of Ä, so both kinds
    // of folding are used in look-ups.
    tree.ensureChild(u"Editor"_qs).setValue(u"ÄnderungsZeit"_qs, RegistryValue::fromDword(7));
    const RegistryNode *editor = tree.child(u"EDITOR"_qs);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->value(u"änderungszeit"_qs));
    EXPECT_EQ(editor->valueNames(), QStringList{u"ÄnderungsZeit"_qs}) << "kept as first given";
}

} // namespace
