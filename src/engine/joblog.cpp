/*
 * Job log lines: "<document>\t<what ran>\t<outcome>", after the log's own
 * time stamp.
 */
#include "engine/joblog.h"

#include "engine/enginelog.h"
#include "engine/enginejob.h"
#include "engine_ids.h"
#include "engine/handletable.h"
#include "engine/programstate.h"
#include "engine/textutil.h"

#include <QStringList>

#include <array>
#include <memory>

namespace qx::engine {

namespace {

struct KindText {
    int32_t kind;
    const char *text;
};
constexpr std::array<KindText, 8> kValidationKinds{{
    {0, "Validate HTML"},
    {id::kDocHtml, "Validate HTML"},
    {id::kDocLinksOnly, "Find links"},
    {id::kDocSpelling, "Spell check"},
    {id::kDocCss, "Validate CSS"},
    {id::kDocJavaScript, "Validate JavaScript"},
    {id::kDocText, "Validate text"},
    {id::kDocLinkCheck, "Link check"},
}};

constexpr const char *kNoName = "(no name)";

struct Counts {
    int32_t id;
    const char *text;
};
constexpr std::array<Counts, 4> kCounts{{
    {id::kResErrors, "%1 errors"},
    {id::kResWarnings, "%1 warnings"},
    {id::kResMessages, "%1 messages"},
    {id::kResComments, "%1 comments"},
}};

/// The log file of a configuration with logging on; empty otherwise.
std::u16string logPathOf(int32_t configuration)
{
    const std::shared_ptr<EngineObject> cfg = configuration >= 0 ? HandleTable::instance().find(configuration) : nullptr;
    if (!cfg || (cfg->kind() != id::kKindConfiguration && cfg->kind() != id::kKindBatchConfiguration))
        return {};
    std::lock_guard lock(cfg->mutex());
    const IntAnswer flags = cfg->getFlagWord(id::kFlagsLogging);
    if (!flags.ok() || !(uint32_t(flags.value) & id::kLoggingOn))
        return {};
    return cfg->getString(id::kCfgLogPath).value_or(std::u16string());
}

QString whatRan(int32_t kind, bool &isTool)
{
    isTool = false;
    for (const KindText &k : kValidationKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.text);
    if (const auto tool = ProgramState::instance().getStringByNumber(id::kToolName, kind)) {
        isTool = true;
        return toQString(*tool);
    }
    return QStringLiteral("Job kind %1").arg(kind);
}

QString outcome(int32_t answer, bool isTool, const QString &failure)
{
    const QString failed = QStringLiteral("failed: ") + (failure.isEmpty() ? QStringLiteral("error %1").arg(answer) : failure);
    if (answer < 0)
        return failed;
    const std::shared_ptr<EngineObject> result = HandleTable::instance().find(answer);
    if (!result || result->kind() != id::kKindResult)
        return QStringLiteral("done");
    std::lock_guard lock(result->mutex());
    if (uint32_t(result->getFlagWord(id::kResToolFlags).value) & id::kResToolFailed)
        return failed;
    if (isTool)
        return (uint32_t(result->getFlagWord(id::kResFlags).value) & id::kResUnchanged) ? QStringLiteral("nothing changed")
                                                                                       : QStringLiteral("done");
    QStringList parts;
    for (const Counts &c : kCounts)
        parts << QString::fromLatin1(c.text).arg(result->getInteger(c.id).value);
    return parts.join(QStringLiteral(", "));
}

} // namespace

void logJobRun(int32_t configuration, int32_t job, int32_t answer)
{
    const std::u16string path = logPathOf(configuration);
    if (path.empty())
        return;
    const std::shared_ptr<EngineObject> object = HandleTable::instance().find(job);
    if (!object || object->kind() != id::kKindJob)
        return;
    JobInput input;
    QString failure;
    {
        std::lock_guard lock(object->mutex());
        auto &j = static_cast<EngineJob &>(*object);
        input = j.input();
        failure = toQString(j.getString(id::kJobFailureText).value_or(std::u16string()));
    }
    const QString name = !input.name.empty() ? toQString(input.name)
                         : !input.url.empty() ? toQString(input.url)
                                              : QString::fromLatin1(kNoName);
    bool isTool = false;
    const QString what = whatRan(input.kind, isTool);
    appendToEngineLog(path, name + QLatin1Char('\t') + what + QLatin1Char('\t') + outcome(answer, isTool, failure));
}

} // namespace qx::engine
