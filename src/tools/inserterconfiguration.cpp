#include "tools/inserterconfiguration.h"

#include "support/errorstorew.h"
#include "support/jyxnodeclassw.h"

#include <QFileInfo>

namespace inserters {

int readConfiguration(const StrStoreW &fileName, std::unique_ptr<PointerArrayManagerT<ticlass>> &items,
                      ErrorStoreW &errors)
{
    errors.clear();
    const QFileInfo info(fileName.toQString());
    if (info.isFile() && info.size() > kMaxFileBytes) {
        errors.setError(kTooLargeCode, u"the file is larger than %d MB", nullptr, int32_t(kMaxFileBytes >> 20));
        return kFileUnreadable;
    }
    JyxNodeClassW tree;
    const int loaded = tree.loadNodeTreeFromFile(fileName.getString(),
                                                 JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren);
    if (loaded < 0) {
        if (const ErrorStoreW *reason = tree.getErrors(); reason && reason->hasError())
            errors = *reason;
        return kFileUnreadable;
    }
    if (!items)
        items = std::make_unique<PointerArrayManagerT<ticlass>>();
    else
        items->clear();
    JyxNodeClassW *root = tree.findChildTag(kRootElement, true);
    if (!root) {
        errors.addError(kNoRootCode, kNoRootText);
        return kNoRoot;
    }
    for (int i = 0; i < root->getChildCount(); ++i) {
        JyxNodeClassW *child = root->getChild(i);
        if (child && child->isTag() && child->getName() == std::u16string_view(kItemElement))
            ticlass::createFromNode(*items, *child);
    }
    return kRead;
}

} // namespace inserters
