#include "documents/links/editorlinkstore.h"

DocumentLinkHooks &documentLinkHooks()
{
    static DocumentLinkHooks hooks;
    return hooks;
}
