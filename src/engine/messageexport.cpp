/*
 * Message exports.
 *
 * XML:  <?xml version="1.0" encoding="UTF-8"?>
 *       <messages document="...">
 *         <message number="1" type="Error" line="3" character="5" id="12" category="...">text</message>
 *       </messages>
 * CSV:  "Number","Type","Line","Character","Message ID","Category","Message"
 */
#include "engine/messageexport.h"

#include "engine_ids.h"
#include "engine/programstate.h"
#include "engine/textutil.h"

namespace qx::engine {

namespace {

// Turns check messages into XML or CSV, returned as a list of lines without line ends. Both
// exports walk the messages in the given order, number them from 1 and take the type's name from
// kindName(). Free text passes through xmlEscape() or csvField(), which also replace line breaks
// with spaces, so a message fills exactly one line.
std::u16string xmlEscape(std::u16string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default:
            // Characters XML 1.0 does not allow become spaces.
            out.push_back((c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF ? u' ' : c);
        }
    }
    return out;
}

// Wraps the text in quotes and doubles the quotes inside, so a comma needs no care: a "b", c
// becomes "a ""b"", c". Empty text gives a pair of quotes.
std::u16string csvField(std::u16string_view s)
{
    std::u16string out = u"\"";
    for (char16_t c : s) {
        if (c == u'"')
            out += u"\"\"";
        else
            out.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
    }
    out.push_back(u'"');
    return out;
}

// The enum's numeric value selects the string, so the order of MessageKind must agree with the
// numbering of those strings. A missing string gives an empty name and the message is still
// exported.
std::u16string kindName(MessageKind kind)
{
    return ProgramState::instance().getStringByNumber(id::kMessageTypeName, int32_t(kind)).value_or(u"");
}

} // namespace

std::vector<std::u16string> exportMessagesXml(const std::vector<CheckMessage> &messages,
                                              const std::u16string &documentName)
{
    std::vector<std::u16string> lines;
    // Three more than the messages: the XML declaration, the opening tag and the closing tag.
    lines.reserve(messages.size() + 3);
    lines.emplace_back(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines.push_back(u"<messages document=\"" + xmlEscape(documentName) + u"\" count=\""
                    + numberText(int64_t(messages.size())) + u"\">");
    int64_t number = 0;
    for (const CheckMessage &m : messages) {
        std::u16string line = u"  <message number=\"" + numberText(++number) + u"\" type=\""
            + xmlEscape(kindName(m.kind)) + u"\" line=\"" + numberText(m.line) + u"\" character=\""
            + numberText(m.character) + u"\"";
        // An id of 0 or below counts as none, and the attribute is left out.
        if (m.id > 0)
            line += u" id=\"" + numberText(m.id) + u"\"";
        if (!m.category.empty())
            line += u" category=\"" + xmlEscape(m.category) + u"\"";
        line += u">" + xmlEscape(m.text) + u"</message>";
        lines.push_back(std::move(line));
    }
    lines.emplace_back(u"</messages>");
    return lines;
}

std::vector<std::u16string> exportMessagesCsv(const std::vector<CheckMessage> &messages)
{
    std::vector<std::u16string> lines;
    lines.reserve(messages.size() + 1);
    lines.emplace_back(u"\"Number\",\"Type\",\"Line\",\"Character\",\"Message ID\",\"Category\",\"Message\"");
    int64_t number = 0;
    for (const CheckMessage &m : messages) {
        // Without an id the field is empty but its comma stays, which keeps the seven columns
        // aligned with the header, as in 1,"Error",3,5,,"","text".
        lines.push_back(numberText(++number) + u"," + csvField(kindName(m.kind)) + u"," + numberText(m.line) + u","
                        + numberText(m.character) + u"," + (m.id > 0 ? numberText(m.id) : std::u16string()) + u","
                        + csvField(m.category) + u"," + csvField(m.text));
    }
    return lines;
}

} // namespace qx::engine
