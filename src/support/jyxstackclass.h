/*
 * JyxStackClassT<T>: a stack of reusable scratch objects. Built-in functions
 * called in tight loops push a scratch object, use it and pop it; the object
 * stays for the next push instead of being allocated again. Items are deleted
 * only when the stack is destroyed.
 */
#pragma once

#include "support/pointerarraymanager.h"

#include <cstdint>
#include <memory>

template <class T>
class JyxStackClassT {
public:
    int32_t depth = 0;    // items in use
    int32_t created = 0;  // items created so far
    PointerArrayManagerT<T> items;  // owns the created items

    // The next free item: a new default-built T when all are in use, else the
    // item at `depth` as it was left (the caller resets its contents).
    T *push()
    {
        if (depth == created) [[unlikely]]
            return pushNew();
        return items.items[depth++];
    }

    // Gives the top item back; it stays for reuse. Does nothing on an empty
    // stack.
    void pop() noexcept
    {
        if (depth > 0)
            --depth;
    }

    // Pushes on construction and pops on destruction, however the scope ends.
    class Scoped {
    public:
        explicit Scoped(JyxStackClassT &stack) : m_stack(stack), m_item(stack.push()) {}
        ~Scoped() { m_stack.pop(); }
        Scoped(const Scoped &) = delete;
        Scoped &operator=(const Scoped &) = delete;
        T *get() const noexcept { return m_item; }
        T *operator->() const noexcept { return m_item; }
        T &operator*() const noexcept { return *m_item; }

    private:
        JyxStackClassT &m_stack;
        T *m_item;
    };

private:
    // push when every item is in use: kept out of line so that push itself
    // inlines into the interpreter's hot paths.
    [[gnu::noinline]] T *pushNew()
    {
        auto item = std::make_unique<T>();
        items.appendPointer(item.get());
        item.release();
        ++created;
        return items.items[depth++];
    }
};
