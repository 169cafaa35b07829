/*
 * Tool output lines. n line breaks make n + 1 lines, as in an editor: the
 * lines handed in come back as they were.
 */
#include "engine/tooloutput.h"

#include "engine_ids.h"

namespace qx::engine {

ToolOutput::ToolOutput(std::u16string text, int32_t codePage, bool hasMark)
    : m_text(std::move(text)), m_codePage(codePage), m_hasMark(hasMark)
{
    size_t begin = 0;
    for (size_t i = 0; i < m_text.size(); ++i) {
        const char16_t c = m_text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        m_lines.emplace_back(begin, i);
        if (c == u'\r' && i + 1 < m_text.size() && m_text[i + 1] == u'\n')
            ++i;
        begin = i + 1;
    }
    m_lines.emplace_back(begin, m_text.size()); // the text after the last break is a line, even empty
}

TextAnswer ToolOutput::line(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_lines.size())
        return std::nullopt;
    const auto [begin, end] = m_lines[size_t(index)];
    return m_text.substr(begin, end - begin);
}

IntAnswer ToolOutput::integer(const std::shared_ptr<const ToolOutput> &output, int32_t integerId)
{
    switch (integerId) {
    case id::kJobOutputLineCount:
        return IntAnswer::of(output ? output->lineCount() : -1);
    case id::kJobOutputCodePage:
        return IntAnswer::of(output ? output->codePage() : -1);
    case id::kJobOutputHasMark:
        return IntAnswer::of(output && output->hasMark() ? 1 : 0);
    default:
        return IntAnswer::fail(id::kUnknownId);
    }
}

} // namespace qx::engine
