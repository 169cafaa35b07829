/*
 * Credentials of a batch run: a user name and password, and the same for
 * the folder (URL path prefix) below which they are sent. The job keeps a
 * list of them; every request of a URL under a registered folder sends that
 * folder's credentials (and only to that origin: the HTTP client drops them
 * on a redirect elsewhere).
 */
#pragma once

#include "documents/links/linkcheck.h"
#include "support/strstorew.h"

#include <memory>

// The pair is the link checker's credentials record, so that the links of a
// folder are checked with the folder's credentials too.
class JyxAuthStore : public LinkCheckJob::Credentials {
public:
    JyxAuthStore() = default;
    JyxAuthStore(const StrStoreW &name, const StrStoreW &pass) : LinkCheckJob::Credentials{name, pass} {}
    virtual ~JyxAuthStore() = default;
};

class JyxAuthStoreWithPath : public JyxAuthStore {
public:
    JyxAuthStoreWithPath(const StrStoreW &name, const StrStoreW &pass, const StrStoreW &folder);
    ~JyxAuthStoreWithPath() override;

    // Whether path equals text without case; a missing path equals an
    // empty text.
    static bool pathEqualsNoCase(const StrStoreW &text, const StrStoreW *path);
    // Whether the path is a prefix of url (without case).
    bool coversUrl(const StrStoreW &url) const;

    std::unique_ptr<StrStoreW> path;
};
