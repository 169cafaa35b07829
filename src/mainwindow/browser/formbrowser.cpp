// The main form's side of the web browser panel.
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/tpyxqeform.h"

void TPYXQEForm::maximizeWebBrowserPanel()
{
    if (m_browser && running())
        m_browser->maximizePanel();
}
