/*
 * The XML and CSV forms of a result's messages, one text per line, which the
 * editor copies line by line into a document or the clipboard.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checker.h"

#include <string>
#include <vector>

namespace qx::engine {

std::vector<std::u16string> exportMessagesXml(const std::vector<CheckMessage> &messages,
                                              const std::u16string &documentName);
std::vector<std::u16string> exportMessagesCsv(const std::vector<CheckMessage> &messages);

} // namespace qx::engine
