// The tables of token kinds, keywords, built-in names and constants.
#include "script/tokenkinds.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace TokenKind {

namespace {

// A text should have one row, but a kind may have several: "!=" and "<>" share kNotEquals, "$" and
// "#" share kSigil, and getStringStartIndex is a second name for stripos.
struct NamedKind {
    const char16_t *text;
    int32_t kind;
};

// Operators, punctuation, keywords and built-in names.
constexpr NamedKind kKinds[] = {
    {u"=", kAssign},
    {u"&=", kAndAssign},
    {u"<<=", kShiftLeftAssign},
    {u"|=", kOrAssign},
    {u">>=", kShiftRightAssign},
    {u"^=", kXorAssign},
    {u"/=", kDivideAssign},
    {u"-=", kMinusAssign},
    {u"%=", kModuloAssign},
    {u"*=", kTimesAssign},
    {u"+=", kPlusAssign},
    {u"*", kTimes},
    {u"&", kBitAnd},
    {u"<<", kShiftLeft},
    {u"|", kBitOr},
    {u">>", kShiftRight},
    {u"^", kBitXor},
    {u",", kComma},
    {u"--", kDecrement},
    {u"==", kEquals},
    {u"=>", kArrow},
    {u"!", kNot},
    {u"/", kDivide},
    {u">", kGreater},
    {u">=", kGreaterEqual},
    {u"===", kStrictEquals},
    {u"!==", kStrictNotEquals},
    {u"++", kIncrement},
    {u"!=", kNotEquals},
    {u"<>", kNotEquals},
    {u"{", kOpenBrace},
    {u"(", kOpenParen},
    {u"[", kOpenBracket},
    {u"<", kLess},
    {u"<=", kLessEqual},
    {u"&&", kLogicalAnd},
    {u"||", kLogicalOr},
    {u"-", kMinus},
    {u"%", kModulo},
    {u"+", kPlus},
    {u"}", kCloseBrace},
    {u")", kCloseParen},
    {u"]", kCloseBracket},
    {u";", kSemicolon},
    {u"$", kSigil},
    {u"#", kSigil},
    {u":", kName},
    // Keywords.
    {u"do", kDo},
    {u"else", kElse},
    {u"elseif", kElseIf},
    {u"for", kFor},
    {u"function", kFunction},
    {u"if", kIf},
    {u"return", kReturn},
    {u"while", kWhile},
    // Built-in names.
    {u"ShellExecute", kShellExecute},
    {u"addLink", kAddLink},
    {u"array", kArray},
    {u"array_search", kArraySearch},
    {u"arrayLength", kArrayLength},
    {u"beginsWithCase", kBeginsWithCase},
    {u"beginsWithNoCase", kBeginsWithNoCase},
    {u"checkArray", kCheckArray},
    {u"checkArrayKeys", kCheckArrayKeys},
    {u"checkString", kCheckString},
    {u"checkStringEx", kCheckStringEx},
    {u"checkVersion", kCheckVersion},
    {u"clearCookies", kClearCookies},
    {u"convertString", kConvertString},
    {u"convertStringEx", kConvertStringEx},
    {u"date", kDate},
    {u"decodeUrl", kDecodeUrl},
    {u"deleteFile", kDeleteFile},
    {u"dissect", kDissect},
    {u"encodeUrl", kEncodeUrl},
    {u"endsWithCase", kEndsWithCase},
    {u"endsWithNoCase", kEndsWithNoCase},
    {u"eval", kEval},
    {u"existsFile", kExistsFile},
    {u"existsFolder", kExistsFolder},
    {u"getFileInfo", kGetFileInfo},
    {u"getMidString", kGetMidString},
    {u"getSourceLine", kGetSourceLine},
    {u"getValueFloat", kGetValueFloat},
    {u"getValueInt", kGetValueInt},
    {u"getValueString", kGetValueString},
    {u"hasValue", kHasValue},
    {u"hasValueNoCase", kHasValueNoCase},
    {u"insert", kInsert},
    {u"isArray", kIsArray},
    {u"isDefined", kIsDefined},
    {u"isDestructiveFunctionsEnabled", kIsDestructiveFunctionsEnabled},
    {u"isEmpty", kIsEmpty},
    {u"isEmpty2", kIsEmpty2},
    {u"isInt", kIsInt},
    {u"isNotEmpty", kIsNotEmpty},
    {u"isNotSet", kIsNotSet},
    {u"isSet", kIsSet},
    {u"isSetAny", kIsSetAny},
    {u"isString", kIsString},
    {u"isZero", kIsZero},
    {u"json_decode", kJsonDecode},
    {u"json_encode", kJsonEncode},
    {u"lastIndex", kLastIndex},
    {u"ltrim", kLtrim},
    {u"matchCase", kMatchCase},
    {u"matchNoCase", kMatchNoCase},
    {u"matchNumber", kMatchNumber},
    {u"matchRegEx", kMatchRegEx},
    {u"playSound", kPlaySound},
    {u"pluralize", kPluralize},
    {u"random", kRandom},
    {u"readFile", kReadFile},
    {u"replaceRegEx", kReplaceRegEx},
    {u"replaceStringCase", kReplaceStringCase},
    {u"replaceStringNoCase", kReplaceStringNoCase},
    {u"reset", kReset},
    {u"resetArray", kResetArray},
    {u"resetInt", kResetInt},
    {u"resetStringSetCase", kResetStringSetCase},
    {u"resetStringSetNoCase", kResetStringSetNoCase},
    {u"resetString", kResetString},
    {u"rtrim", kRtrim},
    {u"setInt", kSetInt},
    {u"setPriority", kSetPriority},
    {u"setToVar", kSetToVar},
    {u"sleep", kSleep},
    {u"strcmp", kStrcmp},
    {u"stricmp", kStricmp},
    {u"stringLength", kStringLength},
    {u"stripos", kStripos},
    {u"getStringStartIndex", kStripos},
    {u"strlen", kStrlen},
    {u"strncmp", kStrncmp},
    {u"strnicmp", kStrnicmp},
    {u"strpos", kStrpos},
    {u"time", kTime},
    {u"toFloat", kToFloat},
    {u"toInt", kToInt},
    {u"toLower", kToLower},
    {u"toString", kToString},
    {u"toStringF", kToStringF},
    {u"toUpper", kToUpper},
    {u"trim", kTrim},
    {u"unDefine", kUnDefine},
    {u"unset", kUnset},
    {u"writeFile", kWriteFile},
    {u"CurrentTarget", kCurrentTarget},
    {u"CurrentTargetWithRedirect", kCurrentTargetWithRedirect},
    {u"ProgressMessage", kProgressMessage},
    {u"addTarget", kAddTarget},
    {u"addTarget_ASync", kAddTargetAsync},
};

// Values repeat across names, so a number cannot be turned back into its name: TRUE,
// MSGBOX_INFORMATION and SET_ATTRIBUTE are all 1.
struct NamedValue {
    const char16_t *text;
    int32_t value;
};

// Spelling counts, including case: "TRUE" and "true" each have a row, "True" has none. Within the
// MSG_, MSGBOX_ and SET_ groups the values are single bits that can be combined, except
// SET_ATTANDATTVALUE, which is 1 | 2 = 3. The groups number alike names differently, MSG_WARNING
// being 8 and MSGBOX_WARNING 4, so they cannot stand in for each other.
constexpr NamedValue kConstants[] = {
    {u"TRUE", 1},
    {u"true", 1},
    {u"t", 1},
    {u"FALSE", 0},
    {u"false", 0},
    {u"f", 0},
    {u"MSG_WARNING", 8},
    {u"MSG_ERROR", 16},
    {u"MSG_COMMENT", 32},
    {u"MSG_MESSAGE", 64},
    {u"MSGBOX_INFORMATION", 1},
    {u"MSGBOX_ERROR", 2},
    {u"MSGBOX_WARNING", 4},
    {u"MSGBOX_YESNOQUESTION", 128},
    {u"SET_ATTRIBUTE", 1},
    {u"SET_ATTVALUE", 2},
    {u"SET_ATTANDATTVALUE", 3},
    {u"SET_NOCASECHECK", 4},
    {u"SET_NOVALUEREQUIRED", 8},
};

// Holds kinds and not texts, so a second name of a kind is covered without an entry: kStripos
// stands for both "stripos" and "getStringStartIndex". The order has no meaning, as the list is
// only searched for a match.
constexpr int32_t kDroppedParenthesisKinds[] = {
    kBeginsWithCase, kBeginsWithNoCase, kCheckString, kCheckStringEx, kEndsWithCase, kEndsWithNoCase,
    kGetMidString,   kIsSet,            kIsSetAny,    kMatchNoCase,   kMatchNumber,  kStrcmp,
    kStricmp,        kStripos,          kStrncmp,     kStrnicmp,      kToInt,        kToLower,
    kToString,       kToStringF,        kToUpper,
};

// Built at the first call and only read afterwards, so lookups from several threads need no lock;
// the language makes the first build itself run once. The keys are views of the string literals in
// kKinds, which last as long as the program.
const std::unordered_map<std::u16string_view, int32_t> &kindMap()
{
    static const auto *map = [] {
        // Allocated and kept for the whole run, so no destructor takes the map away from code that
        // still looks up names while the program ends.
        auto *m = new std::unordered_map<std::u16string_view, int32_t>();
        // emplace keeps the entry that is already there. If a text were listed twice, the earlier
        // row would win and the later one would be ignored without a sign.
        for (const NamedKind &row : kKinds)
            m->emplace(row.text, row.kind);
        return m;
    }();
    return *map;
}

// Built and kept like kindMap, but separate from it, because the two give different sorts of
// number: a constant may well be 0, which kindOfText uses for "not found".
const std::unordered_map<std::u16string_view, int32_t> &constantMap()
{
    static const auto *map = [] {
        auto *m = new std::unordered_map<std::u16string_view, int32_t>();
        for (const NamedValue &row : kConstants)
            m->emplace(row.text, row.value);
        return m;
    }();
    return *map;
}

} // namespace

// The whole text must match, case included: "strpos" gives kStrpos, "StrPos" gives 0. The first
// call builds the map, and as the function is noexcept, running out of memory there ends the
// program.
int32_t kindOfText(std::u16string_view text) noexcept
{
    const auto &map = kindMap();
    const auto found = map.find(text);
    // Since 0 means "no such text", no row of kKinds may have a kind of 0; it would look the same
    // as a miss.
    return found == map.end() ? 0 : found->second;
}

// The result says whether the name is known, which the value alone could not: "false" returns true
// and stores 0, while an unknown name returns false.
bool constantValue(std::u16string_view text, int32_t *value) noexcept
{
    const auto &map = constantMap();
    const auto found = map.find(text);
    // On a miss *value is not written, so a caller that ignores the result must have set it
    // before. On a hit the pointer has to be valid.
    if (found == map.end())
        return false;
    *value = found->second;
    return true;
}

// True for the kinds in kDroppedParenthesisKinds. A new built-in function gives false until its
// kind is entered there; a row in kKinds is not enough.
bool dropsCallParenthesis(int32_t kind) noexcept
{
    return std::find(std::begin(kDroppedParenthesisKinds), std::end(kDroppedParenthesisKinds), kind)
           != std::end(kDroppedParenthesisKinds);
}

// Rests on the numeric order of the kinds, not on the order of rows in kKinds. A kind that is
// given a number inside one of the ranges becomes a binary operator here without any change to
// this code, and renumbering can drop one.
bool isBinaryOperatorKind(int32_t kind) noexcept
{
    // The ranges include both ends, so kBitXor, kStrictEquals and kModulo count. kEquals and
    // kNotEquals are tested one by one, as the ranges are not written to cover them.
    return (kind >= kTimes && kind <= kBitXor) || kind == kEquals || (kind >= kDivide && kind <= kStrictEquals)
           || kind == kNotEquals || (kind >= kLess && kind <= kModulo);
}

// The reverse of kindOfText, but not an exact one: "<>" gives kNotEquals, and that gives back
// "!=". The text is a literal from the table, so the caller must not free it.
const char16_t *nameOfKind(int32_t kind) noexcept
{
    // The first row with the kind wins, so the preferred spelling has to stand before its other
    // names. Moving "#" above "$" would change the name returned for kSigil. The map could not
    // serve here, as it is keyed by text and keeps no row order.
    for (const NamedKind &row : kKinds) {
        if (row.kind == kind)
            return row.text;
    }
    // A kind without a row has no name, so callers must be ready for null before they print or
    // measure the result.
    return nullptr;
}

} // namespace TokenKind
