/*
 * Ties a name and password to a URL prefix and tests addresses against it, without regard to case.
 */
#include "batch/downloads/jyxauthstore.h"

#include <QStringView>

JyxAuthStoreWithPath::JyxAuthStoreWithPath(const StrStoreW &name, const StrStoreW &pass, const StrStoreW &folder)
    : JyxAuthStore(name, pass), path(std::make_unique<StrStoreW>(folder))
{
}

JyxAuthStoreWithPath::~JyxAuthStoreWithPath()
{
    path.reset();
    userName.clear();
    password.clear();
}

bool JyxAuthStoreWithPath::pathEqualsNoCase(const StrStoreW &text, const StrStoreW *p)
{
    if (!p)
        return text.isEmpty();
    return text.equalsNoCase(*p);
}

bool JyxAuthStoreWithPath::coversUrl(const StrStoreW &url) const
{
    // An empty prefix would match every URL, so a missing or empty path covers none.
    return path && !path->isEmpty() && url.toQStringView().startsWith(path->toQStringView(), Qt::CaseInsensitive);
}
