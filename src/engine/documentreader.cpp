/*
 * Document decoding with ICU. Undecodable bytes become U+FFFD; nothing fails
 * for bad bytes, only for files that cannot be read or are too large.
 */
#include "engine/documentreader.h"

#include "engine_ids.h"
#include "engine/textutil.h"

#include "platform/uniquefd.h"
#include "support/utf8escape.h"

#include <QFile>

#include <unicode/ucnv.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace qx::engine {

namespace {

// Reads a file into memory and turns its bytes into UTF-16 text. readDocument opens and reads the
// file within a size limit, then hands the bytes to decodeDocument, which settles on one code page
// and converts. The sources are tried in a fixed order: byte order mark, the caller's code page,
// the caller's charset name, a test for valid UTF-8, the name declared in the page, and at last
// windows-1252. The two tables below link code pages, charset names and ICU converters for both
// directions of lookup.
constexpr qint64 kMaxDocumentBytes = 256LL * 1024 * 1024;

struct CodePageName {
    int32_t codePage;
    const char *converter;
};

// Code page 0 is a second entry for windows-1252. Lookups by name skip it, so that "windows-1252"
// yields 1252 and not 0.
constexpr std::array<CodePageName, 37> kCodePages{{
    {0, "windows-1252"},      {1252, "windows-1252"},   {65001, "UTF-8"},        {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},       {12000, "UTF-32LE"},      {12001, "UTF-32BE"},     {65000, "UTF-7"},
    {932, "windows-932"},     {936, "windows-936"},     {949, "windows-949"},    {950, "windows-950"},
    {874, "windows-874"},     {1250, "windows-1250"},   {1251, "windows-1251"},  {1253, "windows-1253"},
    {1254, "windows-1254"},   {1255, "windows-1255"},   {1256, "windows-1256"},  {1257, "windows-1257"},
    {1258, "windows-1258"},   {20127, "US-ASCII"},      {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},    {28594, "ISO-8859-4"},    {28595, "ISO-8859-5"},   {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},    {28598, "ISO-8859-8"},    {28599, "ISO-8859-9"},   {28600, "ISO-8859-10"},
    {28603, "ISO-8859-13"},   {28604, "ISO-8859-14"},   {28605, "ISO-8859-15"},  {20866, "KOI8-R"},
    {51932, "EUC-JP"},
}};

struct CharsetAlias {
    std::u16string_view name;
    int32_t codePage;
};

// Searched before the converter names. The names must be in lower case, since they are compared
// exactly with a name already lowered.
constexpr std::array<CharsetAlias, 12> kAliases{{
    {u"utf8", 65001},          {u"utf-16", 1200},      {u"unicode", 1200},     {u"latin1", 28591},
    {u"us-ascii", 20127},      {u"ascii", 20127},      {u"shift_jis", 932},    {u"sjis", 932},
    {u"gb2312", 936},          {u"gbk", 936},          {u"big5", 950},         {u"euc-kr", 949},
}};

// Tests lead bytes and the number of continuation bytes after them. C3 A9 passes as one two-byte
// character, while a lone E9, an accented letter in windows-1252, fails unless two continuation
// bytes follow. Empty and pure ASCII input count as valid.
bool isValidUtf8(std::string_view b)
{
    size_t i = 0;
    while (i < b.size()) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        size_t n = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        // The bounds test comes first, so a character cut off by the end of the input is refused
        // without reading past it.
        for (size_t k = 1; k <= n; ++k)
            if (i + k >= b.size() || (static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

/// A charset declared in the first bytes: <meta charset=x>, content="...;
/// charset=x" or <?xml ... encoding="x"?>.
std::u16string declaredCharset(std::string_view bytes)
{
    // Looks at the first 2048 bytes in lower case, so CHARSET= is found as well and the name comes
    // back lowered. The lowering covers A to Z alone and leaves other bytes as they are.
    const std::string head = [&] {
        std::string h(bytes.substr(0, 2048));
        for (char &c : h)
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
        return h;
    }();
    // "charset=" is tried first, wherever it stands. Only the first place of each key is examined;
    // if no name follows it, the next key gets its turn.
    for (const char *key : {"charset=", "encoding="}) {
        size_t at = head.find(key);
        if (at == std::string::npos)
            continue;
        at += std::char_traits<char>::length(key);
        // Skips an opening quote or blanks: charset="UTF-8" gives "utf-8", as the closing quote
        // ends the name.
        while (at < head.size() && (head[at] == '"' || head[at] == '\'' || head[at] == ' '))
            ++at;
        size_t end = at;
        while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-'
                                     || head[end] == '_' || head[end] == ':' || head[end] == '.'))
            ++end;
        if (end > at)
            return std::u16string(head.begin() + long(at), head.begin() + long(end));
    }
    return {};
}

std::u16string convert(std::string_view bytes, const char *converterName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(converterName, &status), &ucnv_close);
    if (U_FAILURE(status) || !conv)
        return convert(bytes, "windows-1252");
    std::u16string out;
    out.resize(bytes.size() + 16); // no supported encoding gives more UTF-16 units than bytes
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv.get(), out.data(), int32_t(out.size()), bytes.data(),
                                    int32_t(bytes.size()), &status);
    // On overflow ICU still returns the full length needed, so a second pass with that size is
    // enough. The extra unit leaves room for the terminating NUL.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(size_t(n) + 1);
        status = U_ZERO_ERROR;
        ucnv_reset(conv.get());
        ucnv_toUChars(conv.get(), out.data(), int32_t(out.size()), bytes.data(), int32_t(bytes.size()), &status);
    }
    // Cuts off the spare room and the terminator; if the conversion failed, the text is empty.
    out.resize(U_FAILURE(status) ? 0 : size_t(n));
    return out;
}

/// Encodings a web page may not use (the HTML standard knows no label for
/// them); a page or server naming one is read as if it named none.
constexpr std::u16string_view kForbiddenPrefixes[] = {
    u"utf-7", u"utf7", u"unicode-1-1-utf-7", u"csunicode11utf7", u"utf-32", u"utf32", u"ucs-4", u"ucs4",
    u"iso-10646-ucs-4", u"cesu-8", u"cesu8", u"bocu-1", u"bocu1", u"scsu", u"ebcdic", u"ibm037", u"cp037", u"ibm1047"};

// Compares by prefix, so "utf-32" covers "UTF-32LE" too. This concerns names alone: a caller
// passing code page 65000 as a number still gets UTF-7.
bool forbiddenOnTheWeb(std::u16string_view charset)
{
    const std::u16string name = lowerAscii(trimAscii(charset));
    return !name.empty() && std::any_of(std::begin(kForbiddenPrefixes), std::end(kForbiddenPrefixes),
                                [&](std::u16string_view prefix) { return name.starts_with(prefix); });
}

bool isUtf16Name(std::u16string_view charset)
{
    const std::u16string name = lowerAscii(trimAscii(charset));
    return name.starts_with(u"utf-16") || name.starts_with(u"utf16") || name == u"unicode" || name == u"ucs-2";
}

// A byte order mark: how many bytes to drop, the code page it proves (-1 without a mark) and the
// flag to report.
struct Mark {
    size_t length;
    int32_t codePage;
    uint32_t flag;
};

Mark detectMark(std::string_view b)
{
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF")
        return {3, 65001, id::kMarkUtf8};
    // Must be tested before the two-byte mark below, which is the beginning of this one. The
    // length is given because the literal contains NULs, where a plain C string would end.
    if (b.size() >= 4 && b.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4))
        return {4, 12000, id::kMarkNone};
    if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE")
        return {2, 1200, id::kMarkUtf16Le};
    if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF")
        return {2, 1201, id::kMarkUtf16Be};
    return {0, -1, id::kMarkNone};
}

} // namespace

// Returns null for a code page the table lacks; decodeDocument uses that as its test for whether a
// code page is usable.
const char *converterOfCodePage(int32_t codePage)
{
    for (const CodePageName &c : kCodePages)
        if (c.codePage == codePage)
            return c.converter;
    return nullptr;
}

// Ignores case and surrounding blanks, and returns -1 for an empty or unknown name. The aliases
// come first: "latin1" gives 28591 without asking ICU.
int32_t codePageOfCharset(std::u16string_view charset)
{
    const std::u16string name = lowerAscii(trimAscii(charset));
    if (name.empty())
        return -1;
    for (const CharsetAlias &a : kAliases)
        if (a.name == name)
            return a.codePage;
    for (const CodePageName &c : kCodePages)
        if (c.codePage != 0 && equalsNoCase(toU16String(QString::fromLatin1(c.converter)), name))
            return c.codePage;
    // ISO names with a different spelling ("iso8859-1", "cp1252") through ICU.
    UErrorCode status = U_ZERO_ERROR;
    const std::string ascii(name.begin(), name.end());
    const char *canonical = ucnv_getCanonicalName(ascii.c_str(), "IANA", &status);
    if (U_SUCCESS(status) && canonical)
        for (const CodePageName &c : kCodePages)
            if (c.codePage != 0 && equalsNoCase(toU16String(QString::fromLatin1(c.converter)),
                                                toU16String(QString::fromLatin1(canonical))))
                return c.codePage;
    return -1;
}

// cp stays negative until a source settles it, and each later step is skipped from then on. To
// have the encoding detected, pass a code page without a converter, such as -1; 0 selects
// windows-1252 and is reported as 0.
DecodedDocument decodeDocument(std::string_view bytes, int32_t codePage, std::u16string_view charset)
{
    DecodedDocument doc;
    const Mark mark = detectMark(bytes);
    doc.mark = mark.flag;
    doc.markLength = mark.length;
    bytes.remove_prefix(mark.length);
    int32_t cp = mark.codePage;
    if (cp < 0 && converterOfCodePage(codePage))
        cp = codePage;
    if (cp < 0 && !charset.empty()) {
        // A refused name is recorded and leaves cp open, so detection goes on as if no name had
        // been given. An unknown name leaves it open too, but is not recorded.
        if (forbiddenOnTheWeb(charset))
            doc.refusedCharset = trimAscii(charset);
        else
            cp = codePageOfCharset(charset);
    }
    // Looked up even when the encoding is already settled, so that a refused name in the page is
    // still reported.
    const std::u16string declared = declaredCharset(bytes);
    const bool declaredRefused = forbiddenOnTheWeb(declared);
    // A name refused from the caller takes precedence over one refused in the page.
    if (declaredRefused && doc.refusedCharset.empty())
        doc.refusedCharset = declared;
    // Comes before the page's own declaration: a pure ASCII page that declares ISO-8859-1 is
    // reported as 65001, with the same text either way.
    if (cp < 0 && isValidUtf8(bytes))
        cp = 65001;
    // A page cannot name UTF-16 for itself: its bytes were read as ASCII to find the name.
    if (cp < 0 && !declaredRefused)
        cp = isUtf16Name(declared) ? 65001 : codePageOfCharset(declared);
    if (cp < 0 || !converterOfCodePage(cp))
        cp = 1252;
    doc.codePage = cp;
    // The bytes UTF-8 cannot read are kept, so that the check can say where they stood.
    doc.bytesEscaped = cp == 65001;
    doc.text = doc.bytesEscaped ? support::decodeUtf8Escaped(bytes) : convert(bytes, converterOfCodePage(cp));
    return doc;
}

// Returns no value on failure, with the reason in error; error is left untouched on success.
// rawBytes may be null and is filled on success alone.
std::optional<DecodedDocument> readDocument(const QString &path, int32_t codePage, std::u16string_view charset,
                                            std::u16string &error, QByteArray *rawBytes)
{
    const auto fail = [&](const QString &format, int code) {
        // Both values go into one arg() call, which replaces them in a single pass. With chained
        // calls, a "%2" inside the path would be taken for a placeholder.
        error = toU16String(format.arg(path, QString::fromLocal8Bit(std::strerror(code))));
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO never waits for a writer.
    platform::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return fail(QStringLiteral("Cannot open \"%1\": %2"), errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return fail(QStringLiteral("Cannot open \"%1\": %2"), errno);
    // Turns away directories, devices and FIFOs. The test is made on the open descriptor, so it
    // concerns the same file that is read below.
    if (!S_ISREG(info.st_mode)) {
        error = toU16String(QStringLiteral("\"%1\" is not a regular file: it cannot be checked.").arg(path));
        return std::nullopt;
    }
    if (info.st_size > kMaxDocumentBytes) {
        error = toU16String(QStringLiteral("\"%1\" is too large to check.").arg(path));
        return std::nullopt;
    }
    // The size said may be wrong (a growing file): reading stops at the limit whatever it said.
    QByteArray bytes;
    // Reserves no more than the limit, because larger sizes were refused above. It is a hint: a
    // file reporting size 0 is still read to its end.
    bytes.reserve(qsizetype(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        // A signal interrupted the read before any data arrived, so it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(QStringLiteral("Cannot read \"%1\": %2"), errno);
        if (got == 0)
            break;
        // Tested before appending, so the buffer stays within the limit; a file of exactly 256 MiB
        // still passes. The limit also keeps the lengths convert() passes to ICU within int32_t.
        if (bytes.size() + got > kMaxDocumentBytes) {
            error = toU16String(QStringLiteral("\"%1\" is too large to check.").arg(path));
            return std::nullopt;
        }
        bytes.append(chunk, qsizetype(got));
    }
    auto doc = decodeDocument(std::string_view(bytes.constData(), size_t(bytes.size())), codePage, charset);
    // These are the bytes as read, with the byte order mark that the decoded text lacks;
    // markLength tells how many to skip.
    if (rawBytes)
        *rawBytes = bytes;
    return doc;
}

} // namespace qx::engine
