/*
 * Recognises a script's data type and checks its text as JSON; an import map is then checked
 * member by member as well. Parsing comes first, and a fault there ends the check, so the map
 * checks see a complete value. Offsets in the parsed values count from the start of the script,
 * and base_ turns them into document offsets for the sink. Most faults leave the other members to
 * be checked, so one map can yield several messages.
 */
#include "engine/check/script/datascripts.h"

#include "engine/check/script/jsondata.h"
#include "engine/check/textmap.h"
#include "engine/check/values/urlcheck.h"
#include "support/asciitext.h"

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;

std::u16string quoted(std::u16string_view text)
{
    return u"\u201C" + std::u16string(text) + u"\u201D";
}

std::string utf8(std::u16string_view text)
{
    std::string out;
    appendUtf8(out, text);
    return out;
}

/// Why an address of a specifier map is none: a URL with a scheme, or one
/// that starts with "/", "./" or "../" (read against the page's base).
std::u16string addressFault(std::u16string_view address)
{
    // An empty result means the address is accepted; other text is the reason shown in the
    // message.
    if (address.empty())
        return u"it is empty";
    const bool relative = address.starts_with(u"/") || address.starts_with(u"./") || address.starts_with(u"../");
    if (relative)
        return urlFault(utf8(address));
    // Without one of the three prefixes the address must be absolute, so a bare "lib.js" is tested
    // here and not against the page's base.
    std::u16string why = absoluteUrlFault(utf8(address));
    if (why.empty())
        return {};
    return why + u"; an address either has a scheme or starts with \u201C/\u201D, \u201C./\u201D or \u201C../\u201D";
}

class ImportMapCheck {
public:
    ImportMapCheck(MessageSink &sink, size_t base)
        : sink_(sink)
        , base_(base)
    {
    }

    void run(const JsonValue &map)
    {
        // The top value must be an object before its members are read; an array or a string ends
        // the check with one message.
        if (map.kind != JsonValue::Kind::Object) {
            sink_.add(OwnMessage::ImportMapNotObject, base_ + map.offset, 1);
            return;
        }
        for (const JsonMember &member : map.members) {
            if (member.key == u"imports")
                specifiers(member.value, quoted(member.key));
            else if (member.key == u"scopes")
                scopes(member.value);
            else if (member.key == u"integrity")
                integrity(member.value);
            else
                sink_.add(OwnMessage::ImportMapUnknownKey, base_ + member.keyOffset, keySpan(member), {member.key});
        }
    }

private:
    // The key with its two quotes: "imports" gives 7 + 2 = 9.
    static int keySpan(const JsonMember &member) { return static_cast<int>(member.key.size() + 2); }

    // Reports the wrong kind itself, so callers just return on false.
    bool object(const JsonValue &value, std::u16string_view what)
    {
        if (value.kind == JsonValue::Kind::Object)
            return true;
        sink_.add(OwnMessage::ImportMapValueNotObject, base_ + value.offset, 1, {what});
        return false;
    }

    void specifiers(const JsonValue &map, std::u16string_view what)
    {
        if (!object(map, what))
            return;
        for (const JsonMember &member : map.members) {
            const JsonValue &address = member.value;
            const size_t at = base_ + address.offset;
            // The order matters: a member gets one message at most, and the last test calls back()
            // on the key and the address, which the earlier branches have shown not to be empty.
            if (member.key.empty()) {
                sink_.add(OwnMessage::ImportMapEmptySpecifier, base_ + member.keyOffset, keySpan(member));
            } else if (address.kind != JsonValue::Kind::String) {
                sink_.add(OwnMessage::ImportMapAddressNotString, at, 1, {member.key});
            } else if (std::u16string why = addressFault(address.text); !why.empty()) {
                sink_.add(OwnMessage::ImportMapAddressNotUrl, at, 1, {member.key, address.text, why});
            } else if (member.key.back() == u'/' && address.text.back() != u'/') {
                // A key "lib/" with the address "/lib" ends up here; a key without the slash may
                // have an address with one.
                sink_.add(OwnMessage::ImportMapSlashMismatch, at, 1, {member.key, address.text});
            }
        }
    }

    /// A key that is a URL, read against the page's base.
    bool urlKey(const JsonMember &member, std::u16string_view of)
    {
        const std::u16string why = member.key.empty() ? u"it is empty" : urlFault(utf8(member.key));
        if (why.empty())
            return true;
        sink_.add(OwnMessage::ImportMapKeyNotUrl, base_ + member.keyOffset, keySpan(member), {member.key, of, why});
        return false;
    }

    void scopes(const JsonValue &value)
    {
        if (!object(value, u"\u201Cscopes\u201D"))
            return;
        // A scope whose key is refused is reported for that alone, and its specifiers are not
        // looked at.
        for (const JsonMember &member : value.members)
            if (urlKey(member, u"\u201Cscopes\u201D"))
                specifiers(member.value, u"the scope " + quoted(member.key));
    }

    void integrity(const JsonValue &value)
    {
        if (!object(value, u"\u201Cintegrity\u201D"))
            return;
        for (const JsonMember &member : value.members) {
            if (!urlKey(member, u"\u201Cintegrity\u201D"))
                continue;
            // Checks the kind of value, not the text of the string.
            if (member.value.kind != JsonValue::Kind::String)
                sink_.add(OwnMessage::ImportMapIntegrityNotString, base_ + member.value.offset, 1, {member.key});
        }
    }

    MessageSink &sink_;
    size_t base_;
};

} // namespace

bool dataScriptKind(std::u16string_view type, DataScript &kind)
{
    // Surrounding space and case do not matter. When the result is false, kind keeps its old value
    // and must not be relied on.
    type = support::ascii::trimAscii(type);
    if (equalsNoCase(type, u"importmap"))
        kind = DataScript::ImportMap;
    else if (equalsNoCase(type, u"application/ld+json"))
        kind = DataScript::Json;
    else
        return false;
    return true;
}

void checkDataScript(MessageSink &sink, size_t begin, size_t end, DataScript kind)
{
    // begin must lie within the text, since substr throws past its end, and end must not be before
    // begin.
    const std::u16string_view text = sink.map().text().substr(begin, end - begin);
    JsonValue value;
    JsonFault fault;
    if (!parseJson(text, value, fault)) {
        sink.add(OwnMessage::JsonNotValid, begin + fault.offset, 1, {fault.why});
        return;
    }
    // JSON-LD needs nothing beyond having parsed.
    if (kind == DataScript::ImportMap)
        ImportMapCheck(sink, begin).run(value);
}

} // namespace qx::engine
