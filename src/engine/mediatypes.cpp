/*
 * Media-type tests by id: the ids map onto the link checker's media kinds.
 */
#include "engine/mediatypes.h"

#include "engine_ids.h"
#include "engine/linkcheck/mediatypes.h"
#include "support/qtext.h"

#include <QString>
#include <array>
#include <utility>

namespace qx::engine {

namespace {

using linkcheck::MediaKind;

// Translates a test id into a MediaKind through one table and leaves the matching itself to
// linkcheck::isMediaKind(). An id without a row gives nullopt, which stays distinct from 0, the
// answer for a type that does not belong.
constexpr std::array<std::pair<int32_t, MediaKind>, 9> kKinds{{
    {id::kIsJavaScriptType, MediaKind::JavaScript},
    {id::kIsCssType, MediaKind::Css},
    {id::kIsImageType, MediaKind::Image},
    {id::kIsAudioType, MediaKind::Audio},
    {id::kIsVideoType, MediaKind::Video},
    {id::kIsJsonType, MediaKind::Json},
    {id::kIsXmlType, MediaKind::Xml},
    {id::kIsPngType, MediaKind::Png},
    {id::kIsBinaryType, MediaKind::Binary},
}};

} // namespace

std::optional<int32_t> testMediaType(int32_t id, std::u16string_view mediaType)
{
    // An empty media type under a known id gives 0, not nullopt.
    for (const auto &[kindId, kind] : kKinds)
        if (kindId == id)
            return linkcheck::isMediaKind(kind, qx::support::toQString(mediaType)) ? 1 : 0;
    return std::nullopt;
}

} // namespace qx::engine
