/*
 * Resolves links against a base and takes paths and URLs apart as plain text, without a full URL
 * parse. resolveLink is the centre: it sends "//host" links to resolveNetworkPathReference,
 * otherwise reduces the base to a folder, applies the link's leading dot segments to it, joins the
 * two and folds what dots remain with removeDotSegments. One separator, slash or backslash, is
 * picked from the flags at the start and governs these steps. The functions share no state;
 * failures come back as result codes, and a missing separator flag or a bad mode throws
 * JyxException. The remaining functions cut off file names, queries and fragments, test prefixes,
 * and turn file URLs or relative names into paths.
 */
#include "support/linkpaths.h"

#include "support/charclass.h"
#include "support/jyxexception.h"
#include "support/strstorew.h"
#include "support/textcompare.h"

#include <QDir>

#include <string_view>

using qx::support::isAsciiLetter;

namespace {

constexpr char16_t kFlagRequired[] = u"2012121100: flag 1 or 2 is required";
constexpr char16_t kModeRequired[] = u"2012121102";
constexpr char16_t kFileScheme[] = u"file:";
constexpr char16_t kFileSchemeSlash[] = u"file:/";
constexpr char16_t kHttpScheme[] = u"http:";
constexpr char16_t kHttpsScheme[] = u"https:";
// GetFullPathNameW's buffer: a longer full path is not taken.
constexpr qsizetype kFullPathCapacity = 4096;

using View = std::u16string_view;

// When v looks into target itself, callers copy the store first, because target's buffer may
// change while v is being read.
void setView(StrStoreW &target, View v)
{
    target.setStringAndStringLength_NoTerminatingNull(v.data(), uint32_t(v.size()));
}

void appendView(StrStoreW &target, View v)
{
    if (!v.empty())
        target.append(v.data(), int(v.size()));
}

// Gives the whole view when ch does not occur.
View upTo(View v, char16_t ch)
{
    const size_t at = v.find(ch);
    return at == View::npos ? v : v.substr(0, at);
}

bool startsWithChar(const StrStoreW &s, char16_t ch)
{
    return !s.isEmpty() && s.getString()[0] == ch;
}

bool endsWithChar(const StrStoreW &s, char16_t ch)
{
    return !s.isEmpty() && s.getString()[s.getStringLength() - 1] == ch;
}

// "/..." but not "//...": a POSIX absolute path, not a network-path reference.
bool isPosixAbsolute(View v)
{
    return v.size() >= 1 && v[0] == u'/' && (v.size() == 1 || v[1] != u'/');
}

uint32_t pathOption(char16_t sep)
{
    return sep == u'/' ? StrStoreW::kPathSlash : StrStoreW::kPathBackslash;
}

int dotMode(char16_t sep)
{
    return sep == u'/' ? kDotSegmentsSlash : kDotSegmentsBackslash;
}

char16_t separatorFromBase(View base)
{
    const size_t at = base.find_first_of(u"/\\");
    return at != View::npos && base[at] == u'/' ? u'/' : u'\\';
}

// The flags are tried in this order, so the base's own separator wins over a fixed one, and
// backslash wins over slash when both are set.
char16_t separatorOf(const StrStoreW &base, uint32_t flags)
{
    if (flags & kResolveSeparatorFromBase)
        return separatorFromBase(base.view());
    if (flags & kResolveBackslash)
        return u'\\';
    if (flags & kResolveSlash)
        return u'/';
    throw JyxException(View(kFlagRequired));
}

// Drops a leading "..<sep>" or ".<sep>"; returns 2 for "..", 1 for ".", 0.
int dropLeadingDotSegment(StrStoreW &href, char16_t sep)
{
    // A segment counts only with its separator, so a bare ".." stays in href. The temporary copy
    // lives until setView returns, which keeps the view into it valid.
    const View v = href.view();
    if (v.size() >= 3 && v[0] == u'.' && v[1] == u'.' && v[2] == sep) {
        setView(href, StrStoreW(href).view().substr(3));
        return 2;
    }
    if (v.size() >= 2 && v[0] == u'.' && v[1] == sep) {
        setView(href, StrStoreW(href).view().substr(2));
        return 1;
    }
    return 0;
}

} // namespace

// Folds the dot segments that stand between two separators. In "/a/b/../c" the match is at index
// 4: "/a/b" is copied, its last part removed, and copying resumes at index 7 with "/c". A closing
// "/.." has no second separator and is left alone. out is written only at an exit, so it may be
// the same store as text.
void removeDotSegments(StrStoreW &out, const StrStoreW &text, int mode, int &result)
{
    if (mode != kDotSegmentsBackslash && mode != kDotSegmentsSlash)
        throw JyxException(View(kModeRequired));
    const char16_t sep = mode == kDotSegmentsSlash ? u'/' : u'\\';
    const View t = text.view();
    StrStoreW acc;
    size_t copyFrom = 0;
    result = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != sep)
            continue;
        const bool twoDots = i + 3 < t.size() && t[i + 1] == u'.' && t[i + 2] == u'.' && t[i + 3] == sep;
        const bool oneDot = !twoDots && i + 2 < t.size() && t[i + 1] == u'.' && t[i + 2] == sep;
        if (!twoDots && !oneDot)
            continue;
        appendView(acc, t.substr(copyFrom, i - copyFrom));
        // With no part left to remove, the ".." would climb above the root; the whole result is
        // given up rather than returned half folded.
        if (twoDots && acc.removeLastPathPart(pathOption(sep)) != 1) {
            out.clear();
            result = kDotSegmentsAboveRoot;
            return;
        }
        // Copying goes on from the second separator, which may begin the
        // next dot segment.
        copyFrom = i + (twoDots ? 3 : 2);
        // The loop's own increment then lands on the second separator, so "/././" is handled as
        // two segments.
        i = copyFrom - 1;
    }
    appendView(acc, t.substr(copyFrom));
    out.swap(acc);
}

void resolveNetworkPathReference(StrStoreW &out, const StrStoreW &base, const StrStoreW &href, int &result)
{
    result = 0;
    StrStoreW joined;
    const View b = base.view();
    if (hasDriveLetter(base, kDriveWithBackslash) || isPosixAbsolute(b)) {
        joined.setString(kFileScheme);
    } else {
        const size_t slashes = b.find(u"//");
        if (slashes != View::npos && slashes > 0 && b[slashes - 1] == u':')
            setView(joined, b.substr(0, slashes));
    }
    joined.append(href);
    // The search starts after the two leading slashes, so "//host" is seen to have no path and
    // gets its closing slash.
    if (href.view().find(u'/', 2) == View::npos)
        joined.append(u'/');
    int r = 0;
    removeDotSegments(out, joined, kDotSegmentsSlash, r);
    if (r != 0) {
        out.clear();
        result = kResolveDotSegmentsFailed;
    }
}

int resolveLink(StrStoreW &out, const StrStoreW &baseIn, const StrStoreW &hrefIn, uint32_t flags)
{
    // out is cleared before the inputs are copied, so it must not be the same store as baseIn or
    // hrefIn.
    out.clear();
    StrStoreW href(hrefIn);
    href.trim();
    char16_t sep = separatorOf(baseIn, flags);

    StrStoreW base(baseIn);
    // A link that is just a fragment refers to the base document itself, so the base keeps its
    // query in that case.
    const bool fragmentOnly = startsWithChar(href, u'#');
    if (!fragmentOnly)
        base.truncateAtChar(u'?');
    base.trim();

    if (href.view().substr(0, 2) == u"//") {
        int r = 0;
        resolveNetworkPathReference(out, base, href, r);
        if (r != 0 || !out.isEmpty())
            return r;
    }

    const bool absolute = hasSchemeOrDrivePrefix(href);
    if (absolute) {
        base.clear();
    } else {
        if (flags & kResolveRelativeGivesBase) {
            out = base;
            return 0;
        }
        // sep changes along with the link's slashes; otherwise the steps below would look for a
        // separator the link no longer has.
        if (flags & kResolveRelativeAsBackslash) {
            href.replaceChar(u'/', u'\\');
            sep = u'\\';
        }
    }

    // With a document base the last part is a file name and is dropped to leave its folder. A base
    // that ends in the separator already is a folder, and one kept for a fragment must stay whole.
    const bool keepWholeBase = (flags & kResolveFragmentKeepsBase) && fragmentOnly;
    if ((flags & kResolveDocumentBase) && !keepWholeBase && !endsWithChar(base, sep))
        base.removeLastPathPart(pathOption(sep));
    // Has to be read before the next step strips the separator; the join needs it when the whole
    // base is kept.
    const bool baseEndedWithSeparator = endsWithChar(base, sep);

    base.removeTrailingChar(sep);
    base.trim();
    int r = 0;
    StrStoreW cleanBase;
    // The base is folded first so that a ".." of the link removes a real folder, not a dot segment
    // still standing in the base.
    removeDotSegments(cleanBase, base, dotMode(sep), r);
    if (r != 0)
        return kResolveDotSegmentsFailed;
    base.swap(cleanBase);

    // A link from the root: parts are removed from the base until none can be, and the link's own
    // separator goes because the join adds one.
    if (startsWithChar(href, sep)) {
        while (base.removeLastPathPart(pathOption(sep)) == 1) {
        }
        setView(href, StrStoreW(href).view().substr(1));
    }
    while (int kind = dropLeadingDotSegment(href, sep)) {
        if (kind == 2 && base.removeLastPathPart(pathOption(sep)) != 1)
            return kResolveAboveRoot;
    }

    StrStoreW joined(base);
    // A kept base gets a separator only if it had one, so "p.htm" and "#x" give "p.htm#x" and not
    // "p.htm/#x". An absolute link has an empty base and needs none.
    const bool addSeparator = keepWholeBase ? baseEndedWithSeparator : !absolute;
    if (addSeparator)
        joined.append(sep);
    joined.append(href);
    // Folds dot segments from the middle of the link, such as "a/../b", which the loop above does
    // not reach.
    removeDotSegments(out, joined, dotMode(sep), r);
    if (r != 0) {
        out.clear();
        return kResolveDotSegmentsFailed;
    }
    return 0;
}

// The colon also ends the folder part, so "C:name" gives "name". Without any separator out gets
// the whole text and the result is false; a text that ends in one gives an empty name and true.
bool getFileNamePart(StrStoreW &out, const StrStoreW &text, bool slashMode)
{
    const View v = text.view();
    const size_t at = v.find_last_of(slashMode ? u"/:" : u"\\:");
    if (at == View::npos) {
        out = text;
        return false;
    }
    setView(out, StrStoreW(text).view().substr(at + 1));
    return true;
}

// Query and fragment are cut before the last slash is looked for, so "h/a.htm?p=x/y" gives "a.htm"
// and not "y".
void getURLFileNamePart(StrStoreW &out, const StrStoreW &url, uint32_t flags)
{
    const StrStoreW copy(url);
    View v = copy.view();
    if (flags & kUrlFileNameNoFragment)
        v = upTo(v, u'#');
    v = upTo(v, u'?');
    const size_t slash = v.rfind(u'/');
    setView(out, slash == View::npos ? v : v.substr(slash + 1));
}

void setWithoutFragment(StrStoreW &text, const StrStoreW &url)
{
    const StrStoreW copy(url);
    setView(text, upTo(copy.view(), u'#'));
}

// A fragment after the query goes with it: "p?q#f" becomes "p", while "p#f" stays whole.
void setWithoutQuery(StrStoreW &text, const StrStoreW &url)
{
    const StrStoreW copy(url);
    setView(text, upTo(copy.view(), u'?'));
}

// The colon must come before any slash or backslash: "mailto:x" and "C:\x" pass, "a/b:c" does not.
bool hasSchemeOrDrivePrefix(const StrStoreW &text)
{
    // White space is none of these characters, so trimming cannot change
    // which of them comes first.
    const View v = text.view();
    const size_t at = v.find_first_of(u":/\\");
    return at != View::npos && v[at] == u':';
}

bool endsWithBackslash(const StrStoreW &path)
{
    const View v = upTo(path.view(), u'?');
    return !v.empty() && v.back() == u'\\';
}

// The flags are alternatives: with both set, "C:" alone is enough, and with neither the result is
// false.
bool hasDriveLetter(const StrStoreW &text, uint32_t flags)
{
    const View v = text.view();
    const bool letterColon = v.size() >= 2 && isAsciiLetter(v[0]) && v[1] == u':';
    if ((flags & kDriveLetterColon) && letterColon)
        return true;
    return (flags & kDriveWithBackslash) && letterColon && v.size() >= 3 && v[2] == u'\\';
}

// A closing separator means a folder, so "/a" and "C:\a" pass, while "/", "/a/" and "C:\" do not.
bool isAbsoluteFilePath(const StrStoreW &path)
{
    const View v = path.view();
    if (v.empty())
        return false;
    if (isPosixAbsolute(v))
        return v.size() > 1 && v.back() != u'/';
    if (v.back() == u'\\')
        return false;
    return hasDriveLetter(path, kDriveWithBackslash) || v.substr(0, 2) == u"\\\\";
}

bool stripFileURLPrefix(StrStoreW &text)
{
    if (!qx::support::startsWith(text.view(), kFileSchemeSlash, true))
        return false;
    StrStoreW rest;
    const View v = text.view().substr(std::char_traits<char16_t>::length(kFileScheme));
    setView(rest, v.substr(std::min(v.find_first_not_of(u'/'), v.size())));
    if (hasDriveLetter(rest, kDriveLetterColon) || rest.isEmpty()) {
        rest.replaceChar(u'/', u'\\');
    } else {
        // A POSIX file URL: the path is absolute and keeps its slashes.
        rest.prepend(u"/");
    }
    text.swap(rest);
    return true;
}

void expandToFullPath(StrStoreW &name)
{
    const View v = name.view();
    if (v.empty() || qx::support::startsWith(v, kHttpScheme, true) || qx::support::startsWith(v, kHttpsScheme, true))
        return;
    // A Windows absolute path names no file here; leave it as written.
    if (hasDriveLetter(name, kDriveLetterColon) || v.substr(0, 2) == u"\\\\")
        return;
    const QString given = name.toQString();
    QString full = QDir::cleanPath(QDir::current().absoluteFilePath(given));
    // cleanPath drops a closing slash, so it is put back for a name that was given as a folder.
    if (given.endsWith(u'/') && !full.endsWith(u'/'))
        full += u'/';
    if (full.size() >= kFullPathCapacity || full == given)
        return;
    name.setQString(full);
}
