/*
 * What the engine asks of libtidy beyond its public interface, reading its
 * own structures: the attribute names of its dictionary that some HTML or
 * XHTML version takes, and the case of a name in a document's tree. attrs.c
 * hands its dictionary over through qxTidyAttributeDefs()
 * (cmake/libtidy.cmake). Declared for the engine in tidyinternals.h.
 */
#include "tidy-int.h"
#include "attrs.h"
#include "tags.h"
#include "tmbstr.h"

#include <string.h>

const Attribute *qxTidyAttributeDefs(void);
void qxTidyStandardAttributes(void (*take)(const char *name, void *context), void *context);
int qxTidyRecaseName(TidyNode node, TidyAttr attribute, const char *name, size_t length);

void qxTidyStandardAttributes(void (*take)(const char *name, void *context), void *context)
{
    /* An attribute no element of a standard takes (attrdict.c) is one only
       browsers of old knew. */
    Bool taken[N_TIDY_ATTRIBS] = {no};
    for (uint tag = TidyTag_UNKNOWN + 1; tag < N_TIDY_TAGS; ++tag) {
        const Dict *dict = TY_(LookupTagDef)((TidyTagId)tag);
        for (const AttrVersion *row = dict ? dict->attrvers : NULL; row && row->attribute; ++row)
            if ((row->versions & VERS_ALL) && row->attribute < N_TIDY_ATTRIBS)
                taken[row->attribute] = yes;
    }
    for (const Attribute *def = qxTidyAttributeDefs(); def->name; ++def)
        if (def->id < N_TIDY_ATTRIBS && taken[def->id])
            take(def->name, context);
}

int qxTidyRecaseName(TidyNode node, TidyAttr attribute, const char *name, size_t length)
{
    /* libtidy has no call that renames; the same letters in another case fit
       in place of the name it holds. */
    tmbstr own = attribute ? tidyAttrToImpl(attribute)->attribute : (node ? tidyNodeToImpl(node)->element : NULL);
    if (!own || !name || strlen(own) != length || TY_(tmbstrncasecmp)(own, name, (int)length) != 0)
        return 0;
    memcpy(own, name, length);
    return 1;
}
