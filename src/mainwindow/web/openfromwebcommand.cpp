/*
 * Ties the web document code to the main window: binding the command also installs a port object
 * through which that code reaches the form, while the command itself runs a modal dialog, takes a
 * request record from it and passes that on to be fetched.
 */
#include "mainwindow/web/openfromwebcommand.h"

#include "documents/web/fileinfoextraclass.h"
#include "documents/web/topenfromwebform.h"
#include "documents/web/webfetch.h"
#include "documents/web/webport.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/tpyxqeform.h"
#include "tools/tjyxlisteditorform.h"

namespace {

class MainWebPort : public QObject, public WebPort {
public:
    explicit MainWebPort(TPYXQEForm &form) : QObject(&form), m_form(form) { setWebPort(this); }
    ~MainWebPort() override
    {
        // A port installed later stays in place: only this object's own registration is cleared.
        if (&webPort() == this)
            setWebPort(nullptr);
    }
    QWidget *mainForm() override { return &m_form; }
    bool httpsAvailable() override { return areSslLibrariesAvailable(); }
    void enableMainWindows(bool enable) override { m_form.setEnabled(enable); }
    bool openDownloadedDocument(fileinfoextraclass *record) override { return m_form.openDownloadedDocument(record); }

private:
    TPYXQEForm &m_form;
};

} // namespace

void bindOpenFromWebCommand(TPYXQEForm &form)
{
    new MainWebPort(form); // owned by the form
    const CommandBinding bindings[] = {
        {cmd::FileOpenFromTheWeb, [&form] { FileOpenFromTheWebClick(form); }},
    };
    form.commands().bind(bindings);
}

void FileOpenFromTheWebClick(TPYXQEForm &form)
{
    std::unique_ptr<fileinfoextraclass> request;
    {
        TOpenFromWebForm dialog(&form);
        dialog.mode = TOpenFromWebForm::kModeOpenFromWeb;
        // The closure is mutable and owns the slot, so repeated edits within one dialog share the
        // same QPointer.
        dialog.editPostData = [slot = QPointer<TJyxListEditorForm>()](QWidget *owner, StrStoreW &value) mutable {
            return editNameValueList(owner, slot, value);
        };
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Held outside the block so that the dialog is destroyed before the fetch starts.
        request.reset(dialog.fillRequest());
    }
    openFromWeb(request.release(), QString::fromUtf16(kOpenFromWebFileName), 1);
}
