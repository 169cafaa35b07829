/*
 * TWizOptForm: the modal "Batch Wizard Options" window, in which the user
 * edits the wizard-wide options (BatchWizClass). It works on a copy: every
 * control writes into the copy at once; OK checks the numbers and copies
 * the whole copy back into the program's options, Cancel drops it. A tree
 * chooses one of nine pages. The Batch Wizard window makes it once and
 * keeps it.
 */
#pragma once

#include "core/batchwizclass.h"

#include <QDialog>
#include <QHash>

#include <cstdint>
#include <memory>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TWizOptForm : public QDialog {
public:
    // showFlags bits.
    static constexpr uint32_t kShowToolPage = 0x1;   // the Batch Wizard's change-tool command
    static constexpr uint32_t kShowLimitsPage = 0x2; // the first showing

    static constexpr const char16_t *kCaption = u"PYX Quillox Pro Batch Wizard Options";

    // owner: the Batch Wizard window (null: none; the default place is then
    // 50, 50).
    explicit TWizOptForm(QWidget *owner);
    // Stores the window's place.
    ~TWizOptForm() override;

    // Handlers.
    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void VEOButtonClick();
    void WizardOptionsTreeViewChange(QTreeWidgetItem *node = nullptr);
    void ToolComboBoxChange();
    void BrowseHTMLReportFilenameSpeedBtnClick();
    void BrowseHTMLCSSReportFilenameSpeedBtnClick();
    void SpeedButton1Click();
    void MultipleHTMLPageReportClick();
    void VerbosityRadioGroupChanging(int newIndex);

    // Moves the edit fields into workingOptions, checks the numbers and
    // copies workingOptions into the program's options.
    void applyOptions();
    // Enables the multiple-page fields by workingOptions.
    void updateMultiPageControls();

    // The check box of a table row by its name (null for none).
    QCheckBox *checkBoxNamed(const QString &name) const;
    // The help topic of the page shown.
    QString helpTopic() const;

    std::unique_ptr<BatchWizClass> workingOptions;
    uint32_t showFlags = kShowLimitsPage;

    QTreeWidget *WizardOptionsTreeView = nullptr;
    QLabel *BWOTopLabel = nullptr;
    QStackedWidget *WizardOptionsPageControl = nullptr;
    QWidget *LimitsSheet = nullptr;
    QWidget *MiscellaneousSheet = nullptr;
    QWidget *BlankSheet = nullptr;
    QWidget *ReportingFileOptionsSheet = nullptr;
    QWidget *ReportingLinksSheet = nullptr;
    QWidget *ReportFormatSheet = nullptr;
    QWidget *IncludeReportsSheet = nullptr;
    QWidget *ToolSheet = nullptr;
    QWidget *JobDoneSheet = nullptr;
    QWidget *JobRunningSheet = nullptr;

    QLineEdit *DefaultLinkFollowExtensionsEdit = nullptr;
    QLineEdit *MaximumTargetsEdit = nullptr;
    QLineEdit *MaximumHTTPRequests = nullptr;
    QLineEdit *URLTimeout = nullptr;
    QLineEdit *PreRequestWait = nullptr;
    QComboBox *ToolComboBox = nullptr;
    QComboBox *ToolSubtypeComboBox = nullptr;
    QLabel *ToolToUseLabel = nullptr;
    QLineEdit *HTMLReportFilenameEdit = nullptr;
    QToolButton *BrowseHTMLReportFilenameSpeedBtn = nullptr;
    QLineEdit *HTMLReportCSSFilenameEdit = nullptr;
    QToolButton *BrowseHTMLCSSReportFilenameSpeedBtn = nullptr;
    QLineEdit *HTMLReportFooterFilenameEdit = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *SourceSpreadEdit = nullptr;
    QLabel *NavSpreadLabel = nullptr;
    QLineEdit *NavSpreadEdit = nullptr;
    QLabel *ReportsPerPageLabel = nullptr;
    QLineEdit *ReportsPerPageEdit = nullptr;
    QGroupBox *VerbosityRadioGroup = nullptr;
    QButtonGroup *VerbosityButtons = nullptr;
    QPushButton *VEOButton = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildTree();
    void buildPages();
    void buildLimitsPage();
    void buildToolPage();
    void buildFileOptionsPage();
    void buildReportFormatPage();
    void buildRunningPage();
    // A page of check-box rows (and labels) from the table, by page.
    QWidget *addCheckPage(const char16_t *name, int page);
    void addCheckRows(QWidget *page, QBoxLayout *layout, int pageId);
    void placeDefault(QWidget *owner);
    void fillToolBoxes();
    void showValues();
    void applyNumbers();
    // Browses for a file; the choice, or an empty text when cancelled.
    QString browse(const char16_t *filter, const char16_t *title, const char16_t *extension,
                   const StrStoreW &current);
    struct BrowseRow;
    void browseOption(const BrowseRow &row);

    QHash<QString, QCheckBox *> m_checkBoxes;
};
