/*
 * The update checks. The quick check asks the update server once per run
 * (at most every configured number of days) whether there is news, and
 * decides whether a full check is due. The full check sends this
 * installation's version and flags and obeys the reply's line protocol:
 * boxes to show, a page to open, the look of the next box, the out-of-date
 * flag and the announcement of a newer version (see autoupdateclass.h).
 *
 * Both run on the UI thread; the requests are asynchronous and their
 * answers arrive through the network manager's events.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;
class UpdateCheckState;

namespace qx::core::update {
inline constexpr const char16_t *kQuickCheckPath = u"/php/quickupdatecheck.php";
inline constexpr const char16_t *kFullCheckPath = u"/php/updatecheck.php3";
inline constexpr qint64 kQuickReplyBytes = 512;
inline constexpr int32_t kFullCheckDueDays = 14;

inline constexpr uint32_t kFlags4QuickChecks = 0x80000;
inline constexpr uint32_t kFlags5FreeUpdate = 0x2;
inline constexpr uint32_t kFlags5OutOfDate = 0x8;
inline constexpr uint32_t kEngineProgramFlags = 26000;
inline constexpr uint32_t kEngineCode1 = 0x800;

// Object names of the senders that add request flags 4 and 8, and of the
// batch wizard's About item (its window owns the failure box).
inline constexpr const char16_t *kHelpCheckVersion = u"HelpCheckVersion";
inline constexpr const char16_t *kHelpAboutPYX = u"HelpAboutPYX";
inline constexpr const char16_t *kBatchWizardAbout = u"BatchWizardHelpAbout";
} // namespace qx::core::update

// Day number of a local date: int(year * 365.24 + month * 30.44 + day + 0.5).
int32_t updateDayNumber(int year, int month, int day);
// Today's day number.
int32_t todayDayNumber();

// ---- the user's consent ----
// Whether the user has yet to say if the program may ask the update server
// on its own (the quick check and what follows from it).
bool updateChecksQuestionDue();
// The check box that asks it, shown in the first start's welcome box.
extern const char16_t *const kUpdateChecksConsent;
// Keeps the user's answer: allowed also turns the quick checks on.
void keepUpdateChecksAnswer(bool allowed);

// ---- quick check ----
// Asks the quick question when due and allowed by the user; then decides whether a full check is due
// (run-time flag kSuggestUpdateCheck).
void goQuickUpdateCheck();
// The reply's effects (only when it holds "::"), then checkAfterQuickUpdate.
void processQuickUpdateReply(const QString &text);
// Starts the silent full check when a free update was announced.
void checkAfterQuickUpdate();

// ---- full check ----
// Starts a full check; sender: the menu item (by object name) or null.
void checkForUpdates(QObject *sender, uint32_t callerFlags);
// The request address of the state's request flags (already completed with
// the always-sent bits).
QString updateCheckRequestUrl(const UpdateCheckState &state);
// Obeys the reply's lines with boxes owned by owner.
void processUpdateCheckReply(UpdateCheckState &state, QWidget *owner, const QStringList &lines);
// Frees the full check's client and timer, and the quick check's client.
void freeUpdateCheckClient();
// Whether a full check waits for its answer.
bool updateCheckRunning();

// Called after a full check's answer was obeyed (the main form refreshes its
// caption there); empty by default.
void setUpdateCheckAnsweredHook(std::function<void()> hook);
