/*
 * The reference the engine's speed is measured against: libtidy run the way
 * "tidy -e" works (parse, clean and repair, diagnostics, messages to a
 * buffer), on a page's UTF-8 bytes.
 */
#pragma once

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <string_view>

namespace qxbench {

/// Checks utf8 as "tidy -e" does; callback, when given, sees each message
/// with appData as the document's application data.
inline void directLibtidy(std::string_view utf8, TidyMessageCallback callback = nullptr, void *appData = nullptr)
{
    TidyDoc doc = tidyCreate();
    if (callback) {
        tidySetAppData(doc, appData);
        tidySetMessageCallback(doc, callback);
    }
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidySetInCharEncoding(doc, "utf8");
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc, &errors);
    TidyBuffer input;
    tidyBufInit(&input);
    tidyBufAttach(&input, reinterpret_cast<byte *>(const_cast<char *>(utf8.data())), static_cast<uint>(utf8.size()));
    tidyParseBuffer(doc, &input);
    tidyCleanAndRepair(doc);
    tidyRunDiagnostics(doc);
    tidyBufDetach(&input);
    tidyBufFree(&errors);
    tidyRelease(doc);
}

} // namespace qxbench
