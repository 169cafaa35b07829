/*
 * Builds and takes down the state that the batch tests share: a program object, the wizard's
 * target list, its list options and the window host, mostly reached through globals. SetUp() and
 * TearDown() enclose each test, and TearDown() clears the hooks into the fixture before it
 * destroys the program object. In between, add() fills the shared list, while make() gives a
 * target that stands outside it.
 */
#include "batchfixture.h"

#include "batch/targets/targetlistmodel.h"

#include "core/engine/engineloader.h"
#include "core/volatileclass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qxtest {

void BatchTest::SetUp()
{
    QxTest::SetUp();
    m_program = std::make_unique<prgclass>(&prg);
    makeWizardTargetList();
    setCurrentListOptions(std::make_unique<batchwizclass2>());
    setBatchWizardHost(&m_host);
    m_boxes.clear();
}

void BatchTest::TearDown()
{
    setBatchWizardHost(nullptr);
    setWizardTargetListView(nullptr);
    deleteWizardTargetList();
    setCurrentListOptions(nullptr);
    setTargetJobErrorSink(nullptr);
    m_program.reset();
    // The program object was given this pointer's address in SetUp(); cleared, it cannot lead to
    // the destroyed object.
    prg = nullptr;
    QxTest::TearDown();
}

bool BatchTest::linkEngine(const QString &library)
{
    // The folder takes the library's base name, so libraries of different names never meet under
    // the one link name.
    const QString folder = tempPath(QFileInfo(library).baseName());
    QDir().mkpath(folder);
    QFile::link(library, folder + QStringLiteral("/libpyxvalidatorV170.so"));
    prg->vol->engineLibraryName.setQString(folder + QStringLiteral("/pyxvalidatorV170.dll"));
    prg->vol->secondEngineLibraryName.setQString(folder + QStringLiteral("/pyxvalidator.dll"));
    return loadEngineLibrary(*prg->vol) == 0;
}

std::unique_ptr<BatchWizTargetClass> BatchTest::make(const char16_t *text, uint32_t kindFlags)
{
    const StrStoreW value(text);
    return BatchWizTargetClass::createFromText(nullptr, &value, nullptr,
                                               kindFlags | BatchWizTargetClass::kMakeNoListEntry);
}

int BatchTest::add(const char16_t *text, uint32_t flags)
{
    const StrStoreW value(text);
    return addTargetToList(nullptr, &list(), &value, flags);
}

QStringList BatchTest::texts(const BatchTargetList &targets)
{
    QStringList out;
    for (uint32_t i = 0; i < targets.inarray; ++i)
        out << targets.items[i]->targetText.toQString();
    return out;
}

} // namespace qxtest
