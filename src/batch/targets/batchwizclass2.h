/*
 * batchwizclass2: the options that belong to one target list and are saved
 * in its file: report, style sheet and footer files, scripts, the functions
 * and engine-options files, the target and link filter strings and a small
 * option word. Most file names override the wizard's defaults when set
 * (BatchWizClass::getString with its list modifier).
 *
 * There is one current object (currentListOptions), which the Batch Wizard
 * window makes and the list reader replaces; it is also published to the
 * core as batchListOptions. Changing a value of the current object marks
 * the wizard's target list changed. UI thread only.
 */
#pragma once

#include "core/batchwizclass.h"
#include "support/jyxnodeclassw.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>

class batchwizclass2 : public BatchListStrings {
public:
    // optionFlags bits.
    static constexpr uint32_t kIgnoreQueryStrings = 0x1;
    static constexpr uint32_t kNoLinkMediaTypeCheck = 0x10000;
    static constexpr uint32_t kDefaultOptionFlags = 0xFFFF;
    // reportScripts: the wizard's default scripts.
    static constexpr const char16_t *kDefaultScripts = u"(default)";
    static constexpr const char16_t *kBadSelector = u"batchwizclass2::getString(): bad stringtoget";

    // Selectors of getString and setString.
    static constexpr int kReportFile = 1;
    static constexpr int kCssFile = 2;
    static constexpr int kExcludeStrings = 3;
    static constexpr int kFooterFile = 4;
    static constexpr int kCiStrings = 5;
    static constexpr int kExcludeLinkStrings = 6;
    static constexpr int kCheckOnlyLinkStrings = 7;
    static constexpr int kProcessOnlyStrings = 8;
    static constexpr int kReportScripts = 9; // set only

    // Ten empty texts, reportScripts "(default)", optionFlags 0xFFFF.
    batchwizclass2();
    ~batchwizclass2() override;
    batchwizclass2(const batchwizclass2 &) = delete;
    batchwizclass2 &operator=(const batchwizclass2 &) = delete;

    // The text of selector 1 to 8; raises JyxException kBadSelector for any
    // other.
    const StrStoreW &getString(int selector) const override;
    // Nothing for a null text. 1 to 8 copy the text; 9 copies it into
    // reportScripts when it differs; other selectors do nothing. A changed
    // value of the current object marks the wizard's list changed.
    void setString(int selector, const StrStoreW *text) override;
    // Copies the eleven texts and optionFlags, and the kept elements deeply.
    void assign(const batchwizclass2 &other);

    // ---- list files (targetlistfile.cpp) ----
    // Reads an "options" element: savedNode becomes a copy of it, its
    // attributes set the fields. 0.
    int loadFromNode(const JyxNodeClassW &element);
    // The same, keeping the element itself.
    int loadFromNode(std::unique_ptr<JyxNodeClassW> element);
    // Appends an "options" element to root (from savedNode when there is
    // one), its attributes set from the fields or removed when empty. 0.
    int saveToNode(JyxNodeClassW &root) const;

    StrStoreW reportFile;
    StrStoreW cssFile;
    StrStoreW excludeStrings;
    StrStoreW footerFile;
    StrStoreW ciStrings;
    StrStoreW excludeLinkStrings;
    StrStoreW checkOnlyLinkStrings;
    StrStoreW processOnlyStrings;
    StrStoreW functionsFile;
    StrStoreW veoFile;
    StrStoreW reportScripts{kDefaultScripts};
    std::unique_ptr<JyxNodeClassW> savedNode;
    // The list file's root element as read, with its attributes and the
    // child elements other than "options" and "target" (what a newer writer
    // added there); null for a list not read from the node form. The writer
    // starts the root from it.
    std::unique_ptr<JyxNodeClassW> savedRoot;
    uint32_t optionFlags = kDefaultOptionFlags;

private:
    StrStoreW *field(int selector);
};

// The current list options, or null.
batchwizclass2 *currentListOptions();
// Replaces the current list options (null: none) and publishes them to the
// core.
void setCurrentListOptions(std::unique_ptr<batchwizclass2> options);
