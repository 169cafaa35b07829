/*
 * The File menu's printing: printing and previewing the focused document
 * editor (or, from the generic popup, the editor it was opened on, the
 * results window's message text included), the page and printer set-up
 * dialogs and the three print options kept in PrintFlags. The shared print
 * objects are the documents layer's (documents/printing); this class
 * supplies what is printed, its title, the options and the error boxes.
 *
 * Every dialog runs through one replaceable function so that tests answer
 * it; the program never replaces it.
 */
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

class JyxTDInfo;
class QDialog;
class QObject;
class QWidget;
class QsciScintilla;
class TPYXQEForm;

class PrintCommands {
public:
    // PrintFlags bits.
    static constexpr uint32_t kLineNumbers = 0x1;
    static constexpr uint32_t kHiddenText = 0x2;
    static constexpr uint32_t kSpecialSymbols = 0x10000;

    static constexpr const char16_t *kNoDefaultPrinter = u"Invalid (or not set) default system printer";
    static constexpr const char16_t *kNoPrinterFooter =
        u"Please make sure that at least one printer has been added (installed) and that a default printer has "
        u"been set.";

    explicit PrintCommands(TPYXQEForm &form) : m_form(form) {}

    // The editor the generic popup was opened on, when it is a document
    // editor or the message view; else null.
    QWidget *getGenericPopupEditor() const;
    // Sets the shared printer's title (the control's print title) and the
    // print task's options from PrintFlags; returns the title.
    QString preparePrinterForControl(QWidget *control);

    // Print: the generic popup's editor when sender is its Print item, else
    // the focused document editor of the active window; nothing else prints.
    void FilePrintClick(QObject *sender);
    // Previews the main form's focused document editor.
    void FilePrintPreviewClick();
    void FilePageSetupClick();
    void FilePrinterSetupClick();
    // Ticks the three option items from PrintFlags.
    void FilePrintOptionsSubmenuPopup();
    // Flips one PrintFlags bit.
    void togglePrintFlag(uint32_t bit);

    // Runs a modal dialog; QDialog::exec unless tests replace it (an empty
    // function restores it).
    using DialogRunner = std::function<int(QDialog &)>;
    static void setDialogRunnerForTests(DialogRunner runner);

private:
    enum class Job { Print, Preview, PageSetup, PrinterSetup };
    void printDocumentEditor(QsciScintilla *view);
    void printMessageEditor(QsciScintilla *view);
    // Page Setup or Printer Setup on the shared printer.
    void runSetupDialog(Job job);
    // The error box of a failed job; rethrows unless the details say the
    // exception ends here.
    void reportFailure(Job job, const std::exception *error);

    TPYXQEForm &m_form;
};

// Adds the exception's message to the box text ("\n\nError: " + message);
// for the missing default printer also the footer of the box. Returns
// whether the exception is still to be passed on.
bool addPrinterErrorDetails(const std::exception *error, QString &text, JyxTDInfo &description);

// Binds the printing commands of the main window.
void bindPrintCommands(TPYXQEForm &form);
