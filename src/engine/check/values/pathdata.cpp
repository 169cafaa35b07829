/*
 * Walks path data once from left to right and stops at the first fault. read() loops over the
 * command letters, looks each up in kCommands and lets parameters() read the sets of numbers and
 * flags its row asks for. The methods share the position at_ and the verdict_, which starts out
 * valid: a method that fails fills verdict_ and returns false, and its callers pass that up. The
 * message is built from at_, so fail() has to be called while at_ still stands at the fault.
 */
#include "engine/check/values/pathdata.h"

#include "engine/check/values/valuetext.h"

#include <array>

namespace qx::engine {

namespace {

constexpr size_t kContextUnits = 24; // of the data before the fault, in a message

bool isWsp(char16_t c)
{
    return c == 0x9 || c == 0x20 || c == 0xA || c == 0xC || c == 0xD;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool startsNumber(char16_t c)
{
    return isDigit(c) || c == u'.' || c == u'+' || c == u'-';
}

char16_t upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
}

// The order is also the index into the names in what(), so the two must change together.
enum class Parameter : uint8_t { X, Y, RadiusX, RadiusY, Rotation, LargeArc, Sweep };

/// A command's parameters, in the order one set of them is written.
struct CommandRow {
    char16_t letter;
    std::u16string_view parameters; ///< Parameter values as characters
};

constexpr char16_t kX = char16_t(Parameter::X), kY = char16_t(Parameter::Y);
// X has the value 0, a NUL character, so the views made from these arrays need their lengths
// written out; a view that looked for a terminator would stop at the first x.
constexpr char16_t kXY[] = {kX, kY};
constexpr char16_t kTwoPairs[] = {kX, kY, kX, kY};
constexpr char16_t kThreePairs[] = {kX, kY, kX, kY, kX, kY};
constexpr char16_t kArc[] = {char16_t(Parameter::RadiusX), char16_t(Parameter::RadiusY),
    char16_t(Parameter::Rotation), char16_t(Parameter::LargeArc), char16_t(Parameter::Sweep), kX, kY};

// One row serves both cases of a letter, as commandOf() looks up the upper-case form. H and V cut
// one parameter out of kXY: length 1 from its start is the x, length 1 from kXY + 1 is the y.
constexpr std::array kCommands{
    CommandRow{u'M', {kXY, 2}},
    CommandRow{u'L', {kXY, 2}},
    CommandRow{u'T', {kXY, 2}},
    CommandRow{u'H', {kXY, 1}},
    CommandRow{u'V', {kXY + 1, 1}},
    CommandRow{u'C', {kThreePairs, 6}},
    CommandRow{u'S', {kTwoPairs, 4}},
    CommandRow{u'Q', {kTwoPairs, 4}},
    CommandRow{u'A', {kArc, 7}},
    CommandRow{u'Z', {}},
};

const CommandRow *commandOf(char16_t letter)
{
    for (const CommandRow &row : kCommands)
        if (row.letter == upper(letter))
            return &row;
    return nullptr;
}

class PathReader {
public:
    explicit PathReader(std::u16string_view data)
        : d_(data)
    {
    }

    PathDataVerdict read();

private:
    bool atEnd() const { return at_ >= d_.size(); }
    void skipWsp()
    {
        while (!atEnd() && isWsp(d_[at_]))
            ++at_;
    }
    /// comma_wsp, which may be left out unless required; true when a comma was read.
    bool commaWsp(bool &comma);
    bool parameters(const CommandRow &command);
    bool parameter(Parameter which);
    bool number(bool sign);
    bool fail(std::u16string_view wanted);
    std::u16string what(Parameter which) const;
    std::u16string found() const;
    std::u16string context() const;

    std::u16string_view d_;
    size_t at_ = 0;
    char16_t command_ = 0; ///< as written
    PathDataVerdict verdict_;
};

PathDataVerdict PathReader::read()
{
    skipWsp();
    if (atEnd())
        return verdict_; // empty path data draws nothing, and is allowed
    if (upper(d_[at_]) != u'M') {
        fail(u"the first command, a moveto (\u201CM\u201D or \u201Cm\u201D),");
        return verdict_;
    }
    for (;;) {
        command_ = d_[at_++];
        // Not null here: the first letter was checked to be an M, and each later one passed the
        // commandOf() test at the end of the loop.
        const CommandRow &command = *commandOf(command_);
        skipWsp();
        // A command without parameters must skip parameters(), which would take the comma in "M 1
        // 2 z," for a separator and let the data pass.
        if (!command.parameters.empty() && !parameters(command))
            return verdict_;
        skipWsp();
        if (atEnd())
            return verdict_;
        if (!commandOf(d_[at_])) {
            fail(command.parameters.empty() ? u"a command letter" : u"a command letter or a number");
            return verdict_;
        }
    }
}

// One set of parameters, then as many more as follow.
bool PathReader::parameters(const CommandRow &command)
{
    for (;;) {
        for (size_t i = 0; i < command.parameters.size(); ++i) {
            const auto which = static_cast<Parameter>(command.parameters[i]);
            // commaWsp() is called before the kind of parameter is looked at, because each one
            // after the first needs the move past its separator; only for the large-arc flag does
            // the answer count.
            bool comma = false;
            // The flags need a separator after the rotation; elsewhere it may be left out.
            if (i > 0 && !commaWsp(comma) && which == Parameter::LargeArc)
                return fail(u"a space or a comma");
            if (!parameter(which))
                return false;
        }
        // A comma promises another set, so "M 1 2," goes round again and fails for want of an x
        // coordinate. Without one, a digit, point or sign starts the next set, like the 3 in "L 1
        // 2 3 4"; otherwise at_ goes back to the end of this set.
        const size_t after = at_;
        bool comma = false;
        commaWsp(comma);
        if (!comma && (atEnd() || !startsNumber(d_[at_]))) {
            at_ = after;
            return true;
        }
    }
}

// The result is true when anything was passed, white space alone included; comma tells whether a
// comma was among it.
bool PathReader::commaWsp(bool &comma)
{
    const size_t from = at_;
    skipWsp();
    comma = !atEnd() && d_[at_] == u',';
    if (comma) {
        ++at_;
        skipWsp();
    }
    return at_ > from;
}

bool PathReader::parameter(Parameter which)
{
    // A flag is exactly one digit and needs nothing after it: in "A 5 5 0 01 9 9" the "01" is read
    // as large-arc 0 and sweep 1.
    if (which == Parameter::LargeArc || which == Parameter::Sweep) {
        if (atEnd() || (d_[at_] != u'0' && d_[at_] != u'1'))
            return fail(what(which));
        ++at_;
        return true;
    }
    // Only the radii refuse a sign. That test comes before startsNumber(), which accepts signs, so
    // that the message can name the reason.
    const bool sign = which != Parameter::RadiusX && which != Parameter::RadiusY;
    if (!atEnd() && !sign && (d_[at_] == u'-' || d_[at_] == u'+'))
        return fail(what(which) + u", a number without a sign,");
    if (atEnd() || !startsNumber(d_[at_]))
        return fail(what(which));
    return number(sign);
}

// sign? (digit* "." digit+ | digit+) exponent?, as far as it goes.
bool PathReader::number(bool sign)
{
    // at_ must stand on a unit startsNumber() accepts, since d_[at_] is read without a test for
    // the end. What cannot continue the number is left for the next one: "1.5.5" gives 1.5 and .5.
    const size_t start = at_;
    if (sign && (d_[at_] == u'-' || d_[at_] == u'+'))
        ++at_;
    const size_t digits = at_;
    while (!atEnd() && isDigit(d_[at_]))
        ++at_;
    const bool whole = at_ > digits;
    if (!atEnd() && d_[at_] == u'.') {
        // A point needs a digit after it. With digits before it, as in "1.", the message quotes
        // the number; with none, as in "-.", it asks for a digit.
        if (at_ + 1 < d_.size() && isDigit(d_[at_ + 1])) {
            ++at_;
            while (!atEnd() && isDigit(d_[at_]))
                ++at_;
        } else if (whole) {
            ++at_;
            verdict_ = {false, at_,
                u"The number " + quotedText(d_.substr(start, at_ - start)) +
                    u" ends with its decimal point, which path data does not allow."};
            return false;
        } else {
            ++at_;
            return fail(u"a digit");
        }
    } else if (!whole) {
        return fail(u"a digit");
    }
    // No command has the letter E, so an "e" after a number can only begin an exponent, and one
    // without digits is a fault rather than the end of the number.
    if (!atEnd() && (d_[at_] == u'e' || d_[at_] == u'E')) {
        ++at_;
        if (!atEnd() && (d_[at_] == u'-' || d_[at_] == u'+'))
            ++at_;
        if (atEnd() || !isDigit(d_[at_]))
            return fail(u"a digit of the exponent");
        while (!atEnd() && isDigit(d_[at_]))
            ++at_;
    }
    return true;
}

std::u16string PathReader::what(Parameter which) const
{
    static constexpr std::u16string_view kNames[] = {u"the x coordinate", u"the y coordinate", u"the x radius",
        u"the y radius", u"the x-axis rotation", u"the large-arc flag (\u201C0\u201D or \u201C1\u201D)",
        u"the sweep flag (\u201C0\u201D or \u201C1\u201D)"};
    return std::u16string(kNames[size_t(which)]) + u" of the " + quotedText(std::u16string_view(&command_, 1)) +
        u" command";
}

std::u16string PathReader::found() const
{
    // Reads the unit unchecked, so fail() asks for it only when the data has not ended.
    const char16_t c = d_[at_];
    // Control characters would not show in a message, so they are spelled by their code: 0x1F
    // gives "U+001F".
    if (c < 0x20 || c == 0x7F) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        return {u'U', u'+', u'0', u'0', char16_t(kHex[c >> 4]), char16_t(kHex[c & 0xF])};
    }
    // A high surrogate is quoted with the unit after it, so that the message does not hold half a
    // character.
    const bool pair = c >= 0xD800 && c <= 0xDBFF && at_ + 1 < d_.size();
    return quotedText(d_.substr(at_, pair ? 2 : 1));
}

/// The data before the fault, its last units only, without the white space that ends it.
std::u16string PathReader::context() const
{
    // White space at the end goes first, and the units are counted back from there: with end at 30
    // the excerpt starts at 6, behind an ellipsis.
    size_t end = std::min(at_, d_.size());
    while (end > 0 && isWsp(d_[end - 1]))
        --end;
    size_t begin = end > kContextUnits ? end - kContextUnits : 0;
    if (begin == 0)
        return std::u16string(d_.substr(0, end));
    while (begin < end && isWsp(d_[begin]))
        ++begin;
    return u"\u2026" + std::u16string(d_.substr(begin, end - begin));
}

// The result is false in each case, so callers can return it directly. The text before the fault
// is empty when at most white space came first, which has its own wording.
bool PathReader::fail(std::u16string_view wanted)
{
    const std::u16string before = context();
    verdict_.valid = false;
    verdict_.at = at_;
    if (atEnd())
        verdict_.why = u"The path data ends after " + quotedText(before) + u", where " + std::u16string(wanted) +
            u" should follow.";
    else if (before.empty())
        verdict_.why = u"Found " + found() + u" where " + std::u16string(wanted) + u" should be.";
    else
        verdict_.why =
            u"Found " + found() + u" where " + std::u16string(wanted) + u" should be, after " + quotedText(before) + u".";
    return false;
}

} // namespace

PathDataVerdict checkPathData(std::u16string_view data)
{
    return PathReader(data).read();
}

} // namespace qx::engine
