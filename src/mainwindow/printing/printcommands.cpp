/*
 * Runs the printing commands on print objects shared across the program: each command picks its
 * target, fills in the shared printer or print task and shows a dialog or prints at once. Print,
 * preview and the set-up dialogs do nothing until the form is running and the main window is
 * ready. Failures travel as exceptions to the command's own catch blocks, which hand them to
 * reportFailure for the error box. A PrintCommands object holds only the form reference, so
 * bindPrintCommands makes a temporary one per call; the lasting state is the print flags, the
 * shared print objects and the saved preview position.
 */
#include "mainwindow/printing/printcommands.h"

#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/printing/printsetup.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "support/jyxexception.h"

#include <QAction>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

#include <Qsci/qsciscintilla.h>

namespace {

// The runner is a local static, built on first use, so it is ready no matter when the first caller
// arrives. While it is empty, runDialog falls back to exec.
PrintCommands::DialogRunner &dialogRunner()
{
    static PrintCommands::DialogRunner runner;
    return runner;
}

int runDialog(QDialog &dialog)
{
    return dialogRunner() ? dialogRunner()(dialog) : dialog.exec();
}

// The main form counts a print or preview as an open engine dialog: the
// browser preview holds still meanwhile.
class DialogDepth {
public:
    // Counting up here and down in the destructor keeps the count balanced on every way out, a
    // cancelled dialog or a rethrown exception included. Copying is deleted because a copy would
    // count down a second time.
    explicit DialogDepth(TPYXQEForm &form) : m_form(form) { m_form.adjustOpenEngineDialogs(1); }
    ~DialogDepth() { m_form.adjustOpenEngineDialogs(-1); }
    DialogDepth(const DialogDepth &) = delete;
    DialogDepth &operator=(const DialogDepth &) = delete;

private:
    TPYXQEForm &m_form;
};

struct FailureTexts {
    const char16_t *title;
    const char16_t *instruction;
    const char16_t *text;
};

// The rows stand in the order of the Job enumerators, because reportFailure uses the job's number
// as the index; a new job needs its row at the same place.
constexpr FailureTexts kFailures[] = {
    {u"PYX Quillox: Printing Error", u"A printing error occurred.",
     u"An error occurred while trying to print the document."},
    {u"PYX Quillox: Previewing Error", u"A previewing error occurred.",
     u"An error occurred while trying to preview the document."},
    {u"PYX Quillox: Page Setup Error", u"A page setup error occurred.", u"An error occurred during page setup."},
    {u"PYX Quillox: Printer Setup Error", u"A printer setup error occurred.",
     u"An error occurred during printer setup."},
};

constexpr const char16_t *kPrintFailed = u"The printer could not print the pages.";
constexpr uint32_t kErrorBox = 0x10 | 0x10000; // OK, error icon

// Returns a reference, so togglePrintFlag changes the stored setting through it. Both prg and its
// cfg must exist when this is called.
uint32_t &printFlags() { return prg->cfg->printFlags; }

// A document editor view (the old editor class TLMDEditView): an editor
// showing an edit document, not the message view.
QsciScintilla *documentEditor(QWidget *control)
{
    // qobject_cast gives null for a null control or another widget class, so callers may pass
    // whatever has the focus without checking it first.
    auto *view = qobject_cast<QsciScintilla *>(control);
    return view && !isMessageView(view) && EditDocument::ofView(view) ? view : nullptr;
}

QString messageOf(const std::exception *error)
{
    if (!error)
        return {};
    // A JyxException holds its message as its own text; what() is read as UTF-8 for all other
    // exceptions.
    if (const auto *jyx = dynamic_cast<const JyxException *>(error))
        return jyx->qMessage();
    return QString::fromUtf8(error->what());
}

// A printer that prints nowhere: the system's printing with no printer to
// print on, or (where Qt falls back to it without printers) a PDF file
// without a name.
void requireUsablePrinter(const QPrinter &printer)
{
    // Which test applies depends on the output format: a native printer must be valid, while other
    // output needs a file name. A PDF printer with a file name therefore passes even when no real
    // printer is installed.
    const bool nowhere = printer.outputFormat() == QPrinter::NativeFormat
                             ? !printer.isValid()
                             : printer.outputFileName().isEmpty();
    if (nowhere)
        throw JyxException(std::u16string_view(PrintCommands::kNoDefaultPrinter));
}

} // namespace

void PrintCommands::setDialogRunnerForTests(DialogRunner runner) { dialogRunner() = std::move(runner); }

// Given the message "Out of paper", the text gains "\n\nError: Out of paper" and the result is
// true. A null error or an empty message leaves the text alone and also gives true. Only the
// kNoDefaultPrinter message, compared without regard to case, adds the footer and gives false,
// which ends the exception at the box.
bool addPrinterErrorDetails(const std::exception *error, QString &text, JyxTDInfo &description)
{
    const QString message = messageOf(error);
    if (message.isEmpty())
        return true;
    text += u"\n\nError: "_qs + message;
    if (message.compare(QString::fromUtf16(PrintCommands::kNoDefaultPrinter), Qt::CaseInsensitive) != 0)
        return true;
    description.setFooterInformation(PrintCommands::kNoPrinterFooter, 0);
    return false;
}

QWidget *PrintCommands::getGenericPopupEditor() const
{
    QWidget *component = m_form.genericPopupComponent;
    auto *view = qobject_cast<QsciScintilla *>(component);
    if (view && (isMessageView(view) || documentEditor(view)))
        return view;
    return nullptr;
}

// The printer and task are shared, so title and options left by an earlier job are still in them;
// this must run before each document print or preview to overwrite them.
QString PrintCommands::preparePrinterForControl(QWidget *control)
{
    const QString title = m_form.resultsWindow().getPrintTitle(control, 0);
    GetPrinter()->title = title;
    DocumentPrintOptions &options = GetPrintTask()->options;
    const uint32_t flags = printFlags();
    options.lineNumbers = flags & kLineNumbers;
    options.hiddenText = flags & kHiddenText;
    options.specialSymbols = flags & kSpecialSymbols;
    return title;
}

void PrintCommands::FilePrintClick(QObject *sender)
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    QWidget *target = nullptr;
    // The null check on sender matters because the action lookup can itself give null, and two
    // nulls would otherwise match. When the popup's editor does not qualify, the target stays null
    // and nothing prints; there is no fallback to the focused editor.
    if (sender && sender == m_form.commands().action(cmd::GenericEditPopupPrint))
        target = getGenericPopupEditor();
    else
        target = documentEditor(activeControlOfActiveForm());
    auto *view = qobject_cast<QsciScintilla *>(target);
    if (!view)
        return;
    // Declared outside the try, so the count is still raised while reportFailure shows its box and
    // drops only when the function is left.
    DialogDepth depth(m_form);
    try {
        if (isMessageView(view))
            printMessageEditor(view);
        else
            printDocumentEditor(view);
    } catch (const std::exception &error) {
        reportFailure(Job::Print, &error);
    } catch (...) {
        reportFailure(Job::Print, nullptr);
    }
}

void PrintCommands::printDocumentEditor(QsciScintilla *view)
{
    // The title and options are set before the dialog opens, and stay set on the shared objects
    // when the user cancels.
    DocumentPrinter *printer = GetPrinter();
    const QString title = preparePrinterForControl(view);
    DocumentPrintTask *task = GetPrintTask();
    task->editor = view;
    QPrintDialog dialog(printer, &m_form);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // Checked after the dialog, since that is where the user picks the printer or the output file.
    requireUsablePrinter(*printer);
    if (task->printEditor(title) < 0)
        throw JyxException(std::u16string_view(kPrintFailed));
}

// Message text goes straight to the shared printer without a print dialog, so the printer is
// checked just before printing. The three print options play no part here.
void PrintCommands::printMessageEditor(QsciScintilla *view)
{
    MessagePrintSettings *settings = GetBCEditorPrint();
    settings->headerLeft = m_form.resultsWindow().getPrintTitle(view, 1);
    settings->headerRight = u"$DATE$ $TIME$"_qs;
    DocumentPrinter *printer = GetPrinter();
    requireUsablePrinter(*printer);
    if (settings->print(view, printer) < 0)
        throw JyxException(std::u16string_view(kPrintFailed));
}

void PrintCommands::FilePrintPreviewClick()
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    // Looks only at the main form's own focus, unlike FilePrintClick, which asks the active form.
    // A message view is not previewed either, because documentEditor turns it down.
    QsciScintilla *view = documentEditor(m_form.focusWidget());
    if (!view)
        return;
    DialogDepth depth(m_form);
    try {
        DocumentPrinter *printer = GetPrinter();
        QPrintPreviewDialog dialog(printer, &m_form);
        const QString title = preparePrinterForControl(view);
        DocumentPrintTask *task = GetPrintTask();
        task->editor = view;
        // The preview asks for its pages from inside its own event loop: a
        // failure there is kept and raised once the window has closed.
        std::exception_ptr failure;
        // The lambda holds failure by reference, which works because runDialog returns before the
        // variable goes out of scope. The preview may ask for its pages several times; only the
        // first failure is kept.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [task, title, &failure] {
            try {
                if (task->printEditor(title) < 0)
                    throw JyxException(std::u16string_view(kPrintFailed));
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        });
        interfaceclass &ifc = *prg->ifc;
        if (!ifc.printPreviewFormPosition.isEmpty())
            restoreFormPlacement(ifc.printPreviewFormPosition, &dialog);
        // Comes after the restore, because a saved position may lie outside the present screens.
        keepFormOnWorkArea(&dialog);
        runDialog(dialog);
        // Saved before the kept failure is raised, so the window's position is remembered even
        // when the preview failed.
        saveFormPlacement(ifc.printPreviewFormPosition, &dialog, 0);
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        reportFailure(Job::Preview, &error);
    } catch (...) {
        reportFailure(Job::Preview, nullptr);
    }
}

void PrintCommands::FilePageSetupClick() { runSetupDialog(Job::PageSetup); }

void PrintCommands::FilePrinterSetupClick() { runSetupDialog(Job::PrinterSetup); }

// Works on the shared printer, so what the user sets here carries over to later prints and
// previews. It needs no editor and does not raise the open dialog count.
void PrintCommands::runSetupDialog(Job job)
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    // A printer that cannot be made is not one of these boxes' failures.
    DocumentPrinter *printer = GetPrinter();
    try {
        if (job == Job::PageSetup) {
            QPageSetupDialog dialog(printer, &m_form);
            runDialog(dialog);
        } else {
            // The print dialog serves only to choose settings; its result is ignored, so accepting
            // it prints nothing.
            QPrintDialog dialog(printer, &m_form);
            dialog.setWindowTitle(u"Printer Setup"_qs);
            runDialog(dialog);
        }
    } catch (const std::exception &error) {
        reportFailure(job, &error);
    } catch (...) {
        reportFailure(job, nullptr);
    }
}

// Must be called from inside a catch block: the bare throw at the end passes on the exception
// being handled, and with none active it would terminate the program.
void PrintCommands::reportFailure(Job job, const std::exception *error)
{
    const FailureTexts &texts = kFailures[int(job)];
    QString text = QString::fromUtf16(texts.text);
    JyxTDInfo info(&m_form);
    // The details go into the text before the box is shown, but the decision to rethrow waits
    // until the user has closed it.
    const bool passOn = addPrinterErrorDetails(error, text, info);
    JyxTaskDialogMBW(&m_form, reinterpret_cast<const char16_t *>(text.utf16()), texts.title, kErrorBox,
                     texts.instruction, &info);
    if (passOn)
        throw;
}

void PrintCommands::FilePrintOptionsSubmenuPopup()
{
    const struct {
        const char *name;
        uint32_t bit;
    } items[] = {{cmd::FilePrintLineNumbers, kLineNumbers},
                 {cmd::FilePrintHiddenText, kHiddenText},
                 {cmd::FilePrintSpecialChars, kSpecialSymbols}};
    for (const auto &item : items) {
        // An item whose action does not exist is skipped.
        if (QAction *action = m_form.commands().action(item.name)) {
            action->setCheckable(true);
            action->setChecked(printFlags() & item.bit);
        }
    }
}

void PrintCommands::togglePrintFlag(uint32_t bit)
{
    if (!prg || !prg->cfg)
        return;
    // Exclusive or flips the one bit and leaves the others: 0x3 with kHiddenText (0x2) becomes
    // 0x1, and a second call brings back 0x3. The ticks are then set again from the flags, so the
    // menu follows the stored value.
    printFlags() ^= bit;
    FilePrintOptionsSubmenuPopup();
}

void bindPrintCommands(TPYXQEForm &form)
{
    // The bound functions keep this pointer, so the form must live as long as its commands can be
    // triggered.
    TPYXQEForm *f = &form;
    const CommandBinding bindings[] = {
        {cmd::FilePrint, [f] { PrintCommands(*f).FilePrintClick(f->commands().action(cmd::FilePrint)); }},
        {cmd::GenericEditPopupPrint,
         [f] { PrintCommands(*f).FilePrintClick(f->commands().action(cmd::GenericEditPopupPrint)); }},
        {cmd::FilePrintPreview, [f] { PrintCommands(*f).FilePrintPreviewClick(); }},
        {cmd::FilePageSetup, [f] { PrintCommands(*f).FilePageSetupClick(); }},
        {cmd::FilePrinterSetup, [f] { PrintCommands(*f).FilePrinterSetupClick(); }},
        {cmd::FilePrintLineNumbers, [f] { PrintCommands(*f).togglePrintFlag(PrintCommands::kLineNumbers); }},
        {cmd::FilePrintHiddenText, [f] { PrintCommands(*f).togglePrintFlag(PrintCommands::kHiddenText); }},
        {cmd::FilePrintSpecialChars, [f] { PrintCommands(*f).togglePrintFlag(PrintCommands::kSpecialSymbols); }},
    };
    form.commands().bind(bindings);
    // Run once at binding so that the items are checkable and correctly ticked before the submenu
    // is first opened; the aboutToShow connection refreshes them at each later opening.
    PrintCommands(form).FilePrintOptionsSubmenuPopup();
    if (QMenu *options = form.commands().lazyMenu(cmd::FilePrintOptionsSubmenu))
        QObject::connect(options, &QMenu::aboutToShow, &form, [f] { PrintCommands(*f).FilePrintOptionsSubmenuPopup(); });
}
