/*
 * TWizardPropertiesForm: the "Target Properties" window of one batch
 * target: its text, process / N / I / L flags, folder options and days
 * limit, the URL request settings (agent, POST data, language, user name
 * and password with the P flag) and the follow-links settings. One window
 * is made on first use and kept; each showing starts from the target and
 * OK writes back only what differs.
 *
 * A stored password is never shown in the clear, and a password or user
 * name that changed only in letter case counts as changed.
 */
#pragma once

#include "support/strstorew.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>

class BatchWizTargetClass;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TJyxListEditorForm;

class TWizardPropertiesForm : public QDialog {
public:
    // openFlags bits.
    static constexpr uint32_t kOpenFollowLinksPage = 0x1;
    static constexpr uint32_t kOpenCheckFollowLinks = 0x2;

    explicit TWizardPropertiesForm(QWidget *owner);
    // Stores the window's place.
    ~TWizardPropertiesForm() override;

    // Handlers.
    void FormShow();
    void OKBtnClick();
    void HelpBtnClick();
    void MIMETypesEditButtonClick();
    void PostDataEditButtonClick();
    // Enables the follow-links fields by the check box; fills an empty
    // 'limit to' with the target's base folder while it is checked.
    void updateFollowLinksControls();
    // Enables the user name and password by the P check box.
    void updateCredentialControls();
    // Writes what differs into the target; each write sets changed.
    void applyToTarget();
    // Sets or clears bits of the target's flag word; a change sets changed.
    void setFlagBit(uint32_t bits, bool on);

    // The help topic of the page shown.
    QString helpTopic() const;

    BatchWizTargetClass *target = nullptr; // set before each showing
    bool changed = false;
    uint32_t openFlags = 0;

    QTabWidget *PageControl = nullptr;
    QWidget *GeneralSheet = nullptr;
    QWidget *FileSheet = nullptr;
    QWidget *FolderSheet = nullptr;
    QWidget *URLSheet = nullptr;
    QWidget *FollowLinksSheet = nullptr;
    QWidget *LimitAgeSheet = nullptr;
    QLineEdit *TargetEdit = nullptr;
    QCheckBox *ProcessTargetCheckBox = nullptr;
    QCheckBox *NeverValidateCheckBox = nullptr;
    QCheckBox *IncludeSubdirectoriesCheckBox = nullptr;
    QCheckBox *ExcludeUnderscoreDirsCheckBox = nullptr;
    QLineEdit *AgentEdit = nullptr;
    QLineEdit *PostDataEdit = nullptr;
    QToolButton *PostDataEditButton = nullptr;
    QLineEdit *LangEdit = nullptr;
    QLabel *UsernameLabel = nullptr;
    QLineEdit *UsernameEdit = nullptr;
    QLabel *PasswordLabel = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QCheckBox *UseUPCheckBox = nullptr;
    QCheckBox *FollowLinksCheckBox = nullptr;
    QLabel *LimitToLabel = nullptr;
    QLineEdit *LimitToEdit = nullptr;
    QLabel *ExtensionsLabel = nullptr;
    QLineEdit *ExtensionsEdit = nullptr;
    QLabel *Extensions_NoFollowLabel = nullptr;
    QLineEdit *Extensions_NoFollowEdit = nullptr;
    QLabel *MIMETypesLabel = nullptr;
    QLineEdit *MIMETypesEdit = nullptr;
    QToolButton *MIMETypesEditButton = nullptr;
    QLabel *DepthLabel = nullptr;
    QLineEdit *DepthEdit = nullptr;
    QLabel *DepthNoteLabel = nullptr;
    QLineEdit *DaysLimitEdit = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    QPointer<TJyxListEditorForm> mimeListEditor;
    QPointer<TJyxListEditorForm> postDataEditor;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildGeneralPage();
    void buildFolderPages();
    void buildUrlPage();
    void buildFollowLinksPage();
    void showUrlValues();
    void showFollowLinksValues();
    void applyUrlValues();
    void applyFollowLinksValues();
    void setPageShown(QWidget *page, bool shown);
    // The 'limit to' question of OK; false when the user goes back.
    bool limitToAccepted();
};

// The properties window, made on first use (owner: the Batch Wizard
// window); kept until its owner goes.
TWizardPropertiesForm *wizardPropertiesForm(QWidget *owner);

// editTargetProperties flags.
inline constexpr uint32_t kPropertiesFollowLinksPage = 0x1; // with 0x2: a new URL target
inline constexpr uint32_t kPropertiesNewUrlTarget = 0x2;

// Shows the properties of target over owner. With both flags it first asks
// whether to spider the target. 1 when the user cancelled (the question or
// the window), 0 otherwise, -2 without a window or target. A changed target
// of the wizard's list moves to its sorted place, its row is refreshed and
// the list marked changed.
int editTargetProperties(QWidget *owner, BatchWizTargetClass *target, uint32_t flags);
