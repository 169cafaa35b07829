// The engine-backed lookups of the core: the default validation mode kept by
// name in the interface settings, the batch options readied for a run, and
// the configuration version kept for the update check.
#include "enginefixture.h"
#include "buildpaths.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "engine_ids.h"

namespace {

using qxtest::EngineBindingTest;
using qxtest::TestEngine;
namespace id = qx::engine::id;

// The validation modes of the engine's default configuration.
struct ModeCase {
    const char16_t *name;
    int32_t number;
};
// Both directions of test use this table: the name lookup of the interface settings and the tool
// subtype search of the batch options. "ERRORS ONLY" must give 1 like "Errors only", so case is
// ignored, while "Errors" gives -1 because the whole name has to match, not its beginning.
constexpr ModeCase kModeNumbers[] = {
    {u"Full", 0},
    {u"Errors only", 1},
    {u"Errors and warnings only", 2},
    {u"ERRORS ONLY", 1},
    {u"errors and WARNINGS only", 2},
    {u"No such mode", -1},
    {u"Errors", -1},
};

// Tests pick one of two engines. With the real library in place, a lookup has to load the library
// and its configuration itself; with the test engine, the answers are set by the test and the
// calls are recorded.
class ValidationModeTest : public EngineBindingTest {
protected:
    interfaceclass &ifc() { return *m_program->ifc; }
    BatchWizClass &batch() { return *m_program->batch; }
    void placeRealEngine() { placeEngine(QX_ENGINE_LIBRARY, nullptr); }
    // The test engine loaded, with a configuration handle already in place.
    TestEngine testEngineWithConfiguration(int32_t handle)
    {
        TestEngine engine = loadTestEngine();
        // A handle in place before the first lookup keeps the configuration load out of the
        // recorded calls, so a test can compare the whole list.
        vol().engineConfigHandle = handle;
        return engine;
    }
};

TEST_F(ValidationModeTest, NameTurnsIntoTheEngineNumberLoadingTheConfigurationFirst)
{
    placeRealEngine();
    // -1 is the handle before a configuration is loaded. Starting from it shows that the handle
    // found at the end came from the lookups.
    ASSERT_EQ(vol().engineConfigHandle, -1);
    for (const ModeCase &c : kModeNumbers) {
        ifc().defaultValidationMode.setString(c.name);
        EXPECT_EQ(ifc().getEngineIntegerForText(), c.number) << QString::fromUtf16(c.name).toStdString();
    }
    EXPECT_GE(vol().engineConfigHandle, 0);
    EXPECT_EQ(m_boxes.count(), 0);
    // No line of this test sets the version; it is expected to be there once the configuration has
    // been loaded.
    EXPECT_EQ(m_program->updateCheck->configurationVersion.toQString(), u"17.0400"_qs);
}

TEST_F(ValidationModeTest, EmptyNameIsNoModeWithoutTouchingTheEngine)
{
    // The library is there to be loaded, so finding it unloaded at the end means that neither call
    // needed it.
    placeRealEngine();
    ifc().defaultValidationMode.setString(u"");
    EXPECT_EQ(ifc().getEngineIntegerForText(), interfaceclass::kNoValidationMode);
    ifc().defaultValidationMode.setString(u"Errors only");
    // Number 0 empties the name without asking the engine, although the engine's own number for
    // "Full" is 0.
    ifc().setValidationModeName(0);
    EXPECT_TRUE(ifc().defaultValidationMode.isEmpty());
    EXPECT_FALSE(vol().engineLibrary.isLoaded());
    EXPECT_EQ(vol().engineConfigHandle, -1);
}

TEST_F(ValidationModeTest, ModeNumberTurnsIntoTheEngineName)
{
    struct Case {
        int32_t mode;
        const char16_t *before;
        const char16_t *after;
    };
    // Zero and the negative numbers empty the name, and a positive number is looked up. Each
    // "before" differs from "after" where a change is expected, so a call that did nothing would
    // fail there.
    const Case cases[] = {
        {1, u"Full", u"Errors only"},
        {2, u"", u"Errors and warnings only"},
        {0, u"Errors only", u""},
        {-1, u"Errors only", u""},
        {-2, u"Errors and warnings only", u""},
        // Modes the configuration does not have leave the choice alone.
        {3, u"Errors only", u"Errors only"},
        {1 << 30, u"Errors and warnings only", u"Errors and warnings only"},
    };
    placeRealEngine();
    for (const Case &c : cases) {
        ifc().defaultValidationMode.setString(c.before);
        ifc().setValidationModeName(c.mode);
        EXPECT_EQ(ifc().defaultValidationMode.toQString(), QString::fromUtf16(c.after)) << c.mode;
    }
    // Number to name and back again. 0 can't make this trip: it empties the name, and an empty
    // name has no number.
    for (int32_t mode : {1, 2}) {
        ifc().setValidationModeName(mode);
        EXPECT_EQ(ifc().getEngineIntegerForText(), mode);
    }
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(ValidationModeTest, WithoutAnEngineTheNameStaysAndThereIsNoNumber)
{
    // With no library placed, the load fails. The name must survive this, as the user's choice
    // would otherwise be lost by a mere lookup.
    placeEngine(nullptr, nullptr);
    ifc().defaultValidationMode.setString(u"Errors only");
    EXPECT_EQ(ifc().getEngineIntegerForText(), interfaceclass::kNoValidationMode);
    ifc().setValidationModeName(2);
    EXPECT_EQ(ifc().defaultValidationMode.toQString(), u"Errors only"_qs);
    EXPECT_GE(m_boxes.count(), 1) << "the failed load is shown";
}

TEST_F(ValidationModeTest, LookupsUseTheStoredConfigurationHandle)
{
    TestEngine engine = testEngineWithConfiguration(6);
    engine.setAnswer("PYXGetInteger4EZW", 4);
    ifc().defaultValidationMode.setString(u"Strict");
    EXPECT_EQ(ifc().getEngineIntegerForText(), 4);

    // -7 rather than -1 shows that the engine's own failure code is not handed on to the caller.
    engine.setAnswer("PYXGetInteger4EZW", -7);
    EXPECT_EQ(ifc().getEngineIntegerForText(), interfaceclass::kNoValidationMode) << "any failure means none";

    engine.setText("PYXGetString2W", id::kCfgModeName, u"Custom");
    ifc().setValidationModeName(5);
    EXPECT_EQ(ifc().defaultValidationMode.toQString(), u"Custom"_qs);
    // The 6 in front is the stored handle, and no call that loads a configuration comes before it.
    // The same name asked twice gives two calls, so the answer is not remembered between lookups.
    EXPECT_EQ(engine.calls(), (QStringList{u"PYXGetInteger4EZW(6,21011,\"Strict\")"_qs,
                                           u"PYXGetInteger4EZW(6,21011,\"Strict\")"_qs,
                                           u"PYXGetString2W(6,11000,5)"_qs}));
}

TEST_F(ValidationModeTest, PrepareForJobFindsTheToolSubtypeAmongTheEngineModes)
{
    placeRealEngine();
    for (const ModeCase &c : kModeNumbers) {
        batch().toolSubtype.setString(c.name);
        // 9 is not a number in the table, so an index left over from before can't pass for a
        // result, not even for the names that must give -1.
        batch().toolSubtypeIndex = 9;
        batch().prepareForJob(BatchWizClass::kPrepareToolSubtype);
        EXPECT_EQ(batch().toolSubtypeIndex, c.number) << QString::fromUtf16(c.name).toStdString();
    }
    batch().toolSubtype.setString(u"");
    batch().prepareForJob(BatchWizClass::kPrepareToolSubtype);
    EXPECT_EQ(batch().toolSubtypeIndex, -1);
    EXPECT_FALSE(batch().reportBuffer) << "the report buffer is flag 1's";
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(ValidationModeTest, PrepareForJobTakesTheFirstEqualModeWithinTheCount)
{
    // The test engine answers "Custom" for whatever mode is asked. With a count of 3, "CUSTOM"
    // therefore matches at mode 0 and the search stops after one name, while "Other" asks for
    // modes 0, 1 and 2 and ends with -1. Counts of 0 and -5 ask for no name at all.
    struct Case {
        int64_t count;
        const char16_t *subtype;
        int32_t index;
        QStringList calls;
    };
    const QString countCall = u"PYXGetIntegerEZ(6,4005)"_qs;
    const Case cases[] = {
        {3, u"CUSTOM", 0, {countCall, u"PYXGetString2W(6,11000,0)"_qs}},
        {3, u"Other", -1,
         {countCall, u"PYXGetString2W(6,11000,0)"_qs, u"PYXGetString2W(6,11000,1)"_qs,
          u"PYXGetString2W(6,11000,2)"_qs}},
        {0, u"Custom", -1, {countCall}},
        {-5, u"Custom", -1, {countCall}},
    };
    TestEngine engine = testEngineWithConfiguration(6);
    for (const Case &c : cases) {
        // The calls compared below must be those of this row alone. The handle 6 is kept by the
        // program, not by the test engine, so it outlasts the reset.
        engine.reset();
        engine.setAnswer("PYXGetIntegerEZ", c.count);
        engine.setText("PYXGetString2W", id::kCfgModeName, u"Custom");
        batch().toolSubtype.setString(c.subtype);
        batch().prepareForJob(BatchWizClass::kPrepareToolSubtype);
        EXPECT_EQ(batch().toolSubtypeIndex, c.index) << c.count;
        EXPECT_EQ(engine.calls(), c.calls) << c.count;
    }
}

TEST_F(ValidationModeTest, PrepareForJobGivesAFreshReportBufferEachTime)
{
    placeRealEngine();
    // A value that differs from -1 makes it visible if the report flag alone were to start a
    // subtype search.
    batch().toolSubtypeIndex = 2;
    batch().prepareForJob(BatchWizClass::kPrepareReportBuffer);
    ASSERT_TRUE(batch().reportBuffer);
    EXPECT_EQ(batch().reportBuffer->lineCount(), 0);
    // Two lines ended by line breaks count as 2; the last break does not open a third, empty line.
    // The buffer now has content that the next call with the flag must not carry over.
    batch().reportBuffer->addStringAsLines(u"<p>one</p>\n<p>two</p>\n", 0);
    ASSERT_EQ(batch().reportBuffer->lineCount(), 2);

    batch().prepareForJob(0);
    EXPECT_EQ(batch().reportBuffer->lineCount(), 2) << "no flag, no change";

    batch().prepareForJob(BatchWizClass::kPrepareReportBuffer);
    ASSERT_TRUE(batch().reportBuffer);
    EXPECT_EQ(batch().reportBuffer->lineCount(), 0);
    EXPECT_EQ(batch().toolSubtypeIndex, 2) << "the subtype is flag 2's";
    // The real library was placed at the start, yet preparing a report buffer gives no reason to
    // load it.
    EXPECT_FALSE(vol().engineLibrary.isLoaded());
}

using BatchOptionsAloneTest = qxtest::QxTest;

TEST_F(BatchOptionsAloneTest, PrepareForJobWithoutAProgramObjectFindsNoSubtype)
{
    // The plain fixture builds no program object, so there is no engine to ask for modes.
    ASSERT_EQ(prg, nullptr);
    BatchWizClass options;
    options.toolSubtypeIndex = 1;
    // Both flags in one call: the subtype falls from 1 to -1, and the missing program must not
    // keep the report buffer from being made.
    options.prepareForJob(BatchWizClass::kPrepareReportBuffer | BatchWizClass::kPrepareToolSubtype);
    EXPECT_EQ(options.toolSubtypeIndex, -1);
    ASSERT_TRUE(options.reportBuffer);
    EXPECT_EQ(options.reportBuffer->lineCount(), 0);
}

} // namespace
