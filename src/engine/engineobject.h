/*
 * Base of every object an engine handle names (configuration, job, result).
 * The entry points look the handle up, take the object's own lock and call
 * one of the virtual accessors below; an object answers the ids it knows and
 * leaves the rest to the defaults, which answer kUnknownId / null.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qx::engine {

/// An integer answer: status < 0 is a failure (engine_ids.h codes), else value.
struct IntAnswer {
    int32_t status = 0;
    int32_t value = 0;

    static IntAnswer of(int32_t v) { return {0, v}; }
    static IntAnswer fail(int32_t code) { return {code, 0}; }
    bool ok() const { return status >= 0; }
    /// The "EZ" form: the failure code or the value.
    int32_t ez() const { return ok() ? value : status; }
};

/// A text answer; nullopt is "no value" (the entry point returns null).
using TextAnswer = std::optional<std::u16string>;

/// A possibly missing text argument (a null pointer from the caller).
using TextArg = std::optional<std::u16string_view>;

class EngineObject {
public:
    explicit EngineObject(int32_t kind) : m_kind(kind) {}
    virtual ~EngineObject() = default;
    EngineObject(const EngineObject &) = delete;
    EngineObject &operator=(const EngineObject &) = delete;

    /// Handle kind (engine_ids.h kKind*).
    int32_t kind() const { return m_kind; }
    /// The object's own lock; every accessor below runs with it held, unless
    /// the object guards itself.
    std::recursive_mutex &mutex() { return m_mutex; }
    /// True when the accessors are safe to call from any thread without the
    /// object's lock: the entry points then skip it.
    virtual bool guardsItself() const { return false; }

    virtual IntAnswer getInteger(int32_t id);
    virtual int32_t setInteger(int32_t id, int32_t value);
    virtual IntAnswer getIntegerAt(int32_t id, int32_t index);
    virtual int32_t setIntegerAt(int32_t id, int32_t index, int32_t value);
    virtual IntAnswer getIntegerByText(int32_t id, std::u16string_view text);
    virtual int32_t setIntegerByText(int32_t id, std::u16string_view text, int32_t value);
    /// (id, a, b): the named-array element numbers (45000, array id, index).
    virtual IntAnswer getIntegerPair(int32_t id, int32_t a, int32_t b);
    /// The whole flag word of id.
    virtual IntAnswer getFlagWord(int32_t id);
    virtual int32_t setFlag(int32_t id, uint32_t mask, bool on);

    virtual TextAnswer getString(int32_t id);
    virtual int32_t setString(int32_t id, TextArg text);
    virtual TextAnswer getStringAt(int32_t id, int32_t index);
    /// (id, array id, index): element texts of named arrays.
    virtual TextAnswer getStringPair(int32_t id, int32_t a, int32_t b);
    /// The answer of getStringPair when the object keeps that text as it
    /// stands, to be read without a copy of its own; null otherwise.
    virtual const std::u16string *keptStringPair(int32_t id, int32_t a, int32_t b);
    /// (id, text): e.g. the absolute URL of a link text.
    virtual TextAnswer getStringByText(int32_t id, std::u16string_view text);

private:
    const int32_t m_kind;
    std::recursive_mutex m_mutex;
};

} // namespace qx::engine
