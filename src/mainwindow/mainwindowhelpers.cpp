/*
 * Gives the main window's commands small helpers that keep no state between calls, apart from the
 * remembered engine answer on HTTPS. The window helpers return early when the widget is missing,
 * and PYXError goes through reportFunctionError, which hands the code back to its caller.
 * showAndActivateForm first widens its flags with expandShowFlags, then restores a minimised form
 * through setFormWindowState, so the shutdown test there covers that step too. Window states and
 * focus changes read that shutdown mark from the global program object.
 */
#include "mainwindow/mainwindowhelpers.h"

#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "engine_ids.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidgetItem>
#include <QWidget>

#include <optional>

using namespace qx::mainwindow::helpers;

int32_t reportFunctionError(int32_t code, const char16_t *function, const char16_t *text)
{
    try {
        QString content = QString::fromUtf16(kErrorContentStart);
        if (function)
            content += QString::fromUtf16(function);
        content += u"(): "_qs;
        if (text)
            content += QString::fromUtf16(text);
        const std::u16string c = content.toStdU16String();
        JyxTaskDialogMBW(nullptr, c.c_str(), kErrorTitle, JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground,
                         kErrorInstruction, nullptr);
    } catch (...) {
        // An error box must never become a second failure.
    }
    return code;
}

int32_t PYXError(int32_t code, const char16_t *function, int32_t kind)
{
    if (kind == 1)
        return reportFunctionError(code, function, kNullParameter);
    return reportFunctionError(code, u"PYXError", kErrorInError);
}

QWidget *getCommandOwnerWindow(QObject *sender, uint32_t flags, QWidget *mainWindow, QWidget *batchWizard,
                               QObject *batchWizardAboutItem)
{
    if (!(flags & kOwnerWanted))
        return nullptr;
    // A null sender must not count as a match: without the sender test it would equal a null About
    // item and return the wizard.
    if (batchWizard && sender && sender == batchWizardAboutItem)
        return batchWizard;
    return mainWindow;
}

bool setWindowTopmost(QWidget *window, bool on, bool show)
{
    if (!window)
        return true;
    // Read before the flag changes, because afterwards the window is hidden and isVisible() would
    // answer false.
    const bool wasVisible = window->isVisible();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window flag hides the window; put it back as it was.
    if (show || wasVisible)
        window->show();
    return true;
}

// Worked values: 0x1 becomes 0x6F, which restores the application and the form, shows it and
// brings it to the front. 0x81 becomes 0xAF, the same without kRestoreApplication; the mask 0x91
// also strips that bit when the caller passed it. kActivate is not added, yet kForeground makes
// showAndActivateForm activate the form anyway.
uint32_t expandShowFlags(uint32_t flags)
{
    using namespace ShowFlags;
    if (!(flags & kShorthand))
        return flags;
    if (flags & kKeepApplication)
        return (flags & 0x91) | 0x2E;
    return flags | 0x6E;
}

void showAndActivateForm(QWidget *form, uint32_t flags)
{
    using namespace ShowFlags;
    if (!form)
        return;
    flags = expandShowFlags(flags);
    if (flags & kRestoreApplication) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isMinimized())
                w->showNormal();
        }
    }
    if ((flags & kRestoreForm) && form->isMinimized())
        setFormWindowState(form, kWindowNormal);
    if (flags & kShow)
        form->show();
    if (flags & (kForeground | kBringToFront))
        form->raise();
    if (flags & (kForeground | kActivate))
        form->activateWindow();
}

int32_t setFormWindowState(QWidget *form, int32_t state)
{
    if (prg && prg->vol && prg->vol->shuttingDown)
        return 0;
    if (!form)
        return -1;
    switch (state) {
    case kWindowMaximised:
        form->showMaximized();
        break;
    case kWindowMinimised:
        form->showMinimized();
        break;
    case kWindowNormal:
        if (form->isMinimized() || form->isMaximized())
            form->showNormal();
        break;
    default:
        // Other values are taken as Qt window state bits, so 4 gives full screen. Unlike the show
        // calls above, this does not make a hidden form visible.
        form->setWindowState(Qt::WindowStates(state));
        break;
    }
    return 0;
}

int32_t setActiveControlSafely(QWidget *form, QWidget *control)
{
    if (!form || !control || !prg || !prg->vol || prg->vol->shuttingDown || QCoreApplication::closingDown())
        return 0;
    if (prg->vol->runFlags & volatileclass::kConstructingMainWindow)
        return 0;
    if (!control->isVisible() || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return 0;
    try {
        control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        return 0;
    }
    return 1;
}

void copyListItemThirdColumn(QString &text, const QTreeWidgetItem *item, uint32_t flags)
{
    if (!(flags & 1) || !item)
        return;
    // Too few columns empties text, while the early return above leaves the caller's old text in
    // place.
    text = item->columnCount() > 2 ? item->text(2) : QString();
}

QStringList listTextFilesSorted(const QString &pattern)
{
    const QFileInfo where(pattern);
    QDir folder = where.dir();
    QStringList names;
    const QFileInfoList entries =
        folder.entryInfoList(QStringList{where.fileName()}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir() || !name.endsWith(u".txt"_qs, Qt::CaseInsensitive))
            continue;
        // Drops the four characters of the ending, so "Notes.TXT" gives "Notes".
        names.append(name.left(name.size() - 4));
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

namespace {
// Empty means not asked yet; a stored false is an answer too and is not asked again.
std::optional<bool> g_sslAvailable;
} // namespace

bool areSslLibrariesAvailable()
{
    if (!g_sslAvailable) {
        if (!pyx.PYXGetInteger3EZ)
            return false; // no engine yet: ask again once it is bound
        g_sslAvailable = pyx.PYXGetInteger3EZ(qx::engine::id::kTlsAvailable) != 0;
    }
    return *g_sslAvailable;
}
