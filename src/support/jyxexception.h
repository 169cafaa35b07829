/*
 * The program's exception classes. JyxException is the base every support
 * routine raises: a UTF-16 message plus a class name that wrapped messages
 * and error reports show. EOutOfMemoryError is raised when a store cannot get
 * memory; its message is the signature of the member that failed.
 *
 * Catch-and-wrap: a member that catches a JyxException raises a new one whose
 * message is its numeric tag (e.g. u"20120817124: "), the caught class name,
 * ": " and the caught message. jyxWrapExceptions() does exactly that.
 */
#pragma once

#include <QString>
#include <exception>
#include <string>
#include <string_view>

class JyxException : public std::exception {
public:
    explicit JyxException(std::u16string_view message);
    explicit JyxException(const QString &message);
    ~JyxException() override = default;

    // The message text as raised.
    const std::u16string &message() const noexcept { return m_message; }
    QString qMessage() const;

    // Name of the exception's class as reports show it ("Exception" for the
    // base class, "EOutOfMemoryError", ...).
    virtual const char16_t *className() const noexcept;

    // className(), ": " and the message: the text wrapped exceptions carry.
    std::u16string classAndMessage() const;

    // A new base exception whose message is tag + classAndMessage() of
    // caught.
    static JyxException wrapping(std::u16string_view tag, const JyxException &caught);

    // The message in UTF-8.
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    std::u16string m_message;
    std::string m_utf8;
};

// Raised when a store cannot allocate; carries only its message.
class EOutOfMemoryError : public JyxException {
public:
    using JyxException::JyxException;
    const char16_t *className() const noexcept override;
};

// Runs f(); a JyxException (or derived) escaping from it is re-raised as a
// base JyxException with the message tag + class name + ": " + message. Other
// exceptions pass through unchanged.
template <class F>
decltype(auto) jyxWrapExceptions(std::u16string_view tag, F &&f)
{
    try {
        return f();
    } catch (const JyxException &e) {
        throw JyxException::wrapping(tag, e);
    }
}
