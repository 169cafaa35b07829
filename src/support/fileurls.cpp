/*
 * File URLs <-> local paths.
 */
#include "support/fileurls.h"

#include "support/charclass.h"
#include "support/textcompare.h"
#include "support/urlcodepoints.h"

#include <string>

namespace {

using qx::support::isAsciiLetter;

// The platform buffer the path conversions wrote into.
constexpr size_t kPathBufferSize = 2084;

constexpr bool isSlash(char16_t ch) noexcept { return ch == u'/' || ch == u'\\'; }

// A drive ("C:" or "C|") followed by a separator or the end.
bool beginsWithDrive(std::u16string_view text) noexcept
{
    return text.size() >= 2 && isAsciiLetter(text[0]) && (text[1] == u':' || text[1] == u'|')
           && (text.size() == 2 || isSlash(text[2]));
}

// Characters a local path may hold that a file URL must escape.
bool escapedInFileURL(char16_t ch) noexcept
{
    // Units of 0x80 and above are not escaped, so appendAsciiEscape only gets values that fit its
    // two hex digits.
    if (ch < 0x20 || ch == 0x7F)
        return true;
    switch (ch) {
    case u' ': case u'"': case u'#': case u'%': case u'<': case u'>': case u'?': case u'^': case u'`':
    case u'{': case u'|': case u'}':
        return true;
    default:
        return false;
    }
}

void appendAsciiEscape(StrStoreW &out, char16_t ch)
{
    constexpr char16_t hex[] = u"0123456789ABCDEF";
    const char16_t escape[3] = {u'%', hex[(ch >> 4) & 0xF], hex[ch & 0xF]};
    out.append(escape, 3);
}

void appendPathAsURL(StrStoreW &out, std::u16string_view path)
{
    for (char16_t ch : path) {
        if (ch == u'\\')
            out.append(u'/');
        else if (escapedInFileURL(ch))
            appendAsciiEscape(out, ch);
        else
            out.append(ch);
    }
}

void replaceChar(StrStoreW &text, char16_t from, char16_t to)
{
    // Edits the stored text in place; one unit is swapped for another, so the length stays right
    // without being set again. A null buffer ends the loop at once.
    char16_t *buffer = text.getBuffer();
    for (uint32_t i = 0; buffer && i < text.getStringLength(); ++i) {
        if (buffer[i] == from)
            buffer[i] = to;
    }
}

} // namespace

bool pathFromFileURL(StrStoreW &text)
{
    constexpr std::u16string_view scheme = u"file:";
    std::u16string_view url = text.view();
    if (!qx::support::startsWith(url, scheme, true))
        return false;
    url.remove_prefix(scheme.size());
    // Query and fragment are not part of the path.
    url = url.substr(0, url.find_first_of(u"?#"));

    size_t slashes = 0;
    while (slashes < url.size() && isSlash(url[slashes]))
        ++slashes;
    std::u16string_view rest = url.substr(slashes);
    bool unc = false;
    if (slashes == 2 || slashes >= 4) {
        // "//host/..." names a host; "localhost" is this machine.
        const std::u16string_view host = slashes == 2 ? rest.substr(0, rest.find_first_of(u"/\\")) : rest;
        if (slashes == 2 && qx::support::equalsNoCase(host, u"localhost")) {
            rest.remove_prefix(host.size());
            while (!rest.empty() && isSlash(rest.front()))
                rest.remove_prefix(1);
        } else if (!host.empty()) {
            unc = true;
        }
    }

    StrStoreW decoded;
    // Decoding comes after the cuts at "?", "#" and the host, so an escaped "%23" becomes a "#" in
    // the file name instead of ending the path.
    percentDecodeUtf8(decoded, rest, false);
    if (decoded.view().find(u'\0') != std::u16string_view::npos)
        return false;
    StrStoreW path;
    if (unc) {
        path.setString(u"\\\\");
        path.append(decoded);
        replaceChar(path, u'/', u'\\');
    } else if (beginsWithDrive(decoded.view())) {
        path.setString(decoded.getString());
        // Turns the "C|" spelling into "C:"; beginsWithDrive has made sure that index 1 exists.
        path.getBuffer()[1] = u':';
        replaceChar(path, u'/', u'\\');
    } else if (slashes > 0) {
        path.setString(u"/");
        path.append(decoded);
    } else {
        return false;
    }
    if (path.getStringLength() >= kPathBufferSize)
        return false;
    // The caller's text is replaced only here, after the last check, which is what leaves it
    // untouched on each false return.
    text.swap(path);
    return true;
}

bool fileURLFromPath(StrStoreW &out, std::u16string_view path)
{
    StrStoreW url;
    // A separator is required after the colon, so "C:" alone and the drive-relative "C:x" match no
    // form and are copied by the last branch.
    const bool drive = path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == u':' && isSlash(path[2]);
    const bool unc = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
    const bool posix = !path.empty() && path[0] == u'/';
    if (drive) {
        url.setString(u"file:///");
        appendPathAsURL(url, path);
    } else if (unc) {
        url.setString(u"file://");
        appendPathAsURL(url, path.substr(2));
    } else if (posix) {
        url.setString(u"file://");
        appendPathAsURL(url, path);
    } else {
        // Not a local absolute path: handed back as it is.
        url.setStringAndStringLength_NoTerminatingNull(path.data(), uint32_t(path.size()));
    }
    if (url.getStringLength() >= kPathBufferSize) {
        out.clear();
        return false;
    }
    out.swap(url);
    return true;
}
