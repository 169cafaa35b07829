/*
 * Sets up and clears away the program state that the documents suite runs on, and loads an engine
 * when a test asks for one. Set-up creates the program object first and then fills the global
 * scheme list and installs the port; tear-down empties the global lists before that object goes.
 * Documents made by the helpers are put in the open-documents list, which tear-down frees. Both
 * engine loaders link a library into a temporary folder under one fixed file name and point the
 * program's settings at that folder.
 */
#include "documentsfixture.h"
#include "buildpaths.h"

#include "core/engine/engineloader.h"
#include "documents/printing/printsetup.h"
#include "documents/scheme_assignment.h"
#include "documents/schemes/parserclass.h"
#include "documents/schemes/schemelibrary.h"
#include "documents/tabinfoclass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace qxtest {

void DocumentsTest::SetUp()
{
    QxTest::SetUp();
    m_program = std::make_unique<prgclass>(&prg);
    setDocumentsPort(&m_port);
    parserSchemes().clear();
    addDefaultParserSchemes(&parserSchemes());
    resetSchemeFailureReportForTests();
    m_boxes.clear();
}

void DocumentsTest::TearDown()
{
    // Documents go first, while the schemes, the port and the program object are still in place.
    vol().freeOpenDocuments();
    tabInfoList().clear();
    freePrintObjects();
    // Objects given to deleteLater die only when this event is delivered, and no event loop runs
    // here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    parserSchemes().clear();
    SchemeLibrary::instance().clear();
    setDocumentsPort(nullptr);
    m_program.reset();
    prg = nullptr;
    QxTest::TearDown();
}

fileinfoclass *DocumentsTest::newDocument()
{
    auto *doc = new fileinfoclass(&vol().openDocuments);
    vol().openDocuments.appendPointer(doc);
    return doc;
}

fileinfoclass *DocumentsTest::loadedDocument(const QString &name, const QByteArray &bytes)
{
    const QString path = writeFile(name, bytes);
    fileinfoclass *doc = newDocument();
    doc->path.setQString(path);
    doc->hasDiskFile = true;
    EXPECT_EQ(doc->loadFile(doc->path), 0) << name.toStdString() << " " << doc->loadErrors.toQString().toStdString();
    doc->assignScheme();
    return doc;
}

bool DocumentsTest::loadRealEngine()
{
    const QString folder = tempPath(QStringLiteral("engine"));
    QDir().mkpath(folder);
    // The file is a lib*.so while the setting below names a .dll, so loading also exercises the
    // mapping between the two names.
    QFile::link(QString::fromUtf8(QX_ENGINE_LIBRARY), folder + QStringLiteral("/libpyxvalidatorV170.so"));
    vol().engineLibraryName.setQString(folder + QStringLiteral("/pyxvalidatorV170.dll"));
    vol().secondEngineLibraryName.setQString(folder + QStringLiteral("/pyxvalidator.dll"));
    return loadEngineLibrary(vol()) == 0;
}

ScriptedEngine DocumentsTest::loadScriptedEngine()
{
    // The program later opens the same file through a link. The dynamic linker then reuses this
    // module, so the controls act on the engine that the program calls.
    void *module = ::dlopen(QX_TEST_ENGINE_FULL, RTLD_NOW | RTLD_LOCAL);
    EXPECT_TRUE(module) << ::dlerror();
    ScriptedEngine engine;
    engine.reset = reinterpret_cast<void (*)()>(::dlsym(module, "QxTestEngineReset"));
    engine.setAnswer = reinterpret_cast<void (*)(const char *, int64_t)>(::dlsym(module, "QxTestEngineSetAnswer"));
    engine.setText =
        reinterpret_cast<void (*)(const char *, int32_t, const char16_t *)>(::dlsym(module, "QxTestEngineSetText"));
    engine.log = reinterpret_cast<const char *(*)()>(::dlsym(module, "QxTestEngineLog"));
    engine.reset();
    engine.setAnswer("PYXGetInteger3EZ", 170400);
    const QString folder = tempPath(QStringLiteral("testengine"));
    QDir().mkpath(folder);
    QFile::link(QString::fromUtf8(QX_TEST_ENGINE_FULL), folder + QStringLiteral("/libpyxvalidatorV170.so"));
    vol().engineLibraryName.setQString(folder + QStringLiteral("/pyxvalidatorV170.dll"));
    EXPECT_EQ(loadEngineLibrary(vol()), 0);
    engine.reset();
    return engine;
}

} // namespace qxtest
