/*
 * Puts together the text of a failed save and, when a box description is given, adds a hint to its
 * footer.
 */
#include "core/windows/saveerror.h"

#include "core/windows/jyxtdinfo.h"

namespace {

constexpr const char16_t *kSaveErrorStart = u"Error saving ";
constexpr const char16_t *kSaveErrorMore = u"\n\nMore info: ";
constexpr const char16_t *kSaveErrorFooter =
    u"Check the path, filename, and disk access rights (is the file read-only?, is it in use by another process?).";

} // namespace

void buildSaveErrorMessage(StrStoreW &text, const StrStoreW &fileName, JyxTDInfo *description,
                           const StrStoreW &reason)
{
    // Replaces the old content before fileName and reason are read, so text must be a different
    // object from both.
    text.setString(kSaveErrorStart);
    text.append(fileName);
    text.append(u'.');
    if (!reason.isEmpty()) {
        text.append(kSaveErrorMore);
        text.append(reason);
    }
    if (description)
        description->setFooterInformation(kSaveErrorFooter, 0);
}
