/* Media-type tests: one table of rules per kind. A rule matches a whole
 * type, a top-level type ("image/") or a structured-syntax suffix ("+xml"). */
#include "engine/linkcheck/mediatypes.h"

#include <array>
#include <vector>

namespace qx::linkcheck {

namespace {

// Vectors, not initializer lists: the arrays behind an initializer list in a
// copied temporary do not outlive the statement with every compiler.
struct KindRules {
    MediaKind kind;
    std::vector<const char *> exact;    // whole essence
    std::vector<const char *> prefixes; // e.g. "image/"
    std::vector<const char *> suffixes; // e.g. "+json"
};

// Types with binary content besides the image/audio/video/font trees.
const std::array kKindTable = {
    // The JavaScript MIME types of the MIME Sniffing standard.
    KindRules{MediaKind::JavaScript,
              {"application/ecmascript", "application/javascript", "application/x-ecmascript",
               "application/x-javascript", "text/ecmascript", "text/javascript", "text/javascript1.0",
               "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/javascript1.4",
               "text/javascript1.5", "text/jscript", "text/livescript", "text/x-ecmascript", "text/x-javascript"},
              {},
              {}},
    KindRules{MediaKind::Css, {"text/css"}, {}, {}},
    KindRules{MediaKind::Binary,
              {"application/octet-stream", "application/pdf", "application/zip",
               "application/gzip", "application/x-gzip", "application/x-tar",
               "application/x-bzip2", "application/x-xz", "application/x-7z-compressed",
               "application/x-rar-compressed", "application/vnd.rar", "application/java-archive",
               "application/x-shockwave-flash", "application/msword", "application/vnd.ms-excel",
               "application/vnd.ms-powerpoint", "application/x-msdownload",
               "application/x-executable", "application/wasm", "application/ogg"},
              {"audio/", "video/", "font/", "application/vnd.openxmlformats-",
               "application/vnd.oasis.opendocument."},
              {}},
    KindRules{MediaKind::Image, {}, {"image/"}, {}},
    KindRules{MediaKind::Audio, {"application/ogg"}, {"audio/"}, {}},
    KindRules{MediaKind::Video, {"application/ogg"}, {"video/"}, {}},
    KindRules{MediaKind::Json, {"application/json", "text/json", "text/x-json", "application/x-json"}, {}, {"+json"}},
    KindRules{MediaKind::Xml, {"application/xml", "text/xml"}, {}, {"+xml"}},
    KindRules{MediaKind::Png, {"image/png", "image/x-png", "image/apng"}, {}, {}},
};

bool anyOf(const std::vector<const char *> &list, auto test)
{
    for (const char *item : list)
        if (test(QLatin1String(item)))
            return true;
    return false;
}

} // namespace

QString essenceOf(const QString &contentType)
{
    const qsizetype semi = contentType.indexOf(QLatin1Char(';'));
    return (semi < 0 ? contentType : contentType.left(semi)).trimmed().toLower();
}

bool isMediaKind(MediaKind kind, const QString &contentType)
{
    const QString type = essenceOf(contentType);
    if (type.isEmpty())
        return false;
    // Images are binary, except the text-based SVG.
    if (kind == MediaKind::Binary && type.startsWith(QLatin1String("image/")))
        return !type.startsWith(QLatin1String("image/svg"));
    for (const KindRules &rules : kKindTable) {
        if (rules.kind != kind)
            continue;
        return anyOf(rules.exact, [&](QLatin1String s) { return type == s; })
            || anyOf(rules.prefixes, [&](QLatin1String s) { return type.startsWith(s); })
            || anyOf(rules.suffixes, [&](QLatin1String s) { return type.endsWith(s); });
    }
    return false;
}

} // namespace qx::linkcheck
