// The two stored forms of a web request record: the attributes of a "fiec"
// element (target-list files) and the older tagged text lines between
// "<FIEC>" and "</FIEC>". Stored credentials are scrambled; the files that
// hold them are written with owner-only access by their writers.
#include "documents/web/fileinfoextraclass.h"

#include "documents/web/webpools.h"
#include "support/jyxexception.h"
#include "support/jyxnodeclassw.h"

#include <charconv>
#include <new>
#include <optional>
#include <string>

namespace {

// LoadFromLines matches this as a prefix, so text after the closing tag on the same line is
// ignored.
constexpr std::u16string_view kEndLine = u"</FIEC>";
// Marks a request without post data in both stored forms. On reading it leads to dropPostData()
// instead of becoming the body; the writers simply leave the entry out when postData is null.
constexpr const char16_t *kNoPostData = u"(none)";

// The unsigned decimal number at the start of text; nullopt when none.
std::optional<uint32_t> parseUnsigned(std::u16string_view text)
{
    // Only the leading ASCII digits are copied, since from_chars works on char data: "12abc" gives
    // 12, while "-5" stops at its first character and gives nullopt.
    std::string ascii;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        ascii.push_back(char(c));
    }
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A number above 4294967295 makes from_chars report an out-of-range error, so it counts as no
    // number and the caller keeps the value it had.
    if (ascii.empty() || ec != std::errc())
        return std::nullopt;
    (void)end;
    return value;
}

// The text goes in with its length, as a view need not end in a null. A null pointer must not be
// passed: making the view would read through it, which is why LoadFromNode tests each attribute
// first.
StrStoreW unscrambled(std::u16string_view stored)
{
    StrStoreW source;
    source.setStringAndStringLength(stored.data(), int(stored.size()));
    StrStoreW plain;
    source.unscrambleStoredString(plain);
    return plain;
}

StrStoreW scrambled(const StrStoreW &plain)
{
    StrStoreW stored;
    plain.scrambleStoredString(stored);
    return stored;
}

StrStoreW text(std::u16string_view value)
{
    StrStoreW s;
    s.setStringAndStringLength(value.data(), int(value.size()));
    return s;
}

// The agent is written unless it is the default one (in any letter case).
// An empty agent is written too, as an empty value: left out, it would read
// back as the default agent and start sending a User-Agent header.
bool agentIsWritten(const fileinfoextraclass &record)
{
    const StrStoreW &agent = record.agentText();
    if (agent.isEmpty())
        return true;
    const StrStoreW *standard = defaultUserAgent();
    // With no default to compare against, the agent is written, so it is not lost.
    return !standard || !agent.equalsNoCase(*standard);
}

// A password is stored only while credentials are to be sent. With the flag clear it stays in
// memory but is gone after a save and reload; the user name has no such condition.
bool passwordIsWritten(const fileinfoextraclass &record)
{
    return (record.flags & fileinfoextraclass::kSendCredentials) && !record.password().isEmpty();
}

} // namespace

fileinfoextraclass *fileinfoextraclass::LoadFromLines(FileStoreW &lines, int start, int *next)
{
    auto record = std::make_unique<fileinfoextraclass>();
    int32_t version = -1;
    // Both credentials are kept as read until the closing line, because VERSION decides how to
    // decode them and may come after them.
    std::optional<std::u16string> storedUser;
    std::optional<std::u16string> storedPassword;
    for (int i = std::max(0, start); i < lines.lineCount(); ++i) {
        const char16_t *raw = lines.getLine(i);
        if (!raw)
            continue;
        const std::u16string_view line(raw);
        if (line.substr(0, kEndLine.size()) == kEndLine) {
            // From version 2 on the stored values are scrambled. A lower version, or the initial
            // -1 when no VERSION line was read, means plain text.
            if (storedUser)
                record->setUserName(version >= 2 ? unscrambled(*storedUser) : text(*storedUser));
            if (storedPassword)
                record->setPassword(version >= 2 ? unscrambled(*storedPassword) : text(*storedPassword));
            if (next)
                *next = i + 1;
            return record.release();
        }
        // Splitting at the first '=' keeps later ones in the value, as in a URL that ends in
        // "?a=1". Lines without one, the opening tag among them, are skipped.
        const size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos)
            continue;
        const std::u16string_view key = line.substr(0, eq);
        const std::u16string_view value = line.substr(eq + 1);
        if (key == u"VERSION") {
            if (const auto n = parseUnsigned(value))
                version = int32_t(*n);
        } else if (key == u"AGENT") {
            record->setAgent(std::u16string(value).c_str());
        } else if (key == u"SENDSTREAM") {
            if (value == kNoPostData)
                record->dropPostData();
            else
                record->setPostData(std::u16string(value).c_str());
        } else if (key == u"ACCEPTLANGUAGE") {
            record->acceptLanguage = text(value);
        } else if (key == u"FLAGS") {
            if (const auto n = parseUnsigned(value))
                record->flags = *n;
        } else if (key == u"PASSWORD") {
            storedPassword = std::u16string(value);
        } else if (key == u"URL") {
            record->url = text(value);
        } else if (key == u"USERNAME") {
            storedUser = std::u16string(value);
        }
    }
    return nullptr;
}

void fileinfoextraclass::SaveToLines(FileStoreW &lines) const
{
    const auto add = [&lines](const std::u16string &line) { lines.addStringAsLines(line, 0); };
    const auto value = [](const StrStoreW &s) { return std::u16string(s.view()); };
    add(u"<FIEC>");
    // This number has to go with the scrambled values below: under a lower one LoadFromLines would
    // take them as plain text.
    add(u"VERSION=2");
    if (agentIsWritten(*this))
        add(u"AGENT=" + value(agentText()));
    if (postData)
        add(u"SENDSTREAM=" + value(*postData));
    if (!acceptLanguage.isEmpty())
        add(u"ACCEPTLANGUAGE=" + value(acceptLanguage));
    add(u"FLAGS=" + value(StrStoreW(flags)));
    if (passwordIsWritten(*this))
        add(u"PASSWORD=" + value(scrambled(password())));
    if (!url.isEmpty())
        add(u"URL=" + value(url));
    if (!userName().isEmpty())
        add(u"USERNAME=" + value(scrambled(userName())));
    add(std::u16string(kEndLine));
}

// Returns a new record that the caller owns, or null for a null element. An absent attribute
// leaves the new record's own value in place. This form carries no version, so the credentials are
// always unscrambled.
fileinfoextraclass *fileinfoextraclass::LoadFromNode(const JyxNodeClassW *element)
{
    if (!element)
        return nullptr;
    // The non-throwing new gives null on failure, so the failure can be reported as the program's
    // own exception type.
    std::unique_ptr<fileinfoextraclass> record(new (std::nothrow) fileinfoextraclass());
    if (!record)
        throw EOutOfMemoryError(std::u16string_view(u"fileinfoextraclass::LoadFromNode(): fiecptr is NULL"));
    if (const char16_t *agent = element->getAttributeValue(u"agent"))
        record->setAgent(agent);
    if (const char16_t *language = element->getAttributeValue(u"acceptlanguage"))
        record->acceptLanguage.setString(language);
    if (const char16_t *flags = element->getAttributeValue(u"flags")) {
        if (const auto n = parseUnsigned(flags))
            record->flags = *n;
    }
    if (const char16_t *password = element->getAttributeValue(u"password"))
        record->setPassword(unscrambled(password));
    if (const char16_t *body = element->getAttributeValue(u"sendstream")) {
        if (std::u16string_view(body) == kNoPostData)
            record->dropPostData();
        else
            record->setPostData(body);
    }
    if (const char16_t *url = element->getAttributeValue(u"url"))
        record->url.setString(url);
    if (const char16_t *user = element->getAttributeValue(u"username"))
        record->setUserName(unscrambled(user));
    return record.release();
}

void fileinfoextraclass::SaveToNode(JyxNodeClassW *element) const
{
    if (!element)
        return;
    // An attribute that is not written is removed, so an element that was saved before does not
    // keep an old password or body once the record has lost it.
    const auto put = [element](std::u16string_view name, bool written, const StrStoreW &value) {
        if (written)
            element->setAttributeValue(name, value.getString(), JyxNodeClassW::kAddMissing);
        else
            element->removeAttribute(name);
    };
    put(u"flags", true, StrStoreW(flags));
    put(u"agent", agentIsWritten(*this), agentText());
    put(u"acceptlanguage", !acceptLanguage.isEmpty(), acceptLanguage);
    // The arguments are evaluated before put looks at its condition. The value therefore tests the
    // condition again, here to avoid needless scrambling and on the next line to avoid reading
    // through a null postData.
    put(u"password", passwordIsWritten(*this), passwordIsWritten(*this) ? scrambled(password()) : StrStoreW());
    put(u"sendstream", postData != nullptr, postData ? *postData : StrStoreW());
    put(u"url", !url.isEmpty(), url);
    put(u"username", !userName().isEmpty(), userName().isEmpty() ? StrStoreW() : scrambled(userName()));
}
