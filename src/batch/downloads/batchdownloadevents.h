/*
 * How a target's download is wired to its client: the handlers installed on
 * each request's client, and the end of a slot's request, where the body
 * goes back to the target's web request record.
 */
#pragma once

#include <cstdint>

class BatchWizTargetClass;
class JyxHttpArrayClass;

namespace qx::platform {
class HttpClient;
}

namespace qx::batch {

// Installs the target's event handlers on client. A handler's failure
// becomes an error line of the target's job and ends that request, never
// the run; a request's end is always counted, whatever its handler did.
void attachDownloadEvents(qx::platform::HttpClient &client, BatchWizTargetClass &target);

// Marks the slot done; the body stream goes back to the record of the
// slot's target (dropped when the target has no record any more).
void returnBodyStream(JyxHttpArrayClass &slot);

// What is left at tick `at` of the time-out of the target's whole fetch
// (the wizard's URL time-out), its tries included, in ms; 0 or less when
// none is. The first call starts the target's clock.
int64_t fetchTimeLeftMs(BatchWizTargetClass &target, uint64_t at);

} // namespace qx::batch
