// The built-in functions: text, value and variable built-ins, matching,
// regular expressions, URLs and dates, eval and the version test, and the
// argument errors they report.
#include "script_test_util.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// Each test decides what the two texts mean. Mostly they are an expression and its value as type
// and text: 1 for text, 2 for an integer, 3 for a float with two decimals, 0 for no value.
// Elsewhere they are a script body and its error, or part of that error.
struct Row {
    const char *input;
    const char *expected;
};

// A failed row does not stop the ones after it, and the input is printed to tell which one failed.
// The host may be null for expressions that need none.
void expectValues(const Row *rows, size_t n, ScriptHost *host = nullptr)
{
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(valueOf(rows[i].input, host), rows[i].expected) << rows[i].input;
}

TEST(BuiltinsTest, TextBuiltins)
{
    // The beginsWith and endsWith functions return the position of the first candidate that fits,
    // counted from 1, or 0. strlen(1.5) is 8 because the number becomes "1.500000". getMidString
    // cuts its range to the text: start -2 with length 4 covers positions -2 to 1 and leaves "ab",
    // and length -1 runs to the end. toStringF takes a format with a single float conversion and
    // gives no value for %s, %n, two conversions or a precision of 200.
    const Row rows[] = {
        {"beginsWithNoCase('Hello', 'x', 'HE')", "2:2"},
        {"beginsWithCase('Hello', 'he')", "2:0"},
        {"beginsWithCase('abc', '')", "2:1"},
        {"endsWithCase('index.html', '.htm', '.html')", "2:2"},
        {"endsWithCase('a', 'abc')", "2:0"},
        {"endsWithNoCase('A.HTM', '.htm')", "2:1"},
        {"strcmp('a', 'b') < 0", "2:1"},
        {"stricmp('ABC', 'abc')", "2:0"},
        {"strncmp('abcx', 'abcy', 3)", "2:0"},
        {"strnicmp('ABcx', 'abCy', 4) < 0", "2:1"},
        {"strpos('abcabc', 'c')", "2:2"},
        {"strpos('abc', '')", "2:-1"},
        {"stripos('ABC', 'b')", "2:1"},
        {"getStringStartIndex('xAbc', 'ab')", "2:1"},
        {"strlen(12)", "2:2"},
        {"strlen(1.5)", "2:8"},
        {"strlen(-12)", "2:3"},
        {"getMidString('abcdef', -2, 4)", "1:ab"},
        {"getMidString('abcdef', -3, 2)", "1:"},
        {"getMidString('abcdef', 2, -1)", "1:cdef"},
        {"getMidString('abc', 3, 1)", "1:"},
        {"replaceStringCase('aaa', 'aa', 'b')", "1:ba"},
        {"replaceStringNoCase('AbAB', 'ab', 'x')", "1:xx"},
        {"replaceStringNoCase('abc', '', 'x')", "1:abc"},
        {"trim(\"\\t a \\r\\n\")", "1:a"},
        {"ltrim(' a ')", "1:a "},
        {"rtrim(' a ')", "1: a"},
        {"ltrim(5)", "2:5"},
        {"toUpper('ab\u00e9')", "1:AB\u00c9"},
        {"toLower('AB')", "1:ab"},
        {"toInt('12abc')", "2:12"},
        {"toInt(-2.9)", "2:-2"},
        {"toString(2.5)", "1:2.500000"},
        {"toStringF(3.14159)", "1:3.14"},
        {"toStringF(2, '%.1f')", "1:2.0"},
        {"toStringF('2.5')", "1:2.50"},
        {"toStringF('x')", "1:0.00"},
        {"toStringF(1.5, 'value %08.3f%%')", "1:value 0001.500%"},
        {"toStringF(1.5, '%s')", "0:"},
        {"toStringF(1.5, '%n')", "0:"},
        {"toStringF(1.5, '%f %f')", "0:"},
        {"toStringF(1.5, '%.200f')", "0:"},
        {"pluralize('bus', 2)", "1:buses"},
        {"pluralize('box', 1)", "1:box"},
        {"pluralize('bo', 0)", "1:bos"},
        {"pluralize('entr', 2, 1)", "1:entries"},
        {"pluralize('entr', 1, 1)", "1:entry"},
        {"pluralize('BUS', 2)", "1:BUSs"},
    };
    expectValues(rows, std::size(rows));
    // trim on an array goes down into nested arrays and returns a trimmed array of the same shape.
    const Outcome trimmed = runBody("$a[0] = ' x '; $a[1][0] = \" y\\t\"; $b = trim($a); return json_encode($b);");
    EXPECT_EQ(trimmed.value, "1:[\"x\",[\"y\"]]");
}

TEST(BuiltinsTest, CandidateListsStopAtTheFirstMatch)
{
    // Candidates are evaluated one at a time. 'a' matches as number 1, giving 1 * 10 + 0 = 10; had
    // f() been run as well, $called would be 1 and the result 11.
    InterpreterW interpreter;
    const Outcome o = callFunction(interpreter, "function f() { $called = 1; return 'a'; }"
                                                " function main() { $called = 0; $x = 'a';"
                                                " return matchCase($x, 'a', f()) * 10 + $called; }");
    EXPECT_EQ(o.value, "2:10");
    // matchNumber reads the number a text starts with, so '3x' is 3 and 'abc' is 0. The second
    // argument of matchRegEx is a sum of options: 1 ignores case, 2 lets ^ and $ match at line
    // breaks, 4 lets the dot match a line break. A pattern that does not compile counts as no
    // match.
    const Row rows[] = {
        {"matchCase('b', 'a', 'b', 'b')", "2:2"},
        {"matchCase('B', 'a', 'b')", "2:0"},
        {"matchNoCase('B', 'a', 'b')", "2:2"},
        {"matchCase('', '')", "2:1"},
        {"matchNumber(2, 1, 2)", "2:2"},
        {"matchNumber(0, 'abc')", "2:1"},
        {"matchNumber(3, '3x')", "2:1"},
        {"matchRegEx('^a.c$', 0, 'xyz', 'abc')", "2:2"},
        {"matchRegEx('ABC', 1, 'xabcx')", "2:1"},
        {"matchRegEx('(', 0, '(')", "2:0"},
        {"matchRegEx('^b$', 2, \"a\\nb\")", "2:1"},
        {"matchRegEx('a.b', 4, \"a\\nb\")", "2:1"},
        {"matchRegEx('a.b', 0, \"a\\nb\")", "2:0"},
    };
    expectValues(rows, std::size(rows));
}

TEST(BuiltinsTest, RegularExpressionsAreBounded)
{
    // Catastrophic backtracking gives up instead of hanging.
    std::string subject(40, 'a');
    // Forty a's can be divided into groups in 2^39 ways, and the b at the end makes each of them
    // fail. Giving up has the same result as finding no match.
    EXPECT_EQ(valueOf("matchRegEx('^(a+)+$', 0, '" + subject + "b')"), "2:0");
    // Here giving up returns the subject unchanged and raises no script error.
    EXPECT_EQ(valueOf("replaceRegEx('" + subject + "b', '^(a+)+$', 'x')"), "1:" + subject + "b");
    // The pattern x* matches the empty text at four places in 'abc', before each letter and at the
    // end, hence four dashes. $1 and $2 stand for groups and $& for the whole match. A number as
    // subject is taken as its text, and the fourth argument uses the option values of matchRegEx.
    const Row rows[] = {
        {"replaceRegEx('a1b22', '[0-9]+', '#')", "1:a#b#"},
        {"replaceRegEx(15, '5', 'x')", "1:1x"},
        {"replaceRegEx('John Smith', '(\\\\w+) (\\\\w+)', '$2, $1')", "1:Smith, John"},
        {"replaceRegEx('ab', 'B', '[$&]', 1)", "1:a[b]"},
        {"replaceRegEx('abc', 'x*', '-')", "1:-a-b-c-"},
    };
    expectValues(rows, std::size(rows));
    const Outcome bad = runBody("$x = replaceRegEx('abc', 'a(', 'x'); $after = 1;");
    // The 59 characters end with the first letter of the detail about the pattern; the rest of
    // that detail is left unchecked.
    EXPECT_EQ(bad.error.substr(0, 59), "2011071700 invalid regular expression for replaceRegEx(): m");
}

TEST(BuiltinsTest, ReplacementsTakeCharactersBeyondTheBasicPlaneWhole)
{
    // Well-formed texts and texts with a surrogate cut from its pair (here
    // the first two units of a😀b) both replace by characters.
    const Row rows[] = {
        {"replaceRegEx('a😀b', '', '-')", "1:-a-😀-b-"},
        {"replaceRegEx('😀😀', 'x*', '.')", "1:.😀.😀."},
        {"replaceRegEx('a😀b', '.', '-')", "1:---"},
        {"replaceRegEx('x😀X', 'x', '_', 1)", "1:_😀_"},
        {"replaceRegEx(\"a\\nb\", '^', '>', 2)", "1:>a\n>b"},
        {"strlen(replaceRegEx(getMidString('a😀b', 0, 2), '.', '-'))", "2:2"},
        {"getMidString(replaceRegEx(getMidString('a😀b', 0, 2), 'a', '-'), 0, 1)", "1:-"},
    };
    // A pair is one character to the pattern, so '.' on a😀b gives three dashes, not four.
    // getMidString counts UTF-16 units instead: its first two units are the a and half a pair, and
    // that half is replaced as a character of its own, which leaves length 2.
    expectValues(rows, std::size(rows));
    // A long text with a match in every third unit.
    const Outcome many = runBody("$s = 'ab '; for ($i = 0; $i < 13; $i++) { $s = $s + $s; }"
                                 " $r = replaceRegEx($s, 'b', 'cd'); return $r.stringLength() + ' ' + strpos($r, 'b');");
    EXPECT_EQ(many.error, "");
    // The 3 units doubled 13 times make 24576, with 8192 matches. Each match grows by one unit,
    // giving 32768, and -1 shows that no b was left unreplaced.
    EXPECT_EQ(many.value, "1:32768 -1");
}

TEST(BuiltinsTest, BuiltinsThatGrowTextsStopAtTheTextLimit)
{
    // The limit "+" keeps holds for every built-in whose result can outgrow
    // its inputs: short texts with many matches and long replacements, and
    // encodings applied again and again, end in a script error instead of
    // filling the memory. The limit itself is reachable.
    static_assert(InterpreterW::kMaxTextLength == 16777216);
    // $a: 64 "a"; $r: 2^19 "r"; $p: 2^24 "p" (exactly the limit).
    const std::string texts = "$a = 'a'; for ($i = 0; $i < 6; $i++) { $a = $a + $a; }"
                              " $r = 'r'; for ($i = 0; $i < 19; $i++) { $r = $r + $r; } ";
    const std::string tooLong = "2026121403 text too long";
    const std::string more = ": more than 16777216 characters";
    // The second text is only the middle of the error, naming the built-in, and is empty for "+".
    // Replacing 64 letters by 2^19 units each would give 2^25, twice the limit. The percent signs
    // fill exactly 2^24 units, and encodeUrl would then triple them. json_encode takes a length n
    // of quotes and backslashes to 2n + 2: 1, 4, 10 and so on, 12582910 after 22 rounds, so the
    // 23rd passes the limit.
    const Row rows[] = {
        {"$x = replaceStringCase($a, 'a', $r);", " for replaceString[No]Case()"},
        {"$x = replaceStringNoCase($a, 'A', $r);", " for replaceString[No]Case()"},
        {"$x = replaceRegEx($a, 'a', $r);", " for replaceRegEx()"},
        {"$x = replaceRegEx($a, '', $r);", " for replaceRegEx()"},
        {"$x = replaceRegEx($a, '(a)', '$1' + $r);", " for replaceRegEx()"},
        {"$x = replaceStringCase($r, 'r', '%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%'); $y = encodeUrl($x);", " for encodeUrl()"},
        {"$x = '\"'; for ($i = 0; $i < 23; $i++) { $x = json_encode($x); }", " for json_encode()"},
        {"$p = $r; for ($i = 0; $i < 5; $i++) { $p = $p + $p; } $x = $p + 'x';", ""},
    };
    for (const Row &row : rows) {
        Outcome o;
        try {
            // The failure has to come back as the script's error. An exception that gets out of
            // the run is reported for its row, and the other rows still run.
            o = runBody(texts + row.input + " $after = 1;");
        } catch (const JyxException &e) {
            ADD_FAILURE() << row.input << ": " << e.what();
            continue;
        }
        EXPECT_EQ(withoutExcerpt(o.error), tooLong + row.expected + more) << row.input;
    }
    // Right at the limit the texts are made.
    const Row fits[] = {
        {"replaceStringCase(getMidString($a, 0, 32), 'a', $r)", "16777216"},
        {"replaceStringNoCase(getMidString($a, 0, 32), 'A', $r)", "16777216"},
        {"replaceRegEx(getMidString($a, 0, 32), 'a', $r)", "16777216"},
        {"replaceRegEx(getMidString($a, 0, 30), '', $r)", "16252958"},
        {"replaceStringCase($r, 'r', '%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%')", "16777216"},
        {"replaceStringCase($a, 'a', 'bb')", "128"},
    };
    // Here 32 letters times 2^19 units is 2^24, exactly the limit. The empty pattern matches 31
    // places around 30 letters: 31 * 524288 + 30 = 16252958.
    for (const Row &row : fits) {
        const Outcome o = runBody(texts + "return strlen(" + row.input + ");");
        EXPECT_EQ(o.error, "") << row.input;
        EXPECT_EQ(o.value, std::string("2:") + row.expected) << row.input;
    }
}

TEST(BuiltinsTest, ValueAndVariableBuiltins)
{
    InterpreterW interpreter;
    // unset takes the value away but leaves the variable defined, so the sum is 1 * 10 + 0.
    Outcome o = callFunction(interpreter, "function main() { $a = 1; unset($a); return isDefined('a') * 10 + isSet($a); }");
    EXPECT_EQ(o.value, "2:10");
    // The variable is left from the call before, because the interpreter keeps its variables
    // between calls; unDefine removes it altogether.
    o = callFunction(interpreter, "function main() { unDefine('a'); return isDefined('a'); }");
    EXPECT_EQ(o.value, "2:0");
    // isSetAny is content with one set variable while isSet wants all of them, so the sum is 1 + 0
    // * 10.
    o = callFunction(interpreter, "function main() { $a = 1; return isSetAny($a, $neverB) + isSet($a, $neverB) * 10; }");
    EXPECT_EQ(o.value, "2:1");
    // Asking about a variable must not create it.
    EXPECT_EQ(interpreter.variables().findValue(u"neverB"), nullptr);

    // setInt returns the number it stores, so 42 + $n is 84. Each checkVersion result fills one
    // decimal digit: 17.04 and 16 are accepted, 17.05 and the text '1' are not, giving 1010. A
    // return inside eval ends the evaluated code at once, so the 8 after it does not count, and
    // eval of a number gives that number.
    const Row rows[] = {
        {"setInt('n', '42abc') + $n", "2:84"},
        {"getValueFloat(1)", "3:-1.00"},
        {"getValueInt(5)", "2:1"},
        {"getValueInt(99)", "2:-1"},
        {"getValueInt(13)", "2:0"},
        {"json_encode($nothing)", "1:null"},
        {"(checkVersion(17.04) * 1000) + (checkVersion(17.05) * 100) + (checkVersion(16) * 10) + checkVersion('1')",
         "2:1010"},
        {"getSourceLine(3)", "0:"},
        {"eval('1 + 2')", "2:3"},
        {"eval('return 7; 8')", "2:7"},
        {"eval(42)", "2:42"},
    };
    expectValues(rows, std::size(rows));
    EXPECT_EQ(runBody("$n = 1; $k = getValueInt($n); return $k + getValueInt(1);").value, "2:-2");

    // Like the match functions, these give the position of the first candidate found. 'x' and 'B'
    // are not in the list with case; without case 'B' is the second candidate, and the text '5'
    // finds the stored number 5, so 0 + 20 + 1.
    o = runBody("$list[0] = 'a'; $list[1] = 'b'; $list[2] = 5;"
                " return ($list.hasValue('x', 'B') * 100) + ($list.hasValueNoCase('x', 'B') * 10) + $list.hasValue('5');");
    EXPECT_EQ(o.value, "2:21");
    // A number as candidate finds nothing, even with the same number in the list; only the text
    // form above does.
    EXPECT_EQ(runBody("$list[0] = 5; return $list.hasValue(5);").value, "2:0");
    // Once made a set without case, the variable takes insert, and hasValue ignores case: 1 * 10 +
    // 0.
    o = runBody("$s.resetStringSetNoCase(); $s.insert('Abc'); $s.insert('ABC'); $s.insert(5);"
                " return $s.hasValue('abc') * 10 + $s.hasValue('x');");
    EXPECT_EQ(o.value, "2:10");
    // On a plain array insert adds nothing, and the length stays 1.
    o = runBody("$a[0] = 1; $a.insert('x'); return $a.arrayLength();");
    EXPECT_EQ(o.value, "2:1");
    // setToVar takes a copy, so changing the source afterwards does not show in the target.
    o = runBody("$b[0] = 'copy'; $a.setToVar(b); $b[0] = 'changed'; return $a[0];");
    EXPECT_EQ(o.value, "1:copy");
    o = runBody("$j = json_decode('{\"a\":[1,2.5]}'); return $j.a[1];");
    EXPECT_EQ(o.value, "3:2.50");
    // The evaluated code shares the caller's variables: eval returns the 5 it assigned, and $y
    // holds 5 afterwards.
    o = runBody("$x = eval('$y = 5;'); return $x + $y;");
    EXPECT_EQ(o.value, "2:10");
}

TEST(BuiltinsTest, JsonPastTheNestingLimitIsAnErrorNotACut)
{
    // Texts and values nested one level more than json_decode and
    // json_encode follow fail as a whole; at the limit they are read and
    // written whole.
    const auto nested = [](int levels) { return std::string(size_t(levels), '[') + "7" + std::string(size_t(levels), ']'); };
    // nested(2) would be [[7]]. This text is as deep as allowed, and the checks below build on it
    // by adding one level.
    const std::string atLimit = "$j = json_decode('" + nested(VariableStore::kMaxNesting) + "'); ";
    Outcome o = runBody(atLimit + "return json_encode($j);");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.value, "1:" + nested(VariableStore::kMaxNesting));
    o = runBody("$j = json_decode('" + nested(VariableStore::kMaxNesting + 1) + "');");
    EXPECT_EQ(withoutExcerpt(o.error), "2026121405 JSON nested too deep for json_decode(): more than 512 levels");
    // Wrapping the decoded value in one more array makes 513 levels without any text being parsed,
    // so the limit has to hold in json_encode itself.
    o = runBody(atLimit + "$deeper[0] = $j; return json_encode($deeper);");
    EXPECT_EQ(withoutExcerpt(o.error), "2026121405 value nested too deep for json_encode(): more than 512 levels");
}

TEST(BuiltinsTest, EvalOfCodeCutShortIsASyntaxErrorNamingWhatIsMissing)
{
    // Code that stops mid-statement is a script error of the caller, never
    // an exception out of the run; the calling code does not go on.
    const std::string ends = "2014052101 eval() tokenize/syntax error: 2011062800: no more program tokens; ";
    // Conditions and loops appear both true and false, since a statement that is skipped must be
    // missed just as one that is run.
    const Row rows[] = {
        {"$a = ", "an expression missing at the end of the code"},
        {"$a = 1 +", "an expression missing at the end of the code"},
        {"$a = 1; $b = -", "an expression missing at the end of the code"},
        {"return", "an expression missing at the end of the code"},
        {"!", "an expression missing at the end of the code"},
        {"$a[", "an expression missing at the end of the code"},
        {"$a.b.", "a member name after '.' missing at the end of the code"},
        {"$a = $", "a variable name missing at the end of the code"},
        {"if (1)", "a statement missing at the end of the code"},
        {"if (0)", "a statement missing at the end of the code"},
        {"if (1) $a = 1; else", "a statement after 'else' missing at the end of the code"},
        {"if (0) $a = 1; else", "a statement after 'else' missing at the end of the code"},
        {"while (1)", "a statement missing at the end of the code"},
        {"while (0)", "a statement missing at the end of the code"},
        {"for ($i = 0; $i < 1; $i++)", "a statement missing at the end of the code"},
        {"for ($i = 0; $i < 0; $i++)", "a statement missing at the end of the code"},
        {"do", "a statement missing at the end of the code"},
        {"do $a = 1;", "'while' missing at the end of the code"},
        {"do $a = 1; while", "an expression missing at the end of the code"},
    };
    for (const Row &row : rows) {
        Outcome o;
        try {
            // The row is placed inside single quotes, so it must not contain one; the unclosed
            // rows below use double quotes for that reason.
            o = runBody("$code = '" + std::string(row.input) + "'; $x = eval($code); $after = 1;");
        } catch (const JyxException &e) {
            ADD_FAILURE() << row.input << ": " << e.what();
            continue;
        }
        EXPECT_EQ(withoutExcerpt(o.error), ends + row.expected) << row.input;
    }
    // Brackets left open are found when the code is tokenised.
    const Row unclosed[] = {
        {"foo(", "2011070301: mismatched parenthesis; found left parenthesis with no matching right parenthesis"},
        {"if (1) {", "2011062901: mismatched curly brackets; found left bracket(s) with no matching right bracket(s)"},
        {"'abc", "98012904: missing closing quotation mark for a string"},
    };
    for (const Row &row : unclosed) {
        const Outcome o = runBody("$code = \"" + std::string(row.input) + "\"; $x = eval($code); $after = 1;");
        EXPECT_EQ(withoutExcerpt(o.error), std::string("2014052101 eval() tokenize/syntax error: ") + row.expected)
            << row.input;
    }
    // The mark names the last token; a nested eval passes the inner text up.
    Outcome o = runBody("$x = eval('$a = 1 +');");
    EXPECT_NE(o.error.find("(source: ...$a = 1  [[[ + ]]] ...)"), std::string::npos) << o.error;
    // The outer code tokenises well and fails only when run, so it reports the execute error
    // 2014052102, with the inner syntax error 2014052101 and its text inside.
    o = runBody("$x = eval(\"$y = eval('$b = ');\");");
    EXPECT_EQ(withoutExcerpt(o.error), "2014052102 eval() execute error: 2014052101: eval() tokenize/syntax error:"
                                       " 2011062800: no more program tokens; an expression missing at the end of the code");
    // What ran before the cut stays done; the interpreter goes on working.
    InterpreterW interpreter;
    // One interpreter serves both calls, so $done keeps its 4 from the code that failed, and 4 + 3
    // gives 7.
    o = callFunction(interpreter, "function main() { $x = eval('$done = 4; $b = '); }");
    EXPECT_EQ(withoutExcerpt(o.error), ends + "an expression missing at the end of the code");
    o = callFunction(interpreter, "function main() { return $done + eval('1 + 2'); }");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.value, "2:7");
}

TEST(BuiltinsTest, ArgumentErrors)
{
    // Related built-ins share one name in their errors: strcmp reports as str[ni]cmp() and
    // beginsWithCase as beginsWith(). eval has one number for code that does not tokenise and
    // another for code that fails while running. hasValue exists only as a method of a variable,
    // so a plain call is an undefined function.
    const Row rows[] = {
        {"$x = strcmp('a' 'b');", "98081402 misplaced or missing comma where token 'b' found for str[ni]cmp()"},
        {"$x = strpos 'a';", "98012902 misplaced or missing left parenthesis where token 'a' found for strpos()"},
        {"$x = replaceStringCase('a', 'b' 'c');",
         "98081402 misplaced or missing comma where token 'c' found for replaceString[No]Case()"},
        {"$x = beginsWithCase('a', 'b' 'c');", "98012903 misplaced or missing right parenthesis where token 'c' found"
                                               " for beginsWith()"},
        {"$x = isSet('a');", "2012053002 variable reference required for isSet()"},
        {"$x = isSetAny(1);", "2016090906 variable reference required for isSetAny()"},
        {"unset('a');", "2012053002 variable reference required for unset()"},
        {"$x = json_encode('x');", "2014040400 variable reference required for json_encode()"},
        {"$x = getValueInt(1, 2);", "98012902 misplaced or missing left parenthesis where token ';' found"
                                    " for getValueInt()"},
        {"$x = random(-1);", "2005081901 argument must be non-negative for random()"},
        {"setPriority(0);", "98122401 invalid priority for setPriority()"},
        {"clearCookies(1);", "98012903 misplaced or missing right parenthesis where token '1' found"
                             " for clearCookies()"},
        {"$x = eval('(');", "2014052101 eval() tokenize/syntax error: 2011070301: mismatched parenthesis; found"
                            " left parenthesis with no matching right parenthesis"},
        {"$x = eval('$zz;');", "2014052102 eval() execute error: 2012051705: undefined variable '$zz'"},
        {"$a[0] = 1; $x = checkArrayKeys(0, 2, $a, 'x');", "98012903 misplaced or missing right parenthesis where token ','"
                                                " found for checkArrayKeys()"},
        {"$x = convertString(1 'a');", "98081402 misplaced or missing comma where token 'a' found"
                                       " for process_convertString()"},
        {"$x = ShellExecute('x');", "2012061501 variable array reference required for ShellExecute()"},
        {"$x = ShellExecute($none);", "2012061502 valid variable array reference required for ShellExecute()"},
        {"$x = hasValue('x');", "99121301 call to undefined function 'hasValue()'"},
    };
    for (const Row &row : rows) {
        const Outcome o = runBody(row.input);
        EXPECT_EQ(withoutExcerpt(o.error), row.expected) << row.input;
    }
}

TEST(BuiltinsTest, UrlsAndDates)
{
    // Text is encoded as UTF-8 bytes, with a space as a plus sign. A percent sign without hex
    // digits after it is kept as it is.
    const Row rows[] = {
        {"encodeUrl('a b&c')", "1:a+b%26c"},
        {"encodeUrl('\u00e9')", "1:%C3%A9"},
        {"decodeUrl('a+b%26c')", "1:a b&c"},
        {"decodeUrl('%C3%A9')", "1:\u00e9"},
        {"decodeUrl('100%')", "1:100%"},
    };
    expectValues(rows, std::size(rows));

    RecordingHost host;
    // The third field is the day of the week, counted from Sunday as 0: 6 is Saturday, and the day
    // of the month is the 12 after it. The time is 14:07:09 and 250 milliseconds.
    host.now = SYSTEMTIME{2026, 12, 6, 12, 14, 7, 9, 250};
    // date() takes its day and month names from the process-wide default locale, so the test sets
    // one instead of depending on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Selectors 100 to 102 give year, month and day: 2026 * 10000 + 12 * 100 + 12 = 20261212.
    const Row english[] = {
        {"date()", "1:Sat, Dec 12 2026"},
        {"date('yyyy-MM-dd')", "1:2026-12-12"},
        {"time()", "1:02:07:09 PM"},
        {"time('HH:mm')", "1:14:07"},
        {"(getValueInt(100) * 10000) + (getValueInt(101) * 100) + getValueInt(102)", "2:20261212"},
        {"getValueInt(107)", "2:6"},
        {"getValueInt(106)", "2:250"},
    };
    expectValues(english, std::size(english), &host);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(valueOf("date('dddd, d. MMMM yyyy')", &host), "1:Samstag, 12. Dezember 2026");
    // The default locale outlives the test, so German names would otherwise reach tests that run
    // later in the same process.
    QLocale::setDefault(QLocale::c());
}

TEST(BuiltinsTest, TargetSelectors)
{
    RecordingHost host;
    EXPECT_EQ(valueOf("getValueInt(1)", &host), "2:-1");
    EXPECT_EQ(valueOf("getValueString(5)", &host), "1:");
    // The same host now has a target, so the selectors that gave -1 and an empty text answer from
    // it.
    host.target = true;
    EXPECT_EQ(valueOf("getValueInt(1)", &host), "2:10");
    EXPECT_EQ(valueOf("getValueInt(4)", &host), "2:18");
    EXPECT_EQ(valueOf("getValueString(5)", &host), "1:validated-as.html");
}

} // namespace
