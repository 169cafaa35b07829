/*
 * EditSearch: finding and replacing a search text in an editor's text. It
 * works on the UTF-8 bytes the editor component holds (positions are the
 * editor's own byte positions, so a match is selected or replaced without
 * conversion), through PCRE2: a plain search text is a literal, a regular
 * expression is the program's PCRE2 dialect, with limits so that a pattern
 * that would backtrack without end gives up instead of hanging the editor.
 * A pattern that does not compile leaves the search invalid with PCRE2's
 * message.
 *
 * Whole words: a match counts when the characters on either side of it are
 * of another kind (word, space, punctuation) than its own first and last
 * characters, as the editor component decides words.
 */
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QsciScintilla;

struct SearchMatch {
    qsizetype start = -1;
    qsizetype end = -1;
    bool found() const { return start >= 0; }
};

class EditSearch {
public:
    struct Options {
        bool caseSensitive = false;
        bool wholeWords = false;
        bool regularExpression = false;
    };

    EditSearch(const QString &searchText, Options options);
    ~EditSearch();
    EditSearch(const EditSearch &) = delete;
    EditSearch &operator=(const EditSearch &) = delete;

    // False for an empty search text or a pattern that does not compile.
    bool isValid() const;
    // Why the pattern did not compile ("... at offset n"); empty when valid.
    const QString &errorText() const { return m_error; }

    // The first match starting at or after from that ends by to.
    SearchMatch findForward(QByteArrayView text, qsizetype from, qsizetype to) const;
    // The last match starting at or after from that ends by to.
    SearchMatch findBackward(QByteArrayView text, qsizetype from, qsizetype to) const;
    // Every match in [from, to), in order, not overlapping.
    std::vector<SearchMatch> findAll(QByteArrayView text, qsizetype from, qsizetype to) const;
    // The number of matches in the whole text.
    qsizetype countAll(QByteArrayView text) const;
    // The bytes that replace a match: the replace text as it is for a plain
    // search; for a regular expression with its groups filled in ($1, \1,
    // ${1}, $& ...). The match must come from this search on this text.
    QByteArray replacementFor(QByteArrayView text, const SearchMatch &match, const QByteArray &replaceText) const;

    // The editor's text without a copy: valid until the text changes.
    static QByteArrayView viewText(QsciScintilla *view);

private:
    struct Code;
    // One PCRE2 match at or after from within [0, to); rc < 0 when none.
    SearchMatch matchFrom(QByteArrayView text, qsizetype from, qsizetype to) const;
    bool isWholeWord(QByteArrayView text, const SearchMatch &match) const;

    std::unique_ptr<Code> m_code;
    Options m_options;
    QString m_error;
};
