/*
 * Media-type tests: a table of exact types and prefix/suffix rules per kind.
 */
#include "engine/mediatypes.h"

#include "engine/engine_ids.h"
#include "engine/textutil.h"

#include <array>
#include <string>

namespace qx::engine {

namespace {

struct KindRule {
    int32_t id;
    std::u16string_view prefix;          ///< "image/" matches every image type
    std::u16string_view suffix;          ///< "+xml" matches structured-syntax types
    std::array<std::u16string_view, 8> exact;
};

constexpr std::array<KindRule, 9> kRules{{
    {id::kIsJavaScriptType, u"", u"",
     {u"text/javascript", u"application/javascript", u"application/x-javascript", u"text/ecmascript",
      u"application/ecmascript", u"text/x-javascript", u"application/x-ecmascript", u"text/jscript"}},
    {id::kIsCssType, u"", u"", {u"text/css"}},
    {id::kIsImageType, u"image/", u"", {}},
    {id::kIsAudioType, u"audio/", u"", {}},
    {id::kIsVideoType, u"video/", u"", {}},
    {id::kIsJsonType, u"", u"+json", {u"application/json", u"text/json", u"text/x-json", u"application/x-json"}},
    {id::kIsXmlType, u"", u"+xml", {u"application/xml", u"text/xml"}},
    {id::kIsPngType, u"", u"", {u"image/png", u"image/x-png", u"image/apng"}},
    // Types whose bodies are not text; the editor refuses to open them.
    {id::kIsBinaryType, u"", u"",
     {u"application/octet-stream", u"application/pdf", u"application/zip", u"application/gzip",
      u"application/x-gzip", u"application/x-tar", u"application/msword", u"application/vnd.ms-excel"}},
}};

bool matches(const KindRule &rule, std::u16string_view type)
{
    if (!rule.prefix.empty() && type.substr(0, rule.prefix.size()) == rule.prefix)
        return true;
    if (!rule.suffix.empty() && type.size() > rule.suffix.size()
        && type.substr(type.size() - rule.suffix.size()) == rule.suffix)
        return true;
    for (std::u16string_view e : rule.exact)
        if (!e.empty() && e == type)
            return true;
    return false;
}

bool isBinaryFamily(std::u16string_view type)
{
    for (std::u16string_view p : {std::u16string_view(u"image/"), std::u16string_view(u"audio/"),
                                  std::u16string_view(u"video/"), std::u16string_view(u"font/")})
        if (type.substr(0, p.size()) == p)
            return type != u"image/svg+xml";
    return false;
}

} // namespace

std::optional<int32_t> testMediaType(int32_t id, std::u16string_view mediaType)
{
    const size_t semicolon = mediaType.find(u';');
    const std::u16string type = lowerAscii(trimAscii(mediaType.substr(0, semicolon)));
    for (const KindRule &rule : kRules) {
        if (rule.id != id)
            continue;
        if (id == id::kIsBinaryType && isBinaryFamily(type))
            return 1;
        return matches(rule, type) ? 1 : 0;
    }
    return std::nullopt;
}

} // namespace qx::engine
