/*
 * The text a tool made, as the editor reads it back line by line (6002 line
 * count, 12000 lines, 6023 code page, 6024 byte-order mark). Shared, read
 * only, by the result and the job that made it.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/engineobject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx::engine {

class ToolOutput {
public:
    /// Splits text into lines at CR LF, LF and CR.
    ToolOutput(std::u16string text, int32_t codePage, bool hasMark);

    int32_t lineCount() const { return int32_t(m_lines.size()); }
    /// Line index (0-based) without its line break; null out of range.
    TextAnswer line(int32_t index) const;
    int32_t codePage() const { return m_codePage; }
    bool hasMark() const { return m_hasMark; }

    /// Answers of 6002/6023/6024 for an output that may be missing.
    static IntAnswer integer(const std::shared_ptr<const ToolOutput> &output, int32_t id);

private:
    std::u16string m_text;
    std::vector<std::pair<size_t, size_t>> m_lines; ///< begin and end of each line
    int32_t m_codePage;
    bool m_hasMark;
};

} // namespace qx::engine
