/*
 * What the documents layer installs into the core once per program: the
 * open-documents list's destroy hook and the settings save's scheme hook.
 * The main window calls it before it makes its first document.
 */
#pragma once

void installDocumentsHooks();
