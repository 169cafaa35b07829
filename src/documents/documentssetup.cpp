/*
 * Connects the documents layer to the core's hooks; saving schemes reports success only when the
 * registry writer returns 0.
 */
#include "documents/documentssetup.h"

#include "core/editorsettings.h"
#include "documents/fileinfoclass.h"
#include "documents/schemes/parserclass.h"

void installDocumentsHooks()
{
    fileinfoclass::installDestroyHook();
    editorSettingsHooks().saveSchemes = [] {
        return saveParserSchemesToRegistry(&parserSchemes(), kParserSchemesKey) == 0;
    };
}
