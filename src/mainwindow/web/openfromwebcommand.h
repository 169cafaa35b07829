/*
 * The main window's side of opening documents from the web: its web port
 * (owner of progress windows, the engine's TLS answer, disabling the window
 * while a caller waits) and the "Open from the Web..." command, which shows
 * the dialog and fetches the request it describes.
 */
#pragma once

class TPYXQEForm;

// Installs the form's web port (removed with the form) and binds the command.
void bindOpenFromWebCommand(TPYXQEForm &form);

// The command: the dialog in open-from-web mode, then the fetch on OK.
void FileOpenFromTheWebClick(TPYXQEForm &form);
