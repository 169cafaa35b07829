/*
 * The Help menu, its Links submenus and dynamic help. Help-file topics are
 * HTML pages shipped in share/help; the maker's pages hang below the help
 * site's base address (a setting, desktopdocuments.h); the standards'
 * pages have fixed addresses. All of them open through the engine's help
 * entry point, which hands them to the program's URL opener.
 *
 * Dynamic help watches the caret of the document editor once a second
 * while it is on (View > Menus > Dynamic Help) and, near a tag, a CSS
 * property or a function the engine knows, shows the name's description in
 * the status bar and puts the name on the menu bar's Dynamic Help item;
 * F1 or a click opens the name's online help page.
 */
#pragma once

#include "mainwindow/help/dynamichelpfinder.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <span>

class TPYXQEForm;

class HelpCommands : public QObject {
public:
    static constexpr int kTimerIntervalMs = 1000;
    static constexpr uint32_t kFlags5DynamicHelp = 0x1000;
    static constexpr const char16_t *kNoTopic =
        u"Move cursor near a recognized tag or CSS property before using dynamic help.";
    static constexpr const char16_t *kNotOn = u"Dyanmic Help is not on. Choose 'View->Menus->Dynamic Help' to turn it on.";
    static constexpr const char16_t *kOpening = u"Opening dynamic help web page, please wait...";
    static constexpr const char16_t *kOpenFailed = u"A problem occurred opening the help page.";
    static constexpr const char16_t *kAskOpening = u"Opening web page to ask a question, please wait...";
    static constexpr const char16_t *kItemCaption = u"Dynamic Help";
    static constexpr const char16_t *kBrowserFailedStart = u"The web browser did not start to open \"";
    static constexpr const char16_t *kShownInPanelStart = u"The browser panel shows \"";
    static constexpr const char16_t *kShownInPanelEnd = u"\" (no web browser started to open it).";

    // What a Help or Links item opens.
    enum class LinkKind { Topic, HelpSite, Web };
    struct HelpLink {
        const char *command;
        LinkKind kind;
        const char16_t *target; // topic file, path below the help site, or address
    };
    static std::span<const HelpLink> links();

    explicit HelpCommands(TPYXQEForm &form);

    // Binds the Help and Links items, View > Menus > Dynamic Help and F1.
    void bind();
    // Opens the page of one item; false when it could not be opened.
    bool openLink(const HelpLink &link);
    // The status text for a page whose browser did not start.
    static QString browserFailedText(const QUrl &url);
    // The status text for such a page that the browser panel shows instead.
    static QString shownInPanelText(const QUrl &url);

    // Shows or hides the Dynamic Help item and starts or stops the timer
    // by the option; off also forgets the topic.
    void applyDynamicHelp();
    void ViewMenusDynamicHelpClick();
    // One tick of the caret watch.
    void DynamicHelpTimerTimer();
    // The status-bar description and the item's caption of the topic.
    void showHelpTopic();
    void DynamicHelpItemClick();
    void AskQuestionItemClick();
    void HelpAboutPYXClick(QObject *sender);

    const HelpTopic &topic() const { return m_topic; }

private:
    // Shows a local page no desktop browser opened in the browser panel;
    // whether it does.
    bool showInPanel(const QUrl &url);
    bool engineKnows(int32_t id, const QString &name) const;
    QString engineDescription(int32_t id, const QString &name) const;

    TPYXQEForm &m_form;
    DynamicHelpFinder m_finder;
    HelpTopic m_topic;
    int m_lastIndex = -1;
    int m_lastLine = -1;
};
