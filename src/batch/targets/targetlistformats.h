/*
 * Internal to the list files: the readers of the two old text formats, the
 * notices, and the helpers the readers share.
 */
#pragma once

#include "batch/targets/batchwiztargetclass.h"
#include "support/errorstorew.h"
#include "support/filestorew.h"

#include <cstdint>
#include <optional>
#include <string_view>

class TargetListModel;
class TargetTextPool;
class batchwizclass2;

namespace listformats {

// The tagged text from the line after its start line: options into
// options, targets into list, the first "VERSION=" into version. 0 or
// kListNoEndLine, kListUnclosedBlock, kListBadRequest.
int readTagged(BatchTargetList &list, FileStoreW &lines, int startLine, TargetListModel *view, int32_t &version,
               batchwizclass2 &options, ErrorStoreW &errors);
// The plain lines ("File: ", "Dir : ", "URL : "); repeated targets are
// dropped. 0 or kListBadPlainLine.
int readPlain(BatchTargetList &list, FileStoreW &lines, TargetListModel *view, ErrorStoreW &errors);

// A base-10 integer after white space, with an optional sign; none when
// there are no digits. Values beyond 32 bits are cut to their low bits, as
// the stored words are.
std::optional<int64_t> parseNumber(std::u16string_view text);
// A follow-link text as stored: "(default)" gives null, any other text
// (also an empty one) its pooled string.
const StrStoreW *pooledFollowText(TargetTextPool &pool, std::u16string_view text);
// A new target of no job with a list entry for view.
std::unique_ptr<BatchWizTargetClass> newListTarget(TargetListModel *view);
// Puts read targets in list order; equal targets stay in file order.
void sortReadTargets(BatchTargetList &list);

// The information box of a reader notice, owned by the wizard window.
void showNotice(const char16_t *content, const char16_t *title, const char16_t *instruction,
                const char16_t *warningFooter = nullptr);

} // namespace listformats
