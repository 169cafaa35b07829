#include "engine/check/html/html5parser.h"

#include <cstring>

namespace qx::engine {

Html5Parser::Html5Parser(std::string_view utf8, size_t memoryLimit, CheckBudget *budget)
{
    if (!errorsReadable())
        return;
    arena_.setGuard(&guard_);
    arena_.setLimit(memoryLimit);
    guard_.budget = budget;
    parse(utf8);
    if (guard_.outOfMemory)
        outcome_ = Outcome::OutOfMemory;
}

// The tree and the errors live in the arena and go with it.
Html5Parser::~Html5Parser() = default;

// Holds no object with a destructor: a stopped run jumps back into it.
void Html5Parser::parse(std::string_view utf8)
{
    if (setjmp(guard_.stop) != 0) {
        output_ = nullptr;
        outcome_ = Outcome::Stopped;
        return;
    }
    GumboOptions options = kGumboDefaultOptions;
    // The arena looks at the budget every so many allocations, through guard_.
    options.allocator = &TidyArena::allocateFor;
    options.deallocator = &TidyArena::releaseFor;
    options.userdata = &arena_;
    options.tab_stop = 1;
    options.max_errors = -1;
    guard_.armed = true;
    output_ = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    guard_.armed = false;
    outcome_ = output_ ? Outcome::Parsed : Outcome::OutOfMemory;
}

bool Html5Parser::errorsReadable()
{
    static const bool readable = [] {
        // A duplicate attribute at byte 22 and a stray end tag "div" at byte 27.
        static constexpr char kProbe[] = "<!DOCTYPE html><p a=1 a=2>x</div>";
        GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, kProbe, sizeof kProbe - 1);
        if (!out)
            return false;
        bool duplicate = false, stray = false;
        for (unsigned i = 0; i < out->errors.length; ++i) {
            const auto &e = *static_cast<const gumbo::Error *>(out->errors.data[i]);
            if (e.type == gumbo::ErrorType::DuplicateAttr && e.position.offset == 22 && e.v.duplicateAttr.name &&
                std::strcmp(e.v.duplicateAttr.name, "a") == 0)
                duplicate = true;
            if (e.type == gumbo::ErrorType::Parser && e.position.offset == 27 &&
                e.v.parser.inputType == gumbo::TokenType::EndTag && e.v.parser.inputTag == GUMBO_TAG_DIV &&
                e.v.parser.mode == gumbo::Mode::InBody)
                stray = true;
        }
        gumbo_destroy_output(&kGumboDefaultOptions, out);
        return duplicate && stray;
    }();
    return readable;
}

} // namespace qx::engine
