/*
 * Opens the pages behind the Help and Links items and runs dynamic help. bind connects the
 * commands to the entries of one table, and openLink picks the way to open a page by the entry's
 * kind. For dynamic help, applyDynamicHelp starts a timer whose ticks pass the caret's line to
 * m_finder; a hit goes into m_topic, which showHelpTopic displays and DynamicHelpItemClick opens.
 * Engine entry points are tested before use, so a missing one means no names, no descriptions or
 * no About box rather than a crash.
 */
#include "mainwindow/help/helpcommands.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/updatecheck.h"
#include "core/windows/desktopdocuments.h"
#include "documents/editor/editdocument.h"
#include "engine_ids.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "platform/desktopopener.h"
#include "platform/shellopen.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;

namespace {

using Kind = HelpCommands::LinkKind;

// The kind decides how the target is read: a help file's name, a path below the help site or a
// full address. bind keeps references to these entries and passes on their text pointers, so the
// table must keep its static lifetime.
constexpr HelpCommands::HelpLink kLinks[] = {
    {cmd::HelpContents, Kind::Topic, u"getting_started.htm"},
    {cmd::ToolsHelp, Kind::Topic, u"tools.htm"},
    {cmd::EditorPopupHelp, Kind::Topic, u"selected_text_processing.htm"},
    {cmd::HelpOnline, Kind::HelpSite, u"v170/docs/"},
    {cmd::LinksPYXHome, Kind::HelpSite, u""},
    {cmd::LinksRecommendedResources, Kind::HelpSite, u"resources/"},
    {cmd::LinksSupportForum, Kind::HelpSite, u"forum/"},
    {cmd::LinksSupport, Kind::HelpSite, u"support/"},
    {cmd::LinksWhatsNew, Kind::HelpSite, u"whatsnew/"},
    {cmd::LinksWorldWideWebConsortium, Kind::Web, u"https://www.w3.org/"},
    {cmd::LinksSection508Accessibility, Kind::Web, u"https://www.section508.gov/?src=quillox"},
    {cmd::LinksWCAG10, Kind::Web, u"https://www.w3.org/TR/WCAG10/"},
    {cmd::LinksWCAG20, Kind::Web, u"https://www.w3.org/TR/WCAG20/"},
    {cmd::LinksSpecsAMPHTML, Kind::Web, u"https://amp.dev/documentation/guides-and-tutorials/learn/spec/amphtml/"},
    {cmd::LinksSpecsCSS, Kind::Web, u"https://www.w3.org/Style/CSS/"},
    {cmd::LinksSpecsCSS1, Kind::Web, u"https://www.w3.org/TR/CSS1/"},
    {cmd::LinksSpecsCSS21, Kind::Web, u"https://www.w3.org/TR/CSS21/"},
    {cmd::LinksSpecsHTML401, Kind::Web, u"https://www.w3.org/TR/html401/"},
    {cmd::LinksSpecsHTML5, Kind::Web, u"https://www.w3.org/TR/html5/"},
    {cmd::LinksSpecsHTML5WHATWG, Kind::Web, u"https://html.spec.whatwg.org/multipage/"},
    {cmd::LinksSpecsHTML51, Kind::Web, u"https://www.w3.org/TR/html51/"},
    {cmd::LinksSpecsXHTML10, Kind::Web, u"https://www.w3.org/TR/xhtml1/"},
    {cmd::LinksSpecsXHTML11, Kind::Web, u"https://www.w3.org/TR/xhtml11/"},
};

constexpr const char16_t *kLinksHint = u"Helpful web links.";

} // namespace

std::span<const HelpCommands::HelpLink> HelpCommands::links() { return kLinks; }

// The form is the QObject parent and deletes this object. The finder's callback captures this and
// is only called during a search, after construction is complete.
HelpCommands::HelpCommands(TPYXQEForm &form)
    : QObject(&form), m_form(form), m_finder([this](int32_t id, const QString &name) { return engineKnows(id, name); })
{
}

void HelpCommands::bind()
{
    CommandRegistry &commands = m_form.commands();
    std::vector<CommandBinding> bindings;
    // Capturing the reference is sound only because it refers to an element of the static table;
    // with a local copy the commands would be left with a dangling reference.
    for (const HelpLink &link : kLinks)
        bindings.push_back({link.command, [this, &link] { openLink(link); }});
    // The command's own action is passed as the sender, from which HelpAboutPYXClick works out the
    // owner window.
    bindings.push_back({cmd::HelpAboutPYX, [this] { HelpAboutPYXClick(m_form.commands().action(cmd::HelpAboutPYX)); }});
    bindings.push_back({cmd::ViewMenusDynamicHelp, [this] { ViewMenusDynamicHelpClick(); }});
    commands.bind(bindings);
    // Items of the Links menu's standards submenu show their web addresses as hints.
    std::vector<CommandHint> hints;
    // The choice goes by the command's name: an entry called "LinksSpecs..." gets its address as a
    // hint without further work, so such an entry should hold a full address.
    for (const HelpLink &link : kLinks)
        if (std::string_view(link.command).starts_with("LinksSpecs"))
            hints.push_back({link.command, link.target});
    hints.push_back({cmd::HelpLinksSubmenu, kLinksHint});
    commands.setHints(hints);
    // F1 works while the Dynamic Help item is hidden too, to say how to turn it on.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), &m_form);
    f1->setObjectName(u"DynamicHelpShortcut"_qs);
    connect(f1, &QShortcut::activated, this, [this] { DynamicHelpItemClick(); });
    // Help, reports and links open in the desktop's browser; when it does not
    // start, a local page shows in the program's own browser panel instead
    // (help as it is, a report previewed), else the failure is told.
    if (qx::platform::DesktopOpener *opener = qx::platform::DesktopOpener::instance())
        connect(opener, &qx::platform::DesktopOpener::openFailed, this, [this](const QUrl &url) {
            // A failure reported while the form is not running is dropped, so neither the panel
            // nor the status bar is touched then.
            if (!m_form.running())
                return;
            if (showInPanel(url)) {
                // In the plain colour, replacing the "Opened" text of the
                // same work that still holds the item.
                m_form.setStatusBarText(shownInPanelText(url), StatusBarMessages::kOutcome);
                return;
            }
            m_form.setStatusBarText(browserFailedText(url), StatusBarMessages::kRed | StatusBarMessages::kBeep);
        });
}

bool HelpCommands::showInPanel(const QUrl &url)
{
    // Only pages on disk can move to the panel; for a web address the caller reports the failure
    // instead.
    if (!url.isLocalFile())
        return false;
    WebBrowserPanel &panel = m_form.webBrowserPanel();
    // A help page is passed on as a URL, any other local page as a file path for the preview.
    return qx::platform::isHelpPage(url) ? panel.showHelpPage(url) : panel.previewPageInstead(url.toLocalFile());
}

QString HelpCommands::browserFailedText(const QUrl &url)
{
    return QString::fromUtf16(kBrowserFailedStart) + qx::platform::DesktopOpener::displayText(url) + u"\"."_qs;
}

QString HelpCommands::shownInPanelText(const QUrl &url)
{
    // The closing quotation mark is part of kShownInPanelEnd, while browserFailedText has to add
    // its own.
    return QString::fromUtf16(kShownInPanelStart) + qx::platform::DesktopOpener::displayText(url) +
           QString::fromUtf16(kShownInPanelEnd);
}

bool HelpCommands::openLink(const HelpLink &link)
{
    const QString target = QString::fromUtf16(link.target);
    switch (link.kind) {
    case Kind::Topic: {
        // Held in a local variable because c_str() points into it and must stay valid during the
        // engine call.
        const std::u16string topic = target.toStdU16String();
        int32_t result = -1;
        // Without the engine's entry point the platform's opener takes over; its bool is turned
        // into 0 or -1 so that one test below serves both ways.
        if (pyx.PYXDisplayHelpW)
            result = pyx.PYXDisplayHelpW(m_form.mainWindowHandle(), id::kHelpTopic, topic.c_str(), 0);
        else
            result = qx::platform::openHelpTopic(target) ? 0 : -1;
        if (result < 0)
            m_form.setStatusBarText(QString::fromUtf16(kOpenFailed), StatusBarMessages::kRed);
        return result >= 0;
    }
    case Kind::HelpSite:
        // Nothing is checked here, so true means only that the page was requested. The same holds
        // for Web entries.
        openHelpSitePage(target);
        return true;
    case Kind::Web: {
        StrStoreW address;
        address.setQString(target);
        openHelpAddress(address);
        return true;
    }
    }
    return false;
}

// ---- dynamic help ----

bool HelpCommands::engineKnows(int32_t id, const QString &name) const
{
    // Answering false makes the finder treat each name it asks about as unknown, so without the
    // engine only "!DOCTYPE" and "!--" can still be found.
    if (!pyx.PYXGetInteger4EZW)
        return false;
    const int32_t configuration = currentEngineConfiguration();
    // A negative number means there is no configuration to ask, so no name counts as known.
    if (configuration < 0)
        return false;
    const std::u16string text = name.toStdU16String();
    return pyx.PYXGetInteger4EZW(configuration, id, text.c_str()) > 0;
}

QString HelpCommands::engineDescription(int32_t id, const QString &name) const
{
    if (!pyx.PYXGetString5W)
        return {};
    const std::u16string text = name.toStdU16String();
    const char16_t *answer = pyx.PYXGetString5W(id, text.c_str());
    // A null answer becomes an empty text, which showHelpTopic takes as a reason to leave the
    // status bar alone.
    return answer ? QString::fromUtf16(answer) : QString();
}

void HelpCommands::applyDynamicHelp()
{
    // Missing settings count as off, so this can be called before they exist.
    const bool on = prg && prg->ifc && (prg->ifc->flags5 & kFlags5DynamicHelp);
    if (m_form.dynamicHelpItem)
        m_form.dynamicHelpItem->setVisible(on);
    if (!on) {
        m_topic = {};
        // Real positions are never negative, so after switching on again the first tick examines
        // the caret even if it has not moved.
        m_lastIndex = m_lastLine = -1;
        if (m_form.dynamicHelpTimer)
            m_form.dynamicHelpTimer->stop();
        return;
    }
    // The timer is created and connected once. Later calls only start it again, which avoids a
    // second connection and double ticks.
    if (!m_form.dynamicHelpTimer) {
        m_form.dynamicHelpTimer = new QTimer(&m_form);
        m_form.dynamicHelpTimer->setObjectName(u"DynamicHelpTimer"_qs);
        m_form.dynamicHelpTimer->setInterval(kTimerIntervalMs);
        connect(m_form.dynamicHelpTimer, &QTimer::timeout, this, [this] { DynamicHelpTimerTimer(); });
    }
    m_form.dynamicHelpTimer->start();
}

void HelpCommands::ViewMenusDynamicHelpClick()
{
    if (!prg || !prg->ifc)
        return;
    // Flips this one bit and leaves the other options in flags5 unchanged; applyDynamicHelp then
    // brings item and timer into line with it.
    prg->ifc->flags5 ^= kFlags5DynamicHelp;
    applyDynamicHelp();
}

void HelpCommands::DynamicHelpTimerTimer()
{
    if (!m_form.running())
        return;
    QsciScintilla *view = m_form.currentEditView();
    EditDocument *doc = view ? EditDocument::ofView(view) : nullptr;
    if (!doc)
        return;
    const long position = view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int offset = doc->offsetFromPosition(position);
    const int line = doc->lineFromOffset(offset);
    // The finder needs an index within the line, so the caret's position is first turned into a
    // document offset: a caret at offset 126 in a line starting at 120 gives 6.
    const int index = offset - doc->lineStartOffset(line);
    // A resting caret ends the tick here, which saves the line scan and the engine lookups each
    // second. It also keeps a description from overwriting newer status bar messages again and
    // again.
    if (index == m_lastIndex && line == m_lastLine)
        return;
    m_lastIndex = index;
    m_lastLine = line;
    const QString text = doc->lineText(line);
    // Without a hit the previous topic and caption stay, so F1 still opens the last name found
    // after the caret has moved on to plain text.
    if (auto hit = m_finder.find(text, index)) {
        m_topic = *hit;
        showHelpTopic();
    }
}

void HelpCommands::showHelpTopic()
{
    QAction *item = m_form.dynamicHelpItem;
    if (!item)
        return;
    const QString &name = m_topic.name;
    // Two passes over the kind: this one shows a description where the engine has one, the next
    // sets the caption in any case. A colon name has no description and only changes the caption.
    switch (m_topic.kind) {
    case HelpTopic::kCssProperty:
    case HelpTopic::kHtmlElement: {
        const QString text = engineDescription(
            m_topic.kind == HelpTopic::kCssProperty ? id::kCssPropertyText : id::kHtmlElementText, name);
        // An empty description leaves the current message in place instead of showing a bare name
        // and colon.
        if (!text.isEmpty())
            m_form.setStatusBarText(name + u": "_qs + text, 0);
        break;
    }
    case HelpTopic::kFunction: {
        const QString text = engineDescription(id::kFunctionText, name);
        if (!text.isEmpty())
            m_form.setStatusBarText(name + u"(): "_qs + text, 0);
        break;
    }
    default:
        break;
    }
    // The caption shows the kind as well: the property "color" becomes "color (F1)", the function
    // "rgb" becomes "rgb() (F1)".
    switch (m_topic.kind) {
    case HelpTopic::kCssProperty:
    case HelpTopic::kHtmlElement:
    case HelpTopic::kColonName:
        item->setText(name + u" (F1)"_qs);
        break;
    case HelpTopic::kFunction:
        item->setText(name + u"() (F1)"_qs);
        break;
    default:
        item->setText(QString::fromUtf16(kItemCaption));
        break;
    }
}

void HelpCommands::DynamicHelpItemClick()
{
    if (!m_form.running())
        return;
    // A kind below zero is kNone, the state before the first hit and after dynamic help is
    // switched off.
    if (m_topic.kind < 0 || m_topic.name.isEmpty()) {
        // The message depends on the cause: with the option on, the caret has not met a known name
        // yet; with it off, the text says where to turn it on.
        const bool on = prg->ifc->flags5 & kFlags5DynamicHelp;
        m_form.setStatusBarText(QString::fromUtf16(on ? kNoTopic : kNotOn),
                                (on ? StatusBarMessages::kRed : StatusBarMessages::kNavy) | StatusBarMessages::kBeep);
        return;
    }
    // Shown before the page is requested, so the user sees a reaction at once; a failure replaces
    // it with the red text.
    m_form.setStatusBarText(QString::fromUtf16(kOpening), StatusBarMessages::kGreen);
    StrStoreW name;
    name.setQString(m_topic.name);
    if (!openOnlineMessageHelp(m_topic.kind, name))
        m_form.setStatusBarText(QString::fromUtf16(kOpenFailed), StatusBarMessages::kRed);
}

void HelpCommands::AskQuestionItemClick()
{
    m_form.setStatusBarText(QString::fromUtf16(kAskOpening), StatusBarMessages::kGreen);
    openAskAQuestionPage();
}

void HelpCommands::HelpAboutPYXClick(QObject *sender)
{
    if (!m_form.running() || !pyx.PYXDisplayMessage)
        return;
    QWidget *owner = getCommandOwnerWindow(sender, kOwnerWanted, &m_form, nullptr, nullptr);
    // Without an owner window the engine gets the handle 0.
    const intptr_t handle = owner ? intptr_t(owner->winId()) : 0;
    // The box's answer leads on: 1 starts the update check, with the check command's action as its
    // sender, and any other answer ends here.
    if (pyx.PYXDisplayMessage(handle, id::kMessageAbout, 1) == 1)
        checkForUpdates(m_form.commands().action(cmd::HelpCheckVersion), 0);
}
