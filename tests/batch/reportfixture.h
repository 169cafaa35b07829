// Shared set-up of the report tests: a recording stand-in for the job
// (progress lines, _JOB members, hooks, important messages, the opened
// report), a report over a target list the test fills, and the pages read
// back as text.
#pragma once

#include "batch/reports/batchreportclass.h"
#include "batchfixture.h"
#include "documents/links/editorlinkstore.h"
#include "support/stringarraystorew.h"

#include <QMap>

#include <functional>

namespace qxtest {

class RecordingReportPort : public BatchReportPort {
public:
    void addMessage(int level, const StrStoreW &text, uint32_t) override
    {
        if (level <= maxLevel)
            lines << text.toQString();
    }
    bool isMessageLevelEnabled(int level) override { return level <= maxLevel; }
    bool getMemberText(bool report, std::u16string_view name, StrStoreW &out) override
    {
        const QString key = (report ? QStringLiteral("report.") : QString()) + QString::fromUtf16(name.data(), name.size());
        if (!members.contains(key))
            return false;
        out.setQString(members.value(key));
        return true;
    }
    bool setReportMemberText(std::u16string_view name, const StrStoreW &text) override
    {
        members[QStringLiteral("report.") + QString::fromUtf16(name.data(), name.size())] = text.toQString();
        return true;
    }
    bool isLinkCheckRequested() override { return linkCheck; }
    bool functionsLoaded() override { return functions; }
    bool hasLinkReportHook() override { return bool(linkHook); }
    int linkReportAdding(BatchWizTargetClass &, const EditorLinkStore_Main &link) override { return linkHook(link); }
    int beforeReportOpen(int open) override
    {
        openAsked = open;
        return openAnswer >= -1 ? openAnswer : open;
    }
    void readImportantMessages(const std::function<void(const StringArrayStoreW &)> &read) override
    {
        read(important);
    }
    void openReport(const StrStoreW &file) override { opened << file.toQString(); }
    // Runs the work at once, noting each last report file it set.
    void onUiThread(const std::function<void()> &work) override
    {
        const QString before = prg->batch->lastReportFile.toQString();
        work();
        if (prg->batch->lastReportFile.toQString() != before)
            lastReportSetOnUiThread << prg->batch->lastReportFile.toQString();
    }

    int maxLevel = 3;
    QStringList lines;
    QMap<QString, QString> members{{QStringLiteral("startdate"), QStringLiteral("2026-12-15")},
                                   {QStringLiteral("starttime"), QStringLiteral("02:00:00")}};
    bool linkCheck = false;
    bool functions = false;
    std::function<int(const EditorLinkStore_Main &)> linkHook;
    int openAsked = -5;
    int openAnswer = -5; // below -1: the hook is not defined
    StringArrayStoreW important;
    QStringList opened;
    QStringList lastReportSetOnUiThread;
};

class ReportTest : public BatchTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new report over m_targets with the options; the report file is
    // tempPath(fileName).
    BatchReportClass &newReport(uint32_t flags1, uint32_t flags2, const QString &fileName = QStringLiteral("report.html"),
                                int jobType = BatchReportClass::kJobValidate);
    // A processed file target with the counts, added to m_targets.
    BatchWizTargetClass &addTarget(const QString &text, int errors = 0, int warnings = 0);
    // Gives the target a section (its heading) as the engine work would.
    void prepare(BatchWizTargetClass &target);
    // A link of the target's link table.
    EditorLinkStore_Main &addLink(BatchWizTargetClass &target, const QString &url, int8_t status,
                                  const QString &statusText = QStringLiteral("404 Not Found"));
    // A page read back: the byte-order mark and CR LF checked, the text
    // with "\n" line ends.
    QString page(const QString &fileName) const;

    RecordingReportPort m_port;
    BatchTargetList m_targets;
    std::unique_ptr<BatchReportClass> m_report;
};

} // namespace qxtest
