/*
 * The parameter record of opening a document (TPYXQEForm::AddNewFileTab),
 * with the bits of its flag word, and the bit words of the other document
 * operations of the main window: selecting a tab, closing, saving and the
 * on-disk change check. Every opening, whatever its source, fills one
 * record; the record owns its strings and its web request.
 */
#pragma once

#include "support/strstoreexw.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>

class QTabBar;
class fileinfoclass;
class fileinfoextraclass;

namespace openflags {
inline constexpr uint32_t kUntitledLoad = 0x1;
inline constexpr uint32_t kHtml = 0x2;
inline constexpr uint32_t kTakeRequest = 0x4;
inline constexpr uint32_t kSkipTypeQuestions = 0x8;
inline constexpr uint32_t kUrlName = 0x10;
inline constexpr uint32_t kRequestNamesUrl = 0x20;
inline constexpr uint32_t kNoValidation = 0x40;
inline constexpr uint32_t kBrowserSource = 0x80;
inline constexpr uint32_t kNoPreviewRefresh = 0x100;
inline constexpr uint32_t kDoNotSelect = 0x200;
inline constexpr uint32_t kNotRecent = 0x400;
inline constexpr uint32_t kCountsAsSaved = 0x800;
inline constexpr uint32_t kQuiet = 0x1000;
inline constexpr uint32_t kInitialBlank = 0x2000;
inline constexpr uint32_t kLeaveFocus = 0x4000;
inline constexpr uint32_t kFromRecentList = 0x8000;
inline constexpr uint32_t kOneOfSeveral = 0x10000;
inline constexpr uint32_t kJavaScript = 0x20000;
// Options word: validate after opening.
inline constexpr uint32_t kValidateAfterOpening = 0x1;
} // namespace openflags

// Results of AddNewFileTab.
namespace openresult {
inline constexpr int kOpened = 0;
inline constexpr int kRefused = 1;
inline constexpr int kShuttingDown = 3;
inline constexpr int kTemporaryDeclined = 4;
inline constexpr int kCancelAll = 5;
inline constexpr int kNoDocument = -1;
inline constexpr int kNotAdded = -2;
inline constexpr int kSelectionFailed = -3;
inline constexpr int kLoadFailed = -6;
inline constexpr int kNoTabInfo = -7;
inline constexpr int kNoTabControl = -8;
inline constexpr int kFetchFailed = -9;
inline constexpr int kTabFailed = -11;
} // namespace openresult

namespace selectflags {
inline constexpr uint32_t kTestOnDisk = 0x1;
inline constexpr uint32_t kActiveIsDone = 0x2;
inline constexpr uint32_t kNoPreviewRefresh = 0x4;
inline constexpr uint32_t kNoPageSwitch = 0x40;
inline constexpr uint32_t kQuiet = 0x1000;
inline constexpr uint32_t kControlChanged = 0x2000;
inline constexpr uint32_t kHide = 0x4000;
inline constexpr uint32_t kNested = 0x8000;
inline constexpr uint32_t kForceChange = 0x10000;
inline constexpr uint32_t kFirstWhenNone = 0x20000;
// Bits 0x40000..0x400000 go to the change check as 0x2..0x20.
inline constexpr uint32_t kCheckBitsMask = 0x7C0000;
inline constexpr int kCheckBitsShift = 17;
} // namespace selectflags

// No change-check state word for a selection (a typed null, as the
// documents layer's port has an overload of its own).
inline uint32_t *const kNoState = nullptr;

namespace selectresult {
inline constexpr int kDone = 0;
inline constexpr int kChangedOnDisk = 1;
inline constexpr int kAlreadyActive = 2;
inline constexpr int kShuttingDown = 3;
inline constexpr int kNoTabs = 4;
inline constexpr int kBusy = 5;
inline constexpr int kNotReady = 6;
} // namespace selectresult

namespace closeflags {
inline constexpr uint32_t kNoCancel = 0x1;
inline constexpr uint32_t kDiscard = 0x2;
inline constexpr uint32_t kNoStatus = 0x4;
inline constexpr uint32_t kNoReselect = 0x10;
inline constexpr uint32_t kNoPreviewRefresh = 0x20;
inline constexpr uint32_t kNoBlank = 0x40;
inline constexpr uint32_t kQuiet = 0x1000;
inline constexpr uint32_t kNoPageSwitch = 0x2000;
inline constexpr uint32_t kSaveWithoutAsking = 0x4000;
inline constexpr uint32_t kOfferSaveAll = 0x8000;
inline constexpr uint32_t kAskOnly = 0x10000;
} // namespace closeflags

namespace saveflags {
inline constexpr uint32_t kSaveAs = 0x01;
inline constexpr uint32_t kSkipUnmodified = 0x02;
inline constexpr uint32_t kNoDiskQuestion = 0x04;
inline constexpr uint32_t kSkipReadOnly = 0x08;
inline constexpr uint32_t kCopy = 0x10;
inline constexpr uint32_t kCopyWrite = 0x20;
inline constexpr uint32_t kWithEncoding = 0x40;
inline constexpr uint32_t kInnerSave = 0x80;
inline constexpr uint32_t kOneEncoding = 0x100;
// The command's own key holds Shift: a Shift held is not a request for the
// encoding form.
inline constexpr uint32_t kShiftOfTheKey = 0x200;
} // namespace saveflags

// Bits of the change-check state word.
namespace changestate {
inline constexpr uint32_t kReloadAll = 0x1;
inline constexpr uint32_t kDoNotReload = 0x2;
inline constexpr uint32_t kCanceled = 0x4;
inline constexpr uint32_t kReloaded = 0x8;
inline constexpr uint32_t kNoPrompts = 0x10;
} // namespace changestate

class AddNewFileTabParmClass {
public:
    AddNewFileTabParmClass();
    ~AddNewFileTabParmClass();
    AddNewFileTabParmClass(const AddNewFileTabParmClass &) = delete;
    AddNewFileTabParmClass &operator=(const AddNewFileTabParmClass &) = delete;

    // Where the tab is made active; null: the current tab control.
    QTabBar *tabControl = nullptr;
    // The code page to read with; -1 detects it.
    int32_t codePage = -1;
    uint32_t flags = 0;
    // Initial text of a document without a file name.
    std::unique_ptr<StrStoreExW> text;
    // Document type id; 0 takes it from the name.
    int32_t documentType = 0;
    int32_t filterIndex = 0;
    std::unique_ptr<StrStoreW> browserLocation;
    // Read with kRequestNamesUrl, taken over with kTakeRequest.
    std::unique_ptr<fileinfoextraclass> webRequest;
    // Out: the document made (not owned); untouched when none was made.
    fileinfoclass *document = nullptr;
    uint32_t options = 0;
    std::unique_ptr<StrStoreW> spare;
    std::unique_ptr<StrStoreW> name;

    void setName(const QString &text);
};
