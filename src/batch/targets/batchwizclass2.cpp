/*
 * Keeps the one set of list options in force and gives numbered access to its texts. Selectors 1
 * to 8 go through a table of member pointers, which reading, writing and copying share, so its
 * order must match the selector constants. Replacing the current object also updates the pointer
 * the core reads, and writes to that object clear the list's saved flag.
 */
#include "batch/targets/batchwizclass2.h"

#include "batch/targets/targetlist.h"
#include "support/jyxexception.h"

namespace {

std::unique_ptr<batchwizclass2> &currentSlot()
{
    static std::unique_ptr<batchwizclass2> options;
    return options;
}

// The fields of selectors 1 to 8, in selector order.
constexpr StrStoreW batchwizclass2::*kSelectorFields[] = {
    &batchwizclass2::reportFile,         &batchwizclass2::cssFile,
    &batchwizclass2::excludeStrings,     &batchwizclass2::footerFile,
    &batchwizclass2::ciStrings,          &batchwizclass2::excludeLinkStrings,
    &batchwizclass2::checkOnlyLinkStrings, &batchwizclass2::processOnlyStrings,
};

} // namespace

batchwizclass2::batchwizclass2() = default;

batchwizclass2::~batchwizclass2()
{
    // Destroying a copy that was never published must leave the core's pointer alone.
    if (batchListOptions == this)
        batchListOptions = nullptr;
}

StrStoreW *batchwizclass2::field(int selector)
{
    // The range check guards the table index: selector 8 reads entry 7, while 9 gives null and is
    // handled by setString itself.
    if (selector >= kReportFile && selector <= kProcessOnlyStrings)
        return &(this->*kSelectorFields[selector - 1]);
    return nullptr;
}

const StrStoreW &batchwizclass2::getString(int selector) const
{
    if (selector >= kReportFile && selector <= kProcessOnlyStrings)
        return this->*kSelectorFields[selector - 1];
    throw JyxException(std::u16string_view(kBadSelector));
}

void batchwizclass2::setString(int selector, const StrStoreW *text)
{
    if (!text)
        return;
    StrStoreW *target = selector == kReportScripts ? &reportScripts : field(selector);
    // An equal text returns here, so rewriting the same value does not mark the list changed.
    if (!target || target->view() == text->view())
        return;
    *target = *text;
    // Only the current options belong to the wizard's list; a copy being
    // read from a file does not change it.
    if (this == currentListOptions()) {
        if (BatchTargetList *list = wizardTargetList())
            list->isUnchanged = false;
    }
}

void batchwizclass2::assign(const batchwizclass2 &other)
{
    // Needed for more than speed: the copy step below resets its destination first, which would
    // destroy the source's elements on self-assignment.
    if (this == &other)
        return;
    for (StrStoreW batchwizclass2::*f : kSelectorFields)
        this->*f = other.*f;
    functionsFile = other.functionsFile;
    veoFile = other.veoFile;
    reportScripts = other.reportScripts;
    optionFlags = other.optionFlags;
    const auto copy = [](std::unique_ptr<JyxNodeClassW> &to, const std::unique_ptr<JyxNodeClassW> &from) {
        to.reset();
        if (from) {
            to = std::make_unique<JyxNodeClassW>();
            *to = *from;
        }
    };
    copy(savedNode, other.savedNode);
    copy(savedRoot, other.savedRoot);
}

batchwizclass2 *currentListOptions()
{
    return currentSlot().get();
}

void setCurrentListOptions(std::unique_ptr<batchwizclass2> options)
{
    // The old object lives until this function returns. By then batchListOptions points to the new
    // one, so the old object's destructor does not clear it.
    std::unique_ptr<batchwizclass2> old = std::move(currentSlot());
    currentSlot() = std::move(options);
    batchListOptions = currentSlot().get();
}
