/*
 * Validation reports: plain UTF-8 text, written atomically with mode 0600
 * (a report quotes the document) into "reports" under the data folder.
 */
#include "engine/validationreport.h"

#include "engine/enginejob.h"
#include "engine_ids.h"
#include "engine/helpopener.h"
#include "engine/programstate.h"
#include "engine/textutil.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace qx::engine {

namespace {

// A run writes a report only when all three bits are set, so wantsReport compares against the
// whole mask.
constexpr uint32_t kByPathBits = id::kJobByPath2 | id::kJobByPath16 | id::kJobByPath2048;
constexpr const char *kReportFolder = "/reports/";
constexpr const char *kReportSuffix = ".report.txt";
constexpr mode_t kReportMode = 0600;

QString kindName(MessageKind kind)
{
    // The kind's number picks its entry from the program's string table; when the table has none,
    // the line is still labelled "Message".
    return toQString(ProgramState::instance().getStringByNumber(id::kMessageTypeName, int32_t(kind)).value_or(u"Message"));
}

} // namespace

bool wantsReport(const JobInput &input)
{
    // Testing for nonzero would not do: a job with only one or two of the path bits would then
    // write a report as well.
    return input.byPath && (input.flags & kByPathBits) == kByPathBits && !(input.flags & id::kJobBatch);
}

QString validationReportText(const JobInput &input, const CheckResult &result)
{
    // One counter per kind, indexed by the kind's own number; the remainder keeps a number of 5 or
    // more from writing past the array.
    std::array<int, 5> counts{};
    for (const CheckMessage &m : result.messages)
        ++counts[size_t(m.kind) % counts.size()];
    QString text = QStringLiteral("Validation report for %1\n%2\n\n%3 errors, %4 warnings, %5 messages, %6 comments\n\n")
                       .arg(toQString(input.name), QDateTime::currentDateTime().toString(Qt::ISODate))
                       .arg(counts[size_t(MessageKind::Error)])
                       .arg(counts[size_t(MessageKind::Warning)])
                       .arg(counts[size_t(MessageKind::Message)])
                       .arg(counts[size_t(MessageKind::Comment)]);
    for (const CheckMessage &m : result.messages) {
        // A message without a line number is written without the position prefix, starting
        // directly with its kind.
        if (m.line > 0)
            text += QStringLiteral("Line %1, character %2: ").arg(m.line).arg(m.character);
        text += kindName(m.kind) + QLatin1String(": ") + toQString(m.text) + QLatin1Char('\n');
    }
    return text;
}

// Creates the folder, writes the file, then opens it, so the viewer never starts on a report that
// failed to be written. Whether the viewer opened has no effect on the returned path.
QString writeAndOpenValidationReport(const JobInput &input, const CheckResult &result)
{
    const QString folder = qx::platform::appDataFolder() + QLatin1String(kReportFolder);
    if (!QDir().mkpath(folder))
        return {};
    // Only the last path component is kept, so the report stays directly in the reports folder.
    // Documents of the same name share one report: /a/x.html and /b/x.html both write
    // x.html.report.txt.
    const QString name = QFileInfo(toQString(input.name)).fileName();
    const QString path = folder + (name.isEmpty() ? QStringLiteral("document") : name) + QLatin1String(kReportSuffix);
    if (!qx::platform::writeFileAtomically(path, validationReportText(input, result).toUtf8(), kReportMode))
        return {};
    openUrlOrFile(toU16String(path));
    return path;
}

} // namespace qx::engine
