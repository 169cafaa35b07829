/*
 * Fills the optional parts of a message box description. Text objects are created on first use and
 * reused afterwards, while the option bits of a call are merged into the shared flags word. Bits
 * are only added here, so a later call with options 0 leaves an earlier once or hyperlink flag
 * standing.
 */
#include "core/windows/jyxtdinfo.h"

namespace {

constexpr uint32_t kOptionOnce = 0x1;
constexpr uint32_t kOptionHyperlinks = 0x2;

void setOwnedText(std::unique_ptr<StrStoreW> &slot, const char16_t *text)
{
    if (!slot)
        slot = std::make_unique<StrStoreW>();
    slot->setString(text);
}

// Option bit 0 adds onceFlag, bit 1 kHyperlinks.
void applyTextOptions(uint32_t &flags, uint32_t options, uint32_t onceFlag)
{
    if (options & kOptionOnce)
        flags |= onceFlag;
    if (options & kOptionHyperlinks)
        flags |= JyxTDInfo::kHyperlinks;
}

} // namespace

JyxTDInfo::JyxTDInfo(QWidget *parent) : parentWindow(parent) {}

JyxTDInfo::~JyxTDInfo() = default;

void JyxTDInfo::addCustomButton(const char16_t *caption)
{
    if (!caption)
        return;
    if (!customButtons)
        customButtons = std::make_unique<StringArrayStoreW>();
    // An empty caption still takes a slot, so the captions after it keep the button ids the caller
    // counted on.
    customButtons->addStringEx2(caption, nullptr,
                                StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum |
                                    StringArrayStoreW::kAcceptEmpty);
}

void JyxTDInfo::setExpandedText(const char16_t *text, uint32_t options)
{
    setOwnedText(expandedText, text);
    applyTextOptions(flags, options, kExpandedOnce);
}

void JyxTDInfo::setFooter(const char16_t *text, int32_t icon, uint32_t options)
{
    setOwnedText(footerText, text);
    footerIcon = icon;
    applyTextOptions(flags, options, kFooterOnce);
}

void JyxTDInfo::setFooterInformation(const char16_t *text, uint32_t options)
{
    setFooter(text, kFooterInformation, options);
}

void JyxTDInfo::setFooterWarning(const char16_t *text, uint32_t options)
{
    setFooter(text, kFooterWarning, options);
}

void JyxTDInfo::setFooterUnsavedChanges(int32_t answer)
{
    // Another answer leaves an existing footer as it is instead of clearing it.
    if (answer == 1)
        setFooterWarning(kUnsavedChangesFooter, 0);
}
