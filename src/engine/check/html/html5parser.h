/*
 * The HTML standard's parser (gumbo) over a document's UTF-8 bytes: its
 * parse errors and its tree, as a browser builds it. gumbo's memory comes
 * from a TidyArena, so a run cut short by the check budget or the memory
 * limit leaves nothing behind, and the tree is dropped with the arena
 * instead of gumbo's recursive release.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/gumboerror.h"
#include "engine/check/tidy/tidyarena.h"

#include <gumbo.h>

#include <string_view>

namespace qx::engine {

class Html5Parser {
public:
    enum class Outcome { Parsed, OutOfMemory, Stopped, Unavailable };

    /// Parses utf8 (which must outlive the parser), holding at most
    /// memoryLimit bytes (0: none) and looking at budget as it goes.
    Html5Parser(std::string_view utf8, size_t memoryLimit, CheckBudget *budget);
    ~Html5Parser();
    Html5Parser(const Html5Parser &) = delete;
    Html5Parser &operator=(const Html5Parser &) = delete;

    Outcome outcome() const { return outcome_; }
    /// The document node; null unless parsed.
    const GumboNode *document() const { return output_ ? output_->document : nullptr; }
    size_t errorCount() const { return output_ ? output_->errors.length : 0; }
    const gumbo::Error &error(size_t i) const { return *static_cast<const gumbo::Error *>(output_->errors.data[i]); }

    /// True when this gumbo build reports errors as the layout of gumboerror.h says.
    static bool errorsReadable();

private:
    void parse(std::string_view utf8);

    TidyArena arena_;
    TidyReportGuard guard_;
    GumboOutput *output_ = nullptr;
    Outcome outcome_ = Outcome::Unavailable;
};

} // namespace qx::engine
