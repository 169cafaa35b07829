/*
 * ReportPageFile: one page file of the batch report, written in pieces and
 * put in place whole. The pieces go to a temporary file beside the page;
 * finishing the page renames it over the page file, so a reader (or a
 * crash) never sees half a page, and a page is never held in memory whole.
 *
 * A page replaces only a file that is missing, empty or itself a report
 * page of this program: a report named after some other file of the user
 * never destroys it.
 */
#pragma once

#include "platform/uniquefd.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string_view>

class ReportPageFile {
public:
    // The text every report page begins with (after the byte-order mark).
    static constexpr std::string_view kPageSignature = "<!DOCTYPE html>\r\n\r\n<!-- Created by PYX Quillox ";
    // Why a page is not written over a file (mayReplace is false).
    static constexpr const char16_t *kNotReplaced =
        u"the file exists and is not a page of a batch report; it was left unchanged";

    ReportPageFile() = default;
    // Discards a page that was not finished.
    ~ReportPageFile();
    ReportPageFile(const ReportPageFile &) = delete;
    ReportPageFile &operator=(const ReportPageFile &) = delete;

    // Starts the page for path (an unfinished earlier page is discarded):
    // a temporary file beside it, beginning with the UTF-8 byte-order mark
    // when mark. False, with the reason in error, when the path names a file
    // that must not be replaced or the temporary file cannot be made.
    bool begin(const QString &path, bool mark, QString *error);
    // Whether a page is being written.
    bool isOpen() const noexcept { return m_fd.isOpen(); }
    // The page's file name (empty before the first begin).
    const QString &path() const noexcept { return m_path; }
    // Adds bytes to the page; false on a write error (the page stays open,
    // what was written before stays).
    bool append(std::string_view bytes);
    // Puts the page in place (the temporary file renamed over the page
    // file). False, with the reason, when that fails; the temporary file is
    // then removed. Nothing (true) when no page is open.
    bool finish(QString *error);
    // Removes the temporary file of an unfinished page.
    void discard() noexcept;

    // Whether a page may be written over path: the file is missing, empty,
    // or begins (after a byte-order mark) with kPageSignature.
    static bool mayReplace(const QString &path);

private:
    qx::platform::UniqueFd m_fd;
    QString m_path;
    QByteArray m_tempName;
};

// Appends the UTF-8 form of text to out; a lone surrogate becomes U+FFFD.
void appendUtf8(std::string &out, std::u16string_view text);
