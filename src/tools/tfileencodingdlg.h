/*
 * TFileEncodingDlg: chooses the encoding with which a file is opened or
 * saved. It shows the chosen path (or that several files are chosen), lets
 * the user browse again through the caller's own file dialog, and returns
 * the encoding and, when saving, whether to write a signature (byte-order
 * mark). The main window keeps one and reuses it; its list is filled again
 * only when the mode changes between two uses.
 */
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The caller's file dialog as the encoding dialog uses it (not owned).
class CallerFileDialog {
public:
    virtual ~CallerFileDialog() = default;
    // Runs the dialog; true when the user confirmed a choice.
    virtual bool browse() = 0;
    // The files chosen (one for a save dialog).
    virtual QStringList selectedFiles() const = 0;
};

class TFileEncodingDlg : public QDialog {
public:
    static constexpr int kModeOpen = 0;
    static constexpr int kModeSave = 1;
    static constexpr const char16_t *kReadOnlyPath = u"(read only - to change use browse button or double-click)";
    static constexpr const char16_t *kMultipleFiles =
        u"(multiple files selected - use browse button or double-click to change)";
    static constexpr const char16_t *kAutodetect = u"Unicode (autodetect)";

    explicit TFileEncodingDlg(QWidget *owner);
    ~TFileEncodingDlg() override;

    // Open mode: preselects encoding (none or -1: autodetect) and shows the
    // open dialog's selection. On OK: *path = the path field, encoding = the
    // choice (none for autodetect), *autodetect = whether autodetect was
    // chosen; true. On Cancel nothing is written; false.
    bool executeForOpen(CallerFileDialog *openDialog, QString *path, std::optional<int32_t> &encoding,
                        bool *autodetect);
    // Save mode: preselects encoding and presets the signature box. On OK
    // writes the choice and the box's state (also while it is disabled).
    bool executeForSave(CallerFileDialog *saveDialog, int32_t &encoding, bool &signature);

    // Handlers.
    void FormCreate();
    void btnBrowseClick();
    void cbEncodingsChange();

    // The value of the selected item (-1 autodetect, -2 separator).
    int32_t selectedEncoding() const;
    // How many times the list was filled (a new mode refills it).
    int fillCount() const { return m_fillCount; }

    QLabel *lblPath = nullptr;
    QLineEdit *edPath = nullptr;
    QToolButton *btnBrowse = nullptr;
    QLabel *lblEncoding = nullptr;
    QComboBox *cbEncodings = nullptr;
    QCheckBox *cbSignature = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QLabel *lblTip = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillEncodings();
    void preselect(int32_t encoding);
    void showOpenSelection();
    void applySignatureRule();
    int execCentred();

    int m_mode = kModeOpen;
    // The mode the list was last filled for; -1 never.
    int m_filledFor = -1;
    int m_fillCount = 0;
    CallerFileDialog *m_openDialog = nullptr;
    CallerFileDialog *m_saveDialog = nullptr;
};
