/*
 * Job runs. Kinds are a table: validation kinds go to the checker, tool kinds
 * to the tool runner, the link-check kind starts the background link checker.
 */
#include "engine/jobrunner.h"

#include "engine/check/checker.h"
#include "engine/check/messagesink.h"
#include "engine/documentreader.h"
#include "engine/engineconfiguration.h"
#include "engine/enginelog.h"
#include "engine/enginejob.h"
#include "engine/enginelinkchecker.h"
#include "engine/engineresult.h"
#include "engine_ids.h"
#include "engine/handletable.h"
#include "engine/messageflags.h"
#include "engine/pageanchorindex.h"
#include "engine/programstate.h"
#include "engine/textutil.h"
#include "engine/toolrunner.h"
#include "engine/validationreport.h"
#include "support/asciitext.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <mutex>

namespace qx::engine {

namespace {

enum class JobClass { Validate, Tool, LinkCheck };

struct KindRow {
    int32_t kind;
    JobClass jobClass;
    int checkerKind; ///< kKind* of checker.h for validations
};

constexpr std::array<KindRow, 17> kKinds{{
    {0, JobClass::Validate, kKindHtml},
    {id::kDocHtml, JobClass::Validate, kKindHtml},
    {id::kDocLinksOnly, JobClass::Validate, kKindLinksOnly},
    {id::kDocSpelling, JobClass::Validate, kKindSpelling},
    {id::kDocCss, JobClass::Validate, kKindCss},
    {id::kDocJavaScript, JobClass::Validate, kKindJavaScript},
    {id::kDocText, JobClass::Validate, kKindText},
    {id::kDocLinkCheck, JobClass::LinkCheck, 0},
    {id::kToolLowerCase, JobClass::Tool, 0},
    {id::kToolUpperCase, JobClass::Tool, 0},
    {id::kToolRemoveTags, JobClass::Tool, 0},
    {id::kToolTemplate, JobClass::Tool, 0},
    {id::kToolConvert, JobClass::Tool, 0},
    {id::kToolQuoteValues, JobClass::Tool, 0},
    {id::kToolTidyDialog, JobClass::Tool, 0},
    {id::kToolTidy, JobClass::Tool, 0},
    {id::kToolMapLinks, JobClass::Tool, 0},
}};

const KindRow *findKind(int32_t kind)
{
    for (const KindRow &k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

constexpr const char16_t *kNoFileNamed = u"No file was named for the job.";

/// The encoding a byte-order mark (kMark*) stands for; empty for none.
std::u16string markName(uint32_t mark)
{
    switch (mark) {
    case id::kMarkUtf8:
        return u"UTF-8";
    case id::kMarkUtf16Le:
        return u"UTF-16LE";
    case id::kMarkUtf16Be:
        return u"UTF-16BE";
    default:
        return {};
    }
}

bool shown(const CheckMessage &m, const RunSettings &settings, uint32_t reportKinds)
{
    if (!(reportKinds & reportBit(int32_t(m.kind))))
        return false;
    if (m.flags & kKnownMessageFlags & ~settings.messageFlags)
        return false;
    const std::u16string &exact = m.exactText.empty() ? m.text : m.exactText;
    return settings.messageIds.disabledTexts.empty() || !settings.messageIds.disabledTexts.count(lowerAscii(exact));
}

CheckOptions checkOptions(const KindRow &row, const JobInput &input, const RunSettings &settings,
    const std::atomic<bool> &stop)
{
    CheckOptions o;
    o.timeLimitSeconds = settings.checkSeconds;
    o.stop = &stop;
    o.documentKind = row.checkerKind;
    o.mode = 0; // modes are the configuration's: they reach the checker as report kinds
    o.reportKinds = settings.reportKindsOf(input.mode);
    o.cssChecking = settings.cssChecking;
    o.accessibility = settings.accessibility;
    o.documentName = input.name;
    // A page served as XHTML is read as XML whatever its name.
    const std::u16string type = lowerAscii(trimAscii(input.contentType.substr(0, input.contentType.find(u';'))));
    o.xhtml = type == u"application/xhtml+xml";
    if (!settings.messageIds.disabled.empty()) {
        const auto disabled = settings.messageIds.disabled;
        o.idEnabled = [disabled](int messageId) { return !disabled.count(messageId); };
    }
    if (!settings.messageIds.types.empty()) {
        const auto types = settings.messageIds.types;
        o.typeOverride = [types](int messageId) {
            const auto it = types.find(messageId);
            return it == types.end() ? int(id::kTypeDefault) : it->second;
        };
    }
    if (PyxSpellingCallback spelling = ProgramState::instance().spellingCallback())
        o.spelling = [spelling](const char16_t *text, int request) { return spelling(text, request); };
    return o;
}

/// The identity of the file a batch check of a local page reads, taken
/// before it reads it, when links to the page may yet be judged by its
/// anchors: the run's link checks are under way, and the file is read as
/// PageAnchorIndex::file() reads it. None otherwise.
platform::FileIdentity identityBeforeRead(const JobInput &input)
{
    if (!(input.flags & id::kJobBatch) || !input.byPath || input.codePage != -1 || !input.charset.empty() ||
        !EngineLinkChecker::instance().hasLinks())
        return {};
    return platform::fileIdentityOf(jobFilePath(input));
}

/// A page a batch run checked: the fragments of the links to it are judged
/// by its anchors. A local file's are kept with the identity the file had
/// before the check read it (none: they are read when a link asks).
void notePageAnchors(const JobInput &input, const platform::FileIdentity &file)
{
    if (!(input.flags & id::kJobBatch))
        return;
    std::shared_ptr<const PageAnchors> anchors;
    if (file.exists) {
        anchors = std::make_shared<const PageAnchors>(pageAnchors(input.text()));
        PageAnchorIndex::instance().noteFile(jobFilePath(input), file, anchors);
    }
    for (const std::u16string *url : {&input.url, &input.name}) {
        using support::ascii::startsWithNoCase;
        if (!startsWithNoCase(*url, u"http://") && !startsWithNoCase(*url, u"https://"))
            continue;
        if (!anchors)
            anchors = std::make_shared<const PageAnchors>(pageAnchors(input.text()));
        PageAnchorIndex::instance().notePage(toQString(*url), anchors);
    }
}

int32_t validate(EngineJob &job, const KindRow &row, JobInput input, const RunSettings &settings)
{
    std::optional<CheckMessage> encodingNote;
    std::u16string byteOrderMark;
    // Text handed in from UTF-8 bytes keeps the bytes it could not read (documents/jobs).
    bool bytesEscaped = input.codePage == 65001;
    const platform::FileIdentity fileBeforeRead = identityBeforeRead(input);
    if (input.byPath) {
        std::u16string error;
        auto doc = readJobFile(input, error);
        if (!doc)
            return failJob(job, input.name.empty() ? id::kBadArgument : id::kFail, std::move(error));
        if (!doc->refusedCharset.empty())
            encodingNote = unplacedMessage(OwnMessage::EncodingNotAllowed,
                {doc->refusedCharset, toU16String(QString::fromLatin1(converterOfCodePage(doc->codePage)))});
        byteOrderMark = markName(doc->mark);
        bytesEscaped = doc->bytesEscaped;
        auto text = std::make_shared<std::u16string>(std::move(doc->text));
        input.lines = text;
        std::lock_guard lock(job.mutex());
        job.setSourceText(std::move(text));
    }
    CheckResult checked;
    try {
        CheckOptions options = checkOptions(row, input, settings, job.stopFlag());
        options.byteOrderMark = std::move(byteOrderMark);
        options.bytesEscaped = bytesEscaped;
        checked = checkDocument(input.text(), options);
    } catch (const std::exception &e) {
        checked.failed = true;
        checked.failureText = u"The check stopped: " + toU16String(QString::fromLocal8Bit(e.what()));
    }
    job.stopFlag() = false; // a stop asked for this run does not reach the next one
    if (checked.failed)
        return failJob(job, id::kFail, std::move(checked.failureText));
    if (encodingNote)
        checked.messages.insert(checked.messages.begin(), std::move(*encodingNote));
    auto &messages = checked.messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [&](const CheckMessage &m) {
                                      return !shown(m, settings, settings.reportKindsOf(input.mode));
                                  }),
                   messages.end());
    if (wantsReport(input))
        writeAndOpenValidationReport(input, checked);
    notePageAnchors(input, fileBeforeRead);
    ResultInput in;
    in.check = std::move(checked);
    in.documentKind = row.kind;
    in.documentName = std::move(input.name);
    in.documentUrl = std::move(input.url);
    in.resultFlags = id::kResNoOutput;
    failJob(job, 0, {});
    return addResult(std::move(in));
}

} // namespace

int32_t failJob(EngineJob &job, int32_t code, std::u16string text)
{
    std::lock_guard lock(job.mutex());
    job.setFailureText(std::move(text));
    return code;
}

int32_t addResult(ResultInput input)
{
    return HandleTable::instance().add(std::make_shared<EngineResult>(std::move(input)));
}

QString jobFilePath(const JobInput &input)
{
    const QString path = toQString(input.name);
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(path).toLocalFile();
    return path;
}

std::optional<DecodedDocument> readJobFile(const JobInput &input, std::u16string &error, QByteArray *rawBytes)
{
    if (input.name.empty()) {
        error = kNoFileNamed;
        return std::nullopt;
    }
    return readDocument(jobFilePath(input), input.codePage, input.charset, error, rawBytes);
}

int32_t runJob(intptr_t owner, int32_t configuration, int32_t jobHandle)
{
    const auto jobObject = HandleTable::instance().find(jobHandle);
    if (!jobObject || jobObject->kind() != id::kKindJob)
        return id::kBadHandle;
    auto &job = static_cast<EngineJob &>(*jobObject);

    RunSettings settings;
    if (configuration >= 0) {
        const auto cfg = HandleTable::instance().find(configuration);
        if (!cfg || (cfg->kind() != id::kKindConfiguration && cfg->kind() != id::kKindBatchConfiguration))
            return failJob(job, id::kBadHandle, u"The configuration handle is not valid.");
        std::lock_guard lock(cfg->mutex());
        settings = static_cast<EngineConfiguration &>(*cfg).runSettings();
    } else {
        settings.modes = ConfigurationData::defaults().modes;
    }

    JobInput input;
    {
        std::lock_guard lock(job.mutex());
        input = job.input();
    }
    const KindRow *row = findKind(input.kind);
    if (!row)
        return failJob(job, id::kBadArgument, u"Unknown job kind " + numberText(input.kind) + u".");
    switch (row->jobClass) {
    case JobClass::Tool:
        return runToolJob(owner, job, input, settings);
    case JobClass::LinkCheck:
        return runLinkCheckJob(job, configuration, input.text());
    case JobClass::Validate:
        break;
    }
    if (input.mode < 0 || size_t(input.mode) >= settings.modes.size())
        return failJob(job, id::kBadArgument, u"Unknown validation mode " + numberText(input.mode) + u".");
    return validate(job, *row, std::move(input), settings);
}

} // namespace qx::engine
