/*
 * Putting one document into an engine job and taking the result back: the
 * validate operation behind the Validate command, the tool jobs that
 * rewrite a document (tag case, stripping, templates, conversion, quoting,
 * tidying), a tool run on a bare editor document, and the hand-over of a
 * batch target's downloaded bytes. UI thread, except the batch hand-over.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class EditDocument;
class QWidget;
class fileinfoclass;

// Results of runValidationOfDocument.
enum ValidationResult : int {
    kValidated = 0,
    kValidateNoJob = -1,
    kValidateKindOrMode = -2,
    kValidateRunFailed = -3,
    kValidateSettingFailed = -6,
    kValidateNoDocument = -7,
};

// Options of runValidationOfDocument.
namespace validateopt {
inline constexpr uint32_t kSilent = 0x2;
inline constexpr uint32_t kPathToValidate = 0x4;
inline constexpr uint32_t kKeepCounts = 0x8;
inline constexpr uint32_t kClear40000 = 0x20;
inline constexpr uint32_t kSet2002Bit32 = 0x40;
inline constexpr uint32_t kSet40000000 = 0x80;
inline constexpr uint32_t kStoreMode = 0x100;
} // namespace validateopt

// Results of runToolJob.
enum ToolJobResult : int {
    kToolDone = 0,
    kToolNotConfirmed = 1,
    kToolNoJob = -1,
    kToolKindNotSet = -2,
    kToolRunFailed = -3,
    kToolNoDocument = -5,
    kToolSettingFailed = -6,
    kToolReportedFailure = -7,
};

// Options of runToolJob.
namespace toolopt {
inline constexpr uint32_t kReplaceDocument = 0x1;
inline constexpr uint32_t kSilent = 0x2;
inline constexpr uint32_t kPathToValidate = 0x4;
} // namespace toolopt

// The path the drop window and the revalidate command validate by path.
QString &pathToValidate();

int runValidationOfDocument(fileinfoclass *doc, int32_t mode, uint32_t options);
int runToolJob(QWidget *owner, int32_t toolKind, uint32_t options);
int runToolJobOnDocument(QWidget *owner, EditDocument *editorDocument, const char16_t *name, int32_t toolKind);
// Hands a downloaded body to the job as its text, decoded by its mark, the
// declared charset or what the bytes declare. The body is taken: it is freed
// once decoded, before the engine copies the text, so that a large page is
// never held three times.
void setJobTextFromBytes(QByteArray &&body, int32_t job, const char16_t *charsetName, uint32_t detectOptions);
QString resultPanePlaceholderText(int paneKind);
