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
    view = view.substr(0, view.find(u'?'));
    return !view.empty() && view.back() == u'/';
}

int comparePaths(const StrStoreW &a, const StrStoreW &b)
{
    const bool posixA = isPosixPath(a);
    const bool posixB = isPosixPath(b);
    if (posixA != posixB)
        return posixA ? -1 : 1;
    if (posixA)
        return a.view().compare(b.view());
    return qx::support::compareNoCase(a.getString(), b.getString());
}

} // namespace batchpaths
