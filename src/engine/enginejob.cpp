/*
 * Job handles. Lines handed through 8002 are appended to one buffer with "\n"
 * between them; line reads (10000) index it through line starts built once.
 */
#include "engine/enginejob.h"

#include "engine_ids.h"
#include "engine/sparetextbuffers.h"

#include <algorithm>
#include <array>

namespace qx::engine {

namespace {

// Keeps a job's settings in maps keyed by id and its document text in one shared buffer. The
// accepted ids are listed below, and most getters and setters check against them before touching a
// map. Lines are appended to the buffer, input() lends that buffer to a run, and a later change
// goes through ownText(), which copies it first. Reading a line back uses an index of line starts
// that is dropped whenever the text changes and rebuilt on demand. None of these methods takes a
// lock, and only the stop flag is atomic.
constexpr std::array<int32_t, 9> kIntegerIds{id::kJobInputKind, id::kJobKind,     id::kJobReset,
                                             id::kJobMode,      id::kJobCodePage, id::kJobRelease,
                                             id::kJobLineBreak, id::kJobDiskMark, id::kJobStop};
constexpr std::array<int32_t, 4> kStringIds{id::kJobName, id::kJobUrl, id::kJobCharset, id::kJobContentType};
constexpr std::array<int32_t, 3> kFlagWords{id::kJobFlags, id::kJobFlags2, id::kJobMarkFlags};
constexpr uint32_t kByPathBits = id::kJobByPath2 | id::kJobByPath16 | id::kJobByPath2048;

template <size_t N>
bool contains(const std::array<int32_t, N> &ids, int32_t value)
{
    return std::find(ids.begin(), ids.end(), value) != ids.end();
}

} // namespace

EngineJob::EngineJob() : EngineObject(id::kKindJob)
{
    // An unset integer reads as 0, so the code page is seeded with -1, the same fallback input()
    // uses.
    m_integers[id::kJobCodePage] = -1;
}

EngineJob::~EngineJob() { SpareTextBuffers::instance().give(m_text); }

IntAnswer EngineJob::getInteger(int32_t integerId)
{
    switch (integerId) {
    case id::kJobOutputLineCount:
    case id::kJobOutputCodePage:
    case id::kJobOutputHasMark:
        return ToolOutput::integer(m_output, integerId);
    default:
        break;
    }
    if (!contains(kIntegerIds, integerId))
        return IntAnswer::fail(id::kUnknownId);
    // The stop flag lives in its own atomic, not in the map, so a running job can see it without a
    // lock.
    if (integerId == id::kJobStop)
        return IntAnswer::of(m_stop.load() ? 1 : 0);
    const auto it = m_integers.find(integerId);
    return IntAnswer::of(it == m_integers.end() ? 0 : it->second);
}

int32_t EngineJob::setInteger(int32_t integerId, int32_t value)
{
    if (!contains(kIntegerIds, integerId))
        return id::kUnknownId;
    // Resetting drops the text and its line index only; names, flags, header lines and other
    // integers stay as they were.
    if (integerId == id::kJobReset && value == 0)
        clearText();
    if (integerId == id::kJobRelease && value) {
        ownText().shrink_to_fit();
        m_lineStarts.shrink_to_fit();
    }
    // Checked before the store below, so a rejected value leaves the earlier line break setting in
    // place.
    if (integerId == id::kJobLineBreak && (value < id::kLineBreakCr || value > id::kLineBreakCrLf))
        return id::kBadArgument;
    if (integerId == id::kJobStop) {
        m_stop = value != 0;
        return 0;
    }
    m_integers[integerId] = value;
    return 0;
}

IntAnswer EngineJob::getFlagWord(int32_t word)
{
    if (!contains(kFlagWords, word))
        return IntAnswer::fail(id::kUnknownId);
    const auto it = m_flags.find(word);
    return IntAnswer::of(int32_t(it == m_flags.end() ? 0u : it->second));
}

int32_t EngineJob::setFlag(int32_t word, uint32_t mask, bool on)
{
    if (!contains(kFlagWords, word))
        return id::kUnknownId;
    uint32_t &bits = m_flags[word];
    // With bits 0101 and mask 0110, switching on gives 0111 and switching off gives 0001; bits
    // outside the mask keep their state.
    bits = on ? (bits | mask) : (bits & ~mask);
    return 0;
}

TextAnswer EngineJob::getString(int32_t stringId)
{
    if (stringId == id::kJobFailureText)
        return m_failureText.empty() ? TextAnswer() : TextAnswer(m_failureText);
    if (!contains(kStringIds, stringId))
        return std::nullopt;
    const auto it = m_strings.find(stringId);
    if (it == m_strings.end())
        return std::nullopt;
    return it->second;
}

int32_t EngineJob::setString(int32_t stringId, TextArg text)
{
    if (stringId == id::kJobLine) {
        // A null line is an empty line: the caller's empty texts may arrive as null.
        if (m_lineCount == 0)
            takeSpareRoom();
        std::u16string &all = ownText();
        // The line count decides, not whether the buffer is empty: an empty first line followed by
        // "b" must give "\nb", which reads back as two lines.
        if (m_lineCount > 0)
            all.push_back(u'\n');
        if (text) {
            const size_t from = all.size();
            all.append(*text);
            // Only the part just appended is scanned, so earlier lines are not walked again. The
            // buffer can hold real NULs afterwards, so its length must come from size(), not from
            // a terminator.
            std::replace(all.begin() + std::ptrdiff_t(from), all.end(), id::kJobLineNul, u'\0');
        }
        ++m_lineCount;
        m_lineStarts.clear();
        return 0;
    }
    if (stringId == id::kJobHeaderLine) {
        if (!text)
            return id::kBadArgument;
        m_headers.emplace_back(*text);
        return 0;
    }
    if (!contains(kStringIds, stringId))
        return id::kUnknownId;
    if (!text)
        return id::kBadArgument;
    m_strings[stringId] = std::u16string(*text);
    return 0;
}

TextAnswer EngineJob::getStringAt(int32_t stringId, int32_t index)
{
    if (stringId == id::kJobOutputLine)
        return m_output ? m_output->line(index) : std::nullopt;
    if (stringId != id::kJobSourceLine)
        return std::nullopt;
    const std::vector<size_t> &starts = lineStarts();
    if (index < 0 || size_t(index) >= starts.size())
        return std::nullopt;
    const size_t begin = starts[size_t(index)];
    const std::u16string &all = *m_text;
    size_t end = size_t(index) + 1 < starts.size() ? starts[size_t(index) + 1] - 1 : all.size();
    if (end > begin && all[end - 1] == u'\r')
        --end;
    return all.substr(begin, end - begin);
}

const std::vector<size_t> &EngineJob::lineStarts()
{
    // An empty index means "not built", since a built one holds at least the start 0. Text ending
    // in "\n" therefore has a last, empty line.
    if (m_lineStarts.empty() && m_lineCount > 0) {
        m_lineStarts.push_back(0);
        const std::u16string &all = *m_text;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == u'\n')
                m_lineStarts.push_back(i + 1);
    }
    return m_lineStarts;
}

JobInput EngineJob::input()
{
    JobInput in;
    const auto integer = [this](int32_t key, int32_t fallback) {
        const auto it = m_integers.find(key);
        return it == m_integers.end() ? fallback : it->second;
    };
    const auto text = [this](int32_t key) {
        const auto it = m_strings.find(key);
        return it == m_strings.end() ? std::u16string() : it->second;
    };
    in.kind = integer(id::kJobKind, 0);
    in.mode = integer(id::kJobMode, 0);
    in.codePage = integer(id::kJobCodePage, -1);
    const int32_t inputKind = integer(id::kJobInputKind, 0);
    const auto flags = m_flags.find(id::kJobFlags);
    const bool pathFlags = flags != m_flags.end() && (flags->second & kByPathBits) == kByPathBits;
    // An explicit file kind always wins. With the kind unset or 0, all three path bits must be set
    // and no text may be present.
    in.byPath = inputKind == id::kInputFile || (inputKind == 0 && pathFlags && m_lineCount == 0);
    in.name = text(id::kJobName);
    in.url = text(id::kJobUrl);
    in.charset = text(id::kJobCharset);
    in.contentType = text(id::kJobContentType);
    in.flags = flags == m_flags.end() ? 0 : flags->second;
    if (const auto mark = m_flags.find(id::kJobMarkFlags); mark != m_flags.end())
        in.markFlags = mark->second;
    if (!in.byPath) {
        in.lines = m_text;
        // From here the run shares the buffer, so the next append has to go to a copy.
        m_textLent = true;
    }
    return in;
}

void EngineJob::setSourceText(std::shared_ptr<std::u16string> text)
{
    m_text = text ? std::move(text) : std::make_shared<std::u16string>();
    m_textLent = true;
    // Not the real number of lines: any non-zero count makes lineStarts() scan the text, and a
    // line added later gets its separator.
    m_lineCount = 1;
    m_lineStarts.clear();
}

void EngineJob::setFailureText(std::u16string text) { m_failureText = std::move(text); }

void EngineJob::setToolOutput(std::shared_ptr<const ToolOutput> output) { m_output = std::move(output); }

std::u16string &EngineJob::ownText()
{
    // Copies once per loan: the run keeps the old string through its own pointer, while further
    // appends go straight into the new one. References to the text taken before this call may no
    // longer be the job's text.
    if (m_textLent) {
        m_text = std::make_shared<std::u16string>(*m_text);
        m_textLent = false;
    }
    return *m_text;
}

void EngineJob::takeSpareRoom()
{
    SpareTextBuffers::instance().give(m_text);
    m_text = SpareTextBuffers::instance().take();
    m_textLent = false;
}

void EngineJob::clearText()
{
    SpareTextBuffers::instance().give(m_text);
    m_text = std::make_shared<std::u16string>();
    m_textLent = false;
    m_lineCount = 0;
    m_lineStarts.clear();
}

} // namespace qx::engine
