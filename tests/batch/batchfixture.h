// Shared set-up of the batch suite: a program object (the wizard options),
// the wizard's target list and list options, a window host that answers
// the list dialogs, and a box responder.
#pragma once

#include "batch/targets/batchwizardhost.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/batchwiztargetclass.h"
#include "batch/targets/targetlist.h"
#include "core/prgclass.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace qxtest {

// Stands for the Batch Wizard window.
class TestWizardHost : public BatchWizardHost {
public:
    int editTargetProperties(BatchWizTargetClass *target, uint32_t flags) override
    {
        propertiesAsked.append(target);
        propertiesFlags.append(flags);
        return propertiesAnswer;
    }
    void transferListOptions(uint32_t flags) override { transfers.append(flags); }
    std::optional<QString> chooseListFile(const ListFileDialogRequest &request) override
    {
        requests.append(request);
        if (chosenFiles.isEmpty())
            return std::nullopt;
        return chosenFiles.takeFirst();
    }

    int propertiesAnswer = 0;
    QList<BatchWizTargetClass *> propertiesAsked;
    QList<uint32_t> propertiesFlags;
    QList<uint32_t> transfers;
    QList<ListFileDialogRequest> requests;
    QStringList chosenFiles; // answers of chooseListFile, in order
};

class BatchTest : public QxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    BatchTargetList &list() { return makeWizardTargetList(); }
    batchwizclass2 &options() { return *currentListOptions(); }
    // A target made from text by kind flags (no list entry unless asked).
    static std::unique_ptr<BatchWizTargetClass> make(const char16_t *text, uint32_t kindFlags);
    // Adds text to the wizard's list; the result code.
    int add(const char16_t *text, uint32_t flags);
    // The target texts of a list, in list order.
    static QStringList texts(const BatchTargetList &list);
    // Loads an engine library as the program does, through a folder of its
    // own under the program's names; true when it loaded.
    bool linkEngine(const QString &library);

    std::unique_ptr<prgclass> m_program;
    TestWizardHost m_host;
    RecordingResponder m_boxes;
};

} // namespace qxtest

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
