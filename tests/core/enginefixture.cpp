/*
 * Sets up and clears the state the engine binding tests share: a program object, a recording host
 * and a private folder where test libraries appear under the engine's file names. placeEngine()
 * links the files and points the run-time state at them, testEngine() opens a library for its
 * control functions, and loadTestEngine() combines both with the program's own loader. Both opens
 * reach one loaded module, so answers scripted through the controls steer the calls the program
 * makes.
 */
#include "enginefixture.h"
#include "buildpaths.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace qxtest {

QStringList TestEngine::calls() const
{
    // Skipping empty parts turns an empty log into an empty list, which the "no calls" checks rely
    // on.
    return QString::fromUtf8(log()).split(u'\n', Qt::SkipEmptyParts);
}

void EngineBindingTest::SetUp()
{
    QxTest::SetUp();
    m_boxes.clear();
    m_host = RecordingHost{};
    m_program = std::make_unique<prgclass>(&prg);
    vol().setMainWindowPort(&m_port);
    setEngineHost(&m_host);
    m_libraryFolder = tempPath(QStringLiteral("engine"));
    QDir().mkpath(m_libraryFolder);
}

void EngineBindingTest::TearDown()
{
    setEngineHost(nullptr);
    setEngineCallbacks({});
    m_program.reset();
    // The global would otherwise keep pointing at the program object just destroyed.
    prg = nullptr;
    QxTest::TearDown();
}

void EngineBindingTest::placeEngine(const char *primary, const char *fallback)
{
    if (primary)
        QFile::link(QString::fromUtf8(primary), m_libraryFolder + u"/libpyxvalidatorV170.so"_qs);
    if (fallback)
        QFile::link(QString::fromUtf8(fallback), m_libraryFolder + u"/libpyxvalidator.so"_qs);
    // The state gets the .dll names although the links are called lib*.so, so the loader has to
    // translate them.
    vol().engineLibraryName.setQString(m_libraryFolder + u"/pyxvalidatorV170.dll"_qs);
    vol().secondEngineLibraryName.setQString(m_libraryFolder + u"/pyxvalidator.dll"_qs);
}

TestEngine EngineBindingTest::testEngine(const char *path)
{
    // Never closed: the loader's handle to the same file shares this one.
    void *module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_TRUE(module) << ::dlerror();
    TestEngine engine;
    engine.reset = reinterpret_cast<void (*)()>(::dlsym(module, "QxTestEngineReset"));
    engine.setAnswer = reinterpret_cast<void (*)(const char *, int64_t)>(::dlsym(module, "QxTestEngineSetAnswer"));
    engine.setText =
        reinterpret_cast<void (*)(const char *, int32_t, const char16_t *)>(::dlsym(module, "QxTestEngineSetText"));
    engine.log = reinterpret_cast<const char *(*)()>(::dlsym(module, "QxTestEngineLog"));
    engine.reset();
    // High enough for the loader's version check, which refuses 170349.
    engine.setAnswer("PYXGetInteger3EZ", 170400);
    return engine;
}

TestEngine EngineBindingTest::loadTestEngine()
{
    TestEngine engine = testEngine(QX_TEST_ENGINE_FULL);
    placeEngine(QX_TEST_ENGINE_FULL, nullptr);
    EXPECT_EQ(loadEngineLibrary(vol()), 0);
    // Drops the calls made while loading, so a test's log starts with its own.
    engine.reset();
    return engine;
}

QStringList EngineBindingTest::boxTexts() const
{
    QStringList texts;
    for (const BoxDescription &box : m_boxes.boxes())
        texts.append(box.title + u'|' + box.instruction + u'|' + box.content);
    return texts;
}

} // namespace qxtest
