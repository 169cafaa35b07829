#include "engine/check/foreign/foreigntext.h"

#include "engine/check/textmap.h"

namespace qx::engine {

namespace {

/// The document's place of a line and character of the decoded text.
TextPosition documentPosition(const MessageSink &sink, const TextMap &inner, const ForeignText &text, int line,
    int character)
{
    const size_t start = line > 0 ? inner.lineStart(line) : TextMap::npos;
    if (start == TextMap::npos || text.sources.empty())
        return {line, character};
    const size_t offset = std::min(start + static_cast<size_t>(std::max(character, 1) - 1), text.sources.size() - 1);
    return sink.map().position(text.sources[offset]);
}

} // namespace

void checkForeignText(MessageSink &sink, const ForeignText &text, std::vector<CheckLink> *links,
    const std::function<void(MessageSink &inner, std::vector<CheckLink> *innerLinks)> &check)
{
    const TextMap inner(text.text, false);
    std::vector<CheckMessage> found;
    std::vector<CheckLink> innerLinks;
    MessageSink innerSink(sink.options(), inner, found);
    check(innerSink, links ? &innerLinks : nullptr);
    for (CheckMessage &message : found) {
        MessageKind kind = message.kind;
        if (!sink.accept(message.id, kind))
            continue; // a muted or full sink
        const TextPosition at = documentPosition(sink, inner, text, message.line, message.character);
        message.kind = kind;
        message.line = at.line;
        message.character = at.character;
        sink.add(std::move(message));
    }
    for (CheckLink &link : innerLinks) {
        const TextPosition at = documentPosition(sink, inner, text, link.line, link.character);
        link.line = at.line;
        link.character = at.character;
        links->push_back(std::move(link));
    }
}

} // namespace qx::engine
