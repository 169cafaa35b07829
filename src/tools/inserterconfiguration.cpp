/*
 * Fills an item array from a configuration file by one of two roads. The quick scanner is tried
 * first on the file's bytes; when it declines, or the file does not open, the node reader loads
 * the file by name and supplies the result and the error. Both roads hand over through
 * replaceItems(), which keeps the caller's array object and swaps its contents.
 */
#include "tools/inserterconfiguration.h"

#include "support/errorstorew.h"
#include "support/jyxnodeclassw.h"

#include "tools/inserterfilescanner.h"

#include <QFile>

namespace inserters {

namespace {

// Moves the pointers of from into items after emptying it; a null from just leaves items empty.
void replaceItems(std::unique_ptr<PointerArrayManagerT<ticlass>> &items, PointerArrayManagerT<ticlass> *from)
{
    if (!items)
        items = std::make_unique<PointerArrayManagerT<ticlass>>();
    else
        items->clear();
    if (!from)
        return;
    for (uint32_t i = 0; i < from->inarray; ++i)
        items->appendPointer(from->items[i]);
    // The pointers now belong to items; without this from would free them as well when it is
    // destroyed.
    from->ownsItems = false;
}

} // namespace

int readConfiguration(const StrStoreW &fileName, std::unique_ptr<PointerArrayManagerT<ticlass>> &items,
                      ErrorStoreW &errors)
{
    errors.clear();
    QFile file(fileName.toQString());
    if (file.open(QIODevice::ReadOnly)) {
        // Tested before readAll() so that an oversized file is never loaded; exactly 4194304 bytes
        // still passes. The shift by 20 turns bytes into the 4 of the message.
        if (file.size() > kMaxFileBytes) {
            errors.setError(kTooLargeCode, u"the file is larger than %d MB", nullptr, int32_t(kMaxFileBytes >> 20));
            return kFileUnreadable;
        }
        PointerArrayManagerT<ticlass> scanned;
        // A false result means only that the file is not in the plain form, so no error is set and
        // the node reader gets its turn.
        if (scanPlainConfiguration(file.readAll(), scanned)) {
            replaceItems(items, &scanned);
            return kRead;
        }
    }
    return readWithNodeReader(fileName, items, errors);
}

int readWithNodeReader(const StrStoreW &fileName, std::unique_ptr<PointerArrayManagerT<ticlass>> &items,
                       ErrorStoreW &errors)
{
    errors.clear();
    JyxNodeClassW tree;
    const int loaded = tree.loadNodeTreeFromFile(fileName.getString(),
                                                 JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren);
    if (loaded < 0) {
        if (const ErrorStoreW *reason = tree.getErrors(); reason && reason->hasError())
            errors = *reason;
        return kFileUnreadable;
    }
    // Emptied only after the tree has loaded: a load failure keeps the old items, while a missing
    // root leaves none.
    replaceItems(items, nullptr);
    JyxNodeClassW *root = tree.findChildTag(kRootElement, true);
    if (!root) {
        errors.addError(kNoRootCode, kNoRootText);
        return kNoRoot;
    }
    for (int i = 0; i < root->getChildCount(); ++i) {
        JyxNodeClassW *child = root->getChild(i);
        // Other elements and text under the root are skipped without an error.
        if (child && child->isTag() && child->getName() == std::u16string_view(kItemElement))
            ticlass::createFromNode(*items, *child);
    }
    return kRead;
}

} // namespace inserters
