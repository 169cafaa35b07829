/*
 * Gives each libtidy report its id and category. The table's rows, written by key, are sorted once
 * into a vector indexed by numeric code, and a code without a row gets an id computed from its
 * key.
 */
#include "engine/check/tidy/tidymessages.h"

#include <tidy/tidy.h>

#include <climits>
#include <string_view>
#include <vector>

namespace qx::engine {

namespace {

struct TidyKeyRow {
    const char *key;
    int id;
    const char16_t *category;
    bool accessibility;
};

constexpr TidyKeyRow kTidyKeys[] = {
#include "engine/check/tidy/tidy_messages.inc"
};

constexpr int kUnknownKeyFirstId = 190000;
constexpr int kUnknownKeyIds = 10000;
constexpr const char16_t *kUnknownCategory = u"Other";

/// Table rows indexed by libtidy's code in this libtidy build.
const std::vector<const TidyKeyRow *> &rowsByCode()
{
    static const std::vector<const TidyKeyRow *> rows = [] {
        std::vector<const TidyKeyRow *> byCode;
        for (const TidyKeyRow &row : kTidyKeys) {
            const unsigned code = tidyErrorCodeFromKey(row.key);
            // UINT_MAX is libtidy's answer for a key it does not know; the upper bound keeps one
            // odd code from growing the vector hugely.
            if (code == UINT_MAX || code > 100000)
                continue;
            if (byCode.size() <= code)
                byCode.resize(code + 1, nullptr);
            byCode[code] = &row;
        }
        return byCode;
    }();
    return rows;
}

} // namespace

TidyMessageInfo tidyMessageInfo(unsigned code, const char *key)
{
    const auto &rows = rowsByCode();
    if (code < rows.size() && rows[code])
        return {rows[code]->id, rows[code]->category, rows[code]->accessibility};
    // FNV-1a of the key: the same key gives the same id in every run.
    uint32_t hash = 2166136261u;
    // A null key hashes like an empty one, so such reports share one id.
    for (const char *p = key ? key : ""; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    // Ids run from 190000 to 199999; two unknown keys can fall on the same one.
    return {kUnknownKeyFirstId + static_cast<int>(hash % kUnknownKeyIds), kUnknownCategory, false};
}

} // namespace qx::engine
