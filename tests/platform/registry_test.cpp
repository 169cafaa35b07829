/*
 * Drives a registry of keys and typed values kept in a JSON file, from one process, from several
 * threads and together with a helper program run as a second process. Writes go through an open
 * key and reach the file when the key is closed, on a flush, at exit, or when the outermost save
 * batch ends. Results are checked by parsing the file afresh or by asking the helper, which cannot
 * see writes still pending here. The Registry objects of a process share one store, so tear-down
 * has to empty and reset it. The last test uses trees and changes without a file.
 */
#include "platform/registry.h"
#include "buildpaths.h"
#include "platform/registrytree.h"
#include "qx_test.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/stat.h>

using namespace qx::platform;
using qxtest::QxTest;

namespace {

const QString kKey = QStringLiteral("Software\\Brembly\\Test");

class RegistryTest : public QxTest {
protected:
    void TearDown() override
    {
        // The flush comes first, while the environment still points at this test's folder: the
        // file path follows XDG_CONFIG_HOME, so writes left pending could land in the next test's
        // file. The report is taken last, so that a message from the flush does not reach the next
        // test either.
        Registry::flush();
        Registry::setDefaultUserFile({});
        Registry::takeStoreReport();
        QxTest::TearDown();
    }

    // The user's registry file as a tree, parsed afresh.
    static bool loadFileTree(RegistryNode &tree, QString *why = nullptr)
    {
        // Goes past the store in memory, so writes that are still pending do not show up here.
        return registryTreeFromJson(readFile(Registry::storeFilePath()), tree, why);
    }

    // Returns at once; the caller waits for the end. The child inherits this process's environment
    // and so works on the same registry file. Its error output goes to the test's own, where its
    // messages can be read.
    static QProcess *startChild(QObject *parent, const QStringList &args)
    {
        auto *p = new QProcess(parent);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QString::fromUtf8(QX_REGISTRY_CHILD), args);
        return p;
    }

    // Runs the child to its end; returns its exit code and stdout.
    static std::pair<int, QString> runChild(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromUtf8(QX_REGISTRY_CHILD), args);
        // -1 with no output stands for a child that did not start or did not end within a minute.
        // The process object kills a child still running when it is destroyed.
        if (!p.waitForFinished(60000))
            return {-1, {}};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    }

    // Parent of the started children, and the object through which a background save reports back.
    QObject m_owner;
};

} // namespace

TEST_F(RegistryTest, ValuesOfEachTypeRoundTripThroughTheFile)
{
    // Half of a surrogate pair, which has no valid UTF-8 form. A plain conversion to UTF-8 would
    // lose it, yet it must come back unchanged.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString big(300000, QChar(u'\u00e9'));
    // The length is given because the first byte is zero; taken as a C string the array would be
    // empty. Three odd bytes, a space and six letters make ten.
    const QByteArray bytes("\x00\x01\xff layout", 10);
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(kKey, true));
        // The largest value: taken as a signed 32-bit number it would come back as -1.
        EXPECT_TRUE(reg.writeDword("Max", 0xFFFFFFFFu));
        EXPECT_TRUE(reg.writeDword("Zero", 0));
        EXPECT_TRUE(reg.writeString("Lone", lone));
        EXPECT_TRUE(reg.writeString("Nul", withNul));
        EXPECT_TRUE(reg.writeString("Big", big));
        // The empty name is a name like the others and holds the key's default value.
        EXPECT_TRUE(reg.writeString("", "default value"));
        EXPECT_TRUE(reg.writeBinary("Layout", bytes));
        EXPECT_TRUE(reg.closeKey());
    }
    RegistryNode tree;
    QString why;
    ASSERT_TRUE(loadFileTree(tree, &why)) << why.toStdString();
    const RegistryNode *key = tree.find(splitRegistryPath(kKey));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*key->value("Max"), RegistryValue::fromDword(0xFFFFFFFFu));
    EXPECT_EQ(*key->value("Zero"), RegistryValue::fromDword(0));
    EXPECT_EQ(*key->value("Lone"), RegistryValue::fromString(lone));
    EXPECT_EQ(*key->value("Nul"), RegistryValue::fromString(withNul));
    EXPECT_EQ(*key->value("Big"), RegistryValue::fromString(big));
    EXPECT_EQ(*key->value(""), RegistryValue::fromString("default value"));
    EXPECT_EQ(*key->value("Layout"), RegistryValue::fromBinary(bytes));

    // And the same through a second process.
    EXPECT_EQ(runChild({"read", kKey, ""}), std::make_pair(0, QStringLiteral("default value")));
}

TEST_F(RegistryTest, TypedReadsGiveNothingForAnotherType)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("S", "12");
    reg.writeDword("D", 12);
    EXPECT_EQ(reg.valueType("S"), RegistryType::String);
    EXPECT_EQ(reg.valueType("D"), RegistryType::Dword);
    EXPECT_EQ(reg.valueType("missing"), RegistryType::None);
    // The text "12" is not turned into a number, nor the number into text: a read of the wrong
    // type comes back empty.
    EXPECT_FALSE(reg.readDword("S"));
    EXPECT_FALSE(reg.readString("D"));
    EXPECT_FALSE(reg.readBinary("D"));
    EXPECT_EQ(reg.readDword("D"), 12u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheFirstCase)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\MixedCase", true));
    reg.writeDword("WindowLeft", 1);
    reg.writeDword("WINDOWLEFT", 2); // the same value
    // The leading backslash starts from the root although a key is open. The existing keys are
    // matched without regard to case, so only Sub is new.
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\mixedcase\\Sub", true));
    reg.closeKey();

    ASSERT_TRUE(reg.openKeyReadOnly("software\\MIXEDCASE"));
    // The path is given back as the caller spelled it, while the names listed below keep the
    // spelling they were created with.
    EXPECT_EQ(reg.currentPath(), "software\\MIXEDCASE");
    EXPECT_EQ(reg.valueNames(), QStringList{"WindowLeft"});
    EXPECT_EQ(reg.readDword("windowleft"), 2u);
    EXPECT_EQ(reg.keyNames(), QStringList{"Sub"});
    EXPECT_TRUE(reg.keyExists("SUB"));
    reg.closeKey();
    EXPECT_TRUE(reg.keyExists("\\software\\mixedcase\\sub"));
}

TEST_F(RegistryTest, OpeningKeys)
{
    Registry reg;
    EXPECT_FALSE(reg.openKey("A\\B", false));
    EXPECT_FALSE(reg.hasCurrentKey());
    EXPECT_FALSE(reg.openKeyReadOnly("A\\B"));
    // The refused openings must not have created the first part of the path on their way.
    EXPECT_FALSE(reg.keyExists("A"));

    ASSERT_TRUE(reg.openKey("A\\B", true));
    EXPECT_TRUE(reg.keyExists("\\A"));
    // A relative path goes below the open key, one with "\" from the root.
    ASSERT_TRUE(reg.openKey("C", true));
    EXPECT_EQ(reg.currentPath(), "A\\B\\C");
    ASSERT_TRUE(reg.openKey("\\A", false));
    EXPECT_EQ(reg.currentPath(), "A");
    EXPECT_EQ(reg.keyNames(), QStringList{"B"});
    EXPECT_TRUE(reg.hasSubKeys());
    // Closed first, because "A" without a backslash would otherwise be looked up below the open
    // key A.
    reg.closeKey();

    // Read-only: reads work, every change is refused.
    ASSERT_TRUE(reg.openKey("A", false));
    reg.writeDword("v", 1);
    // The same key again, this time read-only; the 1 written just before is what the refused
    // changes must leave in place.
    ASSERT_TRUE(reg.openKeyReadOnly("\\A"));
    EXPECT_TRUE(reg.isReadOnly());
    EXPECT_EQ(reg.readDword("v"), 1u);
    EXPECT_FALSE(reg.writeDword("v", 2));
    EXPECT_FALSE(reg.writeString("w", "x"));
    EXPECT_FALSE(reg.deleteValue("v"));
    EXPECT_FALSE(reg.renameValue("v", "u"));
    EXPECT_EQ(reg.readDword("v"), 1u);

    // Without an open key there is nothing to read or write.
    reg.closeKey();
    EXPECT_FALSE(reg.valueExists("v"));
    EXPECT_FALSE(reg.writeDword("v", 3));
    EXPECT_TRUE(reg.valueNames().isEmpty());
}

TEST_F(RegistryTest, DeletingValuesAndKeys)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("Top\\Mid\\Low", true));
    reg.writeDword("x", 1);
    // The value x stays behind in Low, so the deletion of Mid further down removes a branch that
    // is not empty.
    ASSERT_TRUE(reg.openKey("\\Top", false));
    reg.writeString("a", "1");
    reg.writeString("b", "2");

    EXPECT_TRUE(reg.renameValue("a", "c"));
    EXPECT_FALSE(reg.valueExists("a"));
    EXPECT_EQ(reg.readString("c"), "1");
    // "C" is taken by "c", as names are compared without case.
    EXPECT_FALSE(reg.renameValue("b", "C")); // the new name exists
    EXPECT_FALSE(reg.renameValue("gone", "d"));

    EXPECT_TRUE(reg.deleteValue("B"));
    // The first call removed the value under its other spelling, so nothing is left to delete and
    // the answer is false.
    EXPECT_FALSE(reg.deleteValue("b"));
    EXPECT_EQ(reg.valueNames(), QStringList{"c"});

    EXPECT_TRUE(reg.deleteKey("Mid")); // with its subkeys
    EXPECT_FALSE(reg.keyExists("Mid"));
    EXPECT_FALSE(reg.deleteKey("Mid"));
    EXPECT_TRUE(reg.closeKey());

    EXPECT_TRUE(reg.deleteKey("Top")); // saved at once without an open key
    RegistryNode tree;
    ASSERT_TRUE(loadFileTree(tree));
    EXPECT_EQ(tree.find({"Top"}), nullptr);
    // An empty path names no key below the root, and the root itself cannot be deleted.
    EXPECT_FALSE(reg.deleteKey(""));
}

TEST_F(RegistryTest, TheDefaultUserTreeIsReadOnly)
{
    // The file's format: a node may have "values" and "keys", both objects by name, and a value is
    // an object whose one member names its type, such as "sz" or "dword".
    const QString defaults = writeFile("defaults.json", R"({"quilloxRegistry":1,"tree":{"keys":{"Software":{"keys":{"P":{
        "values":{"Shipped":{"sz":"from defaults"},"N":{"dword":7}}}}}}}})");
    Registry::setDefaultUserFile(defaults);

    // The tree of the defaults file appears under .DEFAULT in this root, and its names ignore case
    // as elsewhere.
    Registry users(RegistryRoot::Users);
    EXPECT_TRUE(users.keyExists("\\.DEFAULT"));
    ASSERT_TRUE(users.openKeyReadOnly("\\.default\\software\\p"));
    EXPECT_EQ(users.readString("shipped"), "from defaults");
    EXPECT_EQ(users.readDword("N"), 7u);
    EXPECT_FALSE(users.writeDword("N", 8));
    // Opening for writing is refused as such, even for a key that exists; only openKeyReadOnly
    // gets in.
    EXPECT_FALSE(users.openKey("\\.DEFAULT\\Software\\P", false));
    EXPECT_FALSE(users.openKey("\\.DEFAULT\\New", true));
    EXPECT_FALSE(users.deleteKey("\\.DEFAULT\\Software"));
    EXPECT_FALSE(users.keyExists("\\S-1-5-21"));

    // The user's own tree does not see it.
    Registry user;
    EXPECT_FALSE(user.keyExists("Software\\P"));
    // Refused changes are ordinary answers to the caller, not trouble with the store, so none is
    // reported.
    EXPECT_TRUE(Registry::takeStoreReport().isEmpty());
}

TEST_F(RegistryTest, AMissingOrDamagedDefaultsFileGivesAnEmptyDefaultUser)
{
    // A missing file is a normal state: the default user is there, without keys, and nothing is
    // reported.
    Registry::setDefaultUserFile(tempPath("none.json"));
    Registry users(RegistryRoot::Users);
    EXPECT_TRUE(users.keyExists("\\.DEFAULT"));
    EXPECT_FALSE(users.keyExists("\\.DEFAULT\\Software"));
    EXPECT_TRUE(Registry::takeStoreReport().isEmpty());

    // A damaged file is reported by name. The Registry object made before the switch is used
    // again, so it must follow the new setting.
    Registry::setDefaultUserFile(writeFile("bad.json", "{"));
    EXPECT_TRUE(users.keyExists("\\.DEFAULT"));
    EXPECT_TRUE(Registry::takeStoreReport().contains("bad.json"));
}

TEST_F(RegistryTest, TheShippedDefaultsFileIsValid)
{
    RegistryNode tree;
    QString why;
    // Parsed directly rather than through the store, so the parser's reason appears in the failure
    // message.
    EXPECT_TRUE(registryTreeFromJson(readFile((QString::fromUtf8(QX_SOURCE_DIR) + QStringLiteral("/share/registry/default-user.json"))), tree, &why))
        << why.toStdString();
}

TEST_F(RegistryTest, RootsOfWindowsOnlyHaveNoKeys)
{
    for (RegistryRoot root : {RegistryRoot::ClassesRoot, RegistryRoot::LocalMachine}) {
        Registry reg(root);
        // Refused even with the create flag set, so that nothing is ever stored under these roots.
        EXPECT_FALSE(reg.openKey("Software", true));
        EXPECT_FALSE(reg.openKeyReadOnly("Software"));
        EXPECT_FALSE(reg.keyExists("Software"));
    }
}

TEST_F(RegistryTest, TheFileIsPrivateToTheUser)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("Password", "scrambled");
    // The file is first made by this save, so the key has to be closed before the mode is read.
    ASSERT_TRUE(reg.closeKey());
    const QString path = Registry::storeFilePath();
    EXPECT_TRUE(path.startsWith(configDir()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, TheFilePathFollowsTheConfigFolderVariable)
{
    EXPECT_EQ(Registry::storeFilePath(), configDir() + "/quillox/registry.json");
    const QString other = root() + "/other-config";
    // The path is worked out anew on each call, so a change of the variable takes effect within
    // the running process.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other));
    EXPECT_EQ(Registry::storeFilePath(), other + "/quillox/registry.json");

    // Its folder does not exist yet: reading finds nothing, saving makes it.
    Registry reg;
    EXPECT_FALSE(reg.openKey(kKey, false));
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("Name", "value");
    ASSERT_TRUE(reg.closeKey());
    ASSERT_TRUE(Registry::flush());
    EXPECT_TRUE(QFile::exists(other + "/quillox/registry.json"));
}

TEST_F(RegistryTest, ADamagedFileIsMovedAsideAndReported)
{
    // The value Old gives the store something to remember. If it were still there after the file
    // is damaged, the store would be answering from memory instead of from the file.
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeDword("Old", 1);
    ASSERT_TRUE(reg.closeKey());
    const QString path = Registry::storeFilePath();

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The rows fail at different stages: broken JSON, a format number other than 1, values out of
    // range or of unknown type, and keys "a" and "A", which would be one key since names ignore
    // case.
    const Case cases[] = {
        {"cut short", R"({"quilloxRegistry":1,"tree":{"values":{"A":{"dword")"},
        {"not json", "garbage\x01\x02"},
        {"empty", ""},
        {"other format", R"({"quilloxRegistry":2,"tree":{}})"},
        {"bad dword", R"({"quilloxRegistry":1,"tree":{"values":{"A":{"dword":-1}}}})"},
        {"bad base64", R"({"quilloxRegistry":1,"tree":{"values":{"A":{"binary":"%%%"}}}})"},
        {"unknown type", R"({"quilloxRegistry":1,"tree":{"values":{"A":{"qword":1}}}})"},
        {"names differing in case", R"({"quilloxRegistry":1,"tree":{"keys":{"a":{},"A":{}}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        [&] { // a failed ASSERT ends this row only
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(c.bytes);
            }
            QThread::msleep(2); // a new modification time even on coarse clocks
            // Clears what earlier steps reported, so that the word looked for below comes from
            // this row.
            Registry::takeStoreReport();
            // Opening succeeds in spite of the damage, as the store starts over with an empty
            // tree.
            ASSERT_TRUE(reg.openKey(kKey, true));
            EXPECT_FALSE(reg.valueExists("Old"));
            const QString report = Registry::takeStoreReport();
            EXPECT_TRUE(report.contains("damaged")) << report.toStdString();

            const QStringList aside = QDir(configDir() + "/quillox").entryList({"registry.json.damaged-*"});
            ASSERT_FALSE(aside.isEmpty());
            // Files set aside in earlier rows are still in the folder, so it is enough that one of
            // them holds exactly this row's bytes.
            bool kept = false;
            for (const QString &name : aside)
                kept = kept || readFile(configDir() + "/quillox/" + name) == c.bytes;
            EXPECT_TRUE(kept);

            // Work goes on in a new file.
            reg.writeDword("Old", 1);
            // Saves Old again, so the next row once more has a value to lose.
            ASSERT_TRUE(reg.closeKey());
            RegistryNode tree;
            EXPECT_TRUE(loadFileTree(tree));
        }();
    }
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverReplaced)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    ASSERT_TRUE(reg.closeKey());
    const QString path = Registry::storeFilePath();
    // A folder in its place cannot be read as a file (and root reads any file).
    ASSERT_TRUE(QFile::remove(path));
    // The folder inside makes the obstacle recognisable: if the store cleared the path to save its
    // own file, it would be gone.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));

    Registry::takeStoreReport();
    EXPECT_TRUE(reg.openKey(kKey, true)); // the key is known from before
    // Refused at the write rather than at the later save: with the file unreadable, its contents
    // are unknown and must not be overwritten.
    EXPECT_FALSE(reg.writeDword("New", 1));
    EXPECT_TRUE(Registry::takeStoreReport().contains("cannot be read"));
    reg.closeKey();
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir());

    // Once the obstacle is gone, the same Registry object works again without being made anew.
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(reg.openKey(kKey, true));
    EXPECT_TRUE(reg.writeDword("New", 1));
    EXPECT_TRUE(reg.closeKey());
}

TEST_F(RegistryTest, ValuesWrittenByOneProcessAreReadByAnother)
{
    EXPECT_EQ(runChild({"write", kKey, "FromChild", "child text"}).first, 0);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(kKey));
    EXPECT_EQ(reg.readString("fromchild"), "child text");
    reg.closeKey();

    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("FromParent", QString::fromUtf8("parent \xc3\xa9"));
    ASSERT_TRUE(reg.closeKey());
    EXPECT_EQ(runChild({"read", kKey, "FROMPARENT"}), std::make_pair(0, QString::fromUtf8("parent \xc3\xa9")));
    // The child ends with 1 when the value is not there. Other tests use this to show that a write
    // has not reached the file.
    EXPECT_EQ(runChild({"read", kKey, "Missing"}).first, 1);
}

TEST_F(RegistryTest, WritesOfAKeyLeftOpenAreSavedAtExit)
{
    // This child ends without closing its key, so only a save at its exit can bring the value into
    // the file.
    EXPECT_EQ(runChild({"unclosed", kKey, "AtExit", "saved"}).first, 0);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(kKey));
    EXPECT_EQ(reg.readString("AtExit"), "saved");
}

TEST_F(RegistryTest, SavingMergesWhatAnotherProcessSavedMeanwhile)
{
    // Two writes are pending here while the child saves twice. Closing must put just this
    // process's changes on top of the file as it then stands. Writing out the whole tree from
    // memory would lose Theirs.
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("Mine", "1");
    reg.writeString("Both", "parent");
    // While this key is open, another instance saves values of its own.
    EXPECT_EQ(runChild({"write", kKey, "Theirs", "2"}).first, 0);
    EXPECT_EQ(runChild({"write", kKey, "Both", "child"}).first, 0);
    ASSERT_TRUE(reg.closeKey());

    ASSERT_TRUE(reg.openKeyReadOnly(kKey));
    EXPECT_EQ(reg.readString("Mine"), "1");
    EXPECT_EQ(reg.readString("Theirs"), "2");
    EXPECT_EQ(reg.readString("Both"), "parent"); // the later save wins
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Three writers with a prefix each, 60 values apiece, so 180 must be there at the end. A save
    // that did not take in what the others had just written would drop some of them.
    constexpr int kCount = 60;
    QProcess *a = startChild(&m_owner, {"many", kKey, "A", QString::number(kCount)});
    QProcess *b = startChild(&m_owner, {"many", kKey, "B", QString::number(kCount)});
    // This process writes too, between theirs.
    for (int i = 0; i < kCount; ++i) {
        Registry reg;
        // Opened and closed in every round, which gives 60 separate saves that can fall between
        // those of the children.
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeDword("P" + QString::number(i), uint32_t(i));
        ASSERT_TRUE(reg.closeKey());
    }
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);

    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(kKey));
    for (const char *prefix : {"A", "B", "P"})
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(reg.readDword(prefix + QString::number(i)), uint32_t(i)) << prefix << i;
}

TEST_F(RegistryTest, ASaveBatchSavesOnceAtItsEnd)
{
    const QString path = Registry::storeFilePath();
    {
        // Declared before reg, so the Registry object is destroyed first and the batch's end comes
        // after everything done through it.
        RegistrySaveBatch outer;
        Registry reg;
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeString("Kept", "1");
        reg.writeString("Dropped", "2");
        EXPECT_TRUE(reg.closeKey());
        {
            // The end of an inner batch must not save; only the outermost one does. The check that
            // the file does not exist follows right after this block.
            RegistrySaveBatch inner;
            ASSERT_TRUE(reg.openKey(kKey, false));
            EXPECT_TRUE(reg.deleteValue("Dropped"));
            EXPECT_TRUE(reg.closeKey());
        }
        // Pending, yet visible to this process and to no other.
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_TRUE(reg.openKeyReadOnly(kKey));
        EXPECT_EQ(reg.readString("Kept"), "1");
        // The value was written and deleted within the batch, so the reader sees the result of
        // both steps, in their order.
        EXPECT_FALSE(reg.valueExists("Dropped"));
        reg.closeKey();
        EXPECT_EQ(runChild({"read", kKey, "Kept"}).first, 1);
    }
    EXPECT_EQ(runChild({"read", kKey, "Kept"}), std::make_pair(0, QStringLiteral("1")));
    EXPECT_EQ(runChild({"read", kKey, "Dropped"}).first, 1);

    // An explicit flush saves at once, batch or not.
    RegistrySaveBatch batch;
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("Flushed", "3");
    reg.closeKey();
    EXPECT_EQ(runChild({"read", kKey, "Flushed"}).first, 1);
    ASSERT_TRUE(Registry::flush());
    EXPECT_EQ(runChild({"read", kKey, "Flushed"}), std::make_pair(0, QStringLiteral("3")));
}

TEST_F(RegistryTest, EndingABatchEarlySavesOnceAndLeavesNoBatchOpen)
{
    // Outlives the batches, so it can be used again once both have ended and been destroyed.
    Registry reg;
    {
        RegistrySaveBatch outer;
        EXPECT_TRUE(Registry::saveBatchOpen());
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeString("Early", "1");
        reg.closeKey();
        {
            RegistrySaveBatch inner;
            EXPECT_TRUE(inner.end()); // not the outermost: nothing saved yet
            EXPECT_TRUE(Registry::saveBatchOpen());
        }
        // The child's answer shows that ending the inner batch early wrote nothing, although end()
        // returned true.
        EXPECT_EQ(runChild({"read", kKey, "Early"}).first, 1);
        EXPECT_TRUE(outer.end());
        EXPECT_FALSE(Registry::saveBatchOpen());
        EXPECT_EQ(runChild({"read", kKey, "Early"}), std::make_pair(0, QStringLiteral("1")));
    }
    // The ended batches' destructors ended nothing more: a close saves again.
    EXPECT_FALSE(Registry::saveBatchOpen());
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("Later", "2");
    reg.closeKey();
    EXPECT_EQ(runChild({"read", kKey, "Later"}), std::make_pair(0, QStringLiteral("2")));
}

TEST_F(RegistryTest, ABatchEndedInTheBackgroundSavesBesideTheCaller)
{
    Registry reg;
    // Empty until the callback has run, which keeps "not yet called" apart from a save that
    // failed.
    std::optional<bool> result;
    Qt::HANDLE doneOn = nullptr;
    {
        RegistrySaveBatch batch;
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeString("Started", "1");
        reg.closeKey();
        batch.endInBackground(&m_owner, [&](bool ok) {
            result = ok;
            doneOn = QThread::currentThreadId();
        });
        // The batch counts as ended as soon as the call returns, even if its save is still
        // running.
        EXPECT_FALSE(Registry::saveBatchOpen());
        // A batch begun now is the outermost: its end saves at once, after
        // the background save.
        {
            RegistrySaveBatch exit;
            ASSERT_TRUE(reg.openKey(kKey, true));
            reg.writeString("Exit", "2");
            reg.closeKey();
            EXPECT_TRUE(exit.end());
        }
        EXPECT_EQ(runChild({"read", kKey, "Exit"}), std::make_pair(0, QStringLiteral("2")));
        // The wait runs the event loop through which the callback arrives on this thread. It also
        // keeps the captured variables alive until then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    }
    EXPECT_TRUE(*result);
    // The save may run elsewhere, but its callback must come on the thread that asked for it.
    EXPECT_EQ(doneOn, QThread::currentThreadId());
    EXPECT_EQ(runChild({"read", kKey, "Started"}), std::make_pair(0, QStringLiteral("1")));

    // A failed save is reported, and its writes stay pending for the next.
    const QString folder = QFileInfo(Registry::storeFilePath()).absolutePath();
    const QString aside = folder + ".aside";
    Registry::takeStoreReport();
    // Emptied for the second part; with the old answer still in it, the next wait would end at
    // once.
    result.reset();
    {
        RegistrySaveBatch batch;
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeString("Pending", "3");
        reg.closeKey();
        // A file where the folder was: not even the lock file can be made.
        ASSERT_TRUE(QDir().rename(folder, aside));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        batch.endInBackground(&m_owner, [&](bool ok) { result = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    }
    EXPECT_FALSE(*result);
    EXPECT_FALSE(Registry::takeStoreReport().isEmpty());
    // The blocking file has to go before the folder can take its name back. The flush then saves
    // the write that was kept, with no key open and nothing written again.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    ASSERT_TRUE(Registry::flush());
    EXPECT_EQ(runChild({"read", kKey, "Pending"}), std::make_pair(0, QStringLiteral("3")));
}

TEST_F(RegistryTest, WritingWhatIsStoredLeavesTheFileAlone)
{
    // A save writes a new file beside the old one and puts it in its place, so the inode number
    // changes with each save, however close together they are. 0 stands for no file.
    const auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(Registry::storeFilePath()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("Text", "same");
    reg.writeDword("Number", 7);
    ASSERT_TRUE(reg.closeKey());
    const ino_t saved = inode();
    ASSERT_NE(saved, ino_t(0));

    ASSERT_TRUE(reg.openKey(kKey, true));
    // The name differs in case but means the same value, and the text is equal, so nothing has
    // changed.
    EXPECT_TRUE(reg.writeString("TEXT", "same"));
    EXPECT_TRUE(reg.writeDword("Number", 7));
    ASSERT_TRUE(reg.closeKey());
    EXPECT_EQ(inode(), saved); // not written again

    ASSERT_TRUE(reg.openKey(kKey, true));
    EXPECT_TRUE(reg.writeString("Text", "Same")); // a change, if only of case
    ASSERT_TRUE(reg.closeKey());
    EXPECT_NE(inode(), saved);
    EXPECT_EQ(runChild({"read", kKey, "Text"}), std::make_pair(0, QStringLiteral("Same")));
}

TEST_F(RegistryTest, KillingAProcessMidSaveLeavesAWholeFile)
{
    // The child is killed by the kernel inside its last save's write, after
    // exactly `cut` bytes of the new file: nothing depends on timing.
    struct Row {
        // saves is the number of whole saves before the fatal one, and so the generation that must
        // be found in the file.
        const char *name;
        int saves;
        qint64 cut; // negative: bytes before the end of the file
    };
    const Row rows[] = {
        {"before the first byte", 1, 0},
        {"halfway", 2, 50000},
        {"before the last byte", 3, -1},
    };
    // The text alone makes the file longer than 100000 bytes, so a cut at 50000 falls in its
    // middle.
    constexpr int kChars = 100000;
    const QString folder = configDir() + "/quillox";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QString::fromUtf8(QX_REGISTRY_CHILD),
                        {"churn", kKey, QString::number(kChars), QString::number(row.saves), QString::number(row.cut)});
            ASSERT_TRUE(child.waitForFinished(60000));
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            // The kernel sends SIGXFSZ to a process that writes past its file size limit. For a
            // child killed by a signal, QProcess gives the signal's number as the exit code on
            // Unix.
            EXPECT_EQ(child.exitCode(), SIGXFSZ);
            const QStringList printed = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            ASSERT_FALSE(printed.isEmpty());
            // The last line printed is the number of the last save that was completed.
            EXPECT_EQ(printed.last().toInt(), row.saves);

            // Its half-written file is left aside; the store holds the last whole save.
            EXPECT_FALSE(QDir(folder).entryList({"registry.json.tmp-*"}, QDir::Files).isEmpty());
            RegistryNode tree;
            QString why;
            ASSERT_TRUE(loadFileTree(tree, &why)) << why.toStdString();
            const RegistryNode *key = tree.find(splitRegistryPath(kKey));
            ASSERT_NE(key, nullptr);
            const RegistryValue *gen = key->value("Gen");
            const RegistryValue *blob = key->value("Blob");
            ASSERT_TRUE(gen && blob);
            EXPECT_EQ(gen->dword, uint32_t(row.saves));
            // The text repeats one letter chosen by the generation: 1 gives b, 2 gives c, 3 gives
            // d. Number and text must therefore come from the same save.
            EXPECT_EQ(blob->string, QString(kChars, QChar(u'a' + gen->dword % 26)));
        }();
    }

    // The next save clears what the killed instances left behind.
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeDword("After", 1);
    ASSERT_TRUE(reg.closeKey());
    EXPECT_TRUE(QDir(folder).entryList({"registry.json.tmp-*"}, QDir::Files).isEmpty());
    // Leftovers of a killed process are cleared silently; they do not count as damage.
    EXPECT_TRUE(Registry::takeStoreReport().isEmpty());
}

TEST_F(RegistryTest, ThreadsShareOneStore)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop variable changes while the thread runs.
        threads.emplace_back(QThread::create([t] {
            Registry reg;
            for (int i = 0; i < kEach; ++i) {
                // The key is often still open from the round before, so the leading backslash is
                // needed; without it the path would nest ever deeper.
                reg.openKey("\\Threads\\T" + QString::number(t), true);
                reg.writeDword("V" + QString::number(i), uint32_t(i));
                // Closes at 9, 19, 29, 39 and 49, so a thread saves while others have keys open
                // and writes pending.
                if (i % 10 == 9)
                    reg.closeKey();
            }
        }));
        threads.back()->start();
    }
    // The flush must come after the last write, so all threads are waited for first.
    for (auto &th : threads)
        th->wait();
    ASSERT_TRUE(Registry::flush());
    RegistryNode tree;
    ASSERT_TRUE(loadFileTree(tree));
    for (int t = 0; t < kThreads; ++t) {
        const RegistryNode *key = tree.find({"Threads", "T" + QString::number(t)});
        ASSERT_NE(key, nullptr);
        // Counted in the file: a value lost between threads would leave fewer than 50 names.
        EXPECT_EQ(key->valueNames().size(), kEach);
    }
}

TEST(RegistryTreeTest, ChangesReplayOverAnotherTree)
{
    RegistryNode mine;
    RegistryNode theirs;
    // The other side's state before the replay: K holds Other = 5, and Gone has a subkey.
    RegistryChange{RegistryChange::Kind::SetValue, {"K"}, "Other", RegistryValue::fromDword(5)}.applyTo(theirs);
    RegistryChange{RegistryChange::Kind::CreateKey, {"Gone", "Sub"}, {}, {}}.applyTo(theirs);
    // The names differ in case from those in the other tree and must still match. The last two
    // changes aim at keys that do not exist and must do nothing.
    const RegistryChange changes[] = {
        {RegistryChange::Kind::SetValue, {"k"}, "Mine", RegistryValue::fromString("x")},
        {RegistryChange::Kind::DeleteKey, {"GONE"}, {}, {}},
        {RegistryChange::Kind::DeleteValue, {"none"}, "x", {}},
        {RegistryChange::Kind::DeleteKey, {"none", "deeper"}, {}, {}},
    };
    for (const RegistryChange &c : changes) {
        // This tree starts empty, so the deletions meet nothing at all here and have to cope with
        // that.
        c.applyTo(mine);
        c.applyTo(theirs);
    }
    // K keeps its first spelling although the change says "k", Gone went with its subkey, and the
    // deletion under "none" created no such key.
    EXPECT_EQ(theirs.childNames(), QStringList{"K"});
    // Other was set before Mine, so the names are not listed in the order of writing.
    EXPECT_EQ(theirs.find({"K"})->valueNames(), (QStringList{"Mine", "Other"}));
    RegistryNode back;
    ASSERT_TRUE(registryTreeFromJson(registryTreeToJson(theirs), back, nullptr));
    // After the trip through JSON the value the replay did not touch is still there, and names
    // still ignore case.
    EXPECT_EQ(*back.find({"k"})->value("other"), RegistryValue::fromDword(5));
}
