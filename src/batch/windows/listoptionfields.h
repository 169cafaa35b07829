/*
 * ListOptionFields: the fields of the Batch Wizard window that show and
 * edit the current target list's options (batchwizclass2): report, style
 * sheet, footer, scripts, user functions and VEO files, the target and
 * link filter strings and two option bits. They sit on the window's
 * Target List Options, Exclusions and Advanced pages (placeOn).
 *
 * Only what the user does marks the list changed: typing in a field,
 * clicking a check box, a browse or list-editor result that differs.
 * Loading the fields from the list changes nothing.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TJyxListEditorForm;

class ListOptionFields : public QObject {
public:
    // transferListOptions flags (none: load the fields from the list).
    static constexpr uint32_t kNewOptions = 0x1;
    static constexpr uint32_t kStoreFields = 0x2;

    // window: the Batch Wizard window, owner of the fields' dialogs.
    explicit ListOptionFields(QWidget *window);
    ~ListOptionFields() override;

    // Puts the groups on the window's pages (each gets a vertical layout
    // when it has none).
    void placeOn(QWidget *optionsPage, QWidget *exclusionsPage, QWidget *advancedPage);

    // kNewOptions: new empty list options, then the fields loaded;
    // kStoreFields: the fields into the list options; none: the fields
    // from the list options (emptied when there are none).
    void transferListOptions(uint32_t flags);
    // Edits a field's text as a ";" list in the list editor; a different
    // result replaces the text and marks the list changed. caption: the
    // editor's caption (empty: its own).
    void editFieldAsList(QLineEdit *field, int mode, const QString &caption);

    // Handlers.
    void BrowseHTMLReportFilenameSpeedBtnClick();
    void BrowseHTMLReportCSSFilenameSpeedBtnClick();
    void BrowseHTMLFooterFilenameSpeedBtnClick();
    void BrowseFilenameSpeedBtnClick(QObject *sender);
    void CIAllButtonClick();
    void DisableLinkMediaTypeCheckingClick();
    void IgnoreQueryStringsWhenFollowingLinksClick();

    QGroupBox *FileOptionsGroup = nullptr;
    QGroupBox *OtherOptionsGroup = nullptr;
    QGroupBox *ExclusionsGroup = nullptr;
    QGroupBox *AdvancedOptionsGroup = nullptr;

    QLineEdit *HTMLReportFilenameEdit = nullptr;
    QToolButton *BrowseHTMLReportFilenameSpeedBtn = nullptr;
    QLineEdit *HTMLReportScriptsEdit = nullptr;
    QToolButton *HTMLReportScriptsEditButton = nullptr;
    QLineEdit *HTMLReportCSSFilenameEdit = nullptr;
    QToolButton *BrowseHTMLReportCSSFilenameSpeedBtn = nullptr;
    QLineEdit *FunctionsFilenameEdit = nullptr;
    QToolButton *BrowseFunctionsFilenameSpeedBtn = nullptr;
    QLineEdit *HTMLReportFooterFilenameEdit = nullptr;
    QToolButton *BrowseHTMLFooterFilenameSpeedBtn = nullptr;
    QLineEdit *VEOFilenameEdit = nullptr;
    QToolButton *BrowseVEOFilenameSpeedBtn = nullptr;
    QLineEdit *ProcessOnlyTargetsEdit = nullptr;
    QToolButton *ProcessOnlyTargetsEditButton = nullptr;
    QLineEdit *CheckOnlyLinkStringsEdit = nullptr;
    QToolButton *CheckOnlyLinksEditButton = nullptr;
    QLineEdit *CITargetStringsEdit = nullptr;
    QPushButton *CIAllButton = nullptr;
    QLineEdit *ExcludeStringsEdit = nullptr;
    QToolButton *ExcludeTargetsEditButton = nullptr;
    QLineEdit *ExcludeLinkStringsEdit = nullptr;
    QToolButton *ExcludeLinksEditButton = nullptr;
    QCheckBox *DisableLinkMediaTypeChecking = nullptr;
    QCheckBox *IgnoreQueryStringsWhenFollowingLinks = nullptr;

    QPointer<TJyxListEditorForm> listEditor;

private:
    void buildFileOptions();
    void buildOtherOptions();
    void buildExclusions();
    void buildAdvanced();
    void loadFields();
    void storeFields();
    // A field with its label and its button (when given) in two grid rows;
    // typing marks the list changed.
    struct FieldSpec {
        const char *name;
        const char16_t *label;
        const char16_t *hint;
        QToolButton **button = nullptr;
        const char *buttonName = nullptr;
        const char16_t *buttonHint = nullptr;
    };
    QLineEdit *addField(QGridLayout *grid, int row, const FieldSpec &spec);
    // Browses for one file of a list option (selector 1, 2 or 4).
    void browseListFile(int selector, QLineEdit *field, const char16_t *filter, const char16_t *title,
                        const char16_t *extension);
    void setOptionBit(QCheckBox *box, uint32_t bit);

    QWidget *m_window;
};

// Marks the wizard's target list changed (nothing without one).
void markTargetListChanged();
