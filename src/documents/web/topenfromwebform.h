/*
 * TOpenFromWebForm: the modal dialog in which the user describes an HTTP
 * request (URL, agent, POST data, accept-language, user name and password,
 * HTTP version, fetch options). The open-from-web command shows it in
 * open-from-web mode and fetches what fillRequest builds after OK; the batch
 * wizard shows it in add-target mode. What was entered is remembered in six
 * registry lists; user names and passwords are stored scrambled, and with
 * password security on no password is ever remembered.
 */
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class StrStoreW;
class StringArrayStoreW;
class fileinfoextraclass;

class TOpenFromWebForm : public QDialog {
public:
    // Mode bits (1 or 2 set by the caller before showing; 4 by the dialog).
    static constexpr uint32_t kModeAddTarget = 0x1;
    static constexpr uint32_t kModeOpenFromWeb = 0x2;
    static constexpr uint32_t kModePasswordSecurity = 0x4;

    // Interface flag bits the dialog reads and sets.
    static constexpr uint32_t kFlags1UseCredentials = 0x80000;
    static constexpr uint32_t kFlags3PasswordSecurity = 0x40;
    static constexpr uint32_t kFlags4CloseProgressWhenDone = 0x8;
    static constexpr uint32_t kFlags4KeepProgressOnTop = 0x200000;
    static constexpr uint32_t kFlags4DefaultHttp11 = 0x20000000;
    static constexpr uint32_t kFlags5EnableCookies = 0x100000;
    static constexpr uint32_t kTipSecurityNotice = 0x8000000;

    // Agents list version after the upgrade.
    static constexpr int32_t kAgentsVersion = 169900;

    // Loads the six lists, fills and upgrades the defaults, restores the
    // placement; hidden until shown.
    explicit TOpenFromWebForm(QWidget *owner);
    // Saves the placement.
    ~TOpenFromWebForm() override;

    uint32_t mode = kModeOpenFromWeb;
    // Edits the POST data as name=value lines (owner, the packed value);
    // true when the value changed. The edit button works while one is set.
    std::function<bool(QWidget *owner, StrStoreW &value)> editPostData;

    // A new record from the dialog's fields (the caller owns it).
    fileinfoextraclass *fillRequest();

    // Reloads a list from the registry / writes it (scrambled where stored so).
    static bool loadList(StringArrayStoreW &list, const char16_t *key, bool scrambled);
    static bool saveList(StringArrayStoreW &list, const char16_t *key, bool scrambled);
    // The defaults of empty lists and the agents upgrade (constructor steps).
    static void fillDefaults();

    // Handlers.
    void OKBtnClick();
    void DeletePasswordsClick();
    void ProxyOptionsClick();
    void HelpClick();
    void NewAgentHelpButtonClick();
    void LangHelpButtonClick();
    void updateCredentialControls();
    void PostDataEditButtonClick();

    QComboBox *URLCombo = nullptr;
    QComboBox *AgentCombo = nullptr;
    QComboBox *PostDataCombo = nullptr;
    QComboBox *LangCombo = nullptr;
    QComboBox *UsernameCombo = nullptr;
    QComboBox *PasswordCombo = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLabel *UsernameLabel = nullptr;
    QLabel *PasswordLabel = nullptr;
    QCheckBox *UseUPCheckBox = nullptr;
    QCheckBox *HTTP11CheckBox = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QToolButton *OptionsButton = nullptr;
    QToolButton *NewAgentHelpButton = nullptr;
    QToolButton *PostDataEditButton = nullptr;
    QToolButton *LangHelpButton = nullptr;
    QAction *CloseProgressItem = nullptr;
    QAction *DefaultHttp11Item = nullptr;
    QAction *EnableCookiesItem = nullptr;
    QAction *KeepProgressOnTopItem = nullptr;
    QAction *ProgressSeparator = nullptr;
    QAction *DeletePasswordsItem = nullptr;
    QAction *ProxyOptionsItem = nullptr;
    QAction *HelpItem = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void buildOptionsMenu();
    void fillCombos();
    void fillCredentialCombos();
    bool remember(StringArrayStoreW &list, const QString &text, const char16_t *key, bool scrambled);
};
