/*
 * Scans a plain UTF-8 configuration in one forward pass, without building a tree.
 * scanPlainConfiguration() screens the bytes, then Scanner walks them with one cursor:
 * declaration, root tag, child elements, end tag. Each item's attributes are decoded into a reused
 * list and turned into an item. Whatever falls outside this narrow form gives false, which tells
 * the caller to use the node reader and is not a verdict that the file is damaged.
 */
#include "tools/inserterfilescanner.h"

#include "tools/inserterconfiguration.h"

#include <QUtf8StringView>

#include <cstring>

namespace inserters {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Holds pointers into the caller's bytes, which must outlive it, as must the names and values it
// cuts from them. After a failed step the cursor may stand anywhere, so a scan is given up and not
// resumed.
class Scanner {
public:
    explicit Scanner(const QByteArray &bytes) : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}

    bool scan(PointerArrayManagerT<ticlass> &items);

private:
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    bool startsWith(const char *text) const
    {
        // The length is compared first, so memcmp never reads past m_end.
        const size_t n = std::strlen(text);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }
    // Moves behind the next occurrence of text; false when there is none.
    bool skipPast(const char *text)
    {
        const size_t n = std::strlen(text);
        for (const char *q = m_p; q + n <= m_end; ++q) {
            // Jumps straight to the next possible first character. Looking for "-->" in "a-b-->",
            // it tries index 1, fails, then matches at index 3 and leaves the cursor at 6.
            q = static_cast<const char *>(std::memchr(q, text[0], size_t(m_end - q)));
            if (!q || q + n > m_end)
                return false;
            if (std::memcmp(q, text, n) == 0) {
                m_p = q + n;
                return true;
            }
        }
        return false;
    }
    // Comments and white space between elements.
    bool skipMisc()
    {
        for (;;) {
            skipSpace();
            if (!startsWith("<!--"))
                return true;
            m_p += 4;
            if (!skipPast("-->"))
                return false;
        }
    }
    // Text inside the root: anything up to the next '<'.
    void skipText()
    {
        // Without a further '<' the cursor goes to the end, where scan() finds no tag and gives
        // up.
        const char *q = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        m_p = q ? q : m_end;
    }
    // On failure name keeps its old value; scan() relies on this to see an empty name. Only ASCII
    // names are taken, so a name with other letters breaks off early and the markup checks after
    // it fail.
    bool readName(std::string_view &name)
    {
        if (m_p >= m_end || !isNameStart(*m_p))
            return false;
        const char *start = m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        name = std::string_view(start, size_t(m_p - start));
        return true;
    }
    bool declaration();
    // Reads a start tag's attributes up to "/>" (empty) or ">".
    bool readAttributes(bool &empty, std::vector<ticlass::Attribute> *out);
    bool endTag(std::string_view name)
    {
        if (!startsWith("</"))
            return false;
        m_p += 2;
        std::string_view closing;
        if (!readName(closing) || closing != name)
            return false;
        skipSpace();
        if (m_p >= m_end || *m_p != '>')
            return false;
        ++m_p;
        return true;
    }

    // Checks a value and holds it, decoded, in m_wide.
    bool readValue(std::string_view value, bool keep, bool &references);

    const char *m_p;
    const char *m_end;
    std::u16string m_wide;
};

bool Scanner::declaration()
{
    // A declaration is optional; without one the cursor stays where it is.
    if (!startsWith("<?xml"))
        return true;
    const char *start = m_p;
    if (!skipPast("?>"))
        return false;
    // Another declared encoding is the node reader's to honour.
    const std::string_view text(start, size_t(m_p - start));
    const size_t at = text.find("encoding");
    if (at == std::string_view::npos)
        return true;
    const std::string_view rest = text.substr(at);
    // Only these spellings are accepted; a mixed-case "Utf-8" takes the node reader's road.
    for (const char *name : {"\"UTF-8\"", "'UTF-8'", "\"utf-8\"", "'utf-8'"})
        if (rest.find(name) != std::string_view::npos)
            return true;
    return false;
}

bool Scanner::readAttributes(bool &empty, std::vector<ticlass::Attribute> *out)
{
    if (out)
        out->clear();
    for (;;) {
        // Remembered before the space is skipped, since an attribute must be set off by white
        // space: a="1"b="2" is refused, while "/>" or ">" may follow directly.
        const bool spaced = m_p < m_end && isSpace(*m_p);
        skipSpace();
        if (startsWith("/>")) {
            m_p += 2;
            empty = true;
            break;
        }
        if (m_p < m_end && *m_p == '>') {
            ++m_p;
            empty = false;
            break;
        }
        std::string_view name;
        if (!spaced || !readName(name))
            return false;
        skipSpace();
        if (m_p >= m_end || *m_p != '=')
            return false; // a bare name: the node reader's case
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        const char *start = m_p;
        // Only the same kind of quote closes the value, so the other kind may stand inside it.
        const char *close = static_cast<const char *>(std::memchr(m_p, quote, size_t(m_end - m_p)));
        if (!close)
            return false;
        const std::string_view value(start, size_t(close - start));
        m_p = close + 1;
        bool references = false;
        // Values are checked even when no list is wanted or the name is unknown, so an unsuitable
        // one makes the scan decline wherever it stands.
        if (!readValue(value, out != nullptr, references))
            return false;
        if (!out)
            continue;
        // Attributes no item reads are skipped unread.
        const std::u16string_view known = ticlass::knownAttributeName(name);
        if (known.empty())
            continue;
        // An inclusive end cannot describe an empty range, so an empty value gets a default-made
        // string.
        StrStoreW decoded = m_wide.empty() ? StrStoreW()
                                           : StrStoreW(m_wide.data(), m_wide.data() + m_wide.size() - 1,
                                                       StrStoreW::kExact); // end inclusive
        // Run only when undecoded references remain. The value &amp;lt; has already become &lt;
        // here, and a second decoding would wrongly turn it into '<'.
        if (references)
            decoded.decodeCharacterReferences(0);
        out->push_back({known, std::move(decoded)});
    }
    return true;
}

// The five references XML predefines, decoded while the value is read.
constexpr struct {
    std::string_view reference;
    char16_t character;
} kPredefined[] = {{"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}, {"&apos;", u'\''}};

bool Scanner::readValue(std::string_view value, bool keep, bool &references)
{
    // One pass: line breaks and markup inside a value are the node reader's
    // case; ASCII is widened as it goes (the predefined references decoded),
    // anything else decoded as UTF-8 afterwards.
    m_wide.resize(value.size());
    // Writing through a bare pointer cannot overrun: each byte or reference yields at most one
    // character, and m_wide has one place per byte.
    char16_t *out = m_wide.data();
    bool ascii = true;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n' || c == '<')
            return false;
        ascii &= uchar(c) < 0x80;
        if (c == '&') {
            const std::string_view rest = value.substr(i);
            bool predefined = false;
            for (const auto &p : kPredefined) {
                if (rest.substr(0, p.reference.size()) == p.reference) {
                    *out++ = p.character;
                    // Stops on the reference's last character and lets the loop step past it: for
                    // "&lt;" at index 0, i becomes 3 and then 4.
                    i += p.reference.size() - 1;
                    predefined = true;
                    break;
                }
            }
            if (predefined)
                continue;
            references = true;
        }
        *out++ = char16_t(uchar(c));
    }
    // Cuts off the places that decoding saved: the 6 bytes of "a&lt;b" leave 3 characters.
    m_wide.resize(size_t(out - m_wide.data()));
    if (keep && (!ascii || references)) {
        // Other references (or other characters) are decoded from the bytes
        // in one go, so that no reference is decoded twice.
        m_wide = QString::fromUtf8(value.data(), qsizetype(value.size())).toStdU16String();
        // This text is undecoded again, so even a predefined reference now has to be decoded by
        // the caller.
        references = value.find('&') != std::string_view::npos;
    }
    return true;
}

bool Scanner::scan(PointerArrayManagerT<ticlass> &items)
{
    if (startsWith("\xEF\xBB\xBF"))
        m_p += 3;
    // A document type declaration passes the test for "<" but fails in readName(), as '!' starts
    // no name.
    if (!declaration() || !skipMisc() || !startsWith("<"))
        return false;
    ++m_p;
    std::string_view root;
    bool empty = false;
    if (!readName(root) || root != "pyxtaginserterconfiguration" || !readAttributes(empty, nullptr))
        return false;
    std::vector<ticlass::Attribute> attributes;
    // Items gather here first, so a failure late in the file leaves the caller's array as it was.
    PointerArrayManagerT<ticlass> made;
    // A root closed with "/>" has no children and no end tag, so the loop is skipped and the scan
    // succeeds with no items.
    while (!empty) {
        skipText();
        if (startsWith("<!--")) {
            m_p += 4;
            if (!skipPast("-->"))
                return false;
            continue;
        }
        if (startsWith("</")) {
            if (!endTag(root))
                return false;
            break;
        }
        // Reached at the end of the bytes when the root was never closed.
        if (!startsWith("<"))
            return false;
        ++m_p;
        std::string_view name;
        bool childEmpty = false;
        // Other elements are checked by the same rules, but with no list, so their attributes are
        // dropped.
        const bool item = readName(name) && name == "tag";
        if (name.empty() || !readAttributes(childEmpty, item ? &attributes : nullptr))
            return false;
        // An element with text, a comment or a child element inside fails at endTag(), and the
        // whole file goes to the node reader.
        if (!childEmpty) {
            // Only white space may stand between its tags.
            skipSpace();
            if (!endTag(name))
                return false;
        }
        if (item)
            ticlass::createFromAttributes(made, attributes);
    }
    // After the root only comments and white space may follow; any other trailing bytes make the
    // scan decline.
    if (!skipMisc() || m_p != m_end)
        return false;
    for (uint32_t i = 0; i < made.inarray; ++i)
        items.appendPointer(made.items[i]);
    // The caller's array holds the pointers now, so made must not free them.
    made.ownsItems = false;
    return true;
}

} // namespace

bool scanPlainConfiguration(const QByteArray &bytes, PointerArrayManagerT<ticlass> &items)
{
    // NUL bytes (UTF-16, binary) and bytes that are not UTF-8 take the node
    // reader's road, which detects encodings.
    if (bytes.contains('\0') || !QUtf8StringView(bytes).isValidUtf8())
        return false;
    Scanner scanner(bytes);
    return scanner.scan(items);
}

} // namespace inserters
