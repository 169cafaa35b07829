#include "engine/check/foreign/foreigntext.h"

#include "engine/check/textmap.h"

#include <algorithm>

namespace qx::engine {

namespace {

/// Bytes of one UTF-8 character by its lead byte.
size_t charBytes(unsigned char lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

/// Places each byte of decoded, the text a parser made of raw, at the byte
/// of raw it came from: a character reference's characters at its "&". The
/// parser's own decoding is not repeated here; a reference is found by where
/// raw and decoded agree again after it. Appends to places, one per byte.
class TextAlignment {
public:
    TextAlignment(std::string_view raw, size_t rawOffset, std::string_view decoded, std::vector<size_t> &places)
        : raw_(raw)
        , offset_(rawOffset)
        , decoded_(decoded)
        , places_(places)
    {
    }

    void run()
    {
        size_t i = 0, j = 0;
        while (j < decoded_.size()) {
            if (i >= raw_.size()) { // out of step: what is left stands at the end
                place(decoded_.size() - j, raw_.empty() ? 0 : raw_.size() - 1);
                return;
            }
            const char c = raw_[i];
            if (c == '\r' && i + 1 < raw_.size() && raw_[i + 1] == '\n') {
                ++i; // the parser reads CR LF as LF
                continue;
            }
            size_t rawUsed = 0, decodedUsed = 0;
            if (c == '&' && reference(i, j, rawUsed, decodedUsed)) {
                place(decodedUsed, i);
                i += rawUsed;
                j += decodedUsed;
                continue;
            }
            const size_t n = std::min(charBytes(static_cast<unsigned char>(decoded_[j])), decoded_.size() - j);
            place(n, i);
            i += std::min(charBytes(static_cast<unsigned char>(c)), raw_.size() - i);
            j += n;
        }
    }

private:
    void place(size_t count, size_t i) { places_.insert(places_.end(), count, offset_ + i); }

    /// The decoded bytes from j on start as the raw ones from i on.
    bool inStep(size_t i, size_t j) const
    {
        const size_t n = std::min<size_t>({8, raw_.size() - i, decoded_.size() - j});
        if (n == 0)
            return raw_.size() - i == 0 && decoded_.size() - j == 0;
        return raw_.substr(i, n) == decoded_.substr(j, n);
    }

    /// Whether a character reference the parser decoded starts at raw i
    /// (its decoded characters at j), and how many bytes it takes of each.
    bool reference(size_t i, size_t j, size_t &rawUsed, size_t &decodedUsed) const
    {
        size_t end = i + 1;
        const bool numeric = end < raw_.size() && raw_[end] == '#';
        end += numeric ? 1 : 0;
        const bool hex = numeric && end < raw_.size() && (raw_[end] | 0x20) == 'x';
        end += hex ? 1 : 0;
        const size_t nameBegin = end;
        while (end < raw_.size() && isAlnum(raw_[end]))
            ++end;
        if (end == nameBegin)
            return false;
        const size_t withSemicolon = end < raw_.size() && raw_[end] == ';' ? end + 1 : end;
        const size_t first = decoded_.size() > j ? charBytes(static_cast<unsigned char>(decoded_[j])) : 0;
        const size_t second = decoded_.size() > j + first ? charBytes(static_cast<unsigned char>(decoded_[j + first])) : 0;
        // The longest name first; a name without ";" may stand for a shorter one.
        for (size_t stop = withSemicolon; stop > (numeric ? end - 1 : nameBegin + 1); --stop) {
            for (const size_t used : {first, first + second}) {
                if (used == 0 || j + used > decoded_.size() || !inStep(stop, j + used))
                    continue;
                if (raw_.substr(i, stop - i) == decoded_.substr(j, stop - i))
                    return false; // written as is, not a reference
                rawUsed = stop - i;
                decodedUsed = used;
                return true;
            }
            if (numeric)
                break;
        }
        return false;
    }

    std::string_view raw_;
    size_t offset_;
    std::string_view decoded_;
    std::vector<size_t> &places_;
};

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

ForeignText readForeignText(const GumboElement &element, const Html5Source &source, bool script)
{
    const std::string_view bytes = source.bytes();
    const size_t contentEnd = std::min<size_t>(element.end_pos.offset, bytes.size());
    std::string decoded;
    std::vector<size_t> places; // per byte of decoded, its byte in the source
    for (unsigned i = 0; i < element.children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
        if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE && child->type != GUMBO_NODE_CDATA)
            continue;
        const size_t begin = std::min<size_t>(child->v.text.start_pos.offset, contentEnd);
        size_t end = contentEnd;
        if (i + 1 < element.children.length) {
            const auto *next = static_cast<const GumboNode *>(element.children.data[i + 1]);
            const size_t nextAt = next->type == GUMBO_NODE_ELEMENT || next->type == GUMBO_NODE_TEMPLATE
                ? next->v.element.start_pos.offset
                : next->v.text.start_pos.offset;
            end = std::clamp(nextAt, begin, contentEnd);
        }
        std::string_view raw = bytes.substr(begin, end - begin);
        size_t rawAt = begin;
        if (child->type == GUMBO_NODE_CDATA && raw.starts_with("<![CDATA[")) {
            raw.remove_prefix(9);
            rawAt += 9;
        }
        const std::string_view text = child->v.text.text ? child->v.text.text : "";
        TextAlignment(raw, rawAt, text, places).run();
        decoded.append(text);
    }
    ForeignText out;
    out.script = script;
    if (const GumboAttribute *type = gumbo_get_attribute(&element.attributes, "type"))
        out.type = utf8ToUtf16(type->value);
    // Each UTF-16 unit at the source place of its UTF-8 character's first byte.
    for (size_t j = 0; j < decoded.size();) {
        const size_t n = std::min(charBytes(static_cast<unsigned char>(decoded[j])), decoded.size() - j);
        const std::u16string units = utf8ToUtf16(std::string_view(decoded).substr(j, n));
        out.text += units;
        out.sources.insert(out.sources.end(), units.size(), static_cast<uint32_t>(source.unitOf(places[j])));
        j += n;
    }
    return out;
}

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
