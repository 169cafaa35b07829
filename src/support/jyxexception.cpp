/*
 * Message storage and wrapping of the program's exceptions.
 */
#include "support/jyxexception.h"

namespace {

// Stores each message in UTF-16 for reports and in UTF-8 for what(). The conversion happens once,
// in the constructor, so what() only hands out a pointer into the exception itself. Wrapping
// copies the caught class name and message into the text of a new base exception, so repeated
// wraps lengthen the message from the front.
constexpr char16_t kBaseClassName[] = u"Exception";
constexpr char16_t kOutOfMemoryClassName[] = u"EOutOfMemoryError";
constexpr char16_t kClassSeparator[] = u": ";

std::string toUtf8(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

} // namespace

JyxException::JyxException(std::u16string_view message)
    : m_message(message), m_utf8(toUtf8(message))
{
}

JyxException::JyxException(const QString &message)
    : m_message(reinterpret_cast<const char16_t *>(message.utf16()), size_t(message.size())),
      m_utf8(message.toStdString())
{
}

QString JyxException::qMessage() const
{
    return QString::fromUtf16(m_message.data(), qsizetype(m_message.size()));
}

const char16_t *JyxException::className() const noexcept
{
    return kBaseClassName;
}

std::u16string JyxException::classAndMessage() const
{
    std::u16string text(className());
    text += kClassSeparator;
    text += m_message;
    return text;
}

JyxException JyxException::wrapping(std::u16string_view tag, const JyxException &caught)
{
    std::u16string text(tag);
    // The virtual className() keeps the derived name in the text: tag "7: " and an
    // EOutOfMemoryError "x" give "7: EOutOfMemoryError: x".
    text += caught.classAndMessage();
    return JyxException(std::u16string_view(text));
}

const char16_t *EOutOfMemoryError::className() const noexcept
{
    return kOutOfMemoryClassName;
}
