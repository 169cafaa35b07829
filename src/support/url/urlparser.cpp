/*
 * The URL Standard's basic URL parser (UTF-8, no state override) and the
 * URL serializer. The states and their steps follow the standard's order,
 * so that each can be read beside it.
 */
#include "support/url/urlhost.h"
#include "support/url/urlrecord.h"

#include "support/asciitext.h"

#include <algorithm>
#include <cstddef>

namespace qx::support::url {

namespace {

// Stands for "no character here", past either end of the input. It lies above U+10FFFF, so it
// matches no real code point and fails the letter, digit and hex tests, which lets the states
// compare against it like any other character.
constexpr char32_t kEof = 0xFFFFFFFF;

// A state may hand over without using up the character it looked at: it steps the position back by
// one, and the loop in run() steps forward again, so the next state sees the same character.
enum class State : uint8_t {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// A port of -1 means the scheme has no default port, as with "file".
struct SpecialScheme {
    std::string_view name;
    int port;
};

// This one table decides both which schemes are special and which port is dropped as the default.
// A new entry therefore also turns on backslashes as slashes, the required host and the special
// query encoding.
constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", -1}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}};

// Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61). '@' and '[' become
// '`' and '{', just outside the range, so no punctuation slips in.
constexpr bool isAsciiAlpha(char32_t c) noexcept
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

constexpr bool isAsciiDigit(char32_t c) noexcept
{
    return c >= '0' && c <= '9';
}

// The cast to char loses nothing as long as c is ASCII; callers test that first.
constexpr char lowered(char32_t c) noexcept
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
}

// The percent-encode sets, by byte.
constexpr bool inFragmentSet(unsigned char b) noexcept
{
    return inC0ControlSet(b) || b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
}

// Unlike the fragment set this one holds '#', which would otherwise end the query when the URL is
// read again, and leaves '`' alone. '%' is in none of these sets, so escapes already in the input
// are kept and not encoded twice.
constexpr bool inQuerySet(unsigned char b) noexcept
{
    return inC0ControlSet(b) || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
}

// The apostrophe is the one difference: "?a='b'" becomes "?a=%27b%27" under http but stays as it
// is under a scheme that is not special.
constexpr bool inSpecialQuerySet(unsigned char b) noexcept
{
    return inQuerySet(b) || b == '\'';
}

constexpr bool inPathSet(unsigned char b) noexcept
{
    return inQuerySet(b) || b == '?' || b == '^' || b == '`' || b == '{' || b == '}';
}

// Covers the characters that delimit an authority, so a stored username or password cannot be
// mistaken for a separator once serialised. The range '[' to ']' takes in the backslash; '^' comes
// from the path set.
constexpr bool inUserinfoSet(unsigned char b) noexcept
{
    return inPathSet(b) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' || (b >= '[' && b <= ']') ||
        b == '|';
}

// The segment arrives already encoded, but "%2e" is not decoded on the way, so the escaped
// spelling has to be matched here as well. The same holds for the double dot.
bool isSingleDot(std::string_view segment)
{
    return segment == "." || ascii::equalsNoCase(segment, "%2e");
}

bool isDoubleDot(std::string_view segment)
{
    return segment == ".." || ascii::equalsNoCase(segment, ".%2e") || ascii::equalsNoCase(segment, "%2e.") ||
        ascii::equalsNoCase(segment, "%2e%2e");
}

// A template because it is asked about both char32_t text (the input and the host buffer) and
// encoded char segments. The size test comes first and guards the two index reads.
template <typename Text> bool isWindowsDriveLetter(const Text &text)
{
    return text.size() == 2 && isAsciiAlpha(static_cast<char32_t>(text[0])) && (text[1] == ':' || text[1] == '|');
}

bool isNormalizedWindowsDriveLetter(std::string_view text)
{
    return isWindowsDriveLetter(text) && text[1] == ':';
}

// The letter must be a whole segment: "C:" and "C|/x" count, while "C:x" does not, since its third
// character is no delimiter.
bool startsWithWindowsDriveLetter(std::u32string_view text)
{
    if (text.size() < 2 || !isWindowsDriveLetter(text.substr(0, 2)))
        return false;
    if (text.size() == 2)
        return true;
    const char32_t third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

constexpr bool isC0ControlOrSpace(char32_t c) noexcept
{
    return c <= 0x20;
}

constexpr bool isTabOrNewline(char32_t c) noexcept
{
    return c == '\t' || c == '\n' || c == '\r';
}

// A state machine over the trimmed input. run() calls step() once per position, step() dispatches
// on state_, and the states write finished pieces straight into the record. One object parses one
// URL, because the flags and buffers are not reset. It keeps references to the input, base and
// record, so these must outlive run(). A failed parse leaves the record partly filled.
class Parser {
public:
    Parser(std::u32string_view input, const Record *base, Record &url, std::vector<Issue> *issues)
        : in_(input)
        , base_(base)
        , url_(url)
        , issues_(issues)
    {
    }

    // The end of input is itself a step: each state gets to see kEof and close what it was
    // reading. A state that steps back at the end puts p_ below the size, so the loop goes round
    // again and the next state sees kEof too. Only a step that leaves p_ at the end finishes the
    // parse.
    bool run()
    {
        for (;;) {
            if (!step())
                return false;
            if (p_ >= static_cast<ptrdiff_t>(in_.size()))
                return true;
            ++p_;
        }
    }

private:
    // Out-of-range positions, including the -1 used when starting over, give kEof, so states can
    // look ahead without checking bounds.
    char32_t c() const { return at(p_); }
    char32_t at(ptrdiff_t i) const
    {
        return i >= 0 && i < static_cast<ptrdiff_t>(in_.size()) ? in_[static_cast<size_t>(i)] : kEof;
    }
    bool remainingStartsWith(char32_t a) const { return c() != kEof && at(p_ + 1) == a; }
    bool remainingStartsWithTwoHexDigits() const
    {
        return isAsciiHex(at(p_ + 1)) && at(p_ + 1) != kEof && isAsciiHex(at(p_ + 2)) && at(p_ + 2) != kEof;
    }
    // Includes the current character, unlike the remainingStartsWith tests, which begin one past
    // it.
    std::u32string_view rest() const { return p_ >= 0 ? in_.substr(std::min(in_.size(), size_t(p_))) : in_; }

    // Records a validation error without stopping; the parse goes on as if nothing had been
    // reported. fail() is the form that ends it.
    void note(Error error, Part part, char32_t codePoint = 0)
    {
        if (issues_)
            issues_->push_back({error, part, codePoint});
    }
    bool fail(Error error, Part part, char32_t codePoint = 0)
    {
        note(error, part, codePoint);
        return false;
    }

    // A code point of a path, query, fragment or opaque path that is no URL unit.
    void checkUnit(Part part)
    {
        // Must not be called at the end of input, as kEof would be judged like a character. It
        // only reports: the character is still encoded and kept by the caller. In "%4G" the '%' is
        // noted because 'G' is no hex digit.
        const char32_t ch = c();
        if (ch == '%') {
            if (!remainingStartsWithTwoHexDigits())
                note(Error::InvalidUrlUnit, part, ch);
        } else if (!isUrlCodePoint(ch)) {
            note(Error::InvalidUrlUnit, part, ch);
        }
    }

    // special_ caches the answer for the scheme, and later states rely on it for backslashes,
    // empty hosts and the query set. Changing url_.scheme directly would leave it stale.
    void setScheme(std::string_view scheme)
    {
        url_.scheme = scheme;
        special_ = isSpecialScheme(scheme);
    }

    // Needs a base. It is reached only through the relative states, which are entered after base_
    // has been tested.
    void copyAuthorityFromBase()
    {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.hostKind = base_->hostKind;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    void shortenPath()
    {
        if (url_.scheme == "file" && url_.path.size() == 1 && isNormalizedWindowsDriveLetter(url_.path[0]))
            return;
        if (!url_.path.empty())
            url_.path.pop_back();
    }

    // The backslash ends an authority only under a special scheme, so setScheme() must have run
    // before this is asked.
    bool isDelimiter(char32_t ch) const
    {
        return ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special_ && ch == '\\');
    }

    // The "//" after a special scheme; without it, the error and the state to read on in.
    void twoSlashes(State otherwise)
    {
        if (c() == '/' && remainingStartsWith('/')) {
            state_ = State::SpecialAuthorityIgnoreSlashes;
            // Moves to the second slash; run() then steps past it.
            ++p_;
            return;
        }
        note(Error::SpecialSchemeMissingFollowingSolidus, Part::Scheme);
        slashesMissing_ = true;
        state_ = otherwise;
        // The character that was not the expected "//" belongs to the next state, so it is read
        // again there.
        --p_;
    }

    // Clears the query because the relative and file states may just have copied the base's; "?b"
    // against a base with "?a" must give "b", not "ab". hasQuery is set apart from the text so
    // that a bare "?" survives serialising.
    void startQuery(State next = State::Query)
    {
        url_.hasQuery = true;
        url_.query.clear();
        state_ = next;
    }
    void startFragment()
    {
        url_.hasFragment = true;
        url_.fragment.clear();
        state_ = State::Fragment;
    }

    bool step();
    bool schemeState();
    bool noSchemeState();
    void relativeState();
    bool authorityState();
    bool hostState();
    bool portState();
    void fileState();
    void fileSlashState();
    bool fileHostState();
    void pathStartState();
    void pathState();
    void opaquePathState();

    std::u32string_view in_;
    const Record *base_;
    Record &url_;
    std::vector<Issue> *issues_;
    State state_ = State::SchemeStart;
    ptrdiff_t p_ = 0;
    // Shared by several states in turn, so each must empty it before handing over or the next
    // piece would start with leftovers.
    std::u32string buffer_;  // scheme, authority, host, port
    std::string segment_;    // the path segment being read, encoded
    bool special_ = false;
    bool atSignSeen_ = false, insideBrackets_ = false, passwordTokenSeen_ = false;
    bool slashesMissing_ = false; // a special scheme's "//" was found missing
};

bool Parser::step()
{
    const char32_t ch = c();
    switch (state_) {
    case State::SchemeStart:
        if (isAsciiAlpha(ch)) {
            buffer_.push_back(static_cast<char32_t>(lowered(ch)));
            state_ = State::Scheme;
        } else {
            // Without a leading letter there is no scheme, and the same character is looked at
            // again as the start of a relative reference. Empty input comes this way too.
            state_ = State::NoScheme;
            --p_;
        }
        return true;
    case State::Scheme:
        return schemeState();
    case State::NoScheme:
        return noSchemeState();
    case State::SpecialRelativeOrAuthority:
        twoSlashes(State::Relative);
        return true;
    case State::PathOrAuthority:
        if (ch == '/') {
            state_ = State::Authority;
        } else {
            state_ = State::Path;
            --p_;
        }
        return true;
    case State::Relative:
        relativeState();
        return true;
    case State::RelativeSlash:
        if (special_ && (ch == '/' || ch == '\\')) {
            if (ch == '\\')
                note(Error::InvalidReverseSolidus, Part::Authority, ch);
            state_ = State::SpecialAuthorityIgnoreSlashes;
        } else if (ch == '/') {
            state_ = State::Authority;
        } else {
            copyAuthorityFromBase();
            state_ = State::Path;
            --p_;
        }
        return true;
    case State::SpecialAuthoritySlashes:
        twoSlashes(State::SpecialAuthorityIgnoreSlashes);
        return true;
    case State::SpecialAuthorityIgnoreSlashes:
        if (ch != '/' && ch != '\\') {
            state_ = State::Authority;
            --p_;
        } else {
            // A slash past "//" is told apart from slashes missing before it.
            note(Error::SpecialSchemeMissingFollowingSolidus, Part::Scheme, slashesMissing_ ? 0 : ch);
        }
        return true;
    case State::Authority:
        return authorityState();
    case State::Host:
        return hostState();
    case State::Port:
        return portState();
    case State::File:
        fileState();
        return true;
    case State::FileSlash:
        fileSlashState();
        return true;
    case State::FileHost:
        return fileHostState();
    case State::PathStart:
        pathStartState();
        return true;
    case State::Path:
        pathState();
        return true;
    case State::OpaquePath:
        opaquePathState();
        return true;
    case State::Query:
        if (ch == '#') {
            startFragment();
        } else if (ch != kEof) {
            checkUnit(Part::Query);
            percentEncode(url_.query, ch, special_ ? inSpecialQuerySet : inQuerySet);
        }
        return true;
    case State::Fragment:
        if (ch != kEof) {
            checkUnit(Part::Fragment);
            percentEncode(url_.fragment, ch, inFragmentSet);
        }
        return true;
    }
    return true;
}

bool Parser::schemeState()
{
    const char32_t ch = c();
    if (isAsciiAlpha(ch) || isAsciiDigit(ch) || ch == '+' || ch == '-' || ch == '.') {
        buffer_.push_back(static_cast<char32_t>(lowered(ch)));
        return true;
    }
    // What looked like a scheme was the start of a relative reference, as in "foo/bar", or the
    // input ended. Setting p_ to -1 makes the loop's increment land on the first character.
    if (ch != ':') {
        buffer_.clear();
        state_ = State::NoScheme;
        p_ = -1; // start over
        return true;
    }
    // Only ASCII letters, digits, '+', '-' and '.' were let into the buffer, so narrowing to char
    // is exact.
    std::string scheme(buffer_.begin(), buffer_.end());
    setScheme(scheme);
    buffer_.clear();
    if (url_.scheme == "file") {
        if (!(remainingStartsWith('/') && at(p_ + 2) == '/'))
            note(Error::SpecialSchemeMissingFollowingSolidus, Part::Scheme);
        state_ = State::File;
    } else if (special_ && base_ && base_->scheme == url_.scheme) {
        state_ = State::SpecialRelativeOrAuthority;
    } else if (special_) {
        state_ = State::SpecialAuthoritySlashes;
    } else if (remainingStartsWith('/')) {
        state_ = State::PathOrAuthority;
        ++p_;
    } else {
        url_.opaquePath = true;
        // An opaque path is one string held in path[0]. The entry must exist before the OpaquePath
        // state runs, since that state appends to it without a check.
        url_.path.assign(1, std::string());
        state_ = State::OpaquePath;
    }
    return true;
}

bool Parser::noSchemeState()
{
    const char32_t ch = c();
    // An opaque path has no segments to resolve against, so such a base accepts nothing but a
    // fragment: "#x" against "mailto:a" works, "x" fails.
    if (!base_ || (base_->opaquePath && ch != '#'))
        return fail(Error::MissingSchemeNonRelativeUrl, Part::Scheme);
    if (base_->opaquePath) {
        setScheme(base_->scheme);
        url_.opaquePath = true;
        url_.path = base_->path;
        url_.hasQuery = base_->hasQuery;
        url_.query = base_->query;
        startFragment();
        return true;
    }
    state_ = base_->scheme != "file" ? State::Relative : State::File;
    --p_;
    return true;
}

void Parser::relativeState()
{
    const char32_t ch = c();
    setScheme(base_->scheme);
    if (ch == '/') {
        state_ = State::RelativeSlash;
        return;
    }
    if (special_ && ch == '\\') {
        note(Error::InvalidReverseSolidus, Part::Path, ch);
        state_ = State::RelativeSlash;
        return;
    }
    // Copies everything but the fragment first and then trims by case: empty input keeps path and
    // query, '?' replaces the query, '#' keeps both, and anything else drops the query and the
    // last segment. "c" against "/a/b?q" gives "/a/c".
    copyAuthorityFromBase();
    url_.path = base_->path;
    url_.hasQuery = base_->hasQuery;
    url_.query = base_->query;
    if (ch == '?') {
        startQuery();
    } else if (ch == '#') {
        startFragment();
    } else if (ch != kEof) {
        url_.hasQuery = false;
        url_.query.clear();
        shortenPath();
        state_ = State::Path;
        --p_;
    }
}

// Whether text is credentials or a host is known only once '@' or a delimiter turns up, so it is
// buffered until then. At '@' the buffer goes to the username and password; at a delimiter the
// host is read a second time by hostState().
bool Parser::authorityState()
{
    const char32_t ch = c();
    if (ch == '@') {
        note(Error::InvalidCredentials, Part::Authority);
        // An earlier '@' turned out to be part of the credentials, so it is put back in escaped
        // form. For "a@b@h" the username becomes "a", then "a%40b", and the host is "h".
        if (atSignSeen_)
            buffer_.insert(0, U"%40");
        atSignSeen_ = true;
        for (const char32_t point : buffer_) {
            // Only the first ':' separates; the flag lasts across '@' signs. "u:p:q@" gives the
            // username "u" and the password "p%3Aq".
            if (point == ':' && !passwordTokenSeen_) {
                passwordTokenSeen_ = true;
                continue;
            }
            percentEncode(passwordTokenSeen_ ? url_.password : url_.username, point, inUserinfoSet);
        }
        buffer_.clear();
        return true;
    }
    if (isDelimiter(ch)) {
        if (atSignSeen_ && buffer_.empty())
            return fail(Error::HostMissing, Part::Host);
        // Goes back to the start of the buffered text, one further for the loop's increment. With
        // "host" buffered and p_ on the '/' after it, p_ drops by 5 and rises by 1, landing on
        // 'h'. This works because the buffer holds exactly the characters read since the last '@'.
        p_ -= static_cast<ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::Host;
        return true;
    }
    buffer_.push_back(ch);
    return true;
}

bool Parser::hostState()
{
    const char32_t ch = c();
    // Colons within brackets belong to an IPv6 address: in "[::1]:8080" only the last one starts
    // the port.
    if (ch == ':' && !insideBrackets_) {
        if (buffer_.empty())
            return fail(Error::HostMissing, Part::Host);
        if (!parseHost(buffer_, special_, url_.hostKind, url_.host, issues_))
            return false;
        buffer_.clear();
        state_ = State::Port;
        return true;
    }
    if (isDelimiter(ch)) {
        --p_;
        if (special_ && buffer_.empty())
            return fail(Error::HostMissing, Part::Host);
        if (!parseHost(buffer_, special_, url_.hostKind, url_.host, issues_))
            return false;
        if (url_.hostKind == HostKind::Opaque && url_.host.empty())
            url_.hostKind = HostKind::Empty;
        buffer_.clear();
        state_ = State::PathStart;
        return true;
    }
    if (ch == '[')
        insideBrackets_ = true;
    if (ch == ']')
        insideBrackets_ = false;
    buffer_.push_back(ch);
    return true;
}

bool Parser::portState()
{
    const char32_t ch = c();
    if (isAsciiDigit(ch)) {
        buffer_.push_back(ch);
        return true;
    }
    if (!isDelimiter(ch))
        return fail(Error::PortInvalid, Part::Port, ch);
    if (!buffer_.empty()) {
        long port = 0;
        // Stops growing at 65536, so a long run of digits cannot overflow and still tests as out
        // of range. Leading zeros do no harm: "0080" is 80.
        for (const char32_t digit : buffer_)
            port = std::min(port * 10 + static_cast<long>(digit - '0'), 65536L);
        if (port > 65535)
            return fail(Error::PortOutOfRange, Part::Port);
        url_.port = port == defaultPort(url_.scheme) ? -1 : static_cast<int>(port);
        buffer_.clear();
    }
    state_ = State::PathStart;
    --p_;
    return true;
}

void Parser::fileState()
{
    const char32_t ch = c();
    // Needed when the input had no scheme of its own and came here through a file base;
    // schemeState() has set it otherwise.
    setScheme("file");
    url_.hostKind = HostKind::Empty;
    url_.host.clear();
    if (ch == '/' || ch == '\\') {
        if (ch == '\\')
            note(Error::InvalidReverseSolidus, Part::Path, ch);
        state_ = State::FileSlash;
        return;
    }
    if (base_ && base_->scheme == "file") {
        url_.hostKind = base_->hostKind;
        url_.host = base_->host;
        url_.path = base_->path;
        url_.hasQuery = base_->hasQuery;
        url_.query = base_->query;
        if (ch == '?') {
            startQuery();
        } else if (ch == '#') {
            startFragment();
        } else if (ch != kEof) {
            url_.hasQuery = false;
            url_.query.clear();
            if (!startsWithWindowsDriveLetter(rest())) {
                shortenPath();
            } else {
                note(Error::FileInvalidWindowsDriveLetter, Part::Path);
                url_.path.clear();
            }
            state_ = State::Path;
            --p_;
        }
        return;
    }
    state_ = State::Path;
    --p_;
}

void Parser::fileSlashState()
{
    const char32_t ch = c();
    if (ch == '/' || ch == '\\') {
        if (ch == '\\')
            note(Error::InvalidReverseSolidus, Part::Path, ch);
        state_ = State::FileHost;
        return;
    }
    if (base_ && base_->scheme == "file") {
        url_.hostKind = base_->hostKind;
        url_.host = base_->host;
        if (!startsWithWindowsDriveLetter(rest()) && !base_->path.empty() &&
            isNormalizedWindowsDriveLetter(base_->path[0]))
            url_.path.push_back(base_->path[0]);
    }
    state_ = State::Path;
    --p_;
}

bool Parser::fileHostState()
{
    const char32_t ch = c();
    if (!(ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#')) {
        buffer_.push_back(ch);
        return true;
    }
    // The delimiter is left for the path states, which need it to tell a path from a query or
    // fragment.
    --p_;
    if (isWindowsDriveLetter(buffer_)) {
        note(Error::FileInvalidWindowsDriveLetterHost, Part::Host);
        // The letter and its ":" or "|" start the path.
        segment_.assign({static_cast<char>(buffer_[0]), static_cast<char>(buffer_[1])});
        buffer_.clear();
        state_ = State::Path;
        return true;
    }
    if (buffer_.empty()) {
        url_.hostKind = HostKind::Empty;
        url_.host.clear();
        state_ = State::PathStart;
        return true;
    }
    if (!parseHost(buffer_, true, url_.hostKind, url_.host, issues_))
        return false;
    if (url_.host == "localhost") {
        url_.hostKind = HostKind::Empty;
        url_.host.clear();
    }
    buffer_.clear();
    state_ = State::PathStart;
    return true;
}

void Parser::pathStartState()
{
    const char32_t ch = c();
    if (special_) {
        if (ch == '\\')
            note(Error::InvalidReverseSolidus, Part::Path, ch);
        state_ = State::Path;
        if (ch != '/' && ch != '\\')
            --p_;
    } else if (ch == '?') {
        startQuery();
    } else if (ch == '#') {
        startFragment();
    } else if (ch != kEof) {
        state_ = State::Path;
        if (ch != '/')
            --p_;
    }
}

// Collects one encoded segment and settles it at a slash, '?', '#' or the end. Dot segments are
// resolved at that moment, so url_.path never receives them from here.
void Parser::pathState()
{
    const char32_t ch = c();
    const bool slash = ch == '/' || (special_ && ch == '\\');
    if (!(ch == kEof || slash || ch == '?' || ch == '#')) {
        checkUnit(Part::Path);
        percentEncode(segment_, ch, inPathSet);
        return;
    }
    if (special_ && ch == '\\')
        note(Error::InvalidReverseSolidus, Part::Path, ch);
    if (isDoubleDot(segment_)) {
        shortenPath();
        // A dot segment that ends the path leaves a trailing slash, stored as an empty segment:
        // "/a/b/.." gives "/a/", while "/a/b/../c" gives "/a/c". The single dot does the same.
        if (!slash)
            url_.path.emplace_back();
    } else if (isSingleDot(segment_)) {
        if (!slash)
            url_.path.emplace_back();
    } else {
        // Only the first segment of a file path can be a drive, and it is stored with ':' so that
        // shortenPath() and later parses against this record recognise it.
        if (url_.scheme == "file" && url_.path.empty() && isWindowsDriveLetter(segment_))
            segment_[1] = ':';
        url_.path.push_back(segment_);
    }
    segment_.clear();
    if (ch == '?')
        startQuery();
    if (ch == '#')
        startFragment();
}

void Parser::opaquePathState()
{
    const char32_t ch = c();
    if (ch == '?') {
        startQuery();
    } else if (ch == '#') {
        startFragment();
    } else if (ch == ' ') {
        note(Error::InvalidUrlUnit, Part::OpaquePath, ch);
        // Only the last space before a query or fragment is encoded. Left bare, it would end the
        // serialised URL if the query and fragment were later removed, and be trimmed on the next
        // parse.
        const char32_t next = at(p_ + 1);
        url_.path[0] += next == '?' || next == '#' ? "%20" : " ";
    } else if (ch != kEof) {
        checkUnit(Part::OpaquePath);
        percentEncode(url_.path[0], ch, inC0ControlSet);
    }
}

} // namespace

bool Record::special() const noexcept
{
    return isSpecialScheme(scheme);
}

// Restores the state the parser starts from; it relies on port being -1 and the flags being false
// where a state sets nothing.
void Record::clear() noexcept
{
    scheme.clear();
    username.clear();
    password.clear();
    hostKind = HostKind::None;
    host.clear();
    port = -1;
    opaquePath = false;
    path.clear();
    hasQuery = false;
    query.clear();
    hasFragment = false;
    fragment.clear();
}

bool isSpecialScheme(std::string_view scheme) noexcept
{
    return std::any_of(std::begin(kSpecialSchemes), std::end(kSpecialSchemes),
        [&](const SpecialScheme &s) { return s.name == scheme; });
}

// Gives -1 both for unknown schemes and for "file". A parsed port is never negative, so the
// comparison in portState() cannot match by accident.
int defaultPort(std::string_view scheme) noexcept
{
    for (const SpecialScheme &s : kSpecialSchemes)
        if (s.name == scheme)
            return s.port;
    return -1;
}

// The record is cleared before the base is read, so base must not point to the same object. Issues
// found in trimming are listed before those of the parser itself, not by position in the input.
bool parse(std::u32string_view input, const Record *base, Record &record, std::vector<Issue> *issues)
{
    record.clear();
    // Leading and trailing C0 controls and spaces go, and tabs and newlines anywhere.
    size_t begin = 0, end = input.size();
    while (begin < end && isC0ControlOrSpace(input[begin]))
        ++begin;
    while (end > begin && isC0ControlOrSpace(input[end - 1]))
        --end;
    if (issues) {
        for (size_t i = 0; i < begin; ++i)
            issues->push_back({Error::InvalidUrlUnit, Part::Whole, input[i]});
        for (size_t i = end; i < input.size(); ++i)
            issues->push_back({Error::InvalidUrlUnit, Part::Whole, input[i]});
    }
    std::u32string_view trimmed = input.substr(begin, end - begin);
    // Owns the filtered copy that trimmed may point into, so it has to live until run() returns.
    // It is filled only when a tab or newline is present.
    std::u32string withoutTabs;
    if (std::any_of(trimmed.begin(), trimmed.end(), isTabOrNewline)) {
        if (issues)
            for (const char32_t ch : trimmed)
                if (isTabOrNewline(ch))
                    issues->push_back({Error::InvalidUrlUnit, Part::Whole, ch});
        withoutTabs.reserve(trimmed.size());
        std::copy_if(trimmed.begin(), trimmed.end(), std::back_inserter(withoutTabs),
            [](char32_t ch) { return !isTabOrNewline(ch); });
        trimmed = withoutTabs;
    }
    return Parser(trimmed, base, record, issues).run();
}

std::string serialize(const Record &record, bool excludeFragment)
{
    std::string out = record.scheme + ":";
    if (record.hasHost()) {
        out += "//";
        if (record.hasCredentials()) {
            out += record.username;
            if (!record.password.empty())
                out += ":" + record.password;
            out += "@";
        }
        out += record.host;
        if (record.port >= 0)
            out += ":" + std::to_string(record.port);
    }
    if (record.opaquePath) {
        out += record.path.empty() ? std::string() : record.path[0];
    } else {
        if (!record.hasHost() && record.path.size() > 1 && record.path[0].empty())
            out += "/.";
        for (const std::string &segment : record.path)
            out += "/" + segment;
    }
    if (record.hasQuery)
        out += "?" + record.query;
    if (!excludeFragment && record.hasFragment)
        out += "#" + record.fragment;
    return out;
}

} // namespace qx::support::url
