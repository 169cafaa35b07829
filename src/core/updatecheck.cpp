/*
 * Asks the update server for news in two ways and acts on the answers. The quick check reads a
 * short "header::message" reply into status text and flags, and may lead on to a silent full
 * check. The full check sends the state's version and flags, then carries out the reply line by
 * line: boxes, pages to open, and the details of an announced update. One Session holds the
 * running requests and the time-out, and prg->updateCheckRunning keeps a second full check from
 * starting. A finished reply counts only while the Session still points to it.
 */
#include "core/updatecheck.h"

#include "core/autoupdateclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/interfaceclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/shutdown.h"
#include "core/productinfo.h"
#include "core/updatecheckstate.h"
#include "core/updatenetwork.h"
#include "engine_ids.h"
#include "netmodule/netmodule.h"
#include "platform/shellopen.h"
#include "support/proxysettings.h"
#include "support/urllinker.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdlib>

using namespace qx::core::update;
namespace id = qx::engine::id;

namespace {

constexpr const char16_t *kAlreadyChecking = u"Already checking for updates.";
constexpr const char16_t *kDownloadRunning = u"A software update is currently downloading.";
constexpr const char16_t *kChecking = u"Checking for updates...";
constexpr const char16_t *kCheckComplete = u"Update check complete.";
constexpr const char16_t *kFailedTitle = u"PYX Quillox: Update Check Failed";
constexpr const char16_t *kFailedInstruction = u"A problem occurred performing the update check.";
constexpr const char16_t *kFailedTail =
    u"\n\nplease try again later and/or check your network connection and proxy settings.";
constexpr const char16_t *kTimeoutText =
    u"Make sure Quillox has Internet access (check your firewall).\n\nIt is also possible that the update check "
    u"server may be down.";
constexpr const char16_t *kTimeoutTitle = u"Quillox: Update Check Failed";
constexpr const char16_t *kQuickLogLine = u"goQuickUpdateCheck(): about to make HTTP request";

constexpr uint32_t kStatusAlready = kStatusNavy | kStatusBeep | kStatusRemoveTags; // 0x38
constexpr uint32_t kStatusChecking = kStatusNavy | kStatusRemoveTags;             // 0x28
// The starting flags of the quick check's message; the BEEP and MSGBOX keys of the reply add
// theirs.
constexpr uint32_t kStatusQuickNotice = 0x68;

constexpr uint32_t kErrorBox = JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground;
constexpr uint32_t kInfoBox = JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground;
constexpr uint32_t kQuestionBox = JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground;

// The check's client and time-out (the main form kept them), and the quick
// check's client.
struct Session {
    // A QPointer turns null by itself when the reply is deleted, so the session never holds a
    // dangling pointer.
    QPointer<qx::net::Reply> client;
    std::unique_ptr<QTimer> timer;
    QPointer<qx::net::Reply> quickClient;
    std::function<void()> answeredHook;
};

// The one session of the process, built on first use.
Session &session()
{
    static Session s;
    return s;
}

QString q(const char16_t *text) { return QString::fromUtf16(text); }

void logLine(const char16_t *line)
{
    if (prg)
        prg->global.appendDebugLogLine(line);
}

void freeClient(QPointer<qx::net::Reply> &client)
{
    // The order matters: the session's pointer is cleared and the handlers removed before abort(),
    // so that an abort cannot run the finished handler for a request that was dropped.
    // deleteLater() puts the deletion off, in case the reply is still on the call stack.
    if (qx::net::Reply *reply = client) {
        client = nullptr;
        reply->clearHandlers();
        reply->abort();
        reply->deleteLater();
    }
}

// ---- quick check ----

void onQuickUpdateCheckDone(qx::net::Reply *reply)
{
    // Scheduled first so that every return below still frees the reply.
    reply->deleteLater();
    if (session().quickClient != reply)
        return;
    session().quickClient = nullptr;
    const int status = statusCode(reply);
    // A failed quick check stays silent. The date of the last check is not touched either, so the
    // next start may ask again.
    if (reply->failed() || status < 200 || status > 299)
        return;
    // Latin-1 turns each byte into one character, so cutting the reply at kQuickReplyBytes cannot
    // split a character.
    processQuickUpdateReply(QString::fromLatin1(reply->read(kQuickReplyBytes)));
}

void askQuickQuestion()
{
    const QString url = serverBase() + q(kQuickCheckPath) + u"?majorv=V170&minorv="_qs +
                        QString::number(productinfo::kVersionNumber) + u"&e="_qs +
                        QString::fromUtf16(productinfo::kEditionWord).trimmed().toLower() + u"&r=0&f=0"_qs;
    logLine(kQuickLogLine);
    // A quick check still under way is dropped, so at most one is open.
    freeClient(session().quickClient);
    qx::net::Reply *reply = startGet(QUrl(url), kCheckAgent, kMaxCheckReplyBytes);
    if (!reply)
        return;
    session().quickClient = reply;
    reply->onFinished = [reply] { onQuickUpdateCheckDone(reply); };
}

// ---- full check ----

QString encodeValue(const QString &text)
{
    // Blanks are left out of the encoding and then become "+", while a real plus sign is already
    // "%2B" by then. So "1.2 a+b" gives "1.2+a%2Bb".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ").replace(' ', '+'));
}

// For the batch wizard's sender, climbs the parents to the nearest window, so the box belongs to
// the wizard. Any other sender, or none, gets the main form.
QWidget *failureOwner(QObject *sender)
{
    if (sender && sender->objectName() == QStringView(kBatchWizardAbout)) {
        for (QObject *o = sender; o; o = o->parent()) {
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow())
                return w;
        }
    }
    return mainForm();
}

// Ends the check without telling the user; a caller that has something to report shows it itself.
void stopCheck()
{
    session().timer.reset();
    freeClient(session().client);
    if (prg)
        prg->updateCheckRunning = false;
}

void onUpdateCheckTimeout()
{
    // During shutdown no box may open, and the form that would own it may be going away.
    if (!prg || !prg->vol || prg->vol->shuttingDown || QCoreApplication::closingDown())
        return;
    // The check is stopped before the box opens. The box handles events while it waits, so a late
    // reply could otherwise be processed beneath it.
    stopCheck();
    JyxTaskDialogMBW(mainForm(), kTimeoutText, kTimeoutTitle, kErrorBox, kFailedInstruction, nullptr);
    setStatus(q(kTimeoutText), kStatusRed);
}

// Splits text into lines at CR LF, LF or CR.
QStringList splitLines(const QString &text)
{
    // CR LF stands first in the pattern so that it counts as one break. "A\r\nB\n" gives "A", "B"
    // and an empty end, which is removed. Empty lines in the middle stay, and an empty text gives
    // an empty list.
    static const QRegularExpression breaks(u"\r\n|\n|\r"_qs);
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void onUpdateCheckDone(qx::net::Reply *reply)
{
    reply->deleteLater();
    // A reply that was replaced or dropped in the meantime no longer matches the session and is
    // ignored.
    if (session().client != reply || !prg || !prg->updateCheck)
        return;
    session().client = nullptr;
    const int status = statusCode(reply);
    if (reply->failed() || status < 200 || status > 299) {
        // The time-out, still running, reports the failure.
        prg->updateCheckRunning = false;
        return;
    }
    // The reply's boxes take the focus and may outlast the focused widget. The QPointer shows at
    // the end whether it still exists.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // Stopped before any box opens; otherwise the time-out could report a failure while the user
    // reads the answer.
    session().timer.reset();
    setStatus(q(kCheckComplete), kStatusNavy);
    QWidget *owner = QApplication::activeWindow();
    const QByteArray body = reply->read(kMaxCheckReplyBytes);
    processUpdateCheckReply(*prg->updateCheck, owner, splitLines(QString::fromUtf8(body)));
    if (session().answeredHook)
        session().answeredHook();
    offerAnnouncedUpdate(*prg->updateCheck);
    // Cleared only after the boxes and the offer are done, so a check started from behind an open
    // box is turned away.
    prg->updateCheckRunning = false;
    if (focus)
        focus->setFocus();
}

// Starts the GET; false (after the failure box) when it cannot start.
bool startUpdateCheckRequest(const UpdateCheckState &state, QWidget *owner)
{
    const QUrl url(updateCheckRequestUrl(state));
    // An address that isAllowedUrl() rejects is reported just like a request that could not be
    // started.
    qx::net::Reply *reply = isAllowedUrl(url) ? startGet(url, kCheckAgent, kMaxCheckReplyBytes) : nullptr;
    if (!reply) {
        const QString text = u"Failed: 0 "_qs + q(kFailedTail);
        JyxTaskDialogMBW(owner, StrStoreW(text).getString(), kFailedTitle, kErrorBox, kFailedInstruction, nullptr);
        return false;
    }
    session().client = reply;
    reply->onFinished = [reply] { onUpdateCheckDone(reply); };
    return true;
}

// ---- reply lines ----

struct ReplyContext {
    // What carries over from line to line: the box settings in info, which later boxes use, and
    // whether the next line is to be skipped.
    UpdateCheckState &state;
    std::unique_ptr<JyxTDInfo> info;
    bool skipNext = false;
};

QString jyxtdText(QString value)
{
    // A reply line cannot hold a real line break, so the server writes a backslash and an "n" for
    // it.
    value.replace(u"\\n"_qs, u"\n"_qs);
    return value;
}

bool holdsMakerAddress(const QString &text)
{
    QString site = q(kMakerWebSite);
    // The scheme is cut off so that the address is found with http as well as https.
    site.remove(QRegularExpression(u"^https?://"_qs));
    return text.contains(u"http://"_qs + site) || text.contains(u"https://"_qs + site);
}

void setFooterOnce(JyxTDInfo &info, const QString &text)
{
    StrStoreW footer(text);
    uint32_t options = 1;
    // Text that already has a link is left alone, so that no link is put inside another.
    if (holdsMakerAddress(text) && !text.contains(u"<a href=", Qt::CaseInsensitive)) {
        convertURLsToLinks(footer, kLinkEscapeHref);
        options |= 2;
    }
    info.setFooterInformation(footer.getString(), options);
}

bool acceptsAutoUpdate(const ReplyContext &c)
{
    // The second test protects the callers, which use pendingUpdate without checking it. When this
    // is false, an AU_ line matches no branch and is ignored.
    return (c.state.requestFlags & UpdateCheckState::kRequestAcceptsAutoUpdate) && c.state.pendingUpdate;
}

void openAnnouncedPage(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty())
        qx::platform::openUrl(url);
}

void showBox(ReplyContext &c, QWidget *owner, const QString &text, const char16_t *title, uint32_t type,
             const char16_t *instruction, int32_t *answer = nullptr)
{
    const int32_t a =
        JyxTaskDialogMBW(owner, StrStoreW(text).getString(), title, type, instruction, c.info.get());
    if (answer)
        *answer = a;
}

// One line of the reply; the first matching key decides.
void processLine(ReplyContext &c, QWidget *&owner, const QString &line)
{
    // Matches the key at the start of the line in any case; caseKey needs the exact case. The
    // state words OUTOFDATE and UPTODATE must be the whole line. A line that matches nothing is
    // ignored.
    const auto key = [&line](const char16_t *k) { return line.startsWith(QStringView(k), Qt::CaseInsensitive); };
    const auto value = [&line](const char16_t *k) { return line.mid(QStringView(k).size()); };
    const auto caseKey = [&line](const char16_t *k) { return line.startsWith(QStringView(k)); };

    if (key(u"DISPLAYINFOMESSAGE=")) {
        showBox(c, owner, value(u"DISPLAYINFOMESSAGE="), u"PYX Quillox: Update Check Information Message", kInfoBox,
                u"Information...");
    } else if (key(u"DISPLAYERRORMESSAGE=")) {
        showBox(c, owner, value(u"DISPLAYERRORMESSAGE="), u"PYX Quillox: Update Check Error Message", kErrorBox,
                u"Error!");
    } else if (key(u"DISPLAYQUESTIONMESSAGE=")) {
        int32_t answer = 0;
        showBox(c, owner, value(u"DISPLAYQUESTIONMESSAGE="), u"PYX Quillox: Update Check Question", kQuestionBox,
                u"Question...", &answer);
        // Only No skips the following line. After a question such as "Open the page?", a GOTOURL
        // line is carried out unless the user answered No.
        c.skipNext = answer == JyxID::kNo;
    } else if (key(u"GOTOURL=")) {
        openAnnouncedPage(value(u"GOTOURL="));
    } else if (key(u"JYXTDINFORESET=TRUE")) {
        // Starts afresh with default box settings. owner is the caller's variable, so the boxes of
        // all later lines have no owner either.
        c.info = std::make_unique<JyxTDInfo>();
        owner = nullptr;
    } else if (key(u"JYXTDINFOSETDISPFLAGS=")) {
        bool ok = false;
        // A value that is not a decimal number leaves the flags as they are.
        const uint32_t flags = value(u"JYXTDINFOSETDISPFLAGS=").trimmed().toUInt(&ok, 10);
        if (ok)
            c.info->flags = flags;
    } else if (key(u"JYXTDINFOSETFOOTERINFOONCE=")) {
        setFooterOnce(*c.info, jyxtdText(value(u"JYXTDINFOSETFOOTERINFOONCE=")));
    } else if (key(u"JYXTDINFOSETFOOTERINFO=")) {
        c.info->setFooterInformation(StrStoreW(jyxtdText(value(u"JYXTDINFOSETFOOTERINFO="))).getString(), 0);
    } else if (key(u"JYXTDINFOSETFOOTERWARNINGONCE=")) {
        c.info->setFooterWarning(StrStoreW(jyxtdText(value(u"JYXTDINFOSETFOOTERWARNINGONCE="))).getString(), 1);
    } else if (key(u"JYXTDINFOSETFOOTERWARNING=")) {
        c.info->setFooterWarning(StrStoreW(jyxtdText(value(u"JYXTDINFOSETFOOTERWARNING="))).getString(), 0);
    } else if (key(u"JYXTDINFOSETINSTRUCTIONONCE=")) {
        c.info->instruction.setQString(jyxtdText(value(u"JYXTDINFOSETINSTRUCTIONONCE=")));
        c.info->flags |= JyxTDInfo::kInstructionOnce;
    } else if (key(u"JYXTDINFOSETINSTRUCTION=")) {
        c.info->instruction.setQString(jyxtdText(value(u"JYXTDINFOSETINSTRUCTION=")));
    } else if (key(u"JYXTDINFOSETEXPANDEDTEXTONCE=")) {
        c.info->setExpandedText(StrStoreW(jyxtdText(value(u"JYXTDINFOSETEXPANDEDTEXTONCE="))).getString(), 1);
    } else if (caseKey(u"JYXTD")) {
        // Keys of later versions.
    } else if (line == u"OUTOFDATE") {
        prg->ifc->flags5 |= kFlags5OutOfDate;
    } else if (line == u"UPTODATE") {
        prg->ifc->flags5 &= ~kFlags5OutOfDate;
    } else if (caseKey(u"AU_DNLOADURL=") && acceptsAutoUpdate(c)) {
        const QString url = value(u"AU_DNLOADURL=").trimmed();
        // An address that is not allowed is stored as empty, which also wipes one from an earlier
        // reply.
        c.state.pendingUpdate->downloadURL.setQString(isAllowedUrlText(url) ? url : QString());
    } else if (caseKey(u"AU_VERSION=") && acceptsAutoUpdate(c)) {
        bool ok = false;
        const int32_t version = value(u"AU_VERSION=").trimmed().toInt(&ok, 10);
        // An unreadable number becomes 0, so no version of an earlier reply is kept.
        c.state.pendingUpdate->version = ok ? version : 0;
    } else if (caseKey(u"AU_DESC=") && acceptsAutoUpdate(c)) {
        c.state.pendingUpdate->description.setQString(value(u"AU_DESC="));
    }
}

} // namespace

int32_t updateDayNumber(int year, int month, int day)
{
    // A rough day count using average year and month lengths, rounded to the nearest whole: 15
    // March 2024 gives 739245.76 + 91.32 + 15, so 739352. Distances are approximate: 28 February
    // 2023 gives 738969 and the next day 738973, a step of 4. Use it for intervals of days, not
    // for exact dates.
    return int32_t(std::floor(year * 365.24 + month * 30.44 + day + 0.5));
}

int32_t todayDayNumber()
{
    int y = 0, m = 0, d = 0;
    today(y, m, d);
    return updateDayNumber(y, m, d);
}

// True only while the question has not been answered; without settings it is false, so nothing is
// asked.
bool updateChecksQuestionDue()
{
    return prg && prg->ifc && prg->ifc->updateChecksAnswer == interfaceclass::kUpdateChecksNotAsked;
}

const char16_t *const kUpdateChecksConsent =
    u"Let Quillox &check for updates automatically (nothing is sent to its update server otherwise)";

void keepUpdateChecksAnswer(bool allowed)
{
    if (!prg || !prg->ifc)
        return;
    prg->ifc->updateChecksAnswer =
        allowed ? interfaceclass::kUpdateChecksAllowed : interfaceclass::kUpdateChecksRefused;
    // A refusal leaves the quick-check bit alone; goQuickUpdateCheck() looks at the answer as
    // well, so the bit by itself starts nothing.
    if (allowed)
        prg->ifc->flags4 |= kFlags4QuickChecks;
}

void goQuickUpdateCheck()
{
    if (!prg || !prg->ifc || !prg->vol)
        return;
    const int32_t d = todayDayNumber();
    const interfaceclass &ifc = *prg->ifc;
    const bool quiet = prg->vol->runFlags & volatileclass::kQuietRun;
    const bool allowed = ifc.updateChecksAnswer == interfaceclass::kUpdateChecksAllowed;
    // The distance counts in both directions, so a last date in the future, left by a wrong clock,
    // cannot hold the check off for good. With 7 days and a last check on 739352, day 739358 does
    // not ask and 739359 does. The 64-bit step keeps an odd stored date from overflowing.
    if (allowed && (ifc.flags4 & kFlags4QuickChecks) &&
        std::abs(int64_t(d) - ifc.quickUpdateCheckLastDate) >= ifc.quickUpdateCheckDays && !quiet)
        askQuickQuestion();
    // The engine is told on every call, whether or not a request went out.
    if (pyx.PYXSetInteger3)
        pyx.PYXSetInteger3(id::kQuickCheckDone, 1);
    const int32_t e = pyx.PYXGetInteger3EZ ? pyx.PYXGetInteger3EZ(id::kUpdateCheckDay) : -1;
    // A day after today counts as due, as does one too far away. This only marks that a full check
    // should be suggested; nothing is sent. Without the engine call the day is -1, far from any
    // real date.
    if (e > d || std::abs(int64_t(e) - d) >= kFullCheckDueDays)
        prg->vol->runFlags |= volatileclass::kSuggestUpdateCheck;
}

void processQuickUpdateReply(const QString &text)
{
    const qsizetype split = text.indexOf(u"::");
    if (split >= 0 && prg && prg->ifc) {
        // The header keeps the first colon of the "::", so its last key is closed like the others.
        // ":OUTOFDATE:BEEP::New build" splits at 15 into ":OUTOFDATE:BEEP:" and "New build".
        const QString header = text.left(split + 1);
        const QString message = text.mid(split + 2);
        uint32_t flags = kStatusQuickNotice;
        if (header.contains(u":B")) {
            const bool code1 = header.contains(u":CODE1:");
            // The engine flag follows the CODE1 key. It is read before it is cleared, so the
            // engine is not written to when nothing changes.
            if (code1 && pyx.PYXSetFlag2)
                pyx.PYXSetFlag2(kEngineProgramFlags, kEngineCode1, 1);
            else if (!code1 && pyx.PYXGetFlag2 && pyx.PYXSetFlag2 && pyx.PYXGetFlag2(kEngineProgramFlags, kEngineCode1))
                pyx.PYXSetFlag2(kEngineProgramFlags, kEngineCode1, 0);
            if (header.contains(u":BEEP:"))
                flags |= kStatusBeep;
        }
        if (header.contains(u":MSGBOX:"))
            flags |= kStatusNoticeBox;
        uint32_t &flags5 = prg->ifc->flags5;
        // A free update also means that the program is out of date. Its absence clears only the
        // free-update bit; the out-of-date bit waits for the UPTODATE key.
        if (header.contains(u":FREEUPDATEAVAIL:"))
            flags5 |= kFlags5FreeUpdate | kFlags5OutOfDate;
        else
            flags5 &= ~kFlags5FreeUpdate;
        if (header.contains(u":OUTOFDATE:"))
            flags5 |= kFlags5OutOfDate;
        else if (header.contains(u":UPTODATE:"))
            flags5 &= ~kFlags5OutOfDate;
        // The date moves on only for a reply holding "::"; any other text leaves the check due.
        prg->ifc->quickUpdateCheckLastDate = todayDayNumber();
        setStatus(message, flags);
    }
    // Runs even when the text could not be split, and then goes by the bits an earlier reply left.
    checkAfterQuickUpdate();
}

void checkAfterQuickUpdate()
{
    if (!prg || !prg->ifc || !prg->updateCheck)
        return;
    const uint32_t flags5 = prg->ifc->flags5;
    // Both bits are needed: the user's option for automatic updates and a free update announced by
    // the server.
    if (!(flags5 & interfaceclass::kFlags5AutomaticUpdates) || !(flags5 & kFlags5FreeUpdate))
        return;
    AutoUpdateClass *r = prg->updateCheck->pendingUpdate.get();
    // A pending update that passes its download check is ready to install, so asking the server
    // again would bring nothing.
    if (r && r->checkDownloadTrusted())
        return;
    checkForUpdates(nullptr, UpdateCheckState::kRequestSilent);
}

// Reads requestFlags and configurationVersion from the state, so checkForUpdates() has to set both
// first. The forced bit is sent twice, within flags and as force.
QString updateCheckRequestUrl(const UpdateCheckState &state)
{
    return serverBase() + q(kFullCheckPath) + u"?version="_qs + encodeValue(q(productinfo::kVersionText)) +
           u"&configversion="_qs + encodeValue(state.configurationVersion.toQString()) + u"&flags="_qs +
           QString::number(state.requestFlags) + u"&force="_qs +
           ((state.requestFlags & UpdateCheckState::kRequestForced) ? u"1"_qs : u"0"_qs);
}

void checkForUpdates(QObject *sender, uint32_t callerFlags)
{
    if (!prg || !prg->updateCheck || !prg->ifc)
        return;
    UpdateCheckState &state = *prg->updateCheck;
    const bool silent = callerFlags & UpdateCheckState::kRequestSilent;
    // A silent call that comes while a check or a download is under way ends without a message; a
    // user's call gets a status line and a beep.
    if (prg->updateCheckRunning) {
        if (!silent)
            setStatus(q(kAlreadyChecking), kStatusAlready);
        return;
    }
    AutoUpdateClass *r = state.pendingUpdate.get();
    if (r && r->downloading()) {
        if (!silent)
            setStatus(q(kDownloadRunning), kStatusAlready);
        return;
    }
    if (!silent) {
        r = state.pendingUpdate.get();
        // A download that is ready is installed instead of asking the server. If the installation
        // does not go ahead, the normal check follows.
        if (r && r->checkDownloadTrusted() && installDownloadedUpdate(kInstallFromUpdateCheck))
            return;
        setStatus(q(kChecking), kStatusChecking);
    }
    const int32_t config = configurationForUpdates();
    const char16_t *version = config >= 0 && pyx.PYXGetStringW ? pyx.PYXGetStringW(config, id::kCfgVersionText) : nullptr;
    state.configurationVersion.setQString(version ? QString::fromUtf16(version) : QString());
    QWidget *owner = failureOwner(sender);

    uint32_t flags = callerFlags | UpdateCheckState::kRequestAlways;
    if (sender && sender->objectName() == QStringView(kHelpCheckVersion))
        flags |= UpdateCheckState::kRequestFromCheckVersion;
    if (sender && sender->objectName() == QStringView(kHelpAboutPYX))
        flags |= UpdateCheckState::kRequestFromAbout;
    // Fetched again because the install attempt above may have replaced or freed the update.
    r = state.pendingUpdate.get();
    // Update details are accepted only when no checked download is waiting, so the reply cannot
    // overwrite one that is ready to install.
    if (prg->ifc->automaticUpdatesOn() && !(r && r->checkDownloadTrusted()))
        flags |= UpdateCheckState::kRequestAcceptsAutoUpdate;
    state.requestFlags = flags;

    prg->updateCheckRunning = true;
    freeClient(session().client);
    // Replaces a timer that a failed reply may have left running, so the old check cannot report a
    // time-out during this one.
    session().timer = std::make_unique<QTimer>();
    session().timer->setSingleShot(true);
    // A coarse timer may end the wait up to 5% early.
    session().timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(session().timer.get(), &QTimer::timeout, [] { onUpdateCheckTimeout(); });
    session().timer->start(checkTimeoutMs());
    // The failure box has been shown by then; stopCheck() removes the timer and clears the running
    // flag so that the next check can start.
    if (!startUpdateCheckRequest(state, owner))
        stopCheck();
}

void processUpdateCheckReply(UpdateCheckState &state, QWidget *owner, const QStringList &lines)
{
    // An empty reply is not noted in the engine as an answer.
    if (lines.isEmpty())
        return;
    if (pyx.PYXSetInteger3)
        pyx.PYXSetInteger3(id::kUpdateCheckNote, id::kUpdateCheckAnswered);
    ReplyContext c{state, std::make_unique<JyxTDInfo>(owner), false};
    // Created before the lines are read, because acceptsAutoUpdate() rejects the AU_ lines while
    // there is no update to fill.
    if ((state.requestFlags & UpdateCheckState::kRequestAcceptsAutoUpdate) && !state.pendingUpdate)
        state.pendingUpdate = std::make_unique<AutoUpdateClass>();
    for (const QString &line : lines) {
        // The skip covers one line, whatever it holds, and an empty line uses it up.
        if (c.skipNext) {
            c.skipNext = false;
            continue;
        }
        processLine(c, owner, line);
    }
}

// Unlike stopCheck(), this drops the quick check too, so no reply can arrive once the exit
// sequence has called it.
void freeUpdateCheckClient()
{
    session().timer.reset();
    freeClient(session().client);
    freeClient(session().quickClient);
    if (prg)
        prg->updateCheckRunning = false;
}

bool updateCheckRunning() { return prg && prg->updateCheckRunning; }

// The hook runs after the reply's lines and before the update is offered, not after a failure or
// time-out. An empty function turns it off.
void setUpdateCheckAnsweredHook(std::function<void()> hook) { session().answeredHook = std::move(hook); }

// The exit sequence's default update steps are the core's own.
void ExitSequenceHost::releaseUpdateChecks() { freeUpdateCheckClient(); }
// The leading "::" picks the free function; without it the method would call itself without end.
bool ExitSequenceHost::updateDownloadInProgress() const { return ::updateDownloadInProgress(); }
void ExitSequenceHost::cancelUpdateDownload() { ::cancelUpdateDownload(); }
