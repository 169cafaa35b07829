/*
 * Takes the loader through success and its failures, and checks what each leaves behind: return
 * code, box, command queue and load-failed flag. The codes seen here are 0 for success, -1 for no
 * library, -2 for a missing entry point, -3 for an old version and -6 for an exception. Later
 * tests build the engine configuration on a loaded library and follow the handle kept in
 * engineConfigHandle. Some tests call TearDown() and SetUp() themselves to get a fresh program
 * object between loads.
 */
#include "enginefixture.h"
#include "buildpaths.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/windows/desktopdocuments.h"
#include "engine_ids.h"
#include "platform/shellopen.h"
#include "support/jyxexception.h"

#include <QScopeGuard>
#include <QUrl>

#include <dlfcn.h>

namespace {

using qxtest::EngineBindingTest;
using qxtest::TestEngine;
namespace id = qx::engine::id;

// The default names find a real engine the process already holds (its
// soname matches), which happens only when every test runs in one process.
bool realEngineAlreadyLoaded()
{
    // RTLD_NOLOAD yields a handle just when the library is already in the process, so asking does
    // not load the engine.
    return ::dlopen("libpyxvalidatorV170.so", RTLD_NOW | RTLD_NOLOAD) != nullptr;
}

// Written in the "title|instruction|content" form that boxTexts() produces.
const QString kNotFoundBox =
    u"PYX Quillox: Can't Load Required DLL|Can't load a required DLL.|Is \"libpyxvalidatorV170.so\" or "
    u"\"libpyxvalidator.so\" on your system?\n\nReinstalling this software using the setup program may correct the "
    u"problem."_qs;

QStringList queued(const volatileclass &vol)
{
    QStringList out;
    vol.commandQueue.copyToStringArray(out);
    return out;
}

void expectQuitQueued(volatileclass &vol)
{
    // Comparing the whole list also proves that no earlier command is left beside -Quit.
    EXPECT_EQ(queued(vol), QStringList{u"-Quit"_qs});
    EXPECT_TRUE(vol.runFlags & volatileclass::kEngineLoadFailed);
}

void expectLoadedCleanly(volatileclass &vol)
{
    EXPECT_EQ(vol.commandQueue.count(), 0);
    EXPECT_FALSE(vol.runFlags & volatileclass::kEngineLoadFailed);
    EXPECT_TRUE(missingEngineEntryPoints().isEmpty());
}

TEST_F(EngineBindingTest, RealEngineLoadsSilentlyAndKeepsOneConfiguration)
{
    placeEngine(QX_ENGINE_LIBRARY, nullptr);
    m_host.windows[EngineHost::kMainForm] = 77;
    ASSERT_EQ(loadEngineLibrary(vol()), 0);
    EXPECT_EQ(m_boxes.count(), 0);
    expectLoadedCleanly(vol());
    EXPECT_EQ(vol().engineVersion, id::kEngineVersion);
    // These values are read back from the engine, which shows that what the loader wrote while
    // loading really arrived there.
    EXPECT_EQ(QString::fromUtf16(pyx.PYXGetString3W(id::kEditorVersion)), u"17.0400"_qs);
    EXPECT_EQ(QString::fromUtf16(pyx.PYXGetString3W(id::kEditorEdition)), u"Pro"_qs);
    EXPECT_NE(pyx.PYXGetFlag2(id::kProgramFlags, id::kProgramEditorPresent), 0);

    const int32_t config = currentEngineConfiguration();
    ASSERT_GE(config, 0);
    // The second request must return the same handle; a new one would mean the configuration is
    // built again on each use.
    EXPECT_EQ(currentEngineConfiguration(), config);
    EXPECT_EQ(vol().engineConfigHandle, config);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(EngineBindingTest, HandshakeInOrder)
{
    // loadTestEngine() is of no use here because its final reset would erase the very calls this
    // test compares. The controls are opened first, so the log is empty when the load begins.
    TestEngine engine = testEngine(QX_TEST_ENGINE_FULL);
    placeEngine(QX_TEST_ENGINE_FULL, nullptr);
    // Set before the load, since the PYXSetPointer calls are expected as its last step.
    setEngineCallbacks({nullptr, [](int32_t, int32_t) -> const char16_t * { return nullptr; }});
    ASSERT_EQ(loadEngineLibrary(vol()), 0);
    const QStringList expected = {
        u"PYXSetInteger3(16025,1364722711)"_qs, u"PYXGetInteger3EZ(16000)"_qs,
        u"PYXSetString3W(17006,\"17.0400\")"_qs, u"PYXSetString3W(17007,\"Pro\")"_qs,
        u"PYXSetFlag2(26000,8,1)"_qs, u"PYXSetPointer(30002,fn)"_qs, u"PYXSetPointer(30003,fn)"_qs,
    };
    // The full list is compared, so a missing, extra or reordered call fails.
    EXPECT_EQ(engine.calls(), expected);
    EXPECT_EQ(m_boxes.count(), 0);
    expectLoadedCleanly(vol());
}

TEST_F(EngineBindingTest, LoadOutcomes)
{
    // The versions 170350 and 170349 sit on either side of the limit: the first loads, the second
    // is refused with -3.
    struct Case {
        const char *name;
        const char *primary;
        const char *fallback;
        int64_t version;
        int result;
        const char *title; // null: no box
    } cases[] = {
        {"fallback only", nullptr, QX_TEST_ENGINE_FULL, 170400, 0, nullptr},
        {"oldest accepted", QX_TEST_ENGINE_FULL, nullptr, 170350, 0, nullptr},
        {"too old", QX_TEST_ENGINE_FULL, nullptr, 170349, -3, "PYX Quillox: DLL Version Is Too Old"},
        {"entry point missing", QX_TEST_ENGINE_MISSING, nullptr, 170400, -2,
         "PYX Quillox: DLL Pointer Initialization Error"},
        {"nothing there", nullptr, nullptr, 170400, -1, "PYX Quillox: Can't Load Required DLL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        [&] { // a failed ASSERT ends this row only
            // The test framework runs these once around the whole test. Calling them for each row
            // gives it an empty queue, a cleared flag and a new folder setting, so a failed row
            // cannot spoil the next.
            TearDown();
            SetUp();
            // The version must be scripted before the load asks for it, and in both libraries
            // because the row decides which one is linked. It replaces the 170400 that
            // testEngine() sets.
            for (const char *path : {QX_TEST_ENGINE_FULL, QX_TEST_ENGINE_MISSING})
                testEngine(path).setAnswer("PYXGetInteger3EZ", c.version);
            placeEngine(c.primary, c.fallback);
            EXPECT_EQ(loadEngineLibrary(vol()), c.result);
            if (!c.title) {
                EXPECT_EQ(m_boxes.count(), 0);
                expectLoadedCleanly(vol());
                return;
            }
            ASSERT_EQ(m_boxes.count(), 1);
            EXPECT_EQ(m_boxes.boxes()[0].title, QString::fromUtf8(c.title));
            expectQuitQueued(vol());
        }();
    }
}

TEST_F(EngineBindingTest, FailureBoxTexts)
{
    // Default names: nothing beside the test program, nothing on the system path.
    if (realEngineAlreadyLoaded())
        GTEST_SKIP() << "run each test in its own process (ctest)";
    EXPECT_EQ(loadEngineLibrary(vol()), -1);
    EXPECT_EQ(boxTexts(), QStringList{kNotFoundBox});
    EXPECT_EQ(m_boxes.last().icon, BoxIcon::Error);
    // The wrapper failure boxes carry a contact footer; this one must not.
    EXPECT_TRUE(m_boxes.last().footer.isEmpty());
    expectQuitQueued(vol());

    TearDown();
    SetUp();
    testEngine(QX_TEST_ENGINE_FULL).setAnswer("PYXGetInteger3EZ", 170349);
    placeEngine(QX_TEST_ENGINE_FULL, nullptr);
    EXPECT_EQ(loadEngineLibrary(vol()), -3);
    // The number 170349 is shown as 17.0349, with its last four digits after the point, next to
    // the editor's own 17.0400.
    EXPECT_EQ(boxTexts(),
              QStringList{u"PYX Quillox: DLL Version Is Too Old|Validator DLL is too old.|The validator DLL version "
                          u"(17.0349) is too old for this version of the integrated editor (17.0400). Reinstalling "
                          u"this software using the setup program may correct the problem."_qs});

    TearDown();
    SetUp();
    placeEngine(QX_TEST_ENGINE_MISSING, nullptr);
    EXPECT_EQ(loadEngineLibrary(vol()), -2);
    // The box names both candidates with full path and translated file name, even though no
    // fallback file was linked.
    const QString primary = m_libraryFolder + u"/libpyxvalidatorV170.so"_qs;
    const QString fallback = m_libraryFolder + u"/libpyxvalidator.so"_qs;
    EXPECT_EQ(boxTexts(),
              QStringList{u"PYX Quillox: DLL Pointer Initialization Error|Can't initialize DLL pointers.|Cannot "
                          u"initialize DLL pointers. This is usually caused by an older version of \""_qs +
                          primary + u"\" or \""_qs + fallback +
                          u"\" on your system.\n\nPlease try reinstalling and/or upgrading to the latest version so "
                          u"that the DLL is updated."_qs});
    // Every other entry point is still bound.
    EXPECT_EQ(missingEngineEntryPoints(), QStringList{u"PYXSetCookie"_qs});
}

TEST_F(EngineBindingTest, ExceptionWhileLoadingQuitsWithoutBox)
{
    // The host now throws when asked for a window handle. The loader has to turn that into -6
    // instead of letting it escape, and still queue the quit.
    m_host.throwOnWindow = true;
    EXPECT_EQ(loadEngineLibrary(vol(), 1), -6);
    EXPECT_EQ(m_boxes.count(), 0);
    expectQuitQueued(vol());
}

TEST_F(EngineBindingTest, QuitReplacesPendingCommands)
{
    vol().queueCommand(u"-Validate"_qs);
    vol().queueCommand(u"-Open x.html"_qs);
    // Both waiting commands must go: with no usable engine, -Quit has to be the next and sole
    // command.
    vol().quitOnEngineFailure();
    expectQuitQueued(vol());
}

TEST_F(EngineBindingTest, ReloadFreesEverythingBeforeLoadingAgain)
{
    TestEngine engine = loadTestEngine();
    // Needed again because the reset at the end of loadTestEngine() removed the version answer,
    // and the second load asks for it anew.
    engine.setAnswer("PYXGetInteger3EZ", id::kEngineVersion);
    EXPECT_EQ(loadEngineLibrary(vol()), 0);
    const QStringList calls = engine.calls();
    ASSERT_FALSE(calls.isEmpty());
    // The freeing call has to precede the whole handshake of the new load, not just appear
    // somewhere in the log.
    EXPECT_EQ(calls.first(), u"PYXFreeHandle(0,1)"_qs);
}

TEST_F(EngineBindingTest, ConfigurationBuiltOnceAndSwappedOnRebuild)
{
    TestEngine engine = loadTestEngine();
    engine.setAnswer("PYXGetNewHandle", 4);
    engine.setText("PYXGetStringW", id::kCfgVersionText, u"2026.1");
    ASSERT_EQ(currentEngineConfiguration(), 4);
    EXPECT_EQ(currentEngineConfiguration(), 4);
    // Two requests were made, but the log holds one build: handle 4 was kept, and the second
    // request returned it without calling the engine.
    EXPECT_EQ(engine.calls(), (QStringList{u"PYXGetNewHandle(1)"_qs, u"PYXSetStringW(4,7091,\"PYXEditor\")"_qs,
                                           u"PYXReadFromRegistry(4,0)"_qs, u"PYXHTMLConfiguration(0,4,1)"_qs,
                                           u"PYXGetStringW(4,7001)"_qs}));
    // The text read last in the build, 2026.1, is passed on to the update check.
    EXPECT_EQ(m_program->updateCheck->configurationVersion.toQString(), u"2026.1"_qs);

    // An explicit rebuild frees the old handle only once the new one exists.
    engine.reset();
    engine.setAnswer("PYXGetNewHandle", 9);
    EXPECT_EQ(vol().loadDLLConfig(), 9);
    const QStringList calls = engine.calls();
    EXPECT_LT(calls.indexOf(u"PYXHTMLConfiguration(0,9,1)"_qs), calls.indexOf(u"PYXFreeHandle(4,0)"_qs));
    EXPECT_EQ(vol().engineConfigHandle, 9);

    // A rebuild the engine refuses keeps the configuration there was.
    engine.setAnswer("PYXGetNewHandle", -1);
    // checkedGetNewHandle() shows a box for a negative answer; here the refusal is told by the
    // return value alone, and handle 9 stays in use.
    EXPECT_EQ(vol().loadDLLConfig(), -1);
    EXPECT_EQ(vol().engineConfigHandle, 9);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(EngineBindingTest, ConfigurationLoadFailureIsShownAndHandleKept)
{
    TestEngine engine = loadTestEngine();
    engine.setAnswer("PYXGetNewHandle", 3);
    // Handle 3 was created and only reading its file fails, so the handle is kept and returned
    // while the box tells the user.
    engine.setAnswer("PYXHTMLConfiguration", -1);
    engine.setText("PYXGetStringW", id::kCfgFilePath, u"/home/u/broken.cfg");
    EXPECT_EQ(currentEngineConfiguration(), 3);
    EXPECT_EQ(vol().engineConfigHandle, 3);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.boxes()[0].title, u"Quillox: Error Opening Configuration File"_qs);
    // Compares the text up to the blank line and leaves what follows it open.
    EXPECT_TRUE(m_boxes.boxes()[0].content.startsWith(
        u"There was an error opening the configuration file \"/home/u/broken.cfg\". The configuration could not be "
        u"loaded.\n\n"_qs));
}

TEST_F(EngineBindingTest, ConfigurationWithoutEngineRaises)
{
    if (realEngineAlreadyLoaded())
        GTEST_SKIP() << "run each test in its own process (ctest)";
    try {
        // With no engine loaded, loadDLLConfig() tries to load one itself. That attempt produces
        // the box and the -Quit checked below, and the exception follows from its failure.
        vol().loadDLLConfig();
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(e.qMessage(), u"volatileclass::loadDLLConfig(): DLL missing or bad"_qs);
    }
    EXPECT_EQ(boxTexts(), QStringList{kNotFoundBox});
    expectQuitQueued(vol());
    // The accessor itself never raises.
    EXPECT_EQ(currentEngineConfiguration(), -1);
}

TEST_F(EngineBindingTest, ConfigurationOfAPartlyBoundEngineRaises)
{
    TestEngine engine = testEngine(QX_TEST_ENGINE_MISSING);
    placeEngine(QX_TEST_ENGINE_MISSING, nullptr);
    ASSERT_EQ(loadEngineLibrary(vol()), -2);
    // The library stays loaded after -2, so a check for a loaded library is not enough;
    // loadDLLConfig() must also notice the unbound entry point.
    ASSERT_TRUE(vol().engineLibrary.isLoaded());
    // Clears what the failed load logged, so the empty log below proves that loadDLLConfig()
    // raised before calling the engine.
    engine.reset();
    try {
        vol().loadDLLConfig();
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(e.qMessage(), u"volatileclass::loadDLLConfig(): DLL missing or bad"_qs);
    }
    EXPECT_TRUE(engine.calls().isEmpty());
    EXPECT_EQ(currentEngineConfiguration(), -1);
}

TEST_F(EngineBindingTest, HelpGoesThroughTheEngineWhileItIsBound)
{
    QList<QUrl> opened;
    // Collects addresses instead of opening a browser, and answers true as a successful opener
    // would.
    qx::platform::setUrlOpenerForTests([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // A guard is used because a failing ASSERT leaves the test early, and the replaced opener
    // refers to a local list.
    const auto restore = qScopeGuard([] { qx::platform::setUrlOpenerForTests({}); });
    TestEngine engine = loadTestEngine();
    openAskAQuestionPage();
    const QStringList calls = engine.calls();
    ASSERT_EQ(calls.size(), 1);
    // Only the start is compared, so the remaining arguments may change without breaking the test.
    EXPECT_TRUE(calls[0].startsWith(u"PYXDisplayHelpW(0,35001,"_qs)) << calls[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());

    // Once the library is released, the same call must switch to the URL opener instead of using
    // an entry point that is gone.
    vol().engineLibrary.release();
    openAskAQuestionPage();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(EngineBindingTest, NoProgramObjectMeansNoConfiguration)
{
    prgclass *saved = prg;
    // Hides the program object without destroying it; the fixture still owns it, and the global is
    // put back before TearDown() runs.
    prg = nullptr;
    EXPECT_EQ(currentEngineConfiguration(), -1);
    prg = saved;
}

} // namespace
