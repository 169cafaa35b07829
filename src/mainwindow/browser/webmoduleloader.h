/*
 * Loads the web module (webmodule/webmodule.h) when the browser panel is
 * first shown, after deciding whether Chromium's sandbox can run here.
 */
#pragma once

#include "webmodule/webmodule.h"

namespace webmodule {

// The module; null when it cannot be loaded (the debug log then says why,
// once). Call on the thread that owns the application.
qx::web::WebModule *module();

// Qt WebEngine checks, as it is loaded, for the OpenGL context its views
// share, which Qt makes only for an application that asked for it before it
// was made; loaded later, it warns. Made here, just before the load, a start
// without the browser makes none. Does nothing when there is one.
void prepareShareContext();

// Whether Chromium's sandbox can run for this process: not as root, and
// with unprivileged user namespaces (probed in a child process).
bool sandboxAvailable();

// Leaves the sandbox on where the machine allows it; elsewhere turns it off
// for this process (Chromium refuses to start otherwise), unless the
// environment already says what to do. Returns true when it turned it off.
bool configureSandbox();

} // namespace webmodule
