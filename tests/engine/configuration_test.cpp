// Configuration handles: modes, their own files and settings, and the
// message-ID settings that change what the next run reports.
#include "engineapi.h"

#include <QFile>
#include <QFileInfo>

using namespace qx::engine;

namespace qxtest {
namespace {

// Drives the engine's configuration handles through its C interface, where each setting, query or
// command is picked by an id constant. Tests change the fixture's handle, m_config, and often read
// the result through a second, new handle, so that they check what was stored and not just what
// the first handle remembers. A new handle holds defaults until PYXReadFromRegistry fills it.
// Setters and commands are expected to return 0 on success and a negative number when they refuse.
// The later tests feed name=value options files to an editor configuration, which stores them, and
// to a batch configuration, which does not.
class EngineConfigurationTest : public EngineTest {
protected:
    std::u16string text(int32_t id) { return copyText(api().PYXGetStringW(m_config, id)); }
};

TEST_F(EngineConfigurationTest, ModesStartWithFullAndNameErrorsOnly)
{
    const int32_t n = api().PYXGetIntegerEZ(m_config, id::kCfgModeCount);
    // Asserted, not just expected, because n serves below as the first index past the last mode.
    ASSERT_GE(n, 2);
    EXPECT_EQ(copyText(api().PYXGetString2W(m_config, id::kCfgModeName, 0)), u"Full");
    // Valid indexes run from 0 to n - 1, so n must give a null string.
    EXPECT_TRUE(isNull(api().PYXGetString2W(m_config, id::kCfgModeName, n)));
    // The lookup returns an index that is fed back into the name query. Index 0 is "Full" and a
    // miss is negative, so only a result above 0 can be right.
    const int32_t errorsOnly = api().PYXGetInteger4EZW(m_config, id::kCfgModeByName, u"Errors only");
    ASSERT_GT(errorsOnly, 0);
    EXPECT_EQ(copyText(api().PYXGetString2W(m_config, id::kCfgModeName, errorsOnly)), u"Errors only");
    // Here 0 is a hit, the index of "Full". Callers must test for a negative result to detect an
    // unknown name.
    EXPECT_EQ(api().PYXGetInteger4EZW(m_config, id::kCfgModeByName, u"full"), 0) << "names compare without case";
    EXPECT_LT(api().PYXGetInteger4EZW(m_config, id::kCfgModeByName, u"No such mode"), 0);
    // Masked first, so that other feature bits may be set without breaking the check.
    EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgModeFeatures) & id::kModeFeatureLinkCheckOnly,
              id::kModeFeatureLinkCheckOnly);
    EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgMessageIdsUsable), 1);
}

TEST_F(EngineConfigurationTest, FirstLoadWritesTheDefaultFileWithItsVersion)
{
    const QString path = QString::fromStdString(u8(text(id::kCfgFilePath)));
    EXPECT_TRUE(path.startsWith(configDir())) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(text(id::kCfgVersionText), u"17.0400");
}

TEST_F(EngineConfigurationTest, ANamedFileThatIsMissingOrDamagedFailsAndIsKept)
{
    // A handle of its own keeps the failing loads away from m_config.
    HandleGuard cfg(api().PYXGetNewHandle(id::kKindConfiguration));
    const QString missing = tempPath("missing.pyxcfg");
    // Setting the path succeeds even though no such file exists; the failure comes only with the
    // load command.
    ASSERT_EQ(api().PYXSetStringW(cfg, id::kCfgFilePath, u16(missing.toUtf8().constData()).c_str()), 0);
    EXPECT_LT(api().PYXHTMLConfiguration(0, cfg, id::kCfgLoad), 0);
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a named file is never invented";

    // The JSON breaks off inside the modes array, so it cannot be parsed. The bytes are compared
    // again after the load, to show that a failed load does not write defaults over a user's file.
    const QString damaged = writeFile("damaged.pyxcfg", "{\"format\": \"pyxvalidator-configuration\", \"modes\": [");
    ASSERT_EQ(api().PYXSetStringW(cfg, id::kCfgFilePath, u16(damaged.toUtf8().constData()).c_str()), 0);
    EXPECT_LT(api().PYXHTMLConfiguration(0, cfg, id::kCfgLoad), 0);
    EXPECT_EQ(readFile(damaged), QByteArray("{\"format\": \"pyxvalidator-configuration\", \"modes\": ["));
    // The handle stays usable with its modes.
    EXPECT_EQ(copyText(api().PYXGetString2W(cfg, id::kCfgModeName, 0)), u"Full");

    // Files too big for the menus that list their modes are refused whole.
    QByteArray many = "{\"format\": \"pyxvalidator-configuration\", \"modes\": [";
    // Builds modes m0 to m299, with a comma before each one but the first, so the JSON stays well
    // formed and the number of modes is what gets tested.
    for (int i = 0; i < 300; ++i)
        many += (i ? ",{\"name\": \"m" : "{\"name\": \"m") + QByteArray::number(i) + "\", \"report\": [\"error\"]}";
    many += "]}";
    // One mode only, so here the 500-character name is the oversized part, not the count.
    const QByteArray longName = "{\"format\": \"pyxvalidator-configuration\", \"modes\": [{\"name\": \"" +
                                QByteArray(500, 'x') + "\", \"report\": [\"error\"]}]}";
    for (const QByteArray &hostile : {many, longName}) {
        const QString path = writeFile("hostile.pyxcfg", hostile);
        ASSERT_EQ(api().PYXSetStringW(cfg, id::kCfgFilePath, u16(path.toUtf8().constData()).c_str()), 0);
        EXPECT_LT(api().PYXHTMLConfiguration(0, cfg, id::kCfgLoad), 0);
        // An exact count, so adding a built-in mode means changing this number.
        EXPECT_EQ(api().PYXGetIntegerEZ(cfg, id::kCfgModeCount), 3) << "the built-in modes stay";
    }
}

TEST_F(EngineConfigurationTest, SaveCleanAndLoadRoundTrip)
{
    const QString other = tempPath("sub/other.pyxcfg");
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgFilePath, u16(other.toUtf8().constData()).c_str()), 0);
    EXPECT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgSave), 0);
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgClean), 0);
    EXPECT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgSave), 0);
    EXPECT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgAskAtExit), 0) << "nothing to ask: go on";

    HandleGuard batch(api().PYXGetNewHandle(id::kKindBatchConfiguration));
    ASSERT_EQ(api().PYXSetStringW(batch, id::kCfgCallerName, u"PYXBatchWizard"), 0);
    ASSERT_EQ(api().PYXReadFromRegistry(batch, 0), 0);
    // The batch handle is never given the configuration path directly. It learns it from the
    // ConfigurationFile line, so the load below reads the file that m_config saved.
    const QString options = writeFile("batch.veo", "ConfigurationFile=" + other.toUtf8() + "\n");
    ASSERT_EQ(api().PYXSetStringW(batch, id::kCfgBatchFilePath, u16(options.toUtf8().constData()).c_str()), 0);
    EXPECT_EQ(api().PYXHTMLConfiguration(0, batch, id::kCfgLoad), 0);
    // Compared with the saving handle instead of a fixed number, since the round trip is the point
    // here.
    EXPECT_EQ(api().PYXGetIntegerEZ(batch, id::kCfgModeCount), api().PYXGetIntegerEZ(m_config, id::kCfgModeCount));
    EXPECT_EQ(api().PYXHTMLConfiguration(0, batch, id::kCfgExportTagPrograms), id::kNotBuilt);
}

TEST_F(EngineConfigurationTest, OptionsGoThroughTheSettings)
{
    ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsAccessibility, id::kAccessibilityOn, 1), 0);
    ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsCss, id::kCssOn, 0), 0);
    ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsLogging, id::kLoggingOn, 1), 0);
    // The other tests see 3000 when nothing is stored, so 4500 can only come from this call.
    ASSERT_EQ(api().PYXSetInteger(m_config, id::kCfgSlowResponseMs, 4500), 0);
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgDatePicture, u"yyyy-MM-dd"), 0);
    // Options are written explicitly before another handle reads them. The message-ID settings in
    // the next test reach a new handle without this call.
    ASSERT_EQ(api().PYXWriteToRegistry(0, m_config, 0), 0);

    HandleGuard fresh(api().PYXGetNewHandle(id::kKindConfiguration));
    // The stored value is already 0, so reading 1 shows that creating a handle does not read the
    // settings. The 0 seen further down therefore comes from PYXReadFromRegistry.
    EXPECT_EQ(api().PYXGetFlag(fresh, id::kFlagsCss, id::kCssOn), 1) << "defaults before reading";
    ASSERT_EQ(api().PYXReadFromRegistry(fresh, 0), 0);
    EXPECT_EQ(api().PYXGetFlag(fresh, id::kFlagsAccessibility, id::kAccessibilityOn), 1);
    EXPECT_EQ(api().PYXGetFlag(fresh, id::kFlagsCss, id::kCssOn), 0);
    EXPECT_EQ(api().PYXGetFlag(fresh, id::kFlagsLogging, id::kLoggingOn), 1);
    EXPECT_EQ(api().PYXGetIntegerEZ(fresh, id::kCfgSlowResponseMs), 4500);
    EXPECT_EQ(copyText(api().PYXGetStringW(fresh, id::kCfgDatePicture)), u"yyyy-MM-dd");
    // Neither this path nor the time picture is set by the test: the log path still has a value,
    // while the time picture comes back as null.
    EXPECT_FALSE(isNull(api().PYXGetStringW(fresh, id::kCfgLogPath)));
    EXPECT_TRUE(isNull(api().PYXGetStringW(fresh, id::kCfgTimePicture)));
    EXPECT_LT(api().PYXSetInteger(fresh, id::kCfgFastResponseMs, -1), 0);
}

TEST_F(EngineConfigurationTest, MessageIdSettingsAreKeptInTheirFile)
{
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageType, 4711), id::kTypeDefault);
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageEnabled, 4711), 1);
    // No write call follows these setters, so the new handle below sees the changes only if each
    // setter stores them itself.
    ASSERT_EQ(api().PYXSetInteger2(m_config, id::kCfgMessageType, 4711, id::kTypeComment), 0);
    ASSERT_EQ(api().PYXSetInteger2(m_config, id::kCfgMessageEnabled, 4712, 0), 0);
    ASSERT_EQ(api().PYXSetInteger4W(m_config, id::kCfgExactTextEnabled, u"Some Exact Text", 0), 0);
    // Type 9 and message ID 0 are both refused. The new handle still finds kTypeComment for 4711,
    // so the refused call did not disturb the earlier value.
    EXPECT_LT(api().PYXSetInteger2(m_config, id::kCfgMessageType, 4711, 9), 0);
    EXPECT_LT(api().PYXSetInteger2(m_config, id::kCfgMessageType, 0, 1), 0);

    HandleGuard fresh(api().PYXGetNewHandle(id::kKindConfiguration));
    ASSERT_EQ(api().PYXReadFromRegistry(fresh, 0), 0);
    EXPECT_EQ(api().PYXGetInteger2EZ(fresh, id::kCfgMessageType, 4711), id::kTypeComment);
    EXPECT_EQ(api().PYXGetInteger2EZ(fresh, id::kCfgMessageEnabled, 4712), 0);
    // Stored as "Some Exact Text" and found in lower case, so the text key ignores case.
    EXPECT_EQ(api().PYXGetInteger4EZW(fresh, id::kCfgExactTextEnabled, u"some exact text"), 0);

    ASSERT_EQ(api().PYXSetInteger2(fresh, id::kCfgMessageType, 4711, id::kTypeDefault), 0);
    ASSERT_EQ(api().PYXSetInteger2(fresh, id::kCfgMessageEnabled, 4712, 1), 0);
    ASSERT_EQ(api().PYXSetInteger4W(fresh, id::kCfgExactTextEnabled, u"Some Exact Text", 1), 0);
    // The values were just put back through the other handle, so m_config has to reload before it
    // is checked.
    ASSERT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgReloadMessageIds), 0);
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageType, 4711), id::kTypeDefault);
    EXPECT_EQ(api().PYXGetInteger2EZ(m_config, id::kCfgMessageEnabled, 4712), 1);
    EXPECT_EQ(api().PYXGetInteger4EZW(m_config, id::kCfgExactTextEnabled, u"Some Exact Text"), 1);
}

TEST_F(EngineConfigurationTest, NameLookupsForTheEditor)
{
    // In these lookups 0 means unknown and any other value means known, unlike the mode lookup,
    // where 0 is a valid index.
    EXPECT_NE(api().PYXGetInteger4EZW(m_config, id::kCfgKnownHtmlElement, u"p"), 0);
    EXPECT_EQ(api().PYXGetInteger4EZW(m_config, id::kCfgKnownHtmlElement, u"nosuchelement"), 0);
    EXPECT_NE(api().PYXGetInteger4EZW(m_config, id::kCfgKnownCssProperty, u"color"), 0);
    EXPECT_NE(api().PYXGetInteger4EZW(m_config, id::kCfgKnownFunction, u"rgb"), 0);
    EXPECT_NE(api().PYXGetInteger4EZW(m_config, id::kCfgKnownColonName, u"http"), 0);
    EXPECT_NE(api().PYXGetInteger4EZW(m_config, id::kCfgTakesEndTag, u"p"), 0);
    EXPECT_EQ(api().PYXGetInteger4EZW(m_config, id::kCfgTakesEndTag, u"br"), 0);
    // The PYXGetString5W texts are looked up by name alone and need no handle.
    EXPECT_FALSE(copyText(api().PYXGetString5W(id::kCssPropertyText, u"color")).empty());
    EXPECT_FALSE(isNull(api().PYXGetString5W(id::kHtmlElementText, u"p")));
    EXPECT_TRUE(isNull(api().PYXGetString5W(id::kHtmlElementText, u"nosuchelement")));
    EXPECT_FALSE(isNull(api().PYXGetString5W(id::kFunctionText, u"rgb")));
    EXPECT_FALSE(copyText(api().PYXGetString2W(m_config, id::kCfgMessageFlagText, 1)).empty());
}

// A separate suite name on the same fixture, which lets the options-file tests be filtered on
// their own.
class EngineOptionsFiles : public EngineConfigurationTest {};

TEST_F(EngineOptionsFiles, ImportAppliesAndStoresEveryLine)
{
    // Each line tries one tolerance: a byte order mark before a comment, a blank line, a
    // lower-case name with spaces around the equals sign and a CRLF ending, a hex number, a #
    // comment and an empty value. The semicolon right after \xBF also ends the hex escape; a
    // letter from a to f there would be read as part of it.
    const QString path = writeFile("good.veo", "\xEF\xBB\xBF; exported options\n"
                                               "\n"
                                               "flags1021 = 1048576\r\n"
                                               "SlowResponseMs=0x1388\n"
                                               "# a comment\n"
                                               "DatePicture=dd/MM/yyyy\n"
                                               "ProxyHost=\n");
    // Gives the empty ProxyHost line something to clear; without it the check for an empty host
    // would prove little.
    api().PYXSetStringW(m_config, id::kCfgProxyHost, u"old.proxy");
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgImportOptions, u16(path.toUtf8().constData()).c_str()), 0);
    EXPECT_EQ(api().PYXGetFlag(m_config, id::kFlagsAccessibility, id::kAccessibilityOn), 1);
    // 0x1388 is 4096 + 768 + 128 + 8 = 5000.
    EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgSlowResponseMs), 5000);
    EXPECT_EQ(text(id::kCfgDatePicture), u"dd/MM/yyyy");
    EXPECT_EQ(text(id::kCfgProxyHost), u"");
    HandleGuard fresh(api().PYXGetNewHandle(id::kKindConfiguration));
    ASSERT_EQ(api().PYXReadFromRegistry(fresh, 0), 0);
    EXPECT_EQ(api().PYXGetIntegerEZ(fresh, id::kCfgSlowResponseMs), 5000) << "an import into the editor's configuration lasts";
}

TEST_F(EngineOptionsFiles, ABadFileChangesNothingAndSaysWhy)
{
    // The log is set up before any import, because the return value only says that an import
    // failed and the reason is looked for in the log.
    const QString log = tempPath("engine.log");
    api().PYXSetStringW(m_config, id::kCfgLogPath, u16(log.toUtf8().constData()).c_str());
    api().PYXSetFlag(m_config, id::kFlagsLogging, id::kLoggingOn, 1);
    // Several cases put a valid SlowResponseMs=7000 before the bad line, so an import that applied
    // lines as it read them would leave 7000 behind. "twice" differs only in case, which still
    // counts as the same name. 4294967296 is 2^32, one more than 32 bits can hold. The 2 MiB of
    // semicolons would otherwise pass as one long comment, so only its size can be the reason.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *why; ///< part of the logged reason
    } cases[] = {
        {"no equals", "SlowResponseMs=7000\nDatePicture\n", "line 2: expected name=value"},
        {"empty name", "=5\n", "line 1: expected name=value"},
        {"twice", "SlowResponseMs=7000\nslowresponsems=8000\n", "line 2: \"slowresponsems\" is given more than once"},
        {"unknown", "SlowResponseMs=7000\nColour=red\n", "line 2: \"Colour\" is not an option"},
        {"not a number", "SlowResponseMs=fast\n", "line 1: the value of \"SlowResponseMs\" is not a number"},
        {"negative", "SlowResponseMs=-1\n", "is not a number"},
        {"too big", "Flags1021=4294967296\n", "is not a number"},
        {"not utf-8", "DatePicture=\xff\xfe\n", "not UTF-8"},
        {"too large", QByteArray(2 * 1024 * 1024, ';'), "too large"},
    };
    for (const auto &c : cases) {
        const QString path = writeFile(QStringLiteral("bad.veo"), c.bytes);
        EXPECT_LT(api().PYXSetStringW(m_config, id::kCfgImportOptions, u16(path.toUtf8().constData()).c_str()), 0) << c.name;
        // Still the value from before the import, whichever line of the file was bad.
        EXPECT_EQ(api().PYXGetIntegerEZ(m_config, id::kCfgSlowResponseMs), 3000) << c.name;
        EXPECT_TRUE(readFile(log).contains(c.why)) << c.name << ": " << readFile(log).toStdString();
    }
    EXPECT_LT(api().PYXSetStringW(m_config, id::kCfgImportOptions, u"/no/such/file.veo"), 0);
    HandleGuard batch(api().PYXGetNewHandle(id::kKindBatchConfiguration));
    // For a batch handle the missing file is reported as soon as the path is set, with no load
    // command needed.
    EXPECT_LT(api().PYXSetStringW(batch, id::kCfgBatchFilePath, u"/no/such/file.veo"), 0);
}

TEST_F(EngineOptionsFiles, ABatchRunsOptionsFileIsNotStored)
{
    const QString path = writeFile("batch.veo", "SlowResponseMs=9000\n");
    HandleGuard batch(api().PYXGetNewHandle(id::kKindBatchConfiguration));
    // Stored settings are read first and the options file is applied on top, so the file's 9000
    // wins.
    ASSERT_EQ(api().PYXReadFromRegistry(batch, 0), 0);
    ASSERT_EQ(api().PYXSetStringW(batch, id::kCfgBatchFilePath, u16(path.toUtf8().constData()).c_str()), 0);
    // Setting the path has already applied the file.
    EXPECT_EQ(api().PYXGetIntegerEZ(batch, id::kCfgSlowResponseMs), 9000);
    EXPECT_EQ(copyText(api().PYXGetStringW(batch, id::kCfgBatchFilePath)), u16(path.toUtf8().constData()));
    HandleGuard fresh(api().PYXGetNewHandle(id::kKindConfiguration));
    ASSERT_EQ(api().PYXReadFromRegistry(fresh, 0), 0);
    // A new handle still gets 3000, so the 9000 stayed within the batch handle, whereas an import
    // into the editor's configuration would have been stored.
    EXPECT_EQ(api().PYXGetIntegerEZ(fresh, id::kCfgSlowResponseMs), 3000);
}

} // namespace
} // namespace qxtest
