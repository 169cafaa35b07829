/*
 * Builds what the report tests run on: a report over a target list the fixture owns, processed
 * targets with preset counts, and link occurrences hung on a target. The report made by newReport
 * holds a pointer to m_targets, the list addTarget fills, so both work on the same objects. A
 * written report is read back through page from the tempPath folder newReport named it in.
 */
#include "reportfixture.h"

#include "batch/reports/targetreport.h"
#include "core/globalconfigclass.h"

namespace qxtest {

void ReportTest::SetUp()
{
    BatchTest::SetUp();
    prg->batch->flags &= ~BatchWizClass::kSummaryReport;
}

void ReportTest::TearDown()
{
    // The report goes before the list is cleared, because its run keeps a raw pointer to
    // m_targets.
    m_report.reset();
    m_targets.clear();
    BatchTest::TearDown();
}

BatchReportClass &ReportTest::newReport(uint32_t flags1, uint32_t flags2, const QString &fileName, int jobType)
{
    BatchReportRun run;
    run.jobType = jobType;
    run.optionFlags1 = flags1;
    run.optionFlags2 = flags2;
    run.tempTargets = &m_targets;
    run.wizard = prg->batch.get();
    // Replaces an earlier report, so a reference from a previous call dangles.
    m_report = std::make_unique<BatchReportClass>(m_port, std::move(run));
    m_report->totals.startTick = tickCount64();
    const StrStoreW file(tempPath(fileName));
    m_report->setReportFilename(&file);
    return *m_report;
}

BatchWizTargetClass &ReportTest::addTarget(const QString &text, int errors, int warnings)
{
    auto target = std::make_unique<BatchWizTargetClass>(nullptr);
    target->targetText.setQString(text);
    target->flags = BatchWizTargetClass::kKindFile | BatchWizTargetClass::kProcessed;
    target->errors = errors;
    target->warnings = warnings;
    BatchWizTargetClass &ref = *target;
    // The list takes over the released pointer; ref was bound before because target is empty from
    // here on.
    m_targets.appendPointer(target.release());
    return ref;
}

void ReportTest::prepare(BatchWizTargetClass &target)
{
    // Dereferences m_report, so newReport must have run.
    report_Prepare(*m_report, target);
}

EditorLinkStore_Main &ReportTest::addLink(BatchWizTargetClass &target, const QString &url, int8_t status,
                                          const QString &statusText)
{
    // Static, so the interned texts outlive this call along with the links that use them.
    static EditorLinkStoreSupport pools;
    if (!target.linkTable) {
        target.linkTable = std::make_unique<LinkOccurrenceArray>();
        target.linkTable->counters = std::make_unique<IntStoreW>(linkcounter::kCount, 0);
    }
    auto loc = std::make_unique<EditorLinkStore_Loc>();
    loc->link = new EditorLinkStore_Main;
    loc->line = 3;
    loc->character = 7;
    EditorLinkStore_Main &link = *loc->link;
    link.absoluteURL.setQString(url);
    link.status = status;
    link.flags |= EditorLinkStore_Main::kHookAccepted;
    const StrStoreW text(statusText);
    link.statusText = EditorLinkStoreSupport::intern(pools.statusTexts, text.getString());
    link.linkType = EditorLinkStoreSupport::intern(pools.types, u"a href");
    target.linkTable->appendPointer(loc.release());
    if (status == linkstatus::kBad)
        ++target.badLinks;
    return link;
}

QString ReportTest::page(const QString &fileName) const
{
    const QByteArray bytes = readFile(tempPath(fileName));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << fileName.toStdString();
    EXPECT_TRUE(bytes.endsWith("</html>\r\n")) << fileName.toStdString();
    // With the CR LF pairs removed, a line feed still present had no CR before it.
    EXPECT_FALSE(bytes.mid(3).replace("\r\n", "").contains('\n')) << "every line ends with CR LF";
    return QString::fromUtf8(bytes.mid(3)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace qxtest
