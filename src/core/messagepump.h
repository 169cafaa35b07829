/*
 * A message pump for threads that serve asynchronous clients.
 */
#pragma once

// Dispatches every event waiting for the calling thread until none is left;
// returns false (nothing left). A JyxException raised by a handler comes
// out as a new JyxException "2012113001: " + its message.
bool pumpMessages();

// Waits up to timeoutMs for an event of the calling thread (the thread's
// window-message wait), then dispatches what is waiting. Without an event
// dispatcher it sleeps and delivers posted events. Exceptions as
// pumpMessages.
void waitForMessages(int timeoutMs);
