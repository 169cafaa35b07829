/*
 * The extras of one message box: a main instruction, verification check box,
 * expandable text, footer, input field and custom buttons, plus the flag bits
 * that shape the box and the result bits it leaves behind. Callers fill one,
 * hand it to JyxTaskDialogMBW and read the results from it afterwards; an
 * info may be reused for several boxes (the "once" flags clear its texts).
 */
#pragma once

#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>

class QWidget;

class JyxTDInfo {
public:
    // Flag bits.
    static constexpr uint32_t kHyperlinks = 0x001;
    static constexpr uint32_t kMarqueeProgress = 0x002;
    static constexpr uint32_t kCommandLinks = 0x004;
    static constexpr uint32_t kAddCancel = 0x008;
    static constexpr uint32_t kRemoveOk = 0x010;
    static constexpr uint32_t kInstructionOnce = 0x020;
    static constexpr uint32_t kFooterOnce = 0x040;
    static constexpr uint32_t kExpandedOnce = 0x080;
    static constexpr uint32_t kVerificationChecked = 0x100;
    static constexpr uint32_t kSaveButtons = 0x200;
    static constexpr uint32_t kNoCancel = 0x400;
    static constexpr uint32_t kReloadButtons = 0x800;
    static constexpr uint32_t kReloadAll = 0x1000;
    static constexpr uint32_t kSecondCheckChecked = 0x2000;

    // Footer icons.
    static constexpr int32_t kFooterNone = 0;
    static constexpr int32_t kFooterWarning = 1;
    static constexpr int32_t kFooterError = 3;
    static constexpr int32_t kFooterInformation = 4;

    // Result bits.
    static constexpr uint32_t kResultVerificationChecked = 0x1;
    static constexpr uint32_t kResultSecondCheckChecked = 0x2;

    // Input types (kNoInput: an ordinary box).
    static constexpr int32_t kInputEdit = 0;
    static constexpr int32_t kInputMemo = 1;
    static constexpr int32_t kInputComboEdit = 2;
    static constexpr int32_t kInputComboList = 3;
    static constexpr int32_t kInputDate = 4;
    static constexpr int32_t kInputCustom = 5;
    static constexpr int32_t kNoInput = 6;
    static constexpr int32_t kInputTime = 7;
    static constexpr int32_t kInputPassword = 8;

    static constexpr const char16_t *kUnsavedChangesFooter = u"Changes will be lost if not saved.";

    // parent: the window used when useParentWindow is set (not owned).
    explicit JyxTDInfo(QWidget *parent = nullptr);
    ~JyxTDInfo();
    JyxTDInfo(const JyxTDInfo &) = delete;
    JyxTDInfo &operator=(const JyxTDInfo &) = delete;

    // Appends a caption to the custom buttons (ids 100, 101, ... after the
    // Save or Reload pair); a null caption is ignored.
    void addCustomButton(const char16_t *caption);
    // Sets the expanded text; option bit 0 shows it once (kExpandedOnce),
    // bit 1 sets kHyperlinks.
    void setExpandedText(const char16_t *text, uint32_t options);
    // Sets the footer with the information icon; option bit 0 shows it once
    // (kFooterOnce), bit 1 sets kHyperlinks.
    void setFooterInformation(const char16_t *text, uint32_t options);
    // The same with the warning icon.
    void setFooterWarning(const char16_t *text, uint32_t options);
    // Answer 1: the warning footer "Changes will be lost if not saved.".
    void setFooterUnsavedChanges(int32_t answer);

    // Replaces the argument instruction when not empty.
    StrStoreW instruction;
    // Owned texts; null when not set. A box shows each one when not empty.
    std::unique_ptr<StrStoreW> verificationText;
    // A question of its own above the buttons, answered with the box's.
    std::unique_ptr<StrStoreW> secondCheckText;
    std::unique_ptr<StrStoreW> collapseControlText; // "More..." when null or empty
    std::unique_ptr<StrStoreW> expandControlText;   // "Less..." when null or empty
    std::unique_ptr<StrStoreW> expandedText;
    std::unique_ptr<StrStoreW> footerText;
    // In: the input field's value; out: the text entered.
    std::unique_ptr<StrStoreW> inputText;
    // Captions of the custom buttons, created on first use.
    std::unique_ptr<StringArrayStoreW> customButtons;
    uint32_t flags = kHyperlinks;
    // Button id of the default button; -1 keeps the box's own (the first).
    int32_t defaultButton = -1;
    // Button id that Escape and the close box answer, for a box whose own
    // buttons allow neither (custom buttons alone); -1: they do nothing.
    int32_t escapeButton = -1;
    int32_t footerIcon = kFooterNone;
    uint32_t resultBits = 0;
    int32_t inputType = kNoInput;
    QWidget *parentWindow;
    bool useParentWindow = false;

private:
    void setFooter(const char16_t *text, int32_t icon, uint32_t options);
};
