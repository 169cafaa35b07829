/*
 * ErrorStoreW: the error holder of loaders and parsers. Instead of throwing,
 * a routine that reads a file, URL, XML tree or script records a code and a
 * message here and returns a failure value; the caller shows or logs the
 * composed text ("<code>: <message>", the code left out when 0). Further
 * errors are chained into the message with "; " and the newest code replaces
 * the code. Raises nothing itself (beyond running out of memory).
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>
#include <memory>

class ErrorStoreW {
public:
    // Option bit 0: keep the first error (later ones are ignored while a code
    // other than 0 is stored).
    static constexpr uint32_t kKeepFirstError = 1;

    // No error, code 0.
    explicit ErrorStoreW(uint32_t options = 0);
    // Deep copy, as operator=.
    ErrorStoreW(const ErrorStoreW &other);
    ~ErrorStoreW();

    // Deep copy of code, has-error flag and both texts (a text absent in the
    // source becomes absent here); the options stay this store's.
    ErrorStoreW &operator=(const ErrorStoreW &other);

    // Replaces the stored error. The message is format with "%s" taking
    // text1 then text2 (absent = empty) and "%d"/"%i"/"%u" taking number1
    // then number2; "%%" is one '%'. The inserted texts are never read as
    // formats. Without arguments (both texts null, both numbers 0) format is
    // stored as it stands, '%' included.
    void setError(int32_t code, const char16_t *format, const char16_t *text1 = nullptr, int32_t number1 = 0,
                  const char16_t *text2 = nullptr, int32_t number2 = 0);
    // Adds an error: the message becomes the composed text of the stored
    // error, "; " and text (text alone when there is none); the code becomes
    // code. A null or empty text counts as "(no error text)".
    void addError(int32_t code, const char16_t *text);
    // addError with the other store's code and message when it has an error.
    ErrorStoreW &addErrorFrom(const ErrorStoreW &other);
    // Forgets the error: no message, no cached text, code 0, no error.
    void clear();

    // Appends the composed text to out and returns out.
    StrStoreW &appendErrorString(StrStoreW &out) const;
    // Sets out to the composed text and returns out (null gives null).
    StrStoreW &getErrorString(StrStoreW &out) const;
    StrStoreW *getErrorString(StrStoreW *out) const;
    // The composed text in a string the store keeps (valid until the store
    // changes or is destroyed).
    const StrStoreW &getErrorString();

    bool hasError() const noexcept { return errorFlag; }
    int32_t getCode() const noexcept { return code; }
    uint32_t getOptions() const noexcept { return options; }
    // The message, null until the first error.
    const StrStoreW *getMessage() const noexcept { return message.get(); }

private:
    std::unique_ptr<StrStoreW> message;    // created on the first error
    std::unique_ptr<StrStoreW> textCache;  // composed text of getErrorString()
    int32_t code = 0;                      // 0 = none
    uint32_t options = 0;
    bool errorFlag = false;                // code != 0 or a non-empty message
};
