/*
 * Tool runs. Tools are a table of kind -> function over the whole document
 * text; the runner reads and writes the document, decides "nothing changed"
 * by comparing texts, and makes the result.
 */
#include "engine/toolrunner.h"

#include "engine/dialogs/dialoghost.h"
#include "engine/documentwriter.h"
#include "engine/enginejob.h"
#include "engine_ids.h"
#include "engine/jobrunner.h"
#include "engine/pathmappingstore.h"
#include "engine/textutil.h"
#include "engine/tools/markuptools.h"
#include "engine/tools/pathmapping.h"
#include "engine/tools/texttools.h"
#include "engine/tools/tidyprofiledialog.h"

#include <array>

namespace qx::engine {

namespace {

// A tool job finds its kind in a table, takes the whole document from the job or from the file the
// job names, and passes it to the tool as one string. The tool answers with a ToolRun holding new
// text, a failure or a cancellation. runToolJob compares that text with the source, then either
// writes it back to the file or wraps it as output shared by job and result. The job's output is
// set before addResult hands out the result's handle.
constexpr uint32_t kMarkBits = id::kMarkUtf8 | id::kMarkUtf16Be | id::kMarkUtf16Le;
constexpr const char16_t *kNoProfiles = u"There are no HTML Tidy profiles.";

// Holds references and a view, so it is valid only while the job input, the settings and the
// document text it was built from are alive.
struct ToolContext {
    intptr_t owner;
    const JobInput &input;
    const tools::ToolSettings &settings;
    std::u16string_view text;
};

// Text counts only when neither flag is set; a failed or cancelled run leaves it empty.
struct ToolRun {
    bool failed = false;
    bool cancelled = false;
    std::u16string text;
    int32_t count = 0;
    std::u16string error;

    static ToolRun of(tools::ToolText t) { return {false, false, std::move(t.text), t.count, {}}; }
    static ToolRun failure(std::u16string why) { return {true, false, {}, 0, std::move(why)}; }
};

ToolRun lowerCase(const ToolContext &c) { return ToolRun::of(tools::changeTagCase(c.text, false)); }
ToolRun upperCase(const ToolContext &c) { return ToolRun::of(tools::changeTagCase(c.text, true)); }
ToolRun quoteValues(const ToolContext &c) { return ToolRun::of(tools::quoteAttributeValues(c.text)); }
ToolRun removeTags(const ToolContext &c) { return ToolRun::of(tools::removeTags(c.text)); }

ToolRun fillTemplate(const ToolContext &c)
{
    return ToolRun::of(tools::fillTemplate(c.text, c.settings.datePicture, c.settings.timePicture));
}

ToolRun convertFormat(const ToolContext &c)
{
    return ToolRun::of(tools::convertLineBreaks(c.text, c.settings.convertLineBreak));
}

ToolRun mapLinks(const ToolContext &c)
{
    return ToolRun::of(tools::mapInternalLinks(c.text, c.input.name, readPathMappings()));
}

// Both Tidy kinds come here and differ only in the dialog. The configured profile must exist even
// when the dialog is going to ask for another one.
ToolRun tidy(const ToolContext &c, bool withDialog)
{
    const std::vector<tools::TidyProfile> &profiles = c.settings.tidyProfiles;
    if (profiles.empty())
        return ToolRun::failure(c.settings.tidyProfilesError.empty() ? kNoProfiles : c.settings.tidyProfilesError);
    const tools::TidyProfile *profile = tools::findTidyProfile(profiles, c.settings.tidyProfile);
    if (!profile)
        return ToolRun::failure(u"The HTML Tidy profile \"" + c.settings.tidyProfile + u"\" does not exist.");
    if (withDialog) {
        // The dialog gets the current profile as an index: the pointer's distance from the first
        // element, so the third profile is passed as 2. The owner handle is turned into a widget
        // only when the callback is called.
        const intptr_t owner = c.owner;
        const tools::ProfileChoice choice = tools::chooseTidyProfile([owner] { return ownerWidget(owner); }, profiles,
                                                                     size_t(profile - profiles.data()));
        if (choice.cancelled)
            return {false, true, {}, 0, {}};
        profile = &profiles[choice.profile];
    }
    tools::TidyOutput out = tools::tidyWithProfile(c.text, *profile);
    if (!out.ok)
        return ToolRun::failure(std::move(out.error));
    return {false, false, std::move(out.text), 0, {}};
}

ToolRun tidyWithDialog(const ToolContext &c) { return tidy(c, true); }
ToolRun tidyNoDialog(const ToolContext &c) { return tidy(c, false); }

struct ToolRow {
    int32_t kind;
    ToolRun (*run)(const ToolContext &);
};

// Rows are found by kind, so their order is free. The size is fixed: change it along with the
// rows, as too small a list would leave rows with kind 0 and a null function.
constexpr std::array<ToolRow, 9> kTools{{
    {id::kToolLowerCase, lowerCase},
    {id::kToolUpperCase, upperCase},
    {id::kToolRemoveTags, removeTags},
    {id::kToolTemplate, fillTemplate},
    {id::kToolConvert, convertFormat},
    {id::kToolQuoteValues, quoteValues},
    {id::kToolTidyDialog, tidyWithDialog},
    {id::kToolTidy, tidyNoDialog},
    {id::kToolMapLinks, mapLinks},
}};

const ToolRow *findTool(int32_t kind)
{
    for (const ToolRow &t : kTools)
        if (t.kind == kind)
            return &t;
    return nullptr;
}

// Takes the job's lock just for the assignment. A null output replaces what an earlier run left.
void setJobOutput(EngineJob &job, std::shared_ptr<const ToolOutput> output)
{
    std::lock_guard lock(job.mutex());
    job.setToolOutput(std::move(output));
}

// Still returns a result handle, not an error code: the failure is carried by the flags and the
// text.
int32_t failedTool(EngineJob &job, ResultInput in, std::u16string why)
{
    in.resultFlags = id::kResNoOutput;
    in.toolFlags = id::kResToolFailed;
    in.output = nullptr;
    in.quotedCount = 0;
    // Copied, because the next statement moves the text into the job.
    in.check.failureText = why;
    failJob(job, 0, std::move(why));
    setJobOutput(job, nullptr);
    return addResult(std::move(in));
}

} // namespace

int32_t runToolJob(intptr_t owner, EngineJob &job, const JobInput &input, const RunSettings &settings)
{
    const ToolRow *tool = findTool(input.kind);
    if (!tool)
        return failJob(job, id::kBadArgument, u"Unknown tool kind " + numberText(input.kind) + u".");
    ResultInput in;
    in.documentKind = input.kind;
    in.documentName = input.name;
    in.documentUrl = input.url;

    QByteArray fileBytes;
    std::optional<DecodedDocument> file;
    if (input.byPath) {
        std::u16string error;
        file = readJobFile(input, error, &fileBytes);
        // Without a file there is no result at all, only the code: a bad argument when the job has
        // no name, a plain failure when the named file could not be read.
        if (!file)
            return failJob(job, input.name.empty() ? id::kBadArgument : id::kFail, std::move(error));
    }
    const std::u16string &source = file ? file->text : input.text();

    ToolRun run = tool->run(ToolContext{owner, input, settings.tools, source});
    if (run.failed)
        return failedTool(job, std::move(in), std::move(run.error));
    // Cancellation has to count as unchanged: a cancelled run's text is empty, so comparison alone
    // would report a change and the by-path branch would overwrite the file with nothing.
    const bool unchanged = run.cancelled || run.text == source;
    if (input.kind == id::kToolQuoteValues)
        in.quotedCount = run.count;
    if (file) {
        std::u16string error;
        // An unchanged document is not written, so its file stays untouched. A failed write is
        // reported just as a failed tool is.
        if (!unchanged && !writeDocumentBack(jobFilePath(input), fileBytes, *file, run.text, error))
            return failedTool(job, std::move(in), std::move(error));
        in.resultFlags = id::kResNoOutput | (unchanged ? id::kResUnchanged : 0);
        setJobOutput(job, nullptr);
    } else if (run.cancelled) {
        in.resultFlags = id::kResNoOutput | id::kResUnchanged;
        setJobOutput(job, nullptr);
    } else {
        // Moves the text out of run, which is why unchanged had to be settled earlier. One mark
        // bit of the three is enough to report a byte-order mark.
        in.output = std::make_shared<const ToolOutput>(std::move(run.text), input.codePage,
                                                       (input.markFlags & kMarkBits) != 0);
        in.resultFlags = unchanged ? id::kResUnchanged : 0;
        setJobOutput(job, in.output);
    }
    failJob(job, 0, {});
    return addResult(std::move(in));
}

} // namespace qx::engine
