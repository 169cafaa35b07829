#include "mainwindow/updatecommands.h"

#include "core/updatecheck.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"

#include <QAction>
#include <QPointer>

void bindUpdateCommands(TPYXQEForm &form)
{
    // The check-version item is the sender: the server learns where the
    // check was started.
    QAction *checkVersion = form.namedChild<QAction *>(QString::fromLatin1(cmd::HelpCheckVersion));
    const CommandBinding bindings[] = {
        {cmd::HelpCheckVersion, [checkVersion] { checkForUpdates(checkVersion, 0); }},
    };
    form.commands().bind(bindings);
    // An answered check may change the out-of-date mark of the caption.
    setUpdateCheckAnsweredHook([window = QPointer<TPYXQEForm>(&form)] {
        if (window)
            window->refreshCaption(0);
    });
}
