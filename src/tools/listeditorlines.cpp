/*
 * Turns a packed value into editable lines and back. unpack splits the value and, for name=value
 * pairs, decodes each side through unpackPair and decodeForLine; pack trims the lines and sends
 * them through packPair and encodeFromLine, which undo those steps in reverse order. The two
 * helpers must change together, or a pair would not survive the round trip.
 */
#include "tools/listeditorlines.h"

#include "support/stringarraystorew.h"

namespace listeditor {
namespace {

constexpr uint32_t kSplitSkipEmpty = 1 | 2;
constexpr uint32_t kEncodeSpaceAsPercent = 1;
constexpr uint32_t kDecodePlusAsSpace = 0;

// A name's own '%' and '=' as the line shows them, so that the line's first
// '=' is still the pair's separator after decoding.
constexpr struct {
    const char16_t *decoded;
    const char16_t *shown;
} kNameMarks[] = {{u"%", u"%25"}, {u"=", u"%3D"}};

QString decodeForLine(QStringView part, bool isName)
{
    StrStoreW text(part.toString());
    text.urlDecode(kDecodePlusAsSpace);
    if (isName) {
        // The '%' entry has to come first: a decoded name "a=b%" becomes "a=b%25" and then
        // "a%3Db%25", whereas the other order would escape the '%' of "%3D" again.
        for (const auto &m : kNameMarks)
            text.replaceAll(m.decoded, m.shown);
    }
    text.escapeJsonString(1);
    return text.toQString();
}

StrStoreW encodeFromLine(QStringView part, bool isName)
{
    StrStoreW text(part.toString());
    text.unescapeBackslashSequences(false);
    if (isName) {
        // Case-insensitive "%3d" too: the user may type it either way.
        QString q = text.toQString();
        q.replace(u"%3D"_qs, u"="_qs, Qt::CaseInsensitive);
        // "%25" goes last, so a shown "%253D" gives the literal name text "%3D" and not '='.
        q.replace(u"%25"_qs, u"%"_qs);
        text.setQString(q);
    }
    StrStoreW out;
    out.setUrlEncoded(text.getString(), kEncodeSpaceAsPercent);
    return out;
}

QString unpackPair(QStringView part)
{
    const qsizetype eq = part.indexOf(u'=');
    if (eq < 0)
        return decodeForLine(part, false);
    return decodeForLine(part.left(eq), true) + u'=' + decodeForLine(part.mid(eq + 1), false);
}

StrStoreW packPair(QStringView line)
{
    // Only the first '=' separates, so "a=b=c" has the name "a" and the value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return encodeFromLine(line, false);
    StrStoreW out = encodeFromLine(line.left(eq), true);
    out.append(u'=');
    out.append(encodeFromLine(line.mid(eq + 1), false));
    return out;
}

} // namespace

QStringList unpack(const StrStoreW &value, char16_t separator, int mode)
{
    StringArrayStoreW parts;
    parts.splitString(value.getString(), separator, kSplitSkipEmpty);
    QStringList lines;
    for (int i = 0; i < int(parts.inarray); ++i) {
        const QStringView part = parts.item(i)->toQStringView();
        lines.append(mode == kModeNameValue ? unpackPair(part) : part.toString());
    }
    return lines;
}

StrStoreW pack(const QStringList &lines, char16_t separator, int mode)
{
    StringArrayStoreW items;
    for (const QString &line : lines) {
        StrStoreW text(line);
        text.trim();
        // A blank line skips the pair packing and is dropped below, so it adds no separator.
        if (mode == kModeNameValue && !text.isEmpty())
            text = packPair(text.toQStringView());
        if (!text.isEmpty())
            items.addStringEx2(&text, nullptr, StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum);
    }
    StrStoreW out;
    items.join(out, separator);
    return out;
}

} // namespace listeditor
