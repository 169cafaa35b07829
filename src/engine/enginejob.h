/*
 * A job handle (kind 2): what to check or process and how, given by the
 * caller one value at a time, plus the document text itself (handed in lines
 * or read from a file at run time). The job stays readable after a run: its
 * name, its source lines and the failure text of the last run.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/engineobject.h"
#include "engine/tooloutput.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace qx::engine {

/// What a run takes from a job, copied under the job's lock.
struct JobInput {
    int32_t kind = 0;          ///< 5001; 0 when not set (HTML)
    int32_t mode = 0;          ///< 5004
    int32_t codePage = -1;     ///< 5008
    bool byPath = false;       ///< the engine reads the file named by 8000
    std::u16string name;       ///< 8000
    std::u16string url;        ///< 8004
    std::u16string charset;    ///< 8006
    std::u16string contentType; ///< 8008
    uint32_t flags = 0;        ///< word 2000
    uint32_t markFlags = 0;    ///< word 2003
    /// Handed lines joined with "\n", shared with the job (a run copies nothing); null for none.
    std::shared_ptr<const std::u16string> lines;
    const std::u16string &text() const
    {
        static const std::u16string none;
        return lines ? *lines : none;
    }
};

class EngineJob final : public EngineObject {
public:
    EngineJob();
    ~EngineJob() override;

    IntAnswer getInteger(int32_t id) override;
    int32_t setInteger(int32_t id, int32_t value) override;
    IntAnswer getFlagWord(int32_t id) override;
    int32_t setFlag(int32_t id, uint32_t mask, bool on) override;
    TextAnswer getString(int32_t id) override;
    int32_t setString(int32_t id, TextArg text) override;
    TextAnswer getStringAt(int32_t id, int32_t index) override;

    /// What a run takes; the text is lent to it, not copied.
    JobInput input();
    /// The text a run read from the file (so its lines can be read back).
    void setSourceText(std::shared_ptr<std::u16string> text);
    void setFailureText(std::u16string text);
    /// The text the last tool run made (null: none); read through 6002/12000.
    void setToolOutput(std::shared_ptr<const ToolOutput> output);
    /// Set by 5014 from any thread, before or while a run goes on (the run
    /// holds no lock); a run clears it when it ends.
    std::atomic<bool> &stopFlag() { return m_stop; }

private:
    void clearText();
    /// Before the first line: the text grows in a freed job's room.
    void takeSpareRoom();
    /// The text to change: a copy of its own first once a run was given it.
    std::u16string &ownText();
    const std::vector<size_t> &lineStarts();

    std::map<int32_t, int32_t> m_integers;
    std::map<int32_t, uint32_t> m_flags;
    std::map<int32_t, std::u16string> m_strings;
    std::vector<std::u16string> m_headers;
    std::shared_ptr<std::u16string> m_text = std::make_shared<std::u16string>(); ///< never null
    bool m_textLent = false; ///< a run may read m_text: it is not changed in place
    int32_t m_lineCount = 0;
    std::vector<size_t> m_lineStarts; ///< built on first line read
    std::u16string m_failureText;
    std::shared_ptr<const ToolOutput> m_output;
    std::atomic<bool> m_stop{false};
};

} // namespace qx::engine
