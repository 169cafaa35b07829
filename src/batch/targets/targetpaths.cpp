/*
 * Sorts paths into POSIX and drive kinds by their first characters and applies each kind's own
 * rule for separators and order.
 */
#include "batch/targets/targetpaths.h"

#include "support/linkpaths.h"
#include "support/textcompare.h"

namespace batchpaths {

bool isLocalPath(const StrStoreW &text)
{
    return isPosixPath(text) || hasDriveLetter(text, kDriveWithBackslash);
}

bool endsWithSeparator(const StrStoreW &path)
{
    if (!isPosixPath(path))
        return endsWithBackslash(path);
    std::u16string_view view = path.view();
    // A slash inside the query must not count: "/srv/a?x=/" is cut to "/srv/a" and gives false.
    // Without "?" the whole text stays.
    view = view.substr(0, view.find(u'?'));
    return !view.empty() && view.back() == u'/';
}

int comparePaths(const StrStoreW &a, const StrStoreW &b)
{
    return comparePaths(std::u16string_view(a.getString(), a.getStringLength()),
                        std::u16string_view(b.getString(), b.getStringLength()));
}

int comparePaths(std::u16string_view a, std::u16string_view b)
{
    const bool posixA = !a.empty() && a[0] == u'/';
    const bool posixB = !b.empty() && b[0] == u'/';
    if (posixA != posixB)
        return posixA ? -1 : 1;
    if (posixA)
        return a.compare(b);
    // Equal common parts put the shorter path first, "C:\a" before "C:\a\b". Zero length skips the
    // call, since an empty view may hold a null pointer.
    const size_t shorter = a.size() < b.size() ? a.size() : b.size();
    if (const int byUnits = shorter ? qx::support::compareNoCaseN(a.data(), b.data(), shorter) : 0)
        return byUnits;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace batchpaths
