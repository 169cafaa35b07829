// The quick and full update checks and the signed update download against an
// HTTP server the test starts on 127.0.0.1 (plain http to the loopback
// address is allowed through the test seam only), with a signing key made by
// the test.
#include "core/autoupdateclass.h"
#include "core/globalconfigclass.h"
#include "core/interfaceclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "core/updatecheck.h"
#include "core/updatecheckstate.h"
#include "core/updatenetwork.h"
#include "http_test_server.h"
#include "platform/shellopen.h"
#include "qx_test.h"
#include "recording_responder.h"
#include "support/jyxregistryexw.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

using namespace qx::core::update;
using qxtest::HttpConnection;
using qxtest::HttpRequest;
using Route = std::function<void(const HttpRequest &, HttpConnection &)>;

// Without this flag an announced update is not even recorded, so the download tests set it before
// each check.
constexpr uint32_t kAuto = interfaceclass::kFlags5AutomaticUpdates;
// Limits each wait in these tests and is also how long the silent routes sleep. It is longer than
// the 15 second check time-out set in SetUp(), so such a route outlasts the check.
constexpr int kWaitMs = 30000;

// An Ed25519 key pair made for the test.
class TestKey {
public:
    // Each object generates its own key, so a second TestKey gives signatures that do not match
    // the public key stored in SetUp().
    TestKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {}
    QByteArray publicPem() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), m_key.get());
        char *data = nullptr;
        // The pointer leads into the BIO's own buffer, which is freed on return, so the bytes are
        // copied into the QByteArray first.
        const long n = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, int(n));
    }
    // Returns the raw signature bytes, not text, so the result may contain zeros and has to be
    // passed on with its length.
    std::string sign(const std::string &message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // An Ed25519 signature is always 64 bytes long.
        unsigned char sig[64];
        size_t len = sizeof sig;
        // The digest argument is null because Ed25519 does its own hashing. For the same reason
        // the message is signed in one call rather than in pieces.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char *>(message.data()), message.size());
        return std::string(reinterpret_cast<char *>(sig), len);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

// Runs the update code against a local server and records its effects. Status lines, opened
// addresses and started programs end up in lists, while the registry holds the server address and
// public key the checker reads. Tests register routes first, start a check and then wait on a
// condition, because answers arrive through the event loop.
class UpdateTest : public qxtest::QxTest {
public:
    void SetUp() override
    {
        QxTest::SetUp();
        m_program = std::make_unique<prgclass>(&prg);
        m_program->global.debugFlags |= GlobalConfigClass::kDebugLogOn;
        setLoopbackHttpAllowedForTests(true);
        // Generous, so a loaded machine never turns an answer into a time-out;
        // the test of the time-out itself shortens it.
        setCheckTimeoutForTests(15000);
        // Fixes the date, so the day numbers stored and compared by the quick check do not depend
        // on when the tests run.
        setTodayForTests(2026, 12, 14);
        setStatusRecorderForTests([this](const QString &text, uint32_t flags) { status.append({text, flags}); });
        // No browser is opened; the address is noted and reported as opened.
        qx::platform::setUrlOpenerForTests([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        // Nothing is launched. The program and its arguments are joined by blanks into one string,
        // which the tests compare whole.
        qx::platform::setProgramStarterForTests([this](const QString &program, const QStringList &args) {
            started << program + u' ' + args.join(u' ');
            return true;
        });
        m_server = std::make_unique<qxtest::HttpTestServer>([this](const HttpRequest &r, HttpConnection &c) {
            // The handler is copied under the lock and called after the lock is released. A route
            // that sleeps for 30 seconds would otherwise block route() and clearRoutes() in the
            // test.
            Route route;
            {
                std::lock_guard lock(m_routesMutex);
                // Routes are found by path without the query: "/files/a.run?token=1" is looked up
                // as "/files/a.run".
                const std::string path = r.target.substr(0, r.target.find('?'));
                if (auto it = m_routes.find(path); it != m_routes.end())
                    route = it->second;
            }
            if (route)
                route(r, c);
            else
                c.respond(404, "Not Found", {}, "missing");
        });
        ASSERT_TRUE(m_server->listening());
        // Has to wait until the server is listening, since its address is part of the setting.
        writeSetting(kServerValue, QString::fromStdString(m_server->url("")));
        writeSetting(kPublicKeyValue, QString::fromLatin1(key.publicPem()));
        // Starts with no flag set, so automatic updates are off until a test turns them on.
        prg->ifc->flags5 = 0;
    }
    void TearDown() override
    {
        // Ends a check that is still running, such as one left waiting for a sleeping route,
        // before the server and the program object go away.
        freeUpdateCheckClient();
        m_program->updateCheck->pendingUpdate.reset();
        m_server.reset();
        setLoopbackHttpAllowedForTests(false);
        setCheckTimeoutForTests(0);
        setInstallerLimitForTests(0);
        setTodayForTests(0, 0, 0);
        // The recorder, the opener and the starter hold a pointer to this fixture, so they are
        // replaced before it is destroyed.
        setStatusRecorderForTests({});
        qx::platform::setUrlOpenerForTests({});
        qx::platform::setProgramStarterForTests({});
        m_program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }

    // A failed ASSERT leaves this function alone; the calling test goes on.
    static void writeSetting(const char16_t *name, const QString &value)
    {
        JyxRegistryExW reg;
        ASSERT_TRUE(reg.openKey(QStringView(kSettingsKey), true));
        reg.writeString(QStringView(name), value);
        reg.closeKey();
    }
    void clearRoutes()
    {
        std::lock_guard lock(m_routesMutex);
        m_routes.clear();
    }
    // Replaces a handler already set for the path, which lets a test give the same address a new
    // answer in each row.
    void route(const std::string &path, Route r)
    {
        std::lock_guard lock(m_routesMutex);
        m_routes[path] = std::move(r);
    }
    void reply(const std::string &path, const std::string &body, int code = 200)
    {
        // The body is captured by value because the handler runs long after this call has
        // returned.
        route(path, [body, code](const HttpRequest &, HttpConnection &c) { c.respond(code, "X", {}, body); });
    }
    std::string url(const std::string &path) const { return m_server->url(path); }
    QStringList statusTexts() const
    {
        QStringList texts;
        for (const auto &s : status)
            texts << s.first;
        return texts;
    }
    bool statusSeen(const QString &text) const { return statusTexts().contains(text); }
    // Empty parts are skipped, so the newline that ends the log does not count as a line.
    QStringList logLines() const
    {
        return QString::fromUtf8(readFile(m_program->global.getTempDebugLogPath().toQString()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Compares paths without the query but returns the requests whole, so a test can find them by
    // path and then check the query.
    std::vector<HttpRequest> requestsTo(const std::string &path) const
    {
        std::vector<HttpRequest> out;
        for (const HttpRequest &r : m_server->requests()) {
            if (r.target.substr(0, r.target.find('?')) == path)
                out.push_back(r);
        }
        return out;
    }
    // Runs a full check and waits for it to end (answer or time-out).
    void fullCheck(uint32_t callerFlags = 64)
    {
        checkForUpdates(nullptr, callerFlags);
        // Waits for the check alone. A download that the reply sets off goes on afterwards and
        // needs a wait of its own.
        EXPECT_TRUE(QTest::qWaitFor([] { return !updateCheckRunning(); }, kWaitMs));
    }
    // The announced update the program currently remembers, or null if there is none.
    static AutoUpdateClass *record() { return prg->updateCheck->pendingUpdate.get(); }
    // Tells whether a downloaded installer is noted in the registry for a later start. A key that
    // cannot be opened counts as no.
    static bool storedUpdateValue()
    {
        JyxRegistryExW reg;
        const bool exists = reg.openKeyReadOnly(u"\\Software\\Brembly\\PYX Quillox v4") &&
                            reg.valueExists(u"AutoUpdateFilename");
        reg.closeKey();
        return exists;
    }

    TestKey key;
    // Each status text with its display flags, oldest first.
    QList<QPair<QString, uint32_t>> status;
    QStringList opened;
    QStringList started;
    std::unique_ptr<prgclass> m_program;

private:
    // Guards m_routes, which the test changes while the server's handler may be reading it.
    std::mutex m_routesMutex;
    std::map<std::string, Route> m_routes;
    // Declared after the mutex and the routes its handler uses, so it is destroyed before them.
    std::unique_ptr<qxtest::HttpTestServer> m_server;
};

// ---- quick check ----

TEST_F(UpdateTest, DayNumbers)
{
    // The number comes from average lengths, not from a calendar: 2026 * 365.24 + 12 * 30.44 + 14
    // + 0.5 = 740356.02, cut to 740356. Neighbouring dates are therefore not always one apart; 31
    // January and 1 February differ by 0.44 before the cut.
    EXPECT_EQ(updateDayNumber(2026, 12, 14), 740356);
    EXPECT_EQ(updateDayNumber(2000, 1, 1), int32_t(2000 * 365.24 + 30.44 + 1 + 0.5));
    EXPECT_EQ(todayDayNumber(), updateDayNumber(2026, 12, 14));
}

TEST_F(UpdateTest, TheQuickQuestionIsAskedWhenItsIntervalHasPassed)
{
    const int32_t d = todayDayNumber();
    constexpr int32_t kAllowed = interfaceclass::kUpdateChecksAllowed;
    struct Row {
        const char *name;
        // With today at 740356 and an interval of 7, a last check on 740350 is too recent and one
        // on 740349 is due. A last date 30 days ahead also counts as due, so a wrong clock cannot
        // put checks off for long.
        int32_t days;
        int32_t last;
        uint32_t runFlags;
        bool asks;
        int32_t answer = kAllowed;
    } rows[] = {
        {"six days ago", 7, d - 6, 0, false},
        {"seven days ago", 7, d - 7, 0, true},
        {"far in the future", 7, d + 30, 0, true},
        {"quiet run", 7, d - 7, volatileclass::kQuietRun, false},
        {"the user was not asked yet", 7, d - 7, 0, false, interfaceclass::kUpdateChecksNotAsked},
        {"the user said no", 7, d - 7, 0, false, interfaceclass::kUpdateChecksRefused},
    };
    for (const Row &r : rows) {
        // The log is the evidence for this row, so lines from the row before must be gone.
        QFile::remove(m_program->global.getTempDebugLogPath().toQString());
        prg->ifc->flags4 |= kFlags4QuickChecks;
        prg->ifc->updateChecksAnswer = r.answer;
        prg->ifc->quickUpdateCheckDays = r.days;
        prg->ifc->quickUpdateCheckLastDate = r.last;
        prg->vol->runFlags = r.runFlags;
        goQuickUpdateCheck();
        // Looks for the log line written ahead of the request, so the row need not wait for an
        // answer.
        EXPECT_EQ(logLines().contains(u"goQuickUpdateCheck(): about to make HTTP request"_qs), r.asks) << r.name;
        // Without a bound engine its day number is -1: a full check is due.
        EXPECT_TRUE(prg->vol->runFlags & volatileclass::kSuggestUpdateCheck) << r.name;
        // Drops a request that may still be under way before the next row starts.
        freeUpdateCheckClient();
    }
}

TEST_F(UpdateTest, TheUsersAnswerOnUpdateChecksIsKeptAndNotAskedAgain)
{
    for (const bool allowed : {true, false}) {
        // Back to the unasked state for the second pass, which would otherwise find the answer
        // kept by the first.
        prg->ifc->updateChecksAnswer = interfaceclass::kUpdateChecksNotAsked;
        prg->ifc->flags4 &= ~kFlags4QuickChecks;
        EXPECT_TRUE(updateChecksQuestionDue()) << allowed;
        keepUpdateChecksAnswer(allowed);
        EXPECT_EQ(prg->ifc->updateChecksAnswer,
            allowed ? interfaceclass::kUpdateChecksAllowed : interfaceclass::kUpdateChecksRefused);
        EXPECT_FALSE(updateChecksQuestionDue()) << allowed << ": an answer is not asked for again";
        // Allowing also turns the quick checks on, while refusing leaves them off.
        EXPECT_EQ(bool(prg->ifc->flags4 & kFlags4QuickChecks), allowed);
    }
    EXPECT_TRUE(requestsTo("/php/quickupdatecheck.php").empty()) << "the answer itself sends nothing";
}

TEST_F(UpdateTest, TheQuickAnswerShowsItsNoticeAndStoresTheDay)
{
    // The codes stand between colons and the notice follows the double colon, so this reply
    // carries B, BEEP and the text "Hello".
    reply("/php/quickupdatecheck.php", ":B:BEEP::Hello");
    prg->ifc->updateChecksAnswer = interfaceclass::kUpdateChecksAllowed;
    prg->ifc->flags4 |= kFlags4QuickChecks;
    // A last check on day zero is long past, so the interval does not hold the request back.
    prg->ifc->quickUpdateCheckLastDate = 0;
    goQuickUpdateCheck();
    ASSERT_TRUE(QTest::qWaitFor([this] { return statusSeen(u"Hello"_qs); }, kWaitMs));
    // BEEP adds 0x10 to the usual 0x68 of a quick notice.
    EXPECT_EQ(status.last().second, 0x68u | 0x10u);
    // Storing today's number is what starts the next interval.
    EXPECT_EQ(prg->ifc->quickUpdateCheckLastDate, todayDayNumber());
    const auto requests = requestsTo("/php/quickupdatecheck.php");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/php/quickupdatecheck.php?majorv=V170&minorv=170400&e=pro&r=0&f=0");
    EXPECT_EQ(requests[0].header("user-agent"), "PYX Quillox Update Check");
}

TEST_F(UpdateTest, QuickReplies)
{
    // Bit 0x2 marks a free update and 0x8 an outdated version. FREEUPDATEAVAIL sets both, so 0
    // becomes 0xA, and a reply without it clears 0x2. Where UPTODATE and OUTOFDATE both appear,
    // the second wins. MSGBOX raises the notice flags from 0x68 to 0xE8. A reply with no double
    // colon is ignored altogether: flags and date stay and no notice appears, whereas an empty
    // notice is still reported.
    struct Row {
        const char *name;
        QString text;
        uint32_t flags5Before;
        uint32_t flags5After;
        bool dayStored;
        QString notice;
        uint32_t noticeFlags;
    } rows[] = {
        {"no separator changes nothing", u"FREEUPDATEAVAIL"_qs, 0x8, 0x8, false, {}, 0},
        {"free update", u":FREEUPDATEAVAIL::Get it"_qs, 0, 0xA, true, u"Get it"_qs, 0x68},
        {"no free update clears its bit", u"::x"_qs, 0x2, 0, true, u"x"_qs, 0x68},
        {"up to date", u":UPTODATE::"_qs, 0x8, 0, true, u""_qs, 0x68},
        {"out of date wins", u":UPTODATE:OUTOFDATE::"_qs, 0, 0x8, true, u""_qs, 0x68},
        {"box", u":MSGBOX::News"_qs, 0, 0, true, u"News"_qs, 0xE8},
        {"BEEP holds the B", u":BEEP::n"_qs, 0, 0, true, u"n"_qs, 0x78},
        {"CODE1 alone does nothing", u":CODE1:MSGBOX::n"_qs, 0, 0, true, u"n"_qs, 0xE8},
    };
    for (const Row &r : rows) {
        status.clear();
        prg->ifc->flags5 = r.flags5Before;
        // A number that can never be today's, so an untouched date is told apart from a stored
        // one.
        prg->ifc->quickUpdateCheckLastDate = 5;
        // Called directly with the text, so these rows need neither server nor waiting.
        processQuickUpdateReply(r.text);
        EXPECT_EQ(prg->ifc->flags5, r.flags5After) << r.name;
        EXPECT_EQ(prg->ifc->quickUpdateCheckLastDate, r.dayStored ? todayDayNumber() : 5) << r.name;
        if (r.dayStored) {
            // Asserted because the next lines index the first entry.
            ASSERT_EQ(status.size(), 1) << r.name;
            EXPECT_EQ(status[0].first, r.notice) << r.name;
            EXPECT_EQ(status[0].second, r.noticeFlags) << r.name;
        } else {
            EXPECT_TRUE(status.isEmpty()) << r.name;
        }
    }
}

TEST_F(UpdateTest, AnAnnouncedFreeUpdateStartsASilentFullCheck)
{
    reply("/php/updatecheck.php3", "UPTODATE\n");
    // With automatic updates on, the announcement in the quick reply is enough to start the full
    // check without the user.
    prg->ifc->flags5 = kAuto;
    processQuickUpdateReply(u":FREEUPDATEAVAIL::Free!"_qs);
    // The check starts by itself, so the test waits for the request to arrive and after that for
    // the check to end.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !requestsTo("/php/updatecheck.php3").empty(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([] { return !updateCheckRunning(); }, kWaitMs));
    const std::string target = requestsTo("/php/updatecheck.php3")[0].target;
    // The flags add up to 32768 + 128 + 512 + 2048 + 65536 = 100992. The closing "&" keeps a
    // longer number with the same beginning from matching.
    EXPECT_NE(target.find("&flags=" + std::to_string(0x8000 | 0x80 | 0x200 | 0x800 | 0x10000) + "&"),
              std::string::npos)
        << target;
    // Silent: nothing before the request.
    EXPECT_FALSE(statusSeen(u"Checking for updates..."_qs));
}

// ---- full check ----

TEST_F(UpdateTest, TheFullCheckSendsVersionFlagsAndForce)
{
    // An empty body is a valid answer: the check completes and changes nothing.
    reply("/php/updatecheck.php3", "");
    fullCheck(67);
    const auto requests = requestsTo("/php/updatecheck.php3");
    ASSERT_EQ(requests.size(), 1u);
    // The caller's 67 is sent with three further bits: 67 + 128 + 512 + 2048 = 2755.
    EXPECT_EQ(requests[0].target,
              "/php/updatecheck.php3?version=17.0400&configversion=&flags=" + std::to_string(67 | 0x80 | 0x200 | 0x800) +
                  "&force=1");
    EXPECT_EQ(requests[0].header("user-agent"), "PYX Quillox Update Check");
    EXPECT_TRUE(statusSeen(u"Checking for updates..."_qs));
    EXPECT_TRUE(statusSeen(u"Update check complete."_qs));

    // A second start while one runs only says so.
    route("/php/updatecheck.php3", [](const HttpRequest &, HttpConnection &c) { c.sleepMs(kWaitMs); });
    checkForUpdates(nullptr, 64);
    // Issued while the first check still waits for its sleeping route. That check is left running,
    // and TearDown() ends it.
    checkForUpdates(nullptr, 64);
    EXPECT_EQ(status.last(), qMakePair(u"Already checking for updates."_qs, 0x38u));
}

// An array rather than a pointer, so that sizeof counts past the zero bytes inside it. The row
// that uses it subtracts one for the terminating zero.
const char kGarbage[] = "\x00\x01\xfe\xff=\r\r\n::OUTOFDATE \x7f\n\xc3(AU_VERSION=1\n";

TEST_F(UpdateTest, ReplyLines)
{
    // Each reply line is a command of its own and unknown lines are passed over. The command
    // before "=" is matched in any case, but OUTOFDATE must be in capitals. Answering No to a
    // question skips exactly the next line: OUTOFDATE has no effect and the error box after it
    // still appears. GOTOURL opens http and https addresses and ignores the other schemes listed
    // here.
    struct Row {
        const char *name;
        std::string body;
        // Answers for the question boxes, used in the order in which the boxes appear.
        QList<int32_t> answers;
        uint32_t flags5Before;
        uint32_t flags5After;
        QStringList boxContents;
        QStringList opened;
    } rows[] = {
        {"up to date", "UPTODATE\r\n", {}, 0x8, 0, {}, {}},
        {"out of date", "OUTOFDATE\n", {}, 0, 0x8, {}, {}},
        {"out of date in lower case is nothing", "outofdate\n", {}, 0, 0, {}, {}},
        {"info box in any case", "displayinfomessage=Hi\n", {}, 0, 0, {u"Hi"_qs}, {}},
        {"question No skips the next line",
         "DISPLAYQUESTIONMESSAGE=Go?\nOUTOFDATE\nDISPLAYERRORMESSAGE=shown\n", {JyxID::kNo}, 0, 0,
         {u"Go?"_qs, u"shown"_qs}, {}},
        {"question Yes goes on", "DISPLAYQUESTIONMESSAGE=Go?\nOUTOFDATE\n", {JyxID::kYes}, 0, 0x8, {u"Go?"_qs}, {}},
        {"web pages open", "GOTOURL=https://quillox.example/new\nGOTOURL=http://quillox.example/old\n", {}, 0, 0, {},
         {u"https://quillox.example/new"_qs, u"http://quillox.example/old"_qs}},
        {"other schemes never open",
         "GOTOURL=file:///etc/passwd\nGOTOURL=javascript:alert(1)\nGOTOURL=/usr/bin/xterm\nGOTOURL=smb://h/s\n", {}, 0,
         0, {}, {}},
        {"invalid UTF-8 is replaced", "DISPLAYINFOMESSAGE=a\xff\xfe" "b\n", {}, 0, 0, {u"a\uFFFD\uFFFDb"_qs}, {}},
        {"garbage is ignored", std::string(kGarbage, sizeof kGarbage - 1) + std::string(5000, '\0'), {}, 0, 0, {}, {}},
    };
    for (const Row &r : rows) {
        // A new responder for each row, so boxes and unused answers do not carry over.
        qxtest::RecordingResponder boxes;
        for (const int32_t a : r.answers)
            boxes.script(a);
        opened.clear();
        prg->ifc->flags5 = r.flags5Before;
        reply("/php/updatecheck.php3", r.body);
        fullCheck();
        EXPECT_EQ(prg->ifc->flags5, r.flags5After) << r.name;
        QStringList contents;
        for (const BoxDescription &b : boxes.boxes())
            contents << b.content;
        EXPECT_EQ(contents, r.boxContents) << r.name;
        EXPECT_EQ(opened, r.opened) << r.name;
    }
}

TEST_F(UpdateTest, BoxDescriptionLinesShapeTheNextBoxes)
{
    qxtest::RecordingResponder boxes;
    // Settings ending in ONCE shape the next box and are then forgotten, while the plain form
    // stays in force. The first box takes the one-time instruction and footer, the second falls
    // back to its defaults, and the third shows "Always".
    reply("/php/updatecheck.php3", "JYXTDINFOSETINSTRUCTIONONCE=First\\nline\n"
                                   "JYXTDINFOSETFOOTERINFOONCE=See https://quillox.example/news today\n"
                                   "DISPLAYINFOMESSAGE=one\n"
                                   "DISPLAYINFOMESSAGE=two\n"
                                   "JYXTDINFOSETINSTRUCTION=Always\n"
                                   "JYXTDUNKNOWN=x\n"
                                   "DISPLAYERRORMESSAGE=three\n");
    fullCheck();
    const QList<BoxDescription> seen = boxes.boxes();
    ASSERT_EQ(seen.size(), 3);
    // The reply holds a backslash followed by an n, which is turned into a real line break; a true
    // newline would have ended the command.
    EXPECT_EQ(seen[0].instruction, u"First\nline"_qs);
    EXPECT_EQ(seen[0].title, u"PYX Quillox: Update Check Information Message"_qs);
    // The bare address in the footer becomes a link, and the blank after it ends the address.
    EXPECT_EQ(seen[0].footer,
              u"See <a href=\"https://quillox.example/news\">https://quillox.example/news</a> today"_qs);
    EXPECT_TRUE(seen[0].hyperlinks);
    EXPECT_EQ(seen[1].instruction, u"Information..."_qs);
    EXPECT_TRUE(seen[1].footer.isEmpty());
    EXPECT_EQ(seen[2].instruction, u"Always"_qs);
    EXPECT_EQ(seen[2].icon, BoxIcon::Error);
}

TEST_F(UpdateTest, FailedAnswersEndInTheTimeOutBox)
{
    // Short enough to wait out in a test, and a multiple of the 500 ms used below to choose the
    // starting moment.
    constexpr int kTimeoutMs = 1500;
    setCheckTimeoutForTests(kTimeoutMs); // the other rows end in the same box, early or not
    struct Row {
        const char *name;
        Route route;
        bool waitsForTheTimeOut = false;
    } rows[] = {
        {"no answer", [](const HttpRequest &, HttpConnection &c) { c.sleepMs(kWaitMs); }, true},
        {"server error", [](const HttpRequest &, HttpConnection &c) { c.respond(500, "Oops", {}, "OUTOFDATE\n"); }},
        {"a reply of one megabyte",
         [](const HttpRequest &, HttpConnection &c) {
             // The commands in the oversized body would set the flag and open boxes if any part of
             // it were obeyed.
             std::string body;
             while (body.size() < 1024 * 1024)
                 body += "OUTOFDATE\nDISPLAYINFOMESSAGE=x\n";
             c.respond(200, "OK", {}, body);
         }},
        {"a redirect to a file",
         [](const HttpRequest &, HttpConnection &c) { c.respond(302, "Found", {{"Location", "file:///etc/passwd"}}); }},
        {"a redirect loop",
         [this](const HttpRequest &, HttpConnection &c) {
             // Sends the client back to the same address each time, so the check has to give up on
             // its own.
             c.respond(302, "Found", {{"Location", url("/php/updatecheck.php3")}});
         }},
    };
    for (const Row &r : rows) {
        qxtest::RecordingResponder boxes;
        route("/php/updatecheck.php3", r.route);
        if (r.waitsForTheTimeOut) {
            // Start where a coarse timer would round its end down to a
            // half second: up to 5% early.
            auto endPhase = [] { return (QDeadlineTimer::current().deadline() + kTimeoutMs) % 500; };
            // Leaves the planned end between 50 and 149 ms past a half second. An end rounded down
            // to the half second would then come at least about 50 ms early and fail the elapsed
            // time check.
            while (endPhase() < 50 || endPhase() >= 150)
                QThread::msleep(1);
        }
        QElapsedTimer clock;
        clock.start();
        // Started directly instead of through fullCheck(), because the wait here is for the box
        // that reports the failure.
        checkForUpdates(nullptr, 64);
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return boxes.count() > 0; }, kWaitMs)) << r.name;
        if (r.waitsForTheTimeOut) {
            EXPECT_GE(clock.elapsed(), kTimeoutMs) << r.name << ": the time-out never ends a check early";
        }
        EXPECT_EQ(boxes.last().title, u"Quillox: Update Check Failed"_qs) << r.name;
        EXPECT_TRUE(boxes.last().content.startsWith(u"Make sure Quillox has Internet access"_qs)) << r.name;
        EXPECT_EQ(boxes.count(), 1) << r.name << ": nothing of the reply was obeyed";
        EXPECT_FALSE(prg->ifc->flags5 & kFlags5OutOfDate) << r.name;
        EXPECT_FALSE(updateCheckRunning()) << r.name;
        // Compared exactly: a failed check is shown in red without the beep that a failed download
        // adds.
        EXPECT_EQ(status.last().second, kStatusRed) << r.name;
    }
}

TEST_F(UpdateTest, ARedirectOnTheSameServerIsFollowed)
{
    route("/php/updatecheck.php3", [this](const HttpRequest &, HttpConnection &c) {
        // The answer comes from another path of the same server, and its body is obeyed as if it
        // had come from the first address.
        c.respond(301, "Moved", {{"Location", url("/v2/check")}});
    });
    reply("/v2/check", "OUTOFDATE\n");
    fullCheck();
    EXPECT_TRUE(prg->ifc->flags5 & kFlags5OutOfDate);
}

// ---- announced updates, download and installation ----

class DownloadTest : public UpdateTest {
public:
    // Makes the next full check announce an installer. The default 170500 is newer than the
    // running 170400, so the update is offered.
    void announce(const std::string &path, int32_t version = 170500)
    {
        reply("/php/updatecheck.php3", "AU_DNLOADURL=" + url(path) + "\nAU_VERSION=" + std::to_string(version) +
                                           "\nAU_DESC=Faster checks\n");
    }
    // The signature is served at the installer's address with ".sig" added, which is where the
    // updater asks for it.
    void serveInstaller(const std::string &path, const std::string &bytes, const std::string &signature)
    {
        reply(path, bytes);
        reply(path + ".sig", signature);
    }
    // The signature an update server sends: over the version and the
    // installer's SHA-256 digest.
    static std::string statement(const std::string &bytes, int32_t version = 170500)
    {
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex();
        // The signed text has three lines: the title, "version 170500" and "sha256" with 64
        // hexadecimal digits. It must match the updater's own text byte for byte. As the version
        // is part of it, an older installer cannot pass under a newer number.
        return "PYX Quillox update\nversion " + std::to_string(version) + "\nsha256 " + digest.toStdString() + "\n";
    }
    std::string signedBy(const TestKey &signer, const std::string &bytes, int32_t version = 170500) const
    {
        return signer.sign(statement(bytes, version));
    }
    static QString installerPath(const QString &name) { return updateDownloadFolder() + u'/' + name; }
    // Compares beginnings, since some failure texts go on with details. It searches every status
    // recorded so far, so a loop has to clear the list between rows or an old entry would satisfy
    // it.
    bool waitForStatus(const QString &prefix)
    {
        return QTest::qWaitFor(
            [this, prefix] {
                return std::any_of(status.begin(), status.end(),
                                   [&prefix](const auto &s) { return s.first.startsWith(prefix); });
            },
            kWaitMs);
    }

    // The script lines and the padding make 3026 bytes, well above the limit of 1000 set in one of
    // the download rows.
    const std::string installer = std::string("#!/bin/sh\necho installing\n") + std::string(3000, 'x');
};

TEST_F(DownloadTest, ASignedInstallerIsDownloadedAndStarted)
{
    qxtest::RecordingResponder boxes;
    // Answers are used in order: the first accepts the offer, the second the installation once the
    // download has finished.
    boxes.script(JyxID::kYes); // download
    boxes.script(JyxID::kYes); // install
    prg->ifc->flags5 = kAuto;
    // The file name comes from the path alone. The query is sent to the server, while the fragment
    // after "#" is not.
    announce("/files/setup-17.05.run?token=1#part");
    serveInstaller("/files/setup-17.05.run", installer, signedBy(key, installer));
    fullCheck();
    // The check ends before the download does, so the started program is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !started.isEmpty(); }, kWaitMs));

    const QString file = installerPath(u"setup-17.05.run"_qs);
    EXPECT_EQ(started, QStringList{file + u" /SILENT /SUPPRESSMSGBOXES /LAUNCH=\"TRUE\""_qs});
    EXPECT_EQ(readFile(file), QByteArray::fromStdString(installer));
    // A downloaded file is not executable by itself, so the updater has to set the permission
    // before starting it.
    EXPECT_TRUE(QFile::permissions(file) & QFileDevice::ExeOwner);
    // The registry value stays after the installer has been started, so a later start can still
    // find the file and decide what to do with it.
    EXPECT_TRUE(storedUpdateValue());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, u"Update Available"_qs);
    EXPECT_EQ(boxes.boxes()[0].content, u"Faster checks"_qs);
    EXPECT_EQ(boxes.boxes()[0].verificationText, u"Disable automatic updates"_qs);
    EXPECT_EQ(boxes.boxes()[1].title, u"Download Complete"_qs);
    EXPECT_EQ(boxes.boxes()[1].instruction, u"The update has been downloaded. Update now?"_qs);
    EXPECT_TRUE(statusSeen(u"Software update downloaded."_qs));
    EXPECT_EQ(prg->ifc->flags5 & 0xA, 0xAu);
    const auto requests = requestsTo("/files/setup-17.05.run");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/files/setup-17.05.run?token=1");
    EXPECT_EQ(requests[0].header("user-agent"), "PYX Quillox Auto Updater");
}

TEST_F(DownloadTest, UntrustedOrBrokenDownloadsAreDeletedAndNeverStarted)
{
    struct Row {
        const char *name;
        // Registers the routes for this row. It gets the fixture as an argument because the
        // lambdas capture nothing.
        std::function<void(DownloadTest &)> serve;
        QString statusPrefix;
        // Largest installer size accepted in this row; zero is the value TearDown() uses to put
        // the usual limit back.
        qint64 limit = 0;
    } rows[] = {
        {"bad signature",
         [](DownloadTest &t) { t.serveInstaller("/f/setup.run", t.installer, t.key.sign("something else")); },
         u"The downloaded update was deleted because its signature could not be verified."_qs},
        {"signature of another key",
         [](DownloadTest &t) { t.serveInstaller("/f/setup.run", t.installer, t.signedBy(TestKey(), t.installer)); },
         u"The downloaded update was deleted because its signature could not be verified."_qs},
        {"signature of the installer's bytes alone",
         [](DownloadTest &t) { t.serveInstaller("/f/setup.run", t.installer, t.key.sign(t.installer)); },
         u"The downloaded update was deleted because its signature could not be verified."_qs},
        {"an older signed installer announced as new",
         [](DownloadTest &t) { t.serveInstaller("/f/setup.run", t.installer, t.signedBy(t.key, t.installer, 170300)); },
         u"The downloaded update was deleted because its signature could not be verified."_qs},
        {"another installer under this one's signature",
         [](DownloadTest &t) { t.serveInstaller("/f/setup.run", t.installer, t.signedBy(t.key, t.installer + "x")); },
         u"The downloaded update was deleted because its signature could not be verified."_qs},
        {"no signature", [](DownloadTest &t) { t.reply("/f/setup.run", t.installer); },
         u"Update download failed (HTTP status code 404)."_qs},
        {"installer missing", [](DownloadTest &t) { t.reply("/f/setup.run", "gone", 410); },
         u"Update download failed (HTTP status code 410)."_qs},
        {"truncated download",
         [](DownloadTest &t) {
             t.route("/f/setup.run", [](const HttpRequest &, HttpConnection &c) {
                 // Announces 100000 bytes, sends a few and closes the connection.
                 c.sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n#!/bin/sh\nrm -rf ");
                 c.close();
             });
             // This signs just the bytes that were sent. The status expected is the one for a
             // failed download, so the missing bytes must be noticed before any signature matters.
             t.reply("/f/setup.run.sig", t.key.sign("#!/bin/sh\nrm -rf "));
         },
         u"Update download failed"_qs},
        {"huge download",
         [](DownloadTest &t) { t.serveInstaller("/f/setup.run", t.installer, t.signedBy(t.key, t.installer)); },
         u"Update download failed"_qs, 1000},
        {"huge announced length",
         [](DownloadTest &t) {
             t.route("/f/setup.run", [](const HttpRequest &, HttpConnection &c) {
                 // Three bytes arrive and then nothing, so the failure has to come from the
                 // announced length and not from the amount received.
                 c.sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc");
                 c.sleepMs(kWaitMs);
             });
         },
         u"Update download failed"_qs},
        {"redirect to another scheme",
         [](DownloadTest &t) {
             t.route("/f/setup.run", [](const HttpRequest &, HttpConnection &c) {
                 c.respond(302, "Found", {{"Location", "ftp://127.0.0.1/setup.run"}});
             });
         },
         u"Update download failed"_qs},
    };
    for (const Row &r : rows) {
        qxtest::RecordingResponder boxes;
        // One answer is enough: the second box, which asks to install, must never appear.
        boxes.script(JyxID::kYes);
        status.clear();
        started.clear();
        setInstallerLimitForTests(r.limit);
        // Without this the signature route of an earlier row would still answer in the row that is
        // meant to have none.
        clearRoutes();
        prg->ifc->flags5 = kAuto;
        announce("/f/setup.run");
        r.serve(*this);
        fullCheck();
        EXPECT_TRUE(waitForStatus(r.statusPrefix)) << r.name << ": " << statusTexts().join(u" | ").toStdString();
        // Red with a beep marks a failed download.
        EXPECT_EQ(status.last().second, kStatusRed | kStatusBeep) << r.name;
        EXPECT_TRUE(started.isEmpty()) << r.name;
        // Neither the installer, nor its signature, nor the registry value may remain, or the next
        // start would offer a file that was rejected.
        EXPECT_FALSE(QFile::exists(installerPath(u"setup.run"_qs))) << r.name;
        EXPECT_FALSE(QFile::exists(installerPath(u"setup.run.sig"_qs))) << r.name;
        EXPECT_FALSE(storedUpdateValue()) << r.name;
        EXPECT_FALSE(updateDownloadInProgress()) << r.name;
        EXPECT_EQ(boxes.count(), 1) << r.name << ": only the offer was shown";
    }
}

TEST_F(DownloadTest, HostileFileNamesAreRefused)
{
    // Decoded, these names become "../../evil.run", "..", a name with a backslash, a name with a
    // line break and an empty name. None of them may be used as a file in the update folder.
    for (const std::string path : {"/f/..%2F..%2Fevil.run", "/f/%2E%2E", "/f/a%5Cb.run", "/f/x%0Ay.run", "/f/"}) {
        qxtest::RecordingResponder boxes;
        boxes.script(JyxID::kYes);
        prg->ifc->flags5 = kAuto;
        announce(path);
        fullCheck();
        EXPECT_EQ(boxes.count(), 1) << path;
        EXPECT_EQ(record(), nullptr) << path << ": the record was dropped";
        // The name is refused before anything is fetched, so the server must not have seen a
        // request for this path.
        EXPECT_TRUE(requestsTo(path.substr(0, path.find('?'))).empty()) << path;
    }
    EXPECT_TRUE(QDir(updateDownloadFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(DownloadTest, WhichAnnouncementsAreOffered)
{
    struct Row {
        const char *name;
        std::string body;
        uint32_t flags5;
        bool asked;
        // Whether the announcement is still remembered after the check. It is kept for the plain
        // http address although no offer is made, and dropped after the user declines.
        bool recordKept;
    } rows[] = {
        {"this version is dropped unasked", "AU_DNLOADURL=https://quillox.example/s.run\nAU_VERSION=170400\n", kAuto | 2,
         false, false},
        {"the next one is offered", "AU_DNLOADURL=https://quillox.example/s.run\nAU_VERSION=170401\n", kAuto, true,
         false},
        {"a plain http address gives no offer", "AU_DNLOADURL=http://quillox.example/s.run\nAU_VERSION=170500\n", kAuto,
         false, true},
        {"automatic updates off: no record", "AU_DNLOADURL=https://quillox.example/s.run\nAU_VERSION=170500\n", 0,
         false, false},
    };
    for (const Row &r : rows) {
        qxtest::RecordingResponder boxes;
        // Answers No with the verification box ticked, which also turns automatic updates off.
        boxes.script(JyxID::kNo, true);
        // A record kept by an earlier row would otherwise be mistaken for this row's.
        prg->updateCheck->pendingUpdate.reset();
        prg->ifc->flags5 = r.flags5;
        reply("/php/updatecheck.php3", r.body);
        fullCheck();
        EXPECT_EQ(boxes.count(), r.asked ? 1 : 0) << r.name;
        EXPECT_EQ(record() != nullptr, r.recordKept) << r.name;
        if (r.asked) {
            EXPECT_FALSE(prg->ifc->automaticUpdatesOn()) << r.name << ": the ticked box turned them off";
        }
        // The free update bit must not outlive the record: the first row starts with it set and
        // must end with it cleared.
        if (!record()) {
            EXPECT_FALSE(prg->ifc->flags5 & 2) << r.name;
        }
    }
}

TEST_F(DownloadTest, AWaitingUpdateIsOfferedAtStartAndCanBeDeleted)
{
    const QString file = installerPath(u"setup.run"_qs);
    // Writes the installer and its signature straight into the update folder, as a download in an
    // earlier run would have left them. Each row calls it again because some rows delete the
    // files.
    const auto place = [&](const std::string &signature) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(installer.data(), qint64(installer.size()));
        f.close();
        QFile s(file + u".sig"_qs);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(signature.data(), qint64(signature.size()));
    };
    const QString untrusted = u"The downloaded update was deleted because its signature could not be verified."_qs;
    const QString notNewer = u"The downloaded update was deleted because it is not newer than this version."_qs;
    struct Row {
        const char *name;
        std::string signature;
        // Besides Yes and No there is 100, the answer of the button "Delete Update".
        int32_t answer;
        bool startedIt;
        bool fileStays;
        int boxes;
        // Used as the announced version. The signatures in the last two rows are valid for theirs,
        // so those files are deleted for not being newer than 170400 and not for a bad signature.
        int32_t version = 170500;
        QString deletedStatus = {};
    } rows[] = {
        {"install", signedBy(key, installer), JyxID::kYes, true, true, 1},
        {"later", signedBy(key, installer), JyxID::kNo, false, true, 1},
        {"delete", signedBy(key, installer), 100, false, false, 1},
        {"untrusted is deleted unasked", key.sign("other"), JyxID::kYes, false, false, 0, 170500, untrusted},
        {"a signed one of this version is deleted unasked", signedBy(key, installer, 170400), JyxID::kYes, false,
         false, 0, 170400, notNewer},
        {"a signed older one is deleted unasked", signedBy(key, installer, 170300), JyxID::kYes, false, false, 0,
         170300, notNewer},
    };
    for (const Row &r : rows) {
        qxtest::RecordingResponder boxes;
        // The rows that expect no box leave this answer unused; their Yes shows that the file is
        // deleted without the user being asked.
        boxes.script(r.answer);
        started.clear();
        status.clear();
        place(r.signature);
        // Returns true just when the installer was started. Choosing "later" gives false but keeps
        // the file for the next start.
        EXPECT_EQ(installPendingUpdateAtStartup(file, r.version), r.startedIt) << r.name;
        if (!r.deletedStatus.isEmpty()) {
            EXPECT_TRUE(statusSeen(r.deletedStatus)) << r.name << ": " << statusTexts().join(u" | ").toStdString();
        }
        EXPECT_EQ(!started.isEmpty(), r.startedIt) << r.name;
        EXPECT_EQ(QFile::exists(file), r.fileStays) << r.name;
        // Asserted because boxes.last() below needs a recorded box.
        ASSERT_EQ(boxes.count(), r.boxes) << r.name;
        if (r.boxes) {
            const BoxDescription b = boxes.last();
            EXPECT_EQ(b.title, u"Update Now?"_qs) << r.name;
            EXPECT_EQ(b.instruction, u"A previously downloaded update is waiting to be installed. Install it now?"_qs);
            EXPECT_EQ(b.footer, u"Updating will require the program to exit so the update can be installed."_qs);
            EXPECT_EQ(b.buttons.first().caption, u"Delete Update"_qs) << r.name;
        }
    }
}

TEST_F(DownloadTest, ShutdownCancelsARunningDownload)
{
    qxtest::RecordingResponder boxes;
    boxes.script(JyxID::kYes);
    prg->ifc->flags5 = kAuto;
    announce("/f/slow.run");
    route("/f/slow.run", [](const HttpRequest &, HttpConnection &c) {
        // Sends 3 of the 1000 announced bytes and then stalls, which keeps the download open while
        // the test looks at it.
        c.sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nabc");
        c.sleepMs(kWaitMs);
    });
    fullCheck();
    ASSERT_TRUE(QTest::qWaitFor([] { return updateDownloadInProgress(); }, kWaitMs));
    // The one-second progress line names the received and announced sizes.
    EXPECT_TRUE(waitForStatus(u"Downloading software update (0.00/1.00 kB)."_qs))
        << statusTexts().join(u" | ").toStdString();
    // A running download blocks a new check, which is answered with a status and nothing else.
    checkForUpdates(nullptr, 64);
    EXPECT_EQ(status.last(), qMakePair(u"A software update is currently downloading."_qs, 0x38u));
    // Takes effect at once: the next two lines check without waiting that the download has ended
    // and that no partial file is left.
    cancelUpdateDownload();
    EXPECT_FALSE(updateDownloadInProgress());
    EXPECT_FALSE(QFile::exists(installerPath(u"slow.run"_qs)));
}

} // namespace
