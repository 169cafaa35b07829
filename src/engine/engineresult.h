/*
 * A result handle, made by a run: the messages (numbered 1..n), the counts by
 * kind, the structure outline and element statistics, the named arrays of
 * links and document facts, the base links are resolved against, the export
 * lines, and the result flag words. Everything but a message's line, the
 * base and the export lines is fixed when the result is made, before its
 * handle exists: those are read without a lock, and the changeable parts
 * have a lock of their own, so that the entry points take none. The links
 * alone may go later (6025), when their only reader says it is done.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checker.h"
#include "engine/engineobject.h"
#include "engine/linkresolver.h"
#include "engine/tooloutput.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qx::engine {

/// What a run hands to its result.
struct ResultInput {
    CheckResult check;
    int32_t documentKind = 0;
    std::u16string documentName;
    std::u16string documentUrl;
    uint32_t resultFlags = 0; ///< word 3000
    uint32_t toolFlags = 0;   ///< word 3001
    std::shared_ptr<const ToolOutput> output; ///< a tool's text; null for validations
    int32_t quotedCount = 0;  ///< 15016[0]: attribute values the quoting tool quoted or changed
};

class EngineResult final : public EngineObject {
public:
    explicit EngineResult(ResultInput input);

    bool guardsItself() const override { return true; }

    IntAnswer getInteger(int32_t id) override;
    int32_t setInteger(int32_t id, int32_t value) override;
    IntAnswer getIntegerAt(int32_t id, int32_t index) override;
    int32_t setIntegerAt(int32_t id, int32_t index, int32_t value) override;
    IntAnswer getIntegerByText(int32_t id, std::u16string_view text) override;
    IntAnswer getIntegerPair(int32_t id, int32_t a, int32_t b) override;
    IntAnswer getFlagWord(int32_t id) override;
    TextAnswer getString(int32_t id) override;
    int32_t setString(int32_t id, TextArg text) override;
    TextAnswer getStringAt(int32_t id, int32_t index) override;
    TextAnswer getStringPair(int32_t id, int32_t a, int32_t b) override;
    const std::u16string *keptStringPair(int32_t id, int32_t a, int32_t b) override;
    TextAnswer getStringByText(int32_t id, std::u16string_view text) override;

private:
    /// A named array: a column of the checker's links (read in place), or
    /// a document fact of its own.
    struct NamedArray {
        std::u16string_view name;
        bool numeric = false;
        const std::vector<CheckLink> *links = nullptr;
        size_t column = 0;
        std::vector<std::u16string> texts;
        size_t size() const { return links ? links->size() : texts.size(); }
        int32_t number(size_t index) const;
        const std::u16string &text(size_t index) const;
    };
    void buildArrays();
    const CheckMessage *message(int32_t number) const;
    const NamedArray *array(int32_t arrayId) const;
    /// The base links resolve against, made once until 9004 sets another.
    const std::u16string &effectiveBase();
    const LinkBase &linkBase();
    const std::vector<std::u16string> &exportLines(int32_t which);
    int32_t countOfKind(MessageKind kind) const;

    ResultInput m_in;
    std::vector<NamedArray> m_arrays;
    /// Guards what follows and the writes of message lines (which are read atomically).
    std::mutex m_changing;
    std::optional<std::u16string> m_base; ///< set through 9004
    std::optional<std::u16string> m_effectiveBase;
    std::optional<LinkBase> m_linkBase; ///< effectiveBase() parsed once for the links
    std::vector<std::u16string> m_xml;
    std::vector<std::u16string> m_csv;
};

} // namespace qx::engine
