// The main form's side of the markup tools and their dialogs: the tips
// window behind the command queue's tips and Help > Startup Tips.
#include "core/prgclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"
#include "tools/tjyxtipform.h"

void TPYXQEForm::showTip(const QString &text, uint32_t *tipFlags, uint32_t bit)
{
    if (running())
        ::showTip(nullptr, text, tipFlags, bit, 0);
}

void TPYXQEForm::showStartupTips()
{
    if (running())
        showTipsWindow(this, 0);
}

void TPYXQEForm::bindToolCommands()
{
    const CommandBinding bindings[] = {
        {cmd::HelpStartupTips, [this] {
             if (running())
                 showTipsWindow(this, kTipsEvenWhenOff | kTipsActivate);
         }},
    };
    m_commands.bind(bindings);
}
