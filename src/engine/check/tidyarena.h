/*
 * An allocator for one libtidy document that knows every block it handed
 * out. libtidy can loop for ever on some broken markup, reporting the same
 * problem again and again; a run cut short from a message callback leaves
 * the document half-built, so it cannot be released the normal way. The
 * arena frees whatever libtidy still holds when it goes.
 */
#pragma once

#include <tidy/tidy.h>

#include <csetjmp>
#include <cstddef>

namespace qx::engine {

/// libtidy can report the same problem for ever on some broken markup. A
/// finite document stays well under two reports per byte, so a run that
/// passes this many reports is stopped.
constexpr size_t tidyReportLimit(size_t utf8Bytes) { return 10000 + 2 * utf8Bytes; }

/// Stops a libtidy run that passes its report limit. The run's calls stand
/// after setjmp(stop) in a frame that holds no object with a destructor;
/// count() is called from the message callback, so only libtidy's C frames
/// lie between the two.
struct TidyReportGuard {
    std::jmp_buf stop;
    size_t seen = 0;
    size_t limit = 0;

    void count()
    {
        if (++seen > limit)
            std::longjmp(stop, 1);
    }
};

class TidyArena {
public:
    TidyArena();
    /// Frees every block still out.
    ~TidyArena();
    TidyArena(const TidyArena &) = delete;
    TidyArena &operator=(const TidyArena &) = delete;

    /// For tidyCreateWithAllocator; lives as long as the arena.
    TidyAllocator *allocator() { return &m_base; }

private:
    struct alignas(std::max_align_t) Header {
        Header *prev;
        Header *next;
    };
    static void *TIDY_CALL alloc(TidyAllocator *self, size_t bytes);
    static void *TIDY_CALL resize(TidyAllocator *self, void *block, size_t bytes);
    static void TIDY_CALL release(TidyAllocator *self, void *block);
    static void TIDY_CALL panic(TidyAllocator *self, ctmbstr message);

    void link(Header *h);
    void unlink(Header *h);

    TidyAllocator m_base; // first member: libtidy hands it back as self
    Header m_ring{};      // sentinel of the list of blocks out
};

} // namespace qx::engine
