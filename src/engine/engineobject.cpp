/*
 * Default answers of engine objects: every id is unknown unless a subclass
 * knows it.
 */
#include "engine/engineobject.h"

#include "engine_ids.h"

namespace qx::engine {

// The base class refuses every id: calls that answer with an integer or a status give kUnknownId,
// text calls give nullopt, and keptStringPair gives a null pointer. A subclass overrides just the
// accessors it has ids for and inherits the refusal for the others, as EngineResult does for
// setFlag.
IntAnswer EngineObject::getInteger(int32_t) { return IntAnswer::fail(id::kUnknownId); }
int32_t EngineObject::setInteger(int32_t, int32_t) { return id::kUnknownId; }
IntAnswer EngineObject::getIntegerAt(int32_t, int32_t) { return IntAnswer::fail(id::kUnknownId); }
int32_t EngineObject::setIntegerAt(int32_t, int32_t, int32_t) { return id::kUnknownId; }
IntAnswer EngineObject::getIntegerByText(int32_t, std::u16string_view) { return IntAnswer::fail(id::kUnknownId); }
int32_t EngineObject::setIntegerByText(int32_t, std::u16string_view, int32_t) { return id::kUnknownId; }
IntAnswer EngineObject::getIntegerPair(int32_t, int32_t, int32_t) { return IntAnswer::fail(id::kUnknownId); }
IntAnswer EngineObject::getFlagWord(int32_t) { return IntAnswer::fail(id::kUnknownId); }
int32_t EngineObject::setFlag(int32_t, uint32_t, bool) { return id::kUnknownId; }
// Unlike the integer answers, nullopt carries no code, so an unknown id and a known id without a
// value look the same to the caller.
TextAnswer EngineObject::getString(int32_t) { return std::nullopt; }
int32_t EngineObject::setString(int32_t, TextArg) { return id::kUnknownId; }
TextAnswer EngineObject::getStringAt(int32_t, int32_t) { return std::nullopt; }
TextAnswer EngineObject::getStringPair(int32_t, int32_t, int32_t) { return std::nullopt; }
const std::u16string *EngineObject::keptStringPair(int32_t, int32_t, int32_t) { return nullptr; }
TextAnswer EngineObject::getStringByText(int32_t, std::u16string_view) { return std::nullopt; }

} // namespace qx::engine
