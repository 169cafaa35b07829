/*
 * Each thread's own copy of libtidy's table of element definitions, which
 * libtidy's tags.c reads through qxTidyThreadTags() (cmake/libtidy.cmake):
 * every parse sets entries of the table for its document's doctype, and
 * those settings must not reach a document parsed at the same time on
 * another thread. A thread's copy is made from libtidy's own table, never
 * changed, at the thread's first look, and freed when the thread ends.
 *
 * Held through a thread key rather than as a thread-local array: the engine
 * library's thread-local storage is placed in the small static block the
 * loader sets aside for libraries opened at run time, which has no room for
 * the table.
 */
#include <pthread.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

void *qxTidyThreadTags(const void *initial, size_t bytes);

static pthread_key_t tablesKey;
static pthread_once_t tablesKeyMade = PTHREAD_ONCE_INIT;
/* The thread's copy as one pointer of its own, read on every look at the
 * table: a load instead of a key lookup. */
static __thread void *threadTable __attribute__((tls_model("initial-exec")));

static void freeTable(void *table)
{
    threadTable = NULL;
    free(table);
}

static void makeTablesKey(void)
{
    if (pthread_key_create(&tablesKey, freeTable) != 0)
        abort();
}

void *qxTidyThreadTags(const void *initial, size_t bytes)
{
    if (threadTable)
        return threadTable;
    pthread_once(&tablesKeyMade, makeTablesKey);
    void *table = malloc(bytes);
    if (!table || pthread_setspecific(tablesKey, table) != 0)
        abort(); /* libtidy cannot parse without its table */
    memcpy(table, initial, bytes);
    threadTable = table;
    return table;
}
