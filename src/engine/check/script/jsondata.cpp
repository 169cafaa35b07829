/*
 * Reads JSON by recursive descent over UTF-16 text and records the first place where the text
 * breaks the grammar. One cursor goes through the text; value() looks at the unit under it and
 * hands over to the reader for that kind, and arrays and objects call value() again for what they
 * hold. A reader that fails has recorded the fault, and its callers pass the false straight up.
 * parseJson builds the tree and demands that only white space follows the value, while
 * scanJsonExpression uses the same grammar without a tree and stops right after one value.
 */
#include "engine/check/script/jsondata.h"

namespace qx::engine {

namespace {

// Deeper nesting than data blocks ever need; the parse recurses once per level.
constexpr int kMostDepth = 256;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Setting bit 0x20 maps "A" to "F" onto "a" to "f", so one range test serves both cases: 0x45 |
// 0x20 is 0x65.
bool isHexDigit(char16_t c)
{
    return isDigit(c) || ((c | 0x20) >= u'a' && (c | 0x20) <= u'f');
}

std::u16string quoted(char16_t c)
{
    return std::u16string(u"\u201C") + c + u"\u201D";
}

// Holds a view of the text and a reference to the caller's fault, so both must outlive the parser.
// document() starts from wherever the cursor stands, so it needs a fresh parser.
class JsonParser {
public:
    // keep: build the tree; otherwise values are only read, one at a time.
    JsonParser(std::u16string_view text, JsonFault &fault, bool keep = true)
        : t_(text)
        , fault_(fault)
        , keep_(keep)
    {
    }

    // One value starting at from; end is set past it.
    bool valueAt(size_t from, size_t &end)
    {
        at_ = from;
        JsonValue scratch;
        if (!value(scratch, 0))
            return false;
        // Written only on success, so a caller may pass its own cursor as both from and end and
        // keep its place when the read fails.
        end = at_;
        return true;
    }

    // An object named the member "__proto__" twice: JSON takes it, a
    // JavaScript object literal does not.
    bool protoRepeated() const { return protoRepeated_; }

    bool document(JsonValue &out)
    {
        skipSpace();
        if (at_ >= t_.size())
            return fail(u"it holds no value");
        if (!value(out, 0))
            return false;
        skipSpace();
        if (at_ < t_.size())
            return fail(u"more text follows the value, where one value is all JSON holds");
        return true;
    }

private:
    // Records the fault at the cursor, so at_ must stand on the offending unit at the time of the
    // call. The constant false lets a reader record and fail in one return statement.
    bool fail(std::u16string why)
    {
        fault_ = {at_, std::move(why)};
        return false;
    }

    void skipSpace()
    {
        while (at_ < t_.size() && (t_[at_] == u' ' || t_[at_] == u'\t' || t_[at_] == u'\n' || t_[at_] == u'\r'))
            ++at_;
    }

    // Reads the value at the cursor, which must already be past white space. depth is the number
    // of arrays and objects around the value, 0 for the outermost. out must be fresh, because
    // text, items and members are appended to it.
    bool value(JsonValue &out, int depth)
    {
        out.offset = at_;
        if (at_ >= t_.size())
            return fail(u"it ends where a value should follow");
        const char16_t c = t_[at_];
        switch (c) {
        case u'{':
            out.kind = JsonValue::Kind::Object;
            return object(out, depth + 1);
        case u'[':
            out.kind = JsonValue::Kind::Array;
            return array(out, depth + 1);
        case u'"':
            out.kind = JsonValue::Kind::String;
            return string(out.text);
        case u't':
            out.kind = JsonValue::Kind::Boolean;
            return word(u"true");
        case u'f':
            out.kind = JsonValue::Kind::Boolean;
            return word(u"false");
        case u'n':
            out.kind = JsonValue::Kind::Null;
            return word(u"null");
        default:
            break;
        }
        // A number leaves only its kind and offset in the tree; its digits are checked but neither
        // stored nor converted.
        if (c == u'-' || isDigit(c)) {
            out.kind = JsonValue::Kind::Number;
            return number();
        }
        if (c == u'\'')
            return fail(u"a string is written in double quotes, not single ones");
        if (c == u'/')
            return fail(u"JSON has no comments");
        return fail(quoted(c) + u" cannot start a value");
    }

    // Compares before moving, so a misspelt word is reported at its first letter. What follows is
    // the caller's concern: in "[truex]" the cursor stops after "true" and array() objects to the
    // "x".
    bool word(std::u16string_view expected)
    {
        if (t_.substr(at_, expected.size()) != expected)
            return fail(u"a value starting with " + quoted(t_[at_]) + u" can only be \u201C" + std::u16string(expected) +
                u"\u201D");
        at_ += expected.size();
        return true;
    }

    bool digits()
    {
        const size_t from = at_;
        while (at_ < t_.size() && isDigit(t_[at_]))
            ++at_;
        return at_ > from;
    }

    // The cursor stands on "-" or a digit, so the first digits() call can fail only after a minus
    // sign. "-0.5e+3" passes as "-", "0", ".5", "e+3"; "012" fails at the "1".
    bool number()
    {
        if (t_[at_] == u'-')
            ++at_;
        if (at_ < t_.size() && t_[at_] == u'0') {
            ++at_;
            if (at_ < t_.size() && isDigit(t_[at_]))
                return fail(u"a number does not start with \u201C0\u201D before other digits");
        } else if (!digits()) {
            return fail(u"a digit should follow \u201C-\u201D");
        }
        if (at_ < t_.size() && t_[at_] == u'.') {
            ++at_;
            if (!digits())
                return fail(u"a digit should follow the decimal point");
        }
        if (at_ < t_.size() && (t_[at_] == u'e' || t_[at_] == u'E')) {
            ++at_;
            if (at_ < t_.size() && (t_[at_] == u'+' || t_[at_] == u'-'))
                ++at_;
            if (!digits())
                return fail(u"a digit should follow the exponent\u2019s \u201Ce\u201D");
        }
        return true;
    }

    // Appends the decoded string to out and leaves the cursor past the closing quote. Units are
    // copied one by one, so a surrogate pair passes through unchanged.
    bool string(std::u16string &out)
    {
        ++at_; // the opening quote
        while (at_ < t_.size()) {
            const char16_t c = t_[at_];
            if (c == u'"') {
                ++at_;
                return true;
            }
            if (c < 0x20)
                return fail(u"a control character in a string must be written as an escape");
            if (c != u'\\') {
                out.push_back(c);
                ++at_;
                continue;
            }
            if (!escape(out))
                return false;
        }
        return fail(u"a string is not closed by a double quote");
    }

    bool escape(std::u16string &out)
    {
        // The two tables run in parallel: for "\n" the "n" is found at index 5 of kFrom, and
        // kTo[5] is the line feed. Both must keep the same order and length.
        static constexpr std::u16string_view kFrom = u"\"\\/bfnrt", kTo = u"\"\\/\b\f\n\r\t";
        ++at_;
        if (at_ >= t_.size())
            return fail(u"a string is not closed by a double quote");
        const size_t which = kFrom.find(t_[at_]);
        if (which != std::u16string_view::npos) {
            out.push_back(kTo[which]);
            ++at_;
            return true;
        }
        if (t_[at_] != u'u') {
            // Steps back so that the fault points at the backslash; the message then finds the
            // escaped unit at at_ + 1.
            --at_;
            return fail(u"\u201C\\" + std::u16string(1, t_[at_ + 1]) + u"\u201D is no escape of JSON");
        }
        char16_t unit = 0;
        for (int i = 1; i <= 4; ++i) {
            if (at_ + i >= t_.size() || !isHexDigit(t_[at_ + i]))
                return fail(u"\u201C\\u\u201D should be followed by four hexadecimal digits");
            const char16_t h = t_[at_ + i];
            unit = static_cast<char16_t>(unit * 16 + (isDigit(h) ? h - u'0' : (h | 0x20) - u'a' + 10));
        }
        out.push_back(unit);
        // Past the "u" and its four digits.
        at_ += 5;
        return true;
    }

    // The outermost array or object has depth 1, so 256 levels are read and the 257th is refused,
    // with the fault at its opening bracket.
    bool tooDeep(int depth)
    {
        if (depth <= kMostDepth)
            return false;
        fail(u"its arrays and objects nest too deeply to be checked");
        return true;
    }

    bool array(JsonValue &out, int depth)
    {
        if (tooDeep(depth))
            return false;
        ++at_;
        skipSpace();
        if (at_ < t_.size() && t_[at_] == u']') {
            ++at_;
            return true;
        }
        for (;;) {
            skipSpace();
            // The empty array has returned above and the loop repeats only after a comma, so a
            // bracket here means a trailing comma.
            if (at_ < t_.size() && t_[at_] == u']')
                return fail(u"a value should follow the comma: JSON has no comma after the last item");
            // Declared inside the loop so that each item starts empty; without a tree it is
            // dropped before the next item is read.
            JsonValue scratch;
            if (!value(keep_ ? out.items.emplace_back() : scratch, depth))
                return false;
            skipSpace();
            if (at_ < t_.size() && t_[at_] == u',') {
                ++at_;
                continue;
            }
            if (at_ < t_.size() && t_[at_] == u']') {
                ++at_;
                return true;
            }
            return fail(u"a comma or \u201C]\u201D should follow an item of an array");
        }
    }

    bool object(JsonValue &out, int depth)
    {
        if (tooDeep(depth))
            return false;
        ++at_;
        skipSpace();
        if (at_ < t_.size() && t_[at_] == u'}') {
            ++at_;
            return true;
        }
        // Local to one object, so a "__proto__" in an outer object and another in a nested one do
        // not count as a repeat.
        bool sawProto = false;
        for (;;) {
            skipSpace();
            if (at_ < t_.size() && t_[at_] == u'}')
                return fail(u"a member should follow the comma: JSON has no comma after the last member");
            if (at_ >= t_.size() || t_[at_] != u'"')
                return fail(u"the name of a member is a string in double quotes");
            JsonMember scratch;
            // The reference stays valid while the value is read, because nested values grow the
            // member's own vectors and not out.members.
            JsonMember &member = keep_ ? out.members.emplace_back() : scratch;
            member.keyOffset = at_;
            if (!string(member.key))
                return false;
            // Compared after decoding, so a name spelled with escapes counts too.
            if (member.key == u"__proto__") {
                protoRepeated_ = protoRepeated_ || sawProto;
                sawProto = true;
            }
            skipSpace();
            if (at_ >= t_.size() || t_[at_] != u':')
                return fail(u"a colon should follow the name of a member");
            ++at_;
            skipSpace();
            if (!value(member.value, depth))
                return false;
            skipSpace();
            if (at_ < t_.size() && t_[at_] == u',') {
                ++at_;
                continue;
            }
            if (at_ < t_.size() && t_[at_] == u'}') {
                ++at_;
                return true;
            }
            return fail(u"a comma or \u201C}\u201D should follow a member of an object");
        }
    }

    std::u16string_view t_;
    JsonFault &fault_;
    bool keep_ = true;
    bool protoRepeated_ = false;
    size_t at_ = 0;
};

} // namespace

bool parseJson(std::u16string_view text, JsonValue &out, JsonFault &fault)
{
    // Clears an earlier result, since the parser appends. After a failure out holds whatever was
    // read before the fault.
    out = JsonValue();
    return JsonParser(text, fault).document(out);
}

bool scanJsonExpression(std::u16string_view text, size_t from, size_t &end)
{
    JsonFault fault;
    JsonParser parser(text, fault, false);
    // The flag means something only after valueAt has run, so the order matters. A repeated
    // "__proto__" gives false although end has been set.
    return parser.valueAt(from, end) && !parser.protoRepeated();
}

} // namespace qx::engine
