/*
 * Builds, shows and tears down the application's main window, and makes that one object the host
 * that the engine, the command queue, the document code and the exit sequence call back into.
 * construct() is the spine: it makes the widgets, registers the window as each port, applies
 * settings, binds commands, starts a timer and ends by loading the engine, which is also the step
 * that shows the window. After that the work is driven by events: event() and eventFilter() turn
 * focus, clicks, keys and activation into document actions. A close passes through closeEvent() to
 * the shared exit sequence, which may refuse it. Handlers that reach into the program's state test
 * running() first, because the destructor frees that state while the widgets still exist.
 */
#include "mainwindow/tpyxqeform.h"
#include "batch/windows/tbatchwizardform.h"
#include "mainwindow/batchwizard/batchwizardlink.h"

#include "core/commandqueue.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/windows/splashwindow.h"
#include "core/windows/windowcontrol.h"
#include "core/windows/windowplacement.h"
#include "core/spelling/enginespelling.h"
#include "documents/editor/editdocument.h"
#include "documents/documentssetup.h"
#include "documents/printing/printsetup.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/editing/editingcommands.h"
#include "mainwindow/external/externalprograms.h"
#include "mainwindow/iconprefetch.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/navigation/navigationcommands.h"
#include "mainwindow/messageoptions/messageoptions.h"
#include "mainwindow/options/engineoptions.h"
#include "mainwindow/options/loggingcommands.h"
#include "mainwindow/printing/printcommands.h"
#include "mainwindow/search/searchcommands.h"
#include "mainwindow/bookmarks/bookmarkcommands.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/shell/shellpanes.h"
#include "mainwindow/programinfo.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tools/tagcommands.h"
#include "mainwindow/updatecommands.h"
#include "mainwindow/validation/validationcommands.h"
#include "mainwindow/web/openfromwebcommand.h"
#include "platform/heapwarmer.h"
#include "platform/registry.h"
#include "support/jyxexception.h"
#include "tools/flashlineclass.h"
#include "tools/insertertoolbars.h"
#include "tools/tdragdropform.h"
#include "tools/tjyxtipform.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <Qsci/qsciscintilla.h>

TPYXQEForm *PYXQEForm = nullptr;

namespace {

// 3 shifted left by 20 is 3,145,728 bytes, or 3 MiB.
constexpr size_t kBuildHeapBytes = 3u << 20;

// Maps a colour to the status bar's few text flags by exact comparison. Pure red gives kRed, but
// QColor(200, 0, 0) matches no named colour and falls through to kNavy. Black and an invalid
// colour both give 0.
uint32_t flagsForColour(const QColor &colour)
{
    if (colour == QColor(Qt::red))
        return StatusBarMessages::kRed;
    if (colour == QColor(Qt::darkGreen) || colour == QColor(Qt::green))
        return StatusBarMessages::kGreen;
    if (colour.isValid() && colour != QColor(Qt::black))
        return StatusBarMessages::kNavy;
    return 0;
}

} // namespace

TPYXQEForm::TPYXQEForm(QWidget *owner) : QMainWindow(owner)
{
    PYXQEForm = this;
    setObjectName(u"PYXQEForm"_qs);
    setWindowTitle(QString::fromUtf16(kInitialCaption));
}

TPYXQEForm::~TPYXQEForm()
{
    // The construction showed the splash and the first idle pass closes
    // it; a window gone before that pass takes it along.
    closeSplash();
    clipboard.leaveChain();
    // A tips window may point into the settings freed below.
    destroyTipWindow();
    // The tab records point into this window's widgets.
    tabInfoList().clear();
    // Each port is withdrawn only if it still refers to this window, so an object registered in
    // its place since then stays registered.
    if (engineHost() == this)
        setEngineHost(nullptr);
    if (&documentsPort() == this)
        setDocumentsPort(nullptr);
    if (commandQueuePort() == this)
        setCommandQueuePort(nullptr);
    if (prg && prg->vol && prg->vol->mainWindowPort() == this)
        prg->vol->setMainWindowPort(nullptr);
    // QsciDocument is not a QObject, so no parent deletes it and it has to be freed by hand. The
    // views themselves go later, when the base class destroys the child widgets.
    delete MasterEditDocument;
    freePrintObjects();
    // The configuration, state and option objects die with the main window.
    if (prg)
        prg->freeMembers();
    if (PYXQEForm == this)
        PYXQEForm = nullptr;
}

// The order of the steps matters: later ones use widgets and pointers that earlier ones create. A
// false return comes from the engine load at the very end, so by then the ports, commands and
// timers are already set up and the caller holds a complete but hidden window.
bool TPYXQEForm::construct()
{
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    busy.setBusyCursor();
    volatileclass &vol = *prg->vol;
    vol.runFlags |= volatileclass::kConstructingMainWindow;
    // This has to stay ahead of buildMenus(), the first step that allocates the form's parts.
    // Released later, the block would no longer serve those allocations.
    m_buildMemory.reset();
    // The menus and their commands need no font, so they are made while the
    // system's font list is still being read (StartupPrefetch); like every
    // component of the form, they exist before the splash shows.
    buildMenus();
    showSplash();
    setSplashStatus(u"Entering main form constructor...");
    buildLayout();
    setupResultsWindow();
    installDocumentsHooks();
    flashLines = new FlashLineList(this);
    // Reads the tab bars, panels and editor views, which are null until the layout has been built.
    makeTabInfos();
    setupDocumentTabs();
    fillAutoEndTagNames(vol.autoEndTagNames);
    // From these four registrations on, code that goes through a port reaches this window,
    // although construct() has not finished. Anything a port method needs must therefore exist by
    // now or be checked for null, as setStatusBarText() does with m_status.
    vol.setMainWindowPort(this);
    setDocumentsPort(this);
    setCommandQueuePort(this);
    setEngineHost(this);
    EngineCallbacks callbacks;
    callbacks.spelling = &engineSpellCallback;
    callbacks.dictionary = &engineDictionaryNameCallback;
    setEngineCallbacks(callbacks);
    setSplashStatus(u"Initializing editors and other controls...");
    applyStoredSettings();
    setSplashStatus(u"Initializing syntax parsers...");
    loadParserSchemes();
    setSplashStatus(u"Initializing other properties...");
    bindCommands();
    buildInserters();
    setupViews();
    setupSpellingAndHelp();
    setSplashStatus(u"Updating menus...");
    loadRecentLists();
    setAcceptDrops(true);
    clipboard.update();
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse release on these two
    // labels instead.
    for (QLabel *label : {DocLocationStatusBarLabel, EditorStatusBarInsOvrLabel})
        label->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_qs);
    Timer1->setInterval(kTimer1IntervalMs);
    // Polls for a quit request every 2000 ms, so a request is noticed even while no idle pass
    // runs. The running() test comes first because it also protects the access to prg->vol.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (running() && (prg->vol->runFlags & volatileclass::kQuitRequested))
            closeForQuit();
    });
    Timer1->start();
    FiveMinuteTimer = new QTimer(this);
    FiveMinuteTimer->setObjectName(u"FiveMinuteTimer"_qs);
    // 300,000 ms is five minutes. Unlike Timer1, this timer is not started in this method.
    FiveMinuteTimer->setInterval(300000);
    // The window is not shown until loadEngine(), so full screen and the start-up tips are queued
    // as commands here rather than carried out at once.
    if (prg->ifc->flags1 & interfaceclass::kFlags1FullScreen)
        vol.queueCommand(u"-IFACETIPFLAGFULLSCREEN"_qs, volatileclass::kQueueOnce);
    // Cleared before loadEngine() shows the window. event() ignores activations while the flag is
    // set, so the first activation would otherwise skip the check for files changed on disk.
    vol.runFlags &= ~volatileclass::kConstructingMainWindow;
    if ((prg->ifc->tipFlags & TJyxTipForm::kStartupTipsBit) && !(vol.runFlags & volatileclass::kQuietRun))
        vol.queueCommand(QString::fromUtf16(commandqueue::kShowStartupTips), volatileclass::kQueueOnce);
    armIdleTime();
    // The toolbars' icons, drawn meanwhile, are there for the first paint.
    m_iconPrefetch->deliver();
    return loadEngine();
}

namespace {

// Names each object under `parent` in the order findChild searches: a
// level's children before their descendants; the first of a name stays.
void indexChildren(const QObject &parent, QHash<QString, QPointer<QObject>> &index)
{
    const QObjectList &children = parent.children();
    for (QObject *child : children) {
        const QString name = child->objectName();
        if (!name.isEmpty() && !index.contains(name))
            index.insert(name, child);
    }
    // The recursion waits until the whole level has been recorded. If a toolbar contains an object
    // named "Save" and its parent also has a direct child named "Save", the direct child is the
    // one indexed, whichever was created first.
    for (const QObject *child : children)
        indexChildren(*child, index);
}

QObject *liveChild(const QHash<QString, QPointer<QObject>> &index, const QString &name)
{
    // There are three ways to miss: the name was never indexed, the object has been destroyed (its
    // QPointer is then null), or it was renamed after indexing. All three return null, which makes
    // indexedChild() rebuild the index.
    const auto found = index.constFind(name);
    if (found == index.constEnd() || !*found || (*found)->objectName() != name)
        return nullptr;
    return *found;
}

} // namespace

// A hit costs one hash lookup, a miss a walk over the whole object tree. Asking for a name that no
// object carries therefore repeats the full walk on every call. The index is mutable so that this
// can stay const.
QObject *TPYXQEForm::indexedChild(const QString &name) const
{
    if (QObject *known = liveChild(m_namedChildren, name))
        return known;
    m_namedChildren.clear();
    indexChildren(*this, m_namedChildren);
    return liveChild(m_namedChildren, name);
}

std::unique_ptr<qx::platform::HeapWarmer> TPYXQEForm::warmBuildMemory()
{
    // The widgets take megabytes of fresh heap, whose first writes fault page
    // by page; a block warmed while the start-up reads its settings serves
    // them instead.
    return std::make_unique<qx::platform::HeapWarmer>(kBuildHeapBytes);
}

void TPYXQEForm::takeBuildMemory(std::unique_ptr<qx::platform::HeapWarmer> block)
{
    m_buildMemory = std::move(block);
}

void TPYXQEForm::holdSavesUntilIdle(std::unique_ptr<qx::platform::RegistrySaveBatch> saves)
{
    m_startupSaves = std::move(saves);
}

bool TPYXQEForm::loadEngine()
{
    volatileclass &vol = *prg->vol;
    // Calling winId() makes Qt create the native window if there is none yet, so the engine can be
    // given a handle before anything is shown. A library that is already loaded is kept and the
    // loader is not called.
    if (!vol.engineLibrary.isLoaded() && loadEngineLibrary(vol, intptr_t(winId())) < 0)
        return false;
    if (!vol.engineLibrary.isLoaded())
        throw JyxException(std::u16string_view(kEngineMissingText));
    pyx.PYXSetInteger3(qx::engine::id::kApplicationWindow, int32_t(winId()));
    // The stored maximised state wins over a minimised start: with both flags set, the window
    // opens maximised.
    if (prg->ifc->flags1 & interfaceclass::kFlags1Maximised)
        showMaximized();
    else if (vol.runFlags & volatileclass::kStartMinimised)
        showMinimized();
    else
        show();
    // Has to follow the show calls, since it gives up on a window that is not visible.
    warmBackingStoreMemory();
    return true;
}

void TPYXQEForm::warmBackingStoreMemory()
{
    // The first paint allocates the window's backing store; warming that
    // much heap until then spares the paint a page fault per page.
    constexpr size_t kSlack = 64 * 1024; // for what the expose allocates first
    constexpr size_t kMostPixels = 3840 * 2160; // past a 4K screen, too much to hold for one paint
    QWindow *window = QWidget::windowHandle();
    if (!window || !isVisible() || isMinimized())
        return;
    const qreal ratio = devicePixelRatioF();
    // width() and height() are in logical units, so they are scaled to device pixels and rounded
    // up. A 1920 by 1080 window at ratio 1.5 gives 2880 * 1620 = 4,665,600 pixels. At 4 bytes each
    // plus the 65,536 of slack, that is 18,727,936 bytes.
    const auto pixels = size_t(std::ceil(width() * ratio)) * size_t(std::ceil(height() * ratio));
    if (pixels > kMostPixels)
        return;
    m_paintMemory = std::make_unique<qx::platform::HeapWarmer>(pixels * 4 + kSlack);
    // Expose events go to the QWindow, not to the widget, so the filter is installed there.
    // eventFilter() removes it and frees the block at the first expose.
    window->installEventFilter(this);
}

void TPYXQEForm::bindCommands()
{
    const CommandBinding bindings[] = {
        {cmd::FileExit, [this] { close(); }},
        {cmd::CopyProgramInfoToClipboard, [this] { copyProgramInfoToClipboard(); }},
        {cmd::ViewRefreshMainWindow, [this] { repaint(); }},
    };
    m_commands.bind(bindings);
    bindResultsCommands();
    bindOpenFromWebCommand(*this);
    bindUpdateCommands(*this);
    bindDocumentCommands();
    bindLinkCommands();
    bindToolCommands();
    bindDragDropCommands();
    bindEditorOptionsCommands();
    bindBatchWizardCommands();
    bindPrintCommands(*this);
    bindBookmarkCommands(*this);
    qx::editing::bindEditingCommands(*this);
    bindNavigationCommands(*this);
    bindTagCommands(*this);
    bindMessageOptionCommands(*this);
    bindEngineOptionCommands(*this);
    bindLoggingCommands(*this);
    // These three are made here, not in the layout step. searchCommands(), webBrowserPanel() and
    // shellPanes() dereference the pointers unchecked, so nothing may call those before this
    // point.
    m_search = new SearchCommands(*this);
    m_search->bind();
    m_browser = new WebBrowserPanel(*this);
    m_shell = new ShellPanes(*this);
}

// The leading :: selects the free function of the same name; without it the method would call
// itself without end.
void TPYXQEForm::savePrinterOptions()
{
    ::savePrinterOptions();
}

bool TPYXQEForm::running() const
{
    // The pointers are tested in order before use, so the guard also answers false when the
    // program object or its state does not exist. closingDown() covers the time in which the
    // application object is being destroyed.
    return prg && prg->vol && !prg->vol->shuttingDown && !QCoreApplication::closingDown();
}

// ---- status bar, caption, boxes ----

int TPYXQEForm::setStatusBarText(const QString &text, uint32_t flags)
{
    return m_status ? m_status->setStatusBarText(text, flags) : StatusBarMessages::kDropped;
}

void TPYXQEForm::setStatusText(const QString &text, const QColor &colour)
{
    setStatusBarText(text, flagsForColour(colour));
}

void TPYXQEForm::setStatusText(const QString &text, uint32_t flags) { setStatusBarText(text, flags); }

void TPYXQEForm::clearStatusText(const QString &text)
{
    if (m_status)
        m_status->clearIfShowing(text);
}

void TPYXQEForm::closeTipsWindow() { destroyTipWindow(); }

void TPYXQEForm::showErrorBox(const QString &title, const QString &instruction, const QString &content)
{
    // The named copies keep the UTF-16 buffers alive for the whole call. Note the box's argument
    // order: content first, then title, with the instruction after the style.
    const std::u16string t = title.toStdU16String();
    const std::u16string i = instruction.toStdU16String();
    const std::u16string c = content.toStdU16String();
    JyxTaskDialogMBW(this, c.c_str(), t.c_str(), JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground, i.c_str(),
                     nullptr);
}

QString TPYXQEForm::buildCaption()
{
    const bool outOfDate = prg && prg->ifc && (prg->ifc->flags5 & interfaceclass::kFlags5ClearedOnFirstRun);
    std::optional<CaptionDocument> document;
    // With no running program or no open tab, the optional stays empty and the caption is built
    // without a document. getCurrentFileInfo() may select the first tab as a side effect, so
    // building a caption is not purely a read.
    if (running()) {
        if (fileinfoclass *doc = getCurrentFileInfo()) {
            document.emplace();
            // The path, "[Untitled]" or the URL of a document from the web.
            document->name = doc->getString(0x200).toQString();
            // The browser's source document before its first page.
            if (document->name.isEmpty() && (doc->flags & fileinfoclass::kBrowserSource))
                document->name = doc->getString(0x110).toQString();
            document->modified = doc->isModified();
            document->readOnly = doc->document && doc->document->isReadOnly();
        }
    }
    const QString text = buildCaptionText(document, !running(), outOfDate);
    captionText.setQString(text);
    // The application's title (the window's on this platform) follows.
    if (running())
        qApp->setProperty("title", text);
    return text;
}

int TPYXQEForm::refreshCaption(uint32_t flags)
{
    if (flags & 2)
        return 1;
    setWindowTitle(buildCaption());
    return 1;
}

int TPYXQEForm::showMessageBox(const QString &text, const QString &title, uint32_t flags,
                               const QString &instruction)
{
    return showMessageBox(text, title, flags, instruction, QString());
}

int TPYXQEForm::showMessageBox(const QString &content, const QString &title, uint32_t flags,
                               const QString &instruction, const QString &description)
{
    const QString boxTitle = title.isEmpty() ? QString::fromUtf16(kMessageBoxTitle) : title;
    // The status text is set before the box opens, so it can be seen while the box waits. An empty
    // content falls back to the instruction.
    if (!(flags & 0x100))
        setStatusBarText(content.isEmpty() ? instruction : content, (flags & 1) ? StatusBarMessages::kRed : 0);
    // Wins over the question flag: a caller passing 4 together with 0x200 gets 0, not a button.
    if (flags & 0x200)
        return 0;
    uint32_t style = JyxMB::kSetForeground;
    // For a question, flags 1 and 2 do not affect the icon: 5 (4 + 1) gives red status text but a
    // question mark in the box. Only 8 changes it, to a warning.
    if (flags & 4) {
        style |= JyxMB::kYesNo | ((flags & 8) ? JyxMB::kIconWarning : JyxMB::kIconQuestion);
    } else {
        if (flags & 2)
            style |= JyxMB::kIconInformation;
        else if (flags & 1)
            style |= JyxMB::kIconError;
        if (flags & 8)
            style |= JyxMB::kIconWarning;
    }
    // The description goes to the box's footer.
    JyxTDInfo info;
    // Declared out here so that the buffer handed to the footer outlives the box call below.
    const std::u16string d = description.toStdU16String();
    if (!description.isEmpty())
        info.setFooterInformation(d.c_str(), 0);
    const std::u16string c = content.toStdU16String();
    const std::u16string t = boxTitle.toStdU16String();
    const std::u16string i = instruction.toStdU16String();
    const int32_t answer = JyxTaskDialogMBW(this, c.c_str(), t.c_str(), style, i.empty() ? nullptr : i.c_str(),
                                            description.isEmpty() ? nullptr : &info);
    // A plain notice yields 0 whichever button closed it: flags 2 returns 0, while 0x402 returns
    // the button.
    return (flags & (4 | 0x400)) ? answer : 0;
}

void TPYXQEForm::setValidationPlacard(QWidget *control, uint32_t flags)
{
    // Flag 1 overrides whatever control was passed. A null pointer or a widget that is not a
    // QLabel is ignored without a message.
    if (flags & 1)
        control = MessagesPanel;
    auto *label = qobject_cast<QLabel *>(control);
    if (!label)
        return;
    label->setText((flags & 2) ? u"A problem occurred."_qs : u"Validating..."_qs);
    // repaint() draws at once, whereas update() would wait for the event loop, which the work that
    // follows may keep busy.
    label->repaint();
}

void TPYXQEForm::copyProgramInfoToClipboard()
{
    using namespace qx::mainwindow::programinfo;
    QApplication::clipboard()->setText(formatProgramInformation(collectProgramInformation()));
    showMessageBox(QString::fromUtf16(kCopiedContent), QString::fromUtf16(kCopiedTitle), 2,
                   QString::fromUtf16(kCopiedInstruction), QString());
}

// ---- engine host ----

intptr_t TPYXQEForm::windowHandle(int selector) const
{
    // A window that has not been created is reported as 0, as is an unknown selector.
    // batchWizardExists() must be asked before the wizard is dereferenced.
    if (selector == EngineHost::kDropWindow)
        return DragDropForm ? intptr_t(DragDropForm->winId()) : 0;
    if (selector == EngineHost::kBatchWizard)
        return batchWizardExists() ? intptr_t(m_batchWizard->wizard()->winId()) : 0;
    if (selector != EngineHost::kMainForm)
        return 0;
    return intptr_t(const_cast<TPYXQEForm *>(this)->winId());
}

// Clamped at zero, so an unmatched -1 does not swallow the next +1: from 0, the steps -1 and +1
// end at 1.
void TPYXQEForm::adjustOpenEngineDialogs(int delta) { engineDialogDepth = std::max(0, engineDialogDepth + delta); }

bool TPYXQEForm::mainFormActive() const { return isActiveWindow(); }

void TPYXQEForm::showMainFormError(const QString &title, const QString &text)
{
    showMessageBox(text, title, 1, QString(), QString());
}

// ---- idle time and quit ----

void TPYXQEForm::bringToFront() { showAndActivateForm(this, ShowFlags::kShorthand); }

void TPYXQEForm::openConfigurationEditor()
{
    if (running())
        ::openConfigurationEditor(0, EngineHost::kMainForm);
}

void TPYXQEForm::showEvent(QShowEvent *event)
{
    // This runs for every show event, not just the first, so each one puts the results pages back
    // on index 0 with the placard in front.
    QMainWindow::showEvent(event);
    if (!running())
        return;
    if (prg->ifc->flags1 & interfaceclass::kFlags1Maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    ResultsPageControl->setCurrentIndex(0);
    if (auto *list = namedChild<QWidget *>(u"ResultsListView"_qs))
        list->hide();
    MessagesPanel->show();
    MessagesPanel->raise();
}

void TPYXQEForm::closeEvent(QCloseEvent *event)
{
    // The exit sequence can run nested event loops, as waitForEvents() does, so a second close may
    // arrive while the first is in progress. It is accepted without starting the sequence again.
    // The same holds for a close after the final one, as the flag then stays set.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // The start-up's writes not yet being saved go with the exit's save.
    if (m_startupSaves)
        m_startupSaves->leaveToNextSave();
    bool mayClose = false;
    {
        // The exit's statuses are painted where it waits for events or, when
        // it is refused, by the next paint; otherwise the window goes.
        const StatusBarMessages::PaintHold paintHold(m_status.get(), StatusBarMessages::PaintHold::kLeaveToNextPaint);
        mayClose = closeProgram(*this);
    }
    // Reset so that a refused close can be tried again later; it is set once more below when the
    // exit goes ahead.
    m_closing = false;
    m_closeRefused = !mayClose;
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_closing = true;
    event->accept();
    if (closed)
        closed();
}

// ---- exit sequence host ----

bool TPYXQEForm::dynamicHelpTimerEnabled() const { return dynamicHelpTimer && dynamicHelpTimer->isActive(); }

void TPYXQEForm::setDynamicHelpTimerEnabled(bool on)
{
    if (!dynamicHelpTimer)
        return;
    if (on)
        dynamicHelpTimer->start();
    else
        dynamicHelpTimer->stop();
}

void TPYXQEForm::enterExitingState()
{
    setWindowTitle(QString::fromUtf16(qx::mainwindow::caption::kExitingCaption));
    // Disabling the window disables every menu, and each menu's change would
    // have the menu bar measure all its items again: the bar is done with.
    m_menuBarDone = menuBar();
    // The filter must be in place before the bar is disabled, because eventFilter() then drops the
    // ActionChanged events sent to it. Until m_menuBarDone is assigned it is null and matches no
    // watched object, so the menu bar behaves normally.
    m_menuBarDone->installEventFilter(this);
    m_menuBarDone->setEnabled(false);
    setEnabled(false);
}

void TPYXQEForm::waitForEvents(uint32_t ms)
{
    // Runs a nested event loop, so timers, paints and even another close are handled while the
    // caller waits. State tested before the call may have changed after it.
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void TPYXQEForm::storeEditorFont()
{
    if (!LMDEdit1)
        return;
    const QFont font = LMDEdit1->font();
    EditorFontSpec &spec = prg->cfg->editorFont;
    // A chosen font that is not installed is shown in the desktop's
    // fixed-width font: the choice is kept, not that stand-in.
    if (font.family() != editorFontOf(spec).family())
        spec.name.setQString(font.family());
    // pointSize() is -1 for a font whose size was set in pixels; the stored size is then kept.
    spec.size = font.pointSize() > 0 ? font.pointSize() : spec.size;
    // The style is rebuilt from these four properties, so no other bit in it survives.
    spec.style = (font.bold() ? EditorFontSpec::kBold : 0) | (font.italic() ? EditorFontSpec::kItalic : 0) |
                 (font.underline() ? EditorFontSpec::kUnderline : 0) |
                 (font.strikeOut() ? EditorFontSpec::kStrikeOut : 0);
}

void TPYXQEForm::storeWindowPlaces()
{
    interfaceclass &ifc = *prg->ifc;
    const bool maximised = isMaximized();
    // For a maximised window this is the place it would return to, not the screen-filling one, so
    // the size is stored usefully in both states.
    const QRect normal = normalGeometry();
    if (normal.isValid()) {
        // The place is the frame's corner, which a restore's move() sets: the
        // inner corner would put the window lower by its title bar at every
        // start under a window manager.
        const QPoint frame = geometry().topLeft() - pos();
        // With pos() at (100, 50) and geometry() at (104, 80), the frame takes (4, 30), and a
        // normal left of 104 is stored as 100.
        ifc.mainFormLeft = normal.left() - frame.x();
        ifc.mainFormTop = normal.top() - frame.y();
        ifc.mainFormWidth = normal.width();
        ifc.mainFormHeight = normal.height();
    }
    if (maximised)
        ifc.flags1 |= interfaceclass::kFlags1Maximised;
    else
        ifc.flags1 &= ~interfaceclass::kFlags1Maximised;
    // A hidden panel leaves the last stored height alone. isVisible() is also false when the main
    // window itself is hidden, so this has to run while the window is still shown.
    if (ResultsPanel && ResultsPanel->isVisible())
        ifc.resultsPanelHeight = ResultsPanel->height();
    // The drop window keeps where the user put it, also when it is still
    // shown at the exit.
    if (DragDropForm && DragDropForm->isVisible()) {
        ifc.dropWindowLeft = DragDropForm->x();
        ifc.dropWindowTop = DragDropForm->y();
    }
    if (m_shell)
        m_shell->saveColumnWidths();
}

// ---- window events ----

bool TPYXQEForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Returning true keeps QMainWindow from writing the tip into the status bar itself. Qt
        // sends an empty tip when the pointer leaves an item, and that clears hintText the same
        // way.
        if (running()) {
            const QString hint = static_cast<QStatusTipEvent *>(event)->tip();
            hintText.setQString(hint);
            setStatusBarText(hint, 0);
        }
        return true;
    case QEvent::WindowActivate:
        // The file check is queued, not run inside the activation event. Activations during
        // construct() are ignored, and the event still goes on to the base class.
        if (running() && !(prg->vol->runFlags & volatileclass::kConstructingMainWindow)) {
            prg->vol->queueCommand(u"-CheckForFileTimeChange"_qs, volatileclass::kQueueOnce);
            syncInserters();
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

// Ctrl+Tab and Shift+Ctrl+Tab that no enabled command took: the page
// control would turn its own pages (Editor, Preview, Browser) with them.
bool TPYXQEForm::nextDocumentKey(QKeyEvent *event)
{
    // Qt usually reports Shift+Tab as Key_Backtab, so either that key or a held Shift means
    // backwards. Ctrl+Shift+Tab thus goes to the previous document, while Tab without Ctrl is left
    // to the caller.
    const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if ((event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    if (back)
        ViewPreviousDocumentClick(nullptr);
    else
        ViewNextDocumentClick(nullptr);
    return true;
}

// The order of the tests matters: those for an exit under way and for the first expose come first
// and do not depend on running(). Past the check for MouseButtonRelease, only clicks on the status
// bar labels remain to be handled.
bool TPYXQEForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ActionChanged && watched == m_menuBarDone)
        return true;
    if (event->type() == QEvent::Expose && m_paintMemory && watched == QWidget::windowHandle()) {
        // The paint that follows takes its backing store from the warm block.
        watched->removeEventFilter(this);
        m_paintMemory.reset();
        return QMainWindow::eventFilter(watched, event);
    }
    if (documentTabEvent(watched, event))
        return true;
    if (watched == MainPageControl && event->type() == QEvent::KeyPress && nextDocumentKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::FocusIn && (watched == LMDEdit1 || watched == LMDEdit2)) {
        // The view is recorded even when the program is not running, since getCurrentTabControl()
        // depends on it. The message counts are refreshed only when focus moved to a different
        // view, and the event itself is passed on.
        const bool changed = m_currentEditView != watched;
        m_currentEditView = static_cast<QsciScintilla *>(watched);
        if (changed && running())
            showMessageCountsInStatusBar();
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::MouseButtonRelease || !running())
        return QMainWindow::eventFilter(watched, event);
    if (watched == DocLocationStatusBarLabel) {
        // The click is consumed even when the command is missing or disabled.
        if (QAction *goToLine = m_commands.action(cmd::EditGoToLine); goToLine && goToLine->isEnabled())
            goToLine->trigger();
        return true;
    }
    if (watched == EditorStatusBarInsOvrLabel && m_currentEditView) {
        m_currentEditView->setOverwriteMode(!m_currentEditView->overwriteMode());
        // The label is set from the mode read back from the editor, so it shows what the editor
        // actually holds.
        EditorStatusBarInsOvrLabel->setText(m_currentEditView->overwriteMode() ? u"OVR"_qs : u"INS"_qs);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPYXQEForm::ClipboardClass::update()
{
    const bool wanted = prg && prg->cfg && (prg->cfg->editorFlags & kWatchOption);
    if (!wanted) {
        leaveChain();
        return;
    }
    // Makes update() repeatable: a second connection would call the handler twice for each
    // clipboard change.
    if (flags & kJoined)
        return;
    // The handler is looked up at each change, so onClipboardChanged may be set or replaced after
    // joining, and an unset one is skipped.
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &m_form, [form = &m_form] {
        if (form->onClipboardChanged)
            form->onClipboardChanged();
    });
    flags |= kJoined;
}

void TPYXQEForm::ClipboardClass::leaveChain()
{
    if (!(flags & kJoined))
        return;
    // The null slot removes every connection from this signal to the form, not just the one made
    // in update().
    QObject::disconnect(QApplication::clipboard(), &QClipboard::dataChanged, &m_form, nullptr);
    flags &= ~kJoined;
}

// ---- tabs and the current document ----

void TPYXQEForm::makeTabInfos()
{
    struct Control {
        QTabBar *bar;
        QWidget *panel;
        QsciScintilla *view;
    };
    for (const Control &c : {Control{LMDTabControl1, TabControl1Panel, LMDEdit1},
                             Control{LMDTabControl2, TabControl2Panel, LMDEdit2}}) {
        auto *info = new tabinfoclass(c.bar, c.panel);
        info->attachView(c.view, &prg->vol->openDocuments, tabInfoList());
        // Needed for eventFilter() to see FocusIn on the view, which is how the current editor
        // view is tracked.
        c.view->installEventFilter(this);
    }
}

QTabBar *TPYXQEForm::getCurrentTabControl() const
{
    // Anything other than the second view counts as the first, including the null before any view
    // has had the focus.
    return m_currentEditView == LMDEdit2 ? LMDTabControl2 : LMDTabControl1;
}

fileinfoclass *TPYXQEForm::getCurrentFileInfo()
{
    QTabBar *bar = getCurrentTabControl();
    if (!bar || bar->count() == 0)
        return nullptr;
    // Changing the index makes the tab bar emit currentChanged, so this lookup can set off
    // whatever is connected to a tab change.
    if (bar->currentIndex() < 0)
        bar->setCurrentIndex(0);
    return tabDocument(bar, bar->currentIndex());
}

bool TPYXQEForm::isCurrentDocumentXHTML(int query)
{
    // A query other than 1 gives false, as does having no current document.
    fileinfoclass *doc = query == 1 ? getCurrentFileInfo() : nullptr;
    return doc && (doc->getMiscInteger(1) & 1);
}
