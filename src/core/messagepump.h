/*
 * A message pump for threads that serve asynchronous clients.
 */
#pragma once

// Dispatches every event waiting for the calling thread until none is left;
// returns false (nothing left). A JyxException raised by a handler comes
// out as a new JyxException "2012113001: " + its message.
bool pumpMessages();
