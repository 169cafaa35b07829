/*
 * Reads a decimal port number from text, ignoring spaces around it.
 */
#include "support/net/jyxhttpclientprops.h"

int parseProxyPortText(std::u16string_view text) noexcept
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    // Five characters at most keep port from overflowing an int; 99999 gets through here and fails
    // the final range test.
    if (text.empty() || text.size() > 5)
        return -1;
    int port = 0;
    for (char16_t ch : text) {
        if (ch < u'0' || ch > u'9')
            return -1;
        port = port * 10 + (ch - u'0');
    }
    return port >= 1 && port <= 65535 ? port : -1;
}
