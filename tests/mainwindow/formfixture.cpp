#include "formfixture.h"
#include "buildpaths.h"

#include "core/updatecheck.h"
#include "documents/schemes/parserclass.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace qxtest {

void FormTest::SetUp()
{
    QxTest::SetUp();
    newProgram();
}

void FormTest::TearDown()
{
    endProgram();
    if (m_schemes)
        parserSchemes().clear();
    QxTest::TearDown();
}

void FormTest::endProgram()
{
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_program.reset();
    prg = nullptr;
}

void FormTest::newProgram()
{
    endProgram();
    m_program = std::make_unique<prgclass>(&prg);
    useEngine(QString::fromUtf8(QX_ENGINE_LIBRARY));
}

void FormTest::useEngine(const QString &library)
{
    prg->vol->engineLibraryName.setQString(library);
    prg->vol->secondEngineLibraryName.setQString(library);
}

void FormTest::useDefaultSchemes()
{
    m_schemes = true;
    parserSchemes().clear();
    addDefaultParserSchemes(&parserSchemes());
}

bool FormTest::buildForm()
{
    prg->ifc->flags4 &= ~qx::core::update::kFlags4QuickChecks;
    // No start-up tips window and no inserter toolbars in the suites' way;
    // their own tests turn them on.
    prg->ifc->tipFlags &= ~TJyxTipForm::kStartupTipsBit;
    prg->ifc->textInserterFlags = 0;
    // A later start: no welcome dialog for the one-time tips to wait for.
    prg->ifc->flags5 &= ~0x40000u;
    form = std::make_unique<TPYXQEForm>();
    return form->construct();
}

fileinfoclass *FormTest::openText(const QString &name, const QByteArray &text)
{
    form->openFileWithFlags(writeFile(name, text), -1, openflags::kNoValidation);
    form->idlePass();
    return form->getCurrentFileInfo();
}

void FormTest::trigger(const char *command) { form->commands().action(command)->trigger(); }

QString FormTest::status() const { return form->StatusTextStatusBarLabel->text(); }

} // namespace qxtest
