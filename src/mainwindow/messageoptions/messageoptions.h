/*
 * MessageOptions: the results window's popup as it opens, and its Message
 * Options submenu. The submenu changes what the engine reports for the
 * selected message at the next validation: the type of its message ID, the
 * message ID or its exact text switched off (or on again), and the message
 * flags (bits of the engine's flag word 1007) it depends on; it also opens
 * the engine's options on its Message ID or Flags page and its quick help.
 *
 * Every setting lives in the engine's configuration. The marks are read
 * from the engine each time the submenu opens and the commands act on what
 * that opening showed, so nothing is remembered between popups but the
 * flag items, which each opening makes anew.
 */
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class QAction;
class QMenu;
class QTreeView;
class TPYXQEForm;
class msginfoclass;

class MessageOptions : public QObject {
public:
    static constexpr const char16_t *kFlagItemHint =
        u"This flag normally (but not always) affects whether this message is displayed or not.";
    static constexpr const char16_t *kFlagHelpCaption = u"What Does this Flag do?";

    explicit MessageOptions(TPYXQEForm &form);

    // The message of the active results tab's selected item (in a list the
    // focused item when none is selected; in a tree a message node only);
    // null on other tabs or without one.
    msginfoclass *getSelectedMessage() const;
    msginfoclass *getListMessage(QTreeView *list) const;

    // The popup opens: link items on the Links tab, Message Options on the
    // others, the enabled states of the result commands.
    void ResultsPopupMenuPopup();
    // Message Options opens: the flag items and every mark, from the engine.
    void ResultsPopupMessageOptionsPopup();

    // The commands, acting on what the last opening of the submenu showed.
    void changeMessageType(QAction *item, int32_t type);
    void disableMessageUsingIDClick();
    void disableMessageUsingExactMatchClick();
    void disableFlagClick(int32_t flag);
    void enableFlagClick(int32_t flag);
    void flagHelpClick(int32_t flag);
    void flagOptionsClick();
    void messageIdOptionsClick();
    void quickHelpClick();

    // The actions behind the flag items of the last opening, top first
    // (their texts are the items' captions).
    const std::vector<QAction *> &flagActions() const { return m_flagActions; }

    // Hides separators at the top of the menu until its first shown item is
    // no separator (flags: unused, kept for the callers' form).
    static void removeLeadingSeparators(QMenu *menu, int flags);

private:
    struct Shown {
        int32_t messageId = -1;
        int32_t type = 0;
        QString exactText;
        bool idDisabled = false;
        bool textDisabled = false;
    };

    void setup();
    // A right click in the view opens the popup.
    void attachPopup(QTreeView *view);
    void addFlagSubmenu(int32_t flag);
    void showTypeMark();
    void removeFlagItems();
    void askToSwitchFlag(int32_t flag, bool on);
    void showLinkItems(bool shown);
    QString selectedLinkUrl() const;
    QMenu *popup() const;
    QMenu *optionsMenu() const;

    TPYXQEForm &m_form;
    Shown m_shown;
    QAction *m_optionsSeparator = nullptr;
    QAction *m_linkSeparator = nullptr;
    QAction *m_flagSeparator = nullptr;
    std::vector<QAction *> m_flagItems;
    std::vector<QAction *> m_flagActions;
};

// Makes the form's message options and binds their commands.
void bindMessageOptionCommands(TPYXQEForm &form);
