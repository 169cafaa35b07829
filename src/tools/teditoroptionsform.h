/*
 * The editor options dialog: the editor's own settings on pages chosen from
 * a tree (clipboard watch, document tabs, fonts and colours, typing aids,
 * line highlighting, indenting, files, file types, link checking, results
 * window, start-up, web browser). It works on private copies of the editor
 * configuration and the interface words; OK writes them back and the main
 * window saves and re-applies them. A few controls act at once (live
 * spelling, the file-type rows, the shell buttons and the engine's
 * dialogs). The main window creates it once and keeps it.
 */
#pragma once

#include "core/prgconfigclass.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class EditDocument;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QsciScintilla;
class parserclass;

class TEditorOptionsForm : public QDialog {
public:
    // Page requests of setPageRequest.
    static constexpr int kNoPageRequest = 0;
    static constexpr int kFileTypesPageRequest = 1;
    static constexpr int kResultsWindowPageRequest = 2;

    // The words the check boxes edit (private copies while the dialog is open).
    enum class Word { Options, Interface40, Interface2, Interface3, Interface4, Interface5, Tips };

    explicit TEditorOptionsForm(QWidget *owner);
    ~TEditorOptionsForm() override;

    // Page to select on the next show (kFileTypesPageRequest, ...).
    void setPageRequest(int request) { m_pageRequest = request; }
    // Sets up the sample editor view as the main editor views are (the main
    // window gives it; without it the sample keeps Qt's defaults).
    void setSampleViewSetup(std::function<void(QsciScintilla *)> setup) { m_sampleSetup = std::move(setup); }

    // Copies the live settings into the private copies and the controls.
    void FormShow();
    // Copies the private copies back into the live settings (before close).
    void OKBtnClick();
    // Shows the page of a tree node (by its text); false for an unknown one.
    bool selectPage(const QString &nodeText);
    QString currentPageName() const;
    // The header above the page ("Editor > Fonts and Colors").
    QString headerText() const;
    // The help topic of the page shown.
    QString helpTopic() const;
    void EditRowBtnClick();
    void ChangeFontBtnClick();
    void ChangeColorBtnClick();
    void BackgroundColorBtnClick();
    void LineNumberColorBtnClick();
    void HighlightColorBtnClick();
    void FocusColorBtnClick();

    // The private copies.
    const prgconfigclass &config() const { return m_config; }
    uint32_t word(Word w) const;
    // Bits 1 (File Types) and 2 (Fonts and Colors): pages filled this run.
    uint32_t filledPages() const { return m_filledPages; }

    QTreeWidget *EditorOptionsTreeView = nullptr;
    QStackedWidget *Pages = nullptr;
    QLabel *HeaderLabel = nullptr;
    QLabel *FontLabel = nullptr;
    QsciScintilla *SampleView = nullptr;
    QTreeWidget *FileTypesListView = nullptr;
    QComboBox *NoExtensionComboBox = nullptr;
    QLineEdit *DefaultExtensionEdit = nullptr;
    QFontComboBox *ResultsFontComboBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // A click on the font label chooses the font, as the button does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    uint32_t &privateWord(Word w);
    void restorePlacement();
    void addClipboardExtras(QWidget *page, QVBoxLayout *layout);
    void addFontsExtras(QWidget *page, QVBoxLayout *layout);
    void addSpellingExtras(QWidget *page, QVBoxLayout *layout);
    void addAssociationExtras(QWidget *page, QVBoxLayout *layout);
    void addFileOptionExtras(QWidget *page, QVBoxLayout *layout);
    void addFileTypeExtras(QWidget *page, QVBoxLayout *layout);
    void addLinkCheckingExtras(QWidget *page, QVBoxLayout *layout);
    void addResultsExtras(QWidget *page, QVBoxLayout *layout);
    void addBrowserExtras(QWidget *page, QVBoxLayout *layout);
    QWidget *buildPage(const QString &name);
    void buildTree();
    void addCheckBoxes(const QString &page, QWidget *widget);
    void addPageExtras(const QString &page, QWidget *widget);
    void setControlsFromCopies();
    void applyClipboardEnabling();
    void fillFileTypesPage();
    void fillFontsAndColorsPage();
    void applySampleLook();
    void updateFontLabel();
    void rewriteFileTypeRow(QTreeWidgetItem *row);
    bool chooseColor(int32_t &bgr);
    void askToEnable(Word word, uint32_t bit, const char16_t *text, const char16_t *title);
    void openEngineOptions(int32_t page, bool syncSpelling);
    void syncLiveSpelling();
    void readNumbers();

    prgconfigclass m_config;
    uint32_t m_words[6] = {};
    uint32_t m_tipFlags = 0;
    int m_pageRequest = kNoPageRequest;
    uint32_t m_filledPages = 0;
    std::function<void(QsciScintilla *)> m_sampleSetup;
    std::unique_ptr<EditDocument> m_sampleDocument;
    QButtonGroup *m_saveFormat = nullptr;
    QButtonGroup *m_docChange = nullptr;
};

// The sample text of the Fonts and Colors page.
QString editorOptionsSampleText();

// Whether a line of the sample is coloured as an error (1), warning (2) or
// message (3) line: it holds " line" and its letters alone hold
// "errorline", "warningline" or "messageline" (case ignored); else 0.
int sampleLineKind(const QString &line);

// Whole numbers of the numeric fields: the value when the text is one and
// at least minimum, else none.
std::optional<int32_t> wholeNumberAtLeast(const QString &text, int32_t minimum);
