// String conversions and dissection: decoded, trimmed or reduced texts, a
// file extension or a CSS hint, and texts split into lists or named members.
#include "script/interpreterw.h"
#include "script/valuechecks.h"

#include "support/encoders.h"
#include "support/stringarraystorew.h"
#include "support/textcompare.h"
#include "support/textwords.h"

namespace {

using View = std::u16string_view;

// Lengths are compared first, so a text that only begins with the word does not match: "all"
// equals "ALL" but not "all ".
bool equalNoCase(View a, View b)
{
    return a.size() == b.size() && qx::support::equalsNoCase(a, b);
}

// Split options of dissectRP.
constexpr uint32_t kSplitDropEmpty = 0x1;
constexpr uint32_t kSplitRunsAsOne = 0x2;
constexpr uint32_t kSplitTrim = 0x4;

// One row says how a kind is split and stored: members true makes name=value members, false a
// plain list of the parts.
struct DissectKind {
    char16_t separator;  // 0: the given one (kind 7), or not split (kind 6)
    uint32_t options;
    bool members;
};

// Read by position as kind - 1, so kind 4 takes the row at index 3. A row put in the middle would
// renumber all kinds after it.
constexpr DissectKind kDissectKinds[] = {
    {u'&', kSplitDropEmpty | kSplitRunsAsOne, true},              // 1
    {u' ', kSplitDropEmpty | kSplitRunsAsOne, false},             // 2
    {u',', 0, false},                                             // 3
    {u',', kSplitDropEmpty | kSplitRunsAsOne | kSplitTrim, true}, // 4
    {u';', kSplitDropEmpty | kSplitRunsAsOne | kSplitTrim, true}, // 5
    {0, kSplitTrim, true},                                        // 6
    {0, 0, false},                                                // 7
};

} // namespace

// The steps run in the order written here, not in the order of their bits, and each works on the
// result of the one before. With 0x21 the character references are decoded first and the URL
// encoding after that.
void convertStringRP(InterpreterW *, ErrorStoreW *, StrStoreW *out, int32_t flags, StrStoreW *text)
{
    out->setStringAndStringLength_NoTerminatingNull(text->getString(), text->getStringLength());
    if (flags & 0x1)
        out->decodeCharacterReferences(0);
    if (flags & 0x20)
        out->urlDecode(0);
    if (flags & 0x2) {
        StrStoreW url;
        // Without a link the result is empty, not the unchanged text, so a caller can tell that
        // nothing was found.
        if (getUrlFromScriptLink(out->getString(), &url, ScriptLink::kLinkPage))
            out->swap(url);
        else
            out->clear();
    }
    if (flags & 0x4) {
        // Keeps everything after the 8 characters of "charset=". In "text/html; charset=utf-8" the
        // match is at 11, so copying starts at 19 and gives "utf-8". No match leaves rest, and
        // with it the result, empty. The copy goes through rest because its source lies inside
        // out.
        const size_t at = qx::support::findText(out->view(), u"charset=", 0, true);
        StrStoreW rest;
        if (at != qx::support::kNoMatch)
            rest.setString(out->getString() + at + 8);
        out->swap(rest);
    }
    if (flags & 0x8)
        out->collapseWhiteSpace(0);
    if (flags & 0x10)
        out->replaceAll(u" ", nullptr);
    // Last, so that spaces laid bare by an earlier step go too: "charset= utf-8" leaves " utf-8"
    // after step 0x4.
    if (flags & 0x10000)
        out->trim();
}

// The kind picks one conversion, and the flags then work on its result. An unknown kind keeps the
// copied text, so kind 0 with flags 3 just trims and lowers it.
void convertStringExRP(InterpreterW *, ErrorStoreW *, StrStoreW *out, int32_t kind, StrStoreW *text, int32_t flags)
{
    out->setStringAndStringLength_NoTerminatingNull(text->getString(), text->getStringLength());
    switch (kind) {
    case 1:
        out->keepLetters();
        break;
    case 2:
        out->keepLettersAndDigits();
        break;
    case 3: {
        StrStoreW extension;
        getFileExtension(extension, *out, kExtensionAfterSeparator | kExtensionOfUrl);
        out->swap(extension);
        break;
    }
    case 4: {
        // This view points into out, so the hint is built in a string of its own before out is
        // overwritten. "LEFT" gives the hint with "left"; a word not tested here gives an empty
        // result.
        const View v = out->view();
        std::u16string hint;
        if (equalNoCase(v, u"all")) {
            hint = u", like style=\"clear: both\"";
        } else if (equalNoCase(v, u"none") || equalNoCase(v, u"left") || equalNoCase(v, u"right")) {
            StrStoreW lower(*out);
            lower.toLowerCase();
            hint = u", like style=\"clear: " + std::u16string(lower.view()) + u"\"";
        }
        out->setStringAndStringLength_NoTerminatingNull(hint.data(), uint32_t(hint.size()));
        break;
    }
    case 5:
        // Both cuts are needed, as either character may come first: "a.png?w=1,b.png" becomes
        // "a.png?w=1" and then "a.png".
        out->truncateAtChar(u',');
        out->truncateAtChar(u'?');
        break;
    case 6:
        out->trim();
        out->collapseWhiteSpace(0);
        break;
    default:
        break;
    }
    if (flags & 0x1)
        out->trim();
    if (flags & 0x2)
        out->toLowerCase();
}

// Kind 1 with "a=1&b&a=2" stores a as "2" and b without a value, and reports a once if duplicates
// is given.
void dissectRP(InterpreterW *, ErrorStoreW *, VariableStore *destination, int32_t kind, char16_t separator,
               StrStoreW *text, ErrorStoreW *duplicates, uint8_t style)
{
    // Guards the table index below; the destination is left as it was.
    if (kind < 1 || kind > 7)
        return;
    const DissectKind &how = kDissectKinds[kind - 1];
    StringArrayStoreW parts;
    // Without a separator nothing is split and parts stays empty, so the destination becomes a
    // list to which nothing is added.
    if (kind == 7) {
        if (separator)
            parts.splitString(text->getString(), separator, 0);
    } else {
        parts.splitString(text->getString(), how.separator, how.options);
    }
    if (!how.members) {
        destination->setType(VariableStore::kArray);
        VariableStore::ArrayData *array = destination->getArray();
        for (int i = 0; i < parts.count(); ++i)
            array->append()->setString(*parts.item(i));
        return;
    }
    // An existing array is kept and the new members are merged into it. Its old keys therefore
    // count as duplicates as well.
    if (!destination->isArray())
        destination->setType(VariableStore::kArray);
    VariableStore::ArrayData *array = destination->getArray();
    for (int i = 0; i < parts.count(); ++i) {
        const View part = parts.item(i)->view();
        const size_t equals = part.find(u'=');
        // An equals sign in first place has no name before it, so "=x" is a key as a whole. Only
        // the first sign splits: "a=b=c" gives a the value "b=c".
        const bool valueGiven = equals != View::npos && equals > 0;
        const View key = valueGiven ? part.substr(0, equals) : part;
        // Has to come before findOrAddKey, which would make every key look like a repeated one. A
        // duplicate is only reported; the later part still replaces the value.
        if (duplicates && array->findKey(key.data(), uint32_t(key.size())) >= 0 && !key.empty()) {
            const std::u16string message = (style & 1)
                                               ? u"the \"" + std::u16string(key) + u"\" property was used more than once"
                                               : u"\"" + std::u16string(key) + u"\" used more than once";
            duplicates->addError(0, message.c_str());
        }
        if (key.empty())
            continue;
        VariableStore *member = array->elementAt(uint32_t(array->findOrAddKey(key.data(), uint32_t(key.size()))));
        if (valueGiven) {
            const View value = part.substr(equals + 1);
            member->setString(value.data(), uint32_t(value.size()));
        } else {
            // A bare name also wipes a value set earlier, while "a=" stores an empty string.
            member->reset();
        }
    }
}
