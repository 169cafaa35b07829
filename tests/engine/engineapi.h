// The engine's entry points bound by name from the built library, as the
// editor binds them, plus small helpers the engine tests share.
#pragma once

#include "engine_ids.h"
#include "pyxentrypoints.h"

#include "qx_test.h"

#include <string>
#include <utility>
#include <vector>

namespace qxtest {

struct EngineApi : PyxEntryPoints {
    int bound = 0;   ///< entry points found
    void *module = nullptr;
};

/// Loads a library file and binds every entry point by name (never unloaded).
EngineApi loadEngine(const char *path);
/// The engine under test, loaded once per process.
const EngineApi &engine();

/// A text returned by the engine, copied; "<null>" for a null pointer.
std::u16string copyText(const char16_t *text);
bool isNull(const char16_t *text);

/// One message of a result, its text in UTF-8.
struct EngineMessage {
    int32_t kind, line, character, id;
    std::string text;
};
/// The messages of a result handle, in the engine's order.
std::vector<EngineMessage> resultMessages(int32_t result);
/// One line a message: "line:character [id] text".
std::string dumpMessages(const std::vector<EngineMessage> &all);
/// Line and character (from 1, in UTF-16 units) of the first place of part in page.
std::pair<int, int> placeOf(const std::string &page, const std::string &part);
/// A row of a table of cases: id 0 wants no message at all; any other id
/// exactly one, of that id and kind, placed where `at` first stands in page,
/// its text holding `says`.
void expectOneMessageOrNone(const std::vector<EngineMessage> &all, const std::string &page, int id, int32_t kind,
    const std::string &at, const std::string &says);

/// Frees an engine handle at scope exit.
class HandleGuard {
public:
    explicit HandleGuard(int32_t h = -1) : m_handle(h) {}
    ~HandleGuard();
    HandleGuard(const HandleGuard &) = delete;
    HandleGuard &operator=(const HandleGuard &) = delete;
    int32_t get() const { return m_handle; }
    operator int32_t() const { return m_handle; }

private:
    int32_t m_handle;
};

/// Fixture for engine tests: fresh folders (see QxTest) and a loaded,
/// configured engine: a configuration handle read from the (empty) settings
/// and loaded from its default file.
class EngineTest : public QxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    const EngineApi &api() const { return engine(); }
    /// A job of kind (6 HTML by default) holding text as lines.
    int32_t newTextJob(const std::u16string &text, int32_t kind = qx::engine::id::kDocHtml, int32_t mode = 0);
    /// Runs a text job with the test's configuration; the result handle (>= 0) or the failure.
    int32_t validate(const std::u16string &text, int32_t kind = qx::engine::id::kDocHtml, int32_t mode = 0);

    int32_t m_config = -1;
};

} // namespace qxtest
