// The interpreter: expressions and operators, statements, variables and
// arrays, member calls, function values, user functions, errors, progress
// messages and the limits of a run.
#include "script_test_util.h"
#include "buildpaths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace {

using namespace scripttest;

// One script text and what it must give. In the value tables the expected text is a type number, a
// colon and the value: 0 for no value, 1 for a text, 2 for an integer, 3 for a float and 101 for
// an array. In the error tables it is the error code and message without the excerpt.
struct Row {
    const char *input;
    const char *expected;
};

// Binary operators have no precedence among themselves: the right side of each takes in all that
// follows. 10 - 4 - 3 is 10 - (4 - 3) and gives 9, 2 * 3 + 4 is 2 * (3 + 4) and gives 14, and 6 &
// 3 | 8 is 6 & 11 and gives 2. Only parentheses group otherwise, so a new row must be worked out
// from the right.
TEST(InterpreterWTest, OperatorsGroupFromTheRightWithTheirTypeRules)
{
    // In arithmetic the left operand usually sets the type: 5 + 1.5 is the integer 6, while 1.5 +
    // 2 is the float 3.50. Dividing an integer by a float is an exception, as 7 / 2.0 gives 3.50.
    // A text on either side of + makes the sum a text, and a float joined to it has two decimals
    // on the right but six on the left. Equality of two texts ignores case, yet their order does
    // not: "B" sorts before "a".
    const Row rows[] = {
        {"10 - 4 - 3", "2:9"},
        {"(10 - 4) - 3", "2:3"},
        {"2 * 3 + 4", "2:14"},
        {"\"5\" == 5", "2:1"},
        {"5 == \"5abc\"", "2:1"},
        {"\"abc\" == \"ABC\"", "2:1"},
        {"\"abc\" === \"ABC\"", "2:0"},
        {"\"abc\" < \"abd\"", "2:1"},
        {"\"B\" < \"a\"", "2:1"},
        {"1.5 * \"2\"", "3:3.00"},
        {"\"2\" * 1.5", "2:2"},
        {"\"n=\" + 5", "1:n=5"},
        {"5 + \"x\"", "1:5x"},
        {"\"s\" + 1.5", "1:s1.50"},
        {"1.5 + \"x\"", "1:1.500000x"},
        {"5 + 1.5", "2:6"},
        {"1.5 + 2", "3:3.50"},
        {"!0 && 0", "2:1"},
        {"!1 || 1", "2:0"},
        {"7 / 2", "2:3"},
        {"7 / 2.0", "3:3.50"},
        {"-7 % 3", "2:-1"},
        {"7 % -3", "2:1"},
        {"6 & 3 | 8", "2:2"},
        {"5 ^ 1", "2:4"},
        {"1 << 33", "2:2"},
        {"-8 >> 1", "2:-4"},
        {"2147483647 + 1", "2:-2147483648"},
        {"-2147483647 - 2", "2:-2147483645"},
        {"(-2147483647 - 2)", "2:2147483647"},
        {"65536 * 65536", "2:0"},
        {"(-2147483647 - 1) / -1", "2:-2147483648"},
        {"(-2147483647 - 1) % -1", "2:0"},
        {"1.5 == 1.5", "2:1"},
        {"1.9 != 1", "2:0"},
        {"\"a\" != \"A\"", "2:0"},
        {"\"a\" <> \"b\"", "2:1"},
        {"1 === 1.0", "2:0"},
        {"1 !== 1.0", "2:1"},
        {"2.5 > 2", "2:1"},
        {"3 >= \"3x\"", "2:1"},
        {"\"10\" <= 9", "2:1"},
        {"(1 < 2) + 1", "2:2"},
        {"-2 + 3", "2:-5"},
        {"(-2 + 3)", "2:1"},
        {"- 1.5", "3:-1.50"},
        {"-\"4\"", "2:-4"},
        {"'ab' + 'cd' + 1", "1:abcd1"},
        {"0x10 + 010", "2:26"},
        {"t + TRUE + f", "2:2"},
    };
    // A leading minus or ! also takes in what follows it, so -2 + 3 is -(2 + 3), which is -5, and
    // !0 && 0 is !(0 && 0), which is 1. Directly inside parentheses the minus belongs to its
    // number, and (-2 + 3) is 1. Integers wrap at 32 bits: 65536 * 65536 is 0, and 1 << 33 shifts
    // by 33 - 32 = 1.
    for (const Row &row : rows)
        EXPECT_EQ(valueOf(row.input), row.expected) << row.input;
}

// The lengths differ by one to six units, and the empty text is included, so the result cannot
// hang on one particular difference. Rows that must be false stand beside the true ones, which
// catches a comparison that gives the same answer for every prefix.
TEST(InterpreterWTest, TextsOrderUnitByUnitWhateverTheirLengths)
{
    // A text that is a prefix of a longer one sorts first, however much
    // longer the other is.
    const Row rows[] = {
        {"\"ab\" < \"abc\"", "2:1"},
        {"\"ab\" < \"abcd\"", "2:1"},
        {"\"\" < \"abcdef\"", "2:1"},
        {"\"abcd\" > \"ab\"", "2:1"},
        {"\"ab\" <= \"abcdef\"", "2:1"},
        {"\"abcdef\" >= \"a\"", "2:1"},
        {"\"abcd\" < \"ab\"", "2:0"},
        {"\"ab\" > \"abcd\"", "2:0"},
        {"\"1234\" > 12", "2:1"},
        {"\"12\" < 1234", "2:1"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(valueOf(row.input), row.expected) << row.input;
}

// Semicolons between statements may be left out, and a run without a return hands back the value
// of its last statement, as "5;" shows. A text used as a condition counts by its leading number:
// "abc" is 0 and false, "2x" is 2 and true.
TEST(InterpreterWTest, StatementsAndControlFlow)
{
    // In the row that returns 33 the loop ends with $i at 3 and $s at 0 + 1 + 2 = 3, so the result
    // is 3 + 3 * 10. The rows with a return inside a loop check that it leaves the whole function
    // and not just the loop, since the statement after the loop would return something else.
    const Row rows[] = {
        {"$a = 1 $b = 2 return $a + $b;", "2:3"},
        {"if (0) $a = 1; else $a = 2; return $a;", "2:2"},
        {"$a = 5; if (\"abc\") $a = 1; return $a;", "2:5"},
        {"$a = 5; if (\"2x\") $a = 1; return $a;", "2:1"},
        {"$a = 2; if ($a == 1) { $r = 'one'; } elseif ($a == 2) { $r = 'two'; } else { $r = 'other'; } return $r;",
         "1:two"},
        {"$a = 1; $r = ''; if ($a == 1) { $r = $r + 'a'; } elseif ($a == 1) { $r = $r + 'b'; } else { $r = $r + 'c'; }"
         " $r = $r + 'd'; return $r;",
         "1:ad"},
        {"$a = 9; if ($a == 1) { $r = 1; } elseif ($a == 2) { $r = 2; } else { $r = 3; } return $r;", "2:3"},
        {"$n = 0; while (0) { $n = 1; } return $n;", "2:0"},
        {"$i = 0; do { $i++; } while ($i < 3); return $i;", "2:3"},
        {"$s = 0; for ($i = 0; $i < 3; $i++) { $s += $i; } return $s + $i * 10;", "2:33"},
        {"$i = 2; for (; $i < 5; ) $i++; return $i;", "2:5"},
        {"$i = 0; while ($i < 10) { $i++; if ($i == 4) { return $i * 100; } } return -1;", "2:400"},
        {"for ($i = 0; $i < 3; $i++) { if ($i == 1) return 'in for'; } return 'after';", "1:in for"},
        {"$i = 0; do { return 'in do'; } while (1); return 'after';", "1:in do"},
        {"5;", "2:5"},
        {"{ 6; }", "2:6"},
        {"return;", "0:"},
        {"$x = 3; $x;", "2:3"},
    };
    for (const Row &row : rows) {
        const Outcome o = runBody(row.input);
        // The error is checked apart from the value, so a run that gives the right value but also
        // reports an error still fails.
        EXPECT_EQ(o.error, "") << row.input;
        EXPECT_EQ(o.value, row.expected) << row.input;
    }
}

// An increment yields the new value even when written after the variable: with $i at 1, $j = $i++
// makes both 2, and $j + $i * 10 is 22. On a variable that does not exist, ++ and -- start from 0,
// unlike +=, which is an error there.
TEST(InterpreterWTest, VariablesArraysAndKeys)
{
    // The chains of compound assignments are easiest to check step by step. 7 becomes 5, 15, 7 and
    // then 7 % 4 = 3. 6 becomes 2, 10, 11, 44 and then 22. An array's length is its highest
    // position plus one, so setting only $a[5] gives 6.
    const Row rows[] = {
        {"$a[] = 'x'; $a[] = 'y'; return $a;", "101:array(\"x\", \"y\")"},
        {"$a[5] = 1; return $a.arrayLength();", "2:6"},
        {"$a[2] = 1; $a[0] = 'z'; return $a;", "101:array(\"z\", , 1)"},
        {"$a.name = 'n'; return $a['name'];", "1:n"},
        {"$a['k'] = 1; $a.k += 2; return $a.k;", "2:3"},
        {"$i = 1; $j = $i++; return $j + $i * 10;", "2:22"},
        {"$n++; return $n;", "2:1"},
        {"$n--; $n--; return $n;", "2:-2"},
        {"$g = 1.5; $g++; return $g;", "3:2.50"},
        {"$x = 'ab'; $x += 5; return $x;", "1:ab5"},
        {"$x = 3; $x += '4'; return $x;", "1:34"},
        {"$x = 7; $x -= 2; $x *= 3; $x /= 2; $x %= 4; return $x;", "2:3"},
        {"$x = 6; $x &= 3; $x |= 8; $x ^= 1; $x <<= 2; $x >>= 1; return $x;", "2:22"},
        {"$x = 2.0; $x *= 1.5; return $x;", "3:3.00"},
        {"$(\"na\" + \"me\") = 1; return $name;", "2:1"},
        {"$a[0][1] = 'deep'; return $a;", "101:array(array(, \"deep\"))"},
        {"$a = 1; $b = $a; $b = 2; return $a;", "2:1"},
        {"$a[0] = 1; $b = $a; $b[0] = 2; return $a[0];", "2:1"},
        {"$a[0] = 'x'; $a = $a[0]; return $a;", "1:x"},
        {"$a[0] = 1; $a[0] = $a; return json_encode($a);", "1:[[1]]"},
        {"#v = 4; return #v;", "2:4"},
        {"$a = 1; return $a.isSet() + $zz.isSet();", "2:1"},
    };
    // Arrays are copied by value, so changing $b[0] leaves $a[0] alone. The same rule lets an
    // array be stored in one of its own items: the item receives the array as it was before the
    // store, [1], and the result is [[1]] rather than a cycle.
    for (const Row &row : rows) {
        const Outcome o = runBody(row.input);
        EXPECT_EQ(o.error, "") << row.input;
        EXPECT_EQ(o.value, row.expected) << row.input;
    }
}

// A failed read must leave the variables as they were, so the test looks into the interpreter's
// store after each call. Variables outlive the call that made them, which is what makes this check
// possible.
TEST(InterpreterWTest, ReadingCreatesAndRetypesNothing)
{
    InterpreterW interpreter;
    const Outcome o = callFunction(interpreter, "function main() { $s = 'abc'; $u = $s[0]; }");
    EXPECT_EQ(withoutExcerpt(o.error), "2012051705 undefined variable '$s[0]'");
    // Indexing a text must not turn it into an array, so $s has to be a string still after the
    // error.
    const VariableStore *s = interpreter.variables().findValue(u"s");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isString());
    const Outcome o2 = callFunction(interpreter, "function main() { $x = $nothing[3]; }");
    EXPECT_EQ(withoutExcerpt(o2.error), "2012051705 undefined variable '$nothing[3]'");
    // Reading an item of an unknown variable must not bring that variable into being, not even as
    // an empty array.
    EXPECT_EQ(interpreter.variables().findValue(u"nothing"), nullptr);
    const Outcome o3 = callFunction(interpreter, "function main() { $e[0] = 1; $x = $e[7]; return $e.arrayLength(); }");
    EXPECT_EQ(withoutExcerpt(o3.error), "2012051705 undefined variable '$e[7]'");
    const VariableStore *e = interpreter.variables().findValue(u"e");
    // The count is still 1: asking for position 7 did not grow the array to reach it.
    EXPECT_EQ(e->getArray()->count, 1u);
}

// Members that convert or trim change the variable itself and also yield the result. After $u =
// $s.toUpper() both are "AB", and joined they give "ABAB". A caller that needs the old value has
// to copy it first.
TEST(InterpreterWTest, MemberCalls)
{
    // In the first row the trimmed length is 1 and operators group from the right, so 1 * (10 + 1)
    // gives 11; had $s kept its spaces it would be 1 * (10 + 5) = 15. In the isZero row the result
    // 101 means that 0.0 and the text '0000' count as zero and the text '0.0' does not. Trimming
    // an array reaches into nested arrays as well.
    const Row rows[] = {
        {"$s = '  a  '; $n = $s.trim().stringLength(); return $n * 10 + $s.stringLength();", "2:11"},
        {"$a[2] = 1; return $a.arrayLength() + $a.lastIndex() * 10;", "2:23"},
        {"$s = 'x'; return $s.lastIndex();", "2:-1"},
        {"$z = 0.0; return $z.isZero() + ('0.0'.isZero() * 10) + ('0000'.isZero() * 100);", "2:101"},
        {"$s = 'Ab'; $u = $s.toUpper(); return $u + $s;", "1:ABAB"},
        {"$s = ' x '; return $s.trim(99);", "1:x"},
        {"$v = '12x'; $v.toInt(); return $v;", "2:12"},
        {"$v = '2.5'; $v.toFloat(); return $v;", "3:2.50"},
        {"$v = 5; $v.resetArray(); return $v.isArray();", "2:1"},
        {"$v = 5; $v.resetString(); return $v.isString();", "2:1"},
        {"$v = 'a'; $v.reset(); return $v.isNotSet();", "2:1"},
        {"$v = ' '; return $v.isEmpty2() * 10 + $v.isEmpty();", "2:10"},
        {"$v = ''; return $v.isNotEmpty();", "2:0"},
        {"$v = 3; return $v.isInt() + $v.isString() * 10;", "2:1"},
        {"$a[0] = ' x '; $a[1][0] = ' y'; $a.trim(); return $a;", "101:array(\"x\", array(\"y\"))"},
    };
    for (const Row &row : rows) {
        const Outcome o = runBody(row.input);
        EXPECT_EQ(o.error, "") << row.input;
        EXPECT_EQ(o.value, row.expected) << row.input;
    }
}

// One interpreter serves the calls of this test, each loading its own functions, so variables set
// by an earlier call can still be there. Each script therefore sets the variables its result
// depends on.
TEST(InterpreterWTest, FunctionValuesAndUserFunctions)
{
    InterpreterW interpreter;
    // A function value runs on the same variables as its caller, which is why $ran can be read
    // afterwards. The 5 it returns does not reach $r: the call leaves $r not set, so the text ends
    // in 1.
    Outcome o = callFunction(interpreter,
                             "function main() { $obj.run = function() { $ran = 'yes'; return 5; };"
                             " $r = $obj.run(); return $ran + ':' + $r.isNotSet(); }");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.value, "1:yes:1");

    o = callFunction(interpreter, "function main() { $g = function() { $n = 7; }; $g(); return $n; }");
    EXPECT_EQ(o.value, "2:7");
    // The value is replaced while it runs: the running program stays alive.
    o = callFunction(interpreter, "function main() { $g = function() { $g = 1; $k = 'done'; }; $g(); return $k; }");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.value, "1:done");

    // The two errors differ by what was found: a member that does not exist is an unknown
    // function, while a variable that exists but holds a number is a non-function.
    o = callFunction(interpreter, "function main() { $obj.a = 1; $obj.nothing(); }");
    EXPECT_EQ(withoutExcerpt(o.error), "2012101000 found unknown function 'nothing()'");
    o = callFunction(interpreter, "function main() { $x = 1; $x(); }");
    EXPECT_EQ(withoutExcerpt(o.error), "2014052801 function call for non-function");

    // Two definitions of one name both run, in program order.
    o = callFunction(interpreter, "function a() { $log = $log + 'first '; } function a() { $log = $log + 'second'; }"
                                  " function main() { $log = ''; a(); return $log; }");
    EXPECT_EQ(o.value, "1:first second");
    // An error in the first definition keeps the second from running, so $log still holds 'none'
    // at the end.
    o = callFunction(interpreter, "function a() { $bad = $undefinedThing; } function a() { $log = 'second'; }"
                                  " function main() { $log = 'none'; a(); }");
    EXPECT_EQ(withoutExcerpt(o.error), "2013101801 undefined variable '$undefinedThing'");
    EXPECT_EQ(interpreter.variables().findValue(u"log")->stringText().view(), u"none");

    // A return in one call does not stop the next.
    o = callFunction(interpreter, "function a() { return 1; } function b() { $x = 2; } function main() { a(); b();"
                                  " return $x + a(); }");
    // $x is 2 and a() returns 1, which gives 3. Had the return in a() also ended main or b(), $x
    // would not be set.
    EXPECT_EQ(o.value, "2:3");

    ErrorStoreW errors;
    VariableStore result;
    // With 1 as the last argument a missing function is no error: the call returns 1 and leaves
    // the error store alone. With 0, as in the next call, it returns 0 and stores the error. The
    // order of the two matters because they share the store.
    EXPECT_EQ(interpreter.callUserFunction(&result, &errors, StrStoreW(u"missing"), -1, 1), 1);
    EXPECT_FALSE(errors.hasError());
    EXPECT_EQ(interpreter.callUserFunction(&result, &errors, StrStoreW(u"missing"), -1, 0), 0);
    EXPECT_EQ(withoutExcerpt(std::to_string(errors.getCode()) + " " + u8(errors.getMessage()->view())),
              "99121301 call to undefined function 'missing()'");
    // The program keeps its own error store after a call.
    EXPECT_EQ(interpreter.loadedProgram()->errorStore->getCode(), 0);

    // A definition takes no parameters, so the parser wants the right parenthesis at once and
    // stops at 'x'. Functions pass data through the shared variables instead.
    o = callFunction(interpreter, "function main(x) { }");
    EXPECT_EQ(withoutExcerpt(o.error),
              "98012903 misplaced or missing right parenthesis where token 'x' found for function definition");
    // An interpreter that has loaded nothing answers with a result code of its own, which tells
    // this case from a loaded program that lacks the function.
    InterpreterW empty;
    EXPECT_EQ(empty.callUserFunction(&result, &errors, StrStoreW(u"main"), -1, 0), InterpreterW::kCallNoProgram);
}

// The same mistake can carry different codes depending on where it is met: an undefined variable
// has one code when it stands alone, another as the left operand of + and a third as the target of
// +=. The rows fix code and text together, so merging two such paths shows up here.
TEST(InterpreterWTest, ErrorsOfFaultyBodies)
{
    // Division by zero has two codes. Integer operands give 2012051803, and as soon as one side is
    // a float, as in 7.0 / 0 or $x /= 0.0, it is 2013020400. The float case is an error too and
    // does not give infinity.
    const Row rows[] = {
        {"$missing;", "2013101801 undefined variable '$missing'"},
        {"$x = $missing + 1;", "2012051705 undefined variable '$missing'"},
        {"$n += 1;", "2012070400 undefined variable '$n'"},
        {"$a[-1] = 1;", "2012052900 bad array index -1; must be an integer (>=0) or a string"},
        // Past the highest position the limit is named, on every way to it.
        {"$a[4194305] = 1;", "2026121404 bad array index 4194305; must be at most 4194304"},
        {"$a[0] = 1; $a[5000000].trim();", "2026121404 bad array index 5000000; must be at most 4194304"},
        {"$b.setToVar($a[4194305]);", "2026121404 bad array index 4194305; must be at most 4194304"},
        {"$b = 1.5; $a[$b] = 1;", "2012052800 bad array index; must be an integer or a string"},
        {"$a[1 = 2;", "99072001 misplaced or missing end bracket where token '=' found for array index"},
        {"$x = 7 % 0;", "2012051803 division by 0 (zero)"},
        {"$x = 7 / 0;", "2012051803 division by 0 (zero)"},
        {"$x = 7.0 / 0;", "2013020400 division by 0 (zero)"},
        {"$x = 7; $x /= 0.0;", "2013020400 division by 0 (zero)"},
        {"$x = 7; $x %= 0;", "2012051803 division by 0 (zero)"},
        {"else { }", "2012051801 bad token 'else' where expression or function expected"},
        {"$a = 1 <<= 2;", "2012051801 bad token '<<=' where expression or function expected"},
        {"$a = 1 ! 2;", "2012051801 bad token '!' where expression or function expected"},
        {"$a = (1 2);", "98012903 misplaced or missing right parenthesis where token '2' found for expression"},
        {"$(\"\") = 1;", "2012051702 empty or missing variable name found"},
        {"do { $i++; } until (1);", "98081701 found token 'until' where while expected in do/while loop"},
        {"for $i = 0;", "98012902 misplaced or missing left parenthesis where token '$' found for for loop"},
        {"for (1 2) {}", "98081401 misplaced or missing semicolon where token ')' found for for loop"},
        {"undefinedFunction();", "99121301 call to undefined function 'undefinedFunction()'"},
        {"array(1);", "99121301 call to undefined function 'array()'"},
    };
    for (const Row &row : rows) {
        const Outcome o = runBody(row.input);
        // The excerpt is cut off before comparing, so these rows depend on the message alone; the
        // run below checks one excerpt in full.
        EXPECT_EQ(withoutExcerpt(o.error), row.expected) << row.input;
    }
    // Messages end with an excerpt marking the token; a "%s%n" in the
    // script is text, never a format.
    const Outcome o = runBody("$x = '%s%n'; $y = $x + $zz;");
    // The excerpt starts in the middle of the word "function" because only a limited stretch
    // before the token is shown. The brackets hold the name without its dollar sign, which is a
    // token of its own and stays in front of them.
    EXPECT_EQ(o.error, "2013101801 undefined variable '$zz' (source: ...nction main() { $x = '%s%n'; $y = $x + $ "
                       "[[[ zz ]]] ; }...)");
}

// The arguments after the text are flags and level, in this order. Left out, the level is 1 and
// the flags are 0x800.
TEST(InterpreterWTest, ProgressMessagesAndTargets)
{
    RecordingHost host;
    // The flags given by a script are filtered: 0xFFFF arrives as 0x1C42. The bit 0x800 is set on
    // all three messages, whether the script asked for it or not, so the 2 of the last call
    // arrives as 0x802.
    Outcome o = runBody("ProgressMessage('a'); ProgressMessage('b', 0xFFFF, 2); ProgressMessage(1.5, 2);", &host);
    EXPECT_EQ(o.error, "");
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].text, "a");
    EXPECT_EQ(host.messages[0].level, 1);
    EXPECT_EQ(host.messages[0].flags, 0x800u);
    EXPECT_EQ(host.messages[1].level, 2);
    EXPECT_EQ(host.messages[1].flags, 0x1C42u);
    EXPECT_EQ(host.messages[2].text, "1.500000");
    EXPECT_EQ(host.messages[2].flags, 0x802u);

    RecordingHost quiet;
    o = runBody("ProgressMessage(\"a\" 1);", &quiet);
    EXPECT_EQ(withoutExcerpt(o.error),
              "98012903 misplaced or missing right parenthesis where token '1' found for ProgressMessage()");
    // The missing comma is found before the message goes out, so the host must not have received
    // "a" alone.
    EXPECT_TRUE(quiet.messages.empty());

    EXPECT_EQ(valueOf("CurrentTarget", &quiet), "0:");
    RecordingHost withTarget;
    withTarget.target = true;
    EXPECT_EQ(valueOf("CurrentTarget", &withTarget), "1:index.html");
    EXPECT_EQ(valueOf("CurrentTargetWithRedirect", &withTarget), "1:https://example.com/index.html");

    // addTarget wants a variable that holds an array. A variable with a text in it and one that
    // does not exist share an error, while a literal, which is no variable at all, has its own.
    EXPECT_EQ(runBody("$list[0] = 1; addTarget($list);").error, "");
    EXPECT_EQ(withoutExcerpt(runBody("$s = 'x'; addTarget($s);").error),
              "2012053101 valid variable array reference required for addTarget()");
    EXPECT_EQ(withoutExcerpt(runBody("addTarget($undefinedList);").error),
              "2012053101 valid variable array reference required for addTarget()");
    EXPECT_EQ(withoutExcerpt(runBody("addTarget(\"x\");").error),
              "2012053100 variable array reference required for addTarget()");

    // Announced calls.
    RecordingHost announcer;
    InterpreterW interpreter(&announcer);
    ErrorStoreW errors;
    interpreter.loadFunctionsText(&errors, StrStoreW(u"function hook() { }"));
    VariableStore result;
    // The announcement comes from the interpreter and not from a script's ProgressMessage, so it
    // carries level 3 and flags 1 without the 0x800 bit. The function's body is empty, which makes
    // the announcement the only message.
    interpreter.callUserFunction(&result, &errors, StrStoreW(u"hook"), -1, InterpreterW::kCallAnnounce);
    ASSERT_EQ(announcer.messages.size(), 1u);
    EXPECT_EQ(announcer.messages[0].text, "Executing user function hook()...");
    EXPECT_EQ(announcer.messages[0].level, 3);
    EXPECT_EQ(announcer.messages[0].flags, 1u);
}

// The optimised form must not be visible to a script. The danger lies in texts that are still held
// elsewhere and in right sides that read or change $s while it is being extended, so the rows
// combine these cases.
TEST(InterpreterWTest, AppendingToItsOwnVariableKeepsEveryValueExact)
{
    // "$s = $s + ..." appends to $s in place; every other holder of the old
    // text, the statement's value and the operators' type rules stay as
    // they were.
    const Row bodies[] = {
        {"$s = 'a'; $copy = $s; $a[0] = $s; $s = $s + 'b'; return $copy + $a[0] + $s;", "1:aaab"},
        {"$s = 'x'; $s = $s + 1 + 2; return $s;", "1:x3"},
        {"$s = 's'; $s = $s + 1.5; return $s;", "1:s1.50"},
        {"$s = 'a'; $x = 'b'; $s = $x + $s; return $s;", "1:ba"},
        {"$n = 5; $n = $n + 'x'; $m = 1.5; $m = $m + 1; return $n + $m;", "1:5x2.50"},
        {"$s = 'ab'; $s = $s + $s + $s.stringLength(); return $s;", "1:abab2"},
        {"$s = 'a'; $s = $s + ($s = 'x'); return $s;", "1:ax"},
        {"$a.k = 'v'; $s = '<'; $s = $s + $a['k'] + $a.k + (1 < 2) + '>'; return $s;", "1:<vv1>"},
    };
    // Grouping from the right decides several rows: $s + 1 + 2 adds 1 + 2 first and appends "3",
    // giving "x3". In $s + ($s = 'x') the left $s was read as 'a' before the assignment ran, so
    // the result is "ax" and not "xx".
    for (const Row &row : bodies) {
        const Outcome o = runBody(row.input);
        EXPECT_EQ(o.error, "") << row.input;
        EXPECT_EQ(o.value, row.expected) << row.input;
    }
    // These need functions of their own, so they are whole programs rather than bodies. In the
    // first, g() yields "ax" as the value of its last statement and $s is "ax" as well, which
    // joined is "axax".
    const Row programs[] = {
        // The value of a function's last statement goes to its caller.
        {"function g() { $s = $s + 'x'; } function main() { $s = 'a'; $r = g(); return $r + $s; }", "1:axax"},
        // An operator after a block reads the value the append left.
        {"function g() { $s = $s + 'x'; {} + 'y'; } function main() { $s = 'a'; return g(); }", "1:axy"},
        // A right side that calls runs after $s was read.
        {"function h() { $s = 'changed'; return 'R'; } function main() { $s = 'V'; $s = $s + h(); return $s; }",
         "1:VR"},
    };
    // A new interpreter for each program keeps $s of one from showing up in the next.
    for (const Row &row : programs) {
        InterpreterW interpreter;
        const Outcome o = callFunction(interpreter, row.input);
        EXPECT_EQ(o.error, "") << row.input;
        EXPECT_EQ(o.value, row.expected) << row.input;
    }
    // In a loop the value is dropped, unless a later statement reads it:
    // here it is called, and a text is no function.
    InterpreterW interpreter;
    const Outcome o = callFunction(interpreter, "function main() { $s = ''; $i = 0; while ($i < 2) {"
                                                " $g = function() { $called = 1; }; $s = $s + 'x'; {}(); $i++; } }");
    EXPECT_EQ(withoutExcerpt(o.error), "2014052801 function call for non-function");
    // $g was assigned a function just before the append. If dropping the append's value left that
    // older value in place, {}() would run the function and create $called, so its absence proves
    // the call saw the text.
    EXPECT_EQ(interpreter.variables().findValue(u"called"), nullptr);
}

// Each program adds ten characters 100000 times and must end at 1000000. The first joins nine
// letters and the number 0 on the right side before appending, the second appends inside a called
// function, where the value could go to the caller, and the third uses +=.
TEST(InterpreterWTest, AppendsBuildLongTextsInLinearTime)
{
    // A hundred thousand appends to a text of up to a million characters:
    // copying the text on each would take minutes.
    const char *programs[] = {
        "function main() { $s = ''; $i = 0; while ($i < 100000) { $s = $s + 'abcdefghi' + 0; $i++; }"
        " return $s.stringLength(); }",
        "function add() { $s = $s + 'abcdefghij'; }"
        " function main() { $s = ''; for ($i = 0; $i < 100000; $i++) { add(); } return $s.stringLength(); }",
        "function main() { $s = ''; for ($i = 0; $i < 100000; $i++) { $s += 'abcdefghij'; } return $s.stringLength(); }",
    };
    // No time is measured here: a return to copying on each append shows only as a test that runs
    // far too long, while the lengths guard against lost or doubled pieces.
    for (const char *program : programs) {
        InterpreterW interpreter;
        const Outcome o = callFunction(interpreter, program);
        EXPECT_EQ(o.error, "") << program;
        EXPECT_EQ(o.value, "2:1000000") << program;
    }
}

// Each way to run on without end, by calls, by eval or by a loop, has to come back to the caller
// with an error in the store. The nested expression in between is the counterpart: it is deep but
// finite and must succeed.
TEST(InterpreterWTest, RunsAreBounded)
{
    // Endless recursion ends with a script error, not a crash.
    InterpreterW interpreter;
    Outcome o = callFunction(interpreter, "function main() { main(); }");
    EXPECT_EQ(o.error.substr(0, 10), "2026121401");
    // The recursion goes through two levels of eval: $e holds a call of eval whose text calls main
    // again. Only the presence of an error is checked, not which of them it is.
    o = callFunction(interpreter, "function main() { $e = 'eval(\\'main();\\')'; eval($e); }");
    EXPECT_NE(o.error, "");
    // Expressions nest deeper than a thousand levels.
    std::string deep = "return ";
    // Each round opens one more parenthesis and adds 1, so 5000 rounds and the innermost 1 make
    // 5001.
    for (int i = 0; i < 5000; ++i)
        deep += "(1 + ";
    deep += "1" + std::string(5000, ')') + ";";
    o = runBody(deep);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.value, "2:5001");

    // A stop request ends an endless loop.
    RecordingHost host;
    // The loop has no end of its own, so the test finishes only if the interpreter keeps asking
    // its host while it runs.
    host.stopAfterQuestions = 3;
    o = runBody("while (1) { $i++; }", &host);
    EXPECT_EQ(withoutExcerpt(o.error), "2026121402 script stopped on request");
}

// Runs work on a thread of its own with a stack of `size` bytes.
void runOnThread(size_t size, const std::function<void()> &work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The size has to be in the attributes before the thread is created, as a running thread's
    // stack cannot be changed this way.
    pthread_attr_setstacksize(&attributes, size);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes; the work itself comes in through the void pointer.
    const auto start = [](void *w) -> void * {
        (*static_cast<const std::function<void()> *>(w))();
        return nullptr;
    };
    // The thread gets only the address of the caller's function object. That is sound because the
    // join below waits for the thread before this function returns and the object can go away. A
    // failed assertion leaves just this helper, not the test that called it.
    ASSERT_EQ(pthread_create(&thread, &attributes, start, const_cast<std::function<void()> *>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(InterpreterWTest, RecursionGoesTenThousandCallsDeepOnAnyThread)
{
    // Two shapes of recursion, ten thousand calls deep, with plans on and
    // off, on this thread and on one with a small stack; endless recursion
    // still ends with the script's error there.
    const char *deep[] = {
        "function down() { if ($d < 10000) { $d++; down(); } } function main() { $d = 0; down(); return $d; }",
        "function down() { if ($n > 0) { $n--; return down() + 1; } return 0; }"
        " function main() { $n = 10000; return down(); }",
    };
    // Each combination gets a new interpreter, so neither variables nor prepared plans carry over.
    // The lambda is run once on the test's own thread and once on the small one, so both face the
    // same programs. In the first the recursive call is the last thing done, while in the second
    // each level still has to add 1 after its call returns.
    const auto check = [&] {
        for (bool plans : {true, false}) {
            for (const char *program : deep) {
                InterpreterW interpreter;
                interpreter.setPlansEnabled(plans);
                const Outcome o = callFunction(interpreter, program);
                EXPECT_EQ(o.error, "") << program << " plans " << plans;
                EXPECT_EQ(o.value, "2:10000") << program << " plans " << plans;
            }
        }
    };
    check();
    // 256 KiB for ten thousand calls would leave about 26 bytes for each, so this passes only if
    // script calls do not use up the thread's own stack.
    runOnThread(256 * 1024, [&] {
        check();
        InterpreterW interpreter;
        const Outcome o = callFunction(interpreter, "function main() { main(); }");
        // The limit named in the message is 100000 levels, ten times the depth that check() needs,
        // so the two tests do not get in each other's way.
        EXPECT_EQ(withoutExcerpt(o.error), "2026121401 script nesting too deep: more than 100000 levels of calls,"
                                           " eval or nested expressions");
    });
}

// The loop reuses one interpreter so that the same switch is made over and over on one thread.
// What follows it then does the two things that a damaged record would upset: starting a thread
// and taking a new lock.
TEST(InterpreterWTest, RunsInARowLeaveTheirThreadAsTheyFoundIt)
{
    // Each call switches to the script stack and back. Under
    // ThreadSanitizer, a switch that lost one frame of the thread's record
    // of its calls broke the thread's next thread start or new lock after a
    // few dozen calls.
    InterpreterW interpreter;
    for (int i = 0; i < 1000; ++i) {
        const Outcome o = callFunction(interpreter, "function main() { return 6 * 7; }");
        // An assertion that ends the test is used here, so a broken switch is reported once with
        // the number of the call and not up to a thousand times.
        ASSERT_EQ(o.value, "2:42") << "call " << i;
    }
    runOnThread(256 * 1024, [] { EXPECT_EQ(runBody("return 1;").value, "2:1"); });
    std::mutex lock;
    const std::lock_guard guard(lock);
    // The run takes place while the lock is held, so the switch also has to work between taking a
    // lock and releasing it.
    EXPECT_EQ(runBody("return 2;").value, "2:2");
}

TEST(InterpreterWTest, DeeplyNestedArraysAreFreedOnASmallStack)
{
    // A path of many steps nests arrays as deep as it is long; the
    // interpreter that holds them (and a copy) is freed on a thread with a
    // small stack, where freeing level by level through the stack would
    // overflow it.
    runOnThread(256 * 1024, [] {
        // The interpreter is declared inside the lambda so that its destructor runs on the small
        // thread too. Moved outside, the arrays would be freed on the test's thread and nothing
        // would be proved.
        InterpreterW interpreter;
        // The path "[0]" has three characters and is doubled 15 times, which gives 3 * 32768 =
        // 98304 characters and 32768 nested arrays. $y and $z share the value of $x, and setting
        // $z to 0 drops one holder during the run while the others are left to the destructor.
        const Outcome o = callFunction(interpreter,
                                       "function main() { $p = '[0]'; for ($i = 0; $i < 15; $i++) { $p = $p + $p; }"
                                       " eval('$x' + $p + ' = 1;'); $y = $x; $z = $x; $z = 0; return strlen($p); }");
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.value, "2:98304");
    });
}

// The expected number of questions is worked out by a small model of the counter and compared with
// what the host saw, both with plans and without. A plan that counts statements differently from
// the token walk therefore fails even if its result is right.
TEST(InterpreterWTest, TheHostIsAskedWhereTheStatementCountMeetsTheInterval)
{
    // fib restores $n by adding 2 at its end, and main sets $r and $n anew, so each call of main
    // runs the same number of statements. The model below relies on that.
    const char *functions = "function fib() { if ($n < 2) { $r = $r + $n; return; } $n--; fib(); $n--; fib(); $n = $n + 2; }"
                            " function main() { $r = 0; $n = 7; fib(); while ($n > 0) { $n--; } return $r; }";
    // The count goes on across calls and interval changes; the host is
    // asked where it has none of the bits of the interval less one.
    const std::vector<std::vector<uint32_t>> runs = {{1}, {8}, {3}, {256}, {0, 2}, {16, 4, 4}, {4, 6, 32}, {5, 1, 7}};
    // The probe runs with an interval of 1, where each statement asks the host, so its number of
    // questions is the number of statements in one call of main. It is taken separately for both
    // settings of plans.
    for (bool plans : {true, false}) {
        RecordingHost counter;
        // The host counts the questions but must not stop the run, so the limit is set out of
        // reach.
        counter.stopAfterQuestions = INT_MAX;
        InterpreterW probe(&counter);
        probe.setPlansEnabled(plans);
        probe.setStopCheckInterval(1);
        ErrorStoreW errors;
        ASSERT_FALSE(probe.loadFunctionsText(&errors, StrStoreW(u16(functions).c_str())));
        VariableStore result;
        probe.callUserFunction(&result, &errors, StrStoreW(u"main"), -1, 0);
        const uint32_t perCall = uint32_t(counter.questions);
        ASSERT_FALSE(errors.hasError());
        // A guard for the test itself: with only a few statements the larger intervals would not
        // come up within a call, and the comparison would prove little.
        ASSERT_GT(perCall, 40u);
        for (const std::vector<uint32_t> &intervals : runs) {
            RecordingHost host;
            host.stopAfterQuestions = INT_MAX;
            InterpreterW interpreter(&host);
            interpreter.setPlansEnabled(plans);
            ASSERT_FALSE(interpreter.loadFunctionsText(&errors, StrStoreW(u16(functions).c_str())));
            // The model's count is set up once for each interpreter and not for each interval,
            // because the interpreter's own count also goes on from call to call.
            uint32_t count = 0;
            int expected = 0;
            for (uint32_t interval : intervals) {
                interpreter.setStopCheckInterval(interval);
                // With interval 8 the mask is 7 and every eighth statement asks. An interval that
                // is no power of two does not mean every so many statements: 3 gives the mask 2,
                // which is met at counts 1, 4, 5, 8, 9 and so on. An interval of 0 has the mask 0
                // and asks at each statement, as 1 does.
                const uint32_t mask = interval ? interval - 1 : 0;
                for (uint32_t i = 0; i < perCall; ++i)
                    expected += (++count & mask) == 0 ? 1 : 0;
                interpreter.callUserFunction(&result, &errors, StrStoreW(u"main"), -1, 0);
                EXPECT_FALSE(errors.hasError());
                // The seventh Fibonacci number, with the first two being 1 and 1, so asking the
                // host has not disturbed the run.
                EXPECT_EQ(result.getInteger(), 13);
                // Both numbers add up over the calls made so far, which is why the host is not
                // reset between intervals.
                EXPECT_EQ(host.questions, expected) << "plans " << plans << ", interval " << interval;
            }
        }
    }
}

// Everything a run leaves behind: both calls' values and errors, then every
// variable.
std::string runLeavingTrace(const std::string &functions, bool plans, int stopAfterQuestions)
{
    RecordingHost host;
    host.stopAfterQuestions = stopAfterQuestions;
    InterpreterW interpreter(&host);
    interpreter.setPlansEnabled(plans);
    // A negative limit means a run without stop requests, and the usual interval stays. Otherwise
    // the interval is 1, so that the limit counts single statements and the stop falls on an exact
    // one.
    if (stopAfterQuestions >= 0)
        interpreter.setStopCheckInterval(1);
    ErrorStoreW errors;
    if (interpreter.loadFunctionsText(&errors, StrStoreW(u16(functions).c_str())))
        return "load error";
    // All is gathered in one text so that two runs can be compared by a single equality, and a
    // difference shows up in the test's output as readable lines.
    std::string trace;
    // The second call runs what the first one prepared.
    for (int call = 0; call < 2; ++call) {
        VariableStore result;
        interpreter.callUserFunction(&result, &errors, StrStoreW(u"main"), -1, 0);
        trace += describe(result) + " | ";
        if (errors.hasError())
            trace += std::to_string(errors.getCode()) + " " + u8(errors.getMessage()->view());
        trace += "\n";
    }
    // The variables are listed in the order in which the store holds them, without sorting. The
    // two runs must therefore agree on where each variable lies as well as on its value.
    for (int b = 0; b < SymbolValueStoreW::kBucketCount; ++b) {
        const auto &bucket = interpreter.variables().bucket(b);
        for (uint32_t i = 0; i < bucket.inarray; ++i) {
            // A place in a bucket may be empty, so it is tested before its name is read.
            if (const VariableStoreWithName *v = bucket.items[i])
                trace += u8(v->name.view()) + "=" + describe(*v) + "\n";
        }
    }
    return trace;
}

// The programs have no expected values: each is run with plans and without, and the two traces
// must be equal. What is right is fixed by the tests above; this one makes sure that the faster
// way does not drift from it. A change to plans should bring a program here for each new shape it
// handles.
TEST(InterpreterWTest, PreparedPlansDoWhatTheTokenWalkDoes)
{
    // Many programs are faulty or odd on purpose of the comparison: they divide by zero, read
    // unknown variables, miss a semicolon, recurse without end or use a block as an operand.
    // Variables set before the error belong to the trace, so a plan has to stop at the same point
    // as the token walk and not merely report the same error.
    const char *programs[] = {
        "function main() { $i = 0; $s = 0; while ($i < 300) { $s = ($s + $i * 2) % 1003; $i++; } return $s; }",
        "function main() { $a.resetArray(); for ($i = 0; $i < 40; $i++) { $a[] = $i; }"
        " $s = 0; for ($i = 0; $i < 40; $i++) { $s = ($s + $a[$i]) % 1003; } return $s; }",
        "function fib() { if ($n < 2) { $r = $r + $n; return; } $n--; fib(); $n--; fib(); $n = $n + 2; }"
        " function main() { $r = 0; $n = 10; fib(); return $r; }",
        "function main() { $a = 7; $b = -3; $c1 = $a / $b; $c2 = $a % $b; $c3 = $a << $b; $c4 = $a >> 1;"
        " $c5 = $a & $b; $c6 = $a | $b; $c7 = $a ^ $b; $c8 = $a && $b; $c9 = $a || 0; $d1 = $a == 7;"
        " $d2 = $a != 7; $d3 = $a === 7; $d4 = $a !== 7; $d5 = $a < $b; $d6 = $a <= 7; $d7 = $a > $b;"
        " $d8 = $a >= 8; $d9 = !$a; $e1 = -$a + 1; $e2 = 10 - 4 - 3; $e3 = 2147483647 + 1;"
        " $e4 = 65536 * 65536; $e5 = (-2147483647 - 1) / -1; $e6 = (-2147483647 - 1) % -1; $e7 = !$a + 1;"
        " $e8 = $a * 2 + $b; $e9 = ($a); return $e9 - $c1; }",
        "function main() { $x = 'ab'; $y = $x + 1; $z = 5; $z = $z + 1.5; $w = 2; $w = $w * '3'; return $y + $z; }",
        "function main() { $y = $nope + 1; }",
        "function main() { $y = $nope; }",
        "function main() { $y = 1 + $nope; }",
        "function main() { $a = 5; $b = 0; $c = $a % $b; }",
        "function main() { $a = 5; $b = 0; $c = 1; $c = $a / $b; }",
        "function main() { $a[0] = 1; $x = $a[5]; }",
        "function main() { $a[0] = 1; $x = $a[-1]; }",
        "function main() { $s = 'abc'; $x = $s[0]; }",
        "function main() { $a[3] = 7; $a[1] = $a[3] * 2; $a[0] = $a[1] + $a[3]; return $a; }",
        "function main() { $i = -1; $a[$i] = 1; }",
        "function main() { $a[5000000] = 1; }",
        "function main() { $s = 'x'; $s[1] = 2; return $s; }",
        "function main() { $a[] = 1; $a[] = 'x'; $a[] = $a[0] + 1; $a['k'] = 2; $a[] = $a[9]; return $a; }",
        "function main() { $a['k'] = 2; $a[0] = 4; $k = 'k'; $x = $a[$k]; $y = $a[0.5]; }",
        "function main() { $i++; $j--; $i++ + 1; $g = 1.5; $g++; $s = '5'; $s--; $t = 'x'; $t++; return $s; }",
        "function main() { $x = 5; $y = $x; $y = ($x) + 1; $z = $x ; }",
        "function main() { $x = 1; $x = $x.isSet(); $y = (2).isSet(); }",
        "function main() { $x = 1 <<= 2; }",
        "function main() { $x = 2; $x += 3; $x = $x + 'a'; $x = 'ABC' == 'abc'; }",
        "function main() { $n = 0; while ($n < 5) $n++; do { $n--; } while ($n > 2); return $n; }",
        "function main() { $a = 2; if ($a == 1) { $r = 1; } elseif ($a == 2) { $r = 2; } else { $r = 3; } $r++; }",
        "function main() { main(); }",
        "function f() { $d++; f(); } function main() { $d = 0; f(); }",
        "function f() { $d = $d + 1; $x = $d * 2; f(); } function main() { $d = 0; f(); }",
        "function f() { $x = 5; } function g() { f(); } function main() { g(); }",
        "function f() { $x = 5; } function main() { $r = f(); return $r; }",
        "function main() { $x = 3; $y = 4; return ($x * $y) - (($x + 1) * ($y - 1)); }",
        "function main() { $u = 1; $u; $u + 1; 5; $x = 7 }",
        "function main() { $x = 3; missing(); $x = 4; }",
        "function main() { $i = 0; for (;;) { $i++; if ($i >= 20) return $i; } }",
        "function main() { $a[0] = 1; $a[0][1] = 2; $b = $a[0][1]; $c = $a[0] + 1; }",
        "function main() { $x = 1; return -$x * 3; }",
        "function main() { $x = 0; $y = !$x; $z = !$x + 1; return $y; }",
        "function main() { $x = 1; if ($x) $y = 1; else $y = 2; if (!$x) { $z = 1; } else { $z = 2; } return $y + $z; }",
        "function main() { { { $a = 1; } $b = 2; }; { $c = 3; } return $a + $b + $c; }",
        "function main() { $a = 1; if ($a == 2) { $r = 1; } elseif ($a == 1) $r = 2; else $r = 3; return $r; }",
        "function main() { $a = 1; if ($a) { $r = 1; }; else { $r = 2; } }",
        "function main() { if (0) {} $z = 1; if (1) { while ($z < 5) $z++; } $w = $z; return; }",
        "function main() { $v = 'x'; if ($v) { $r = 1; } $s = '1'; if ($s) { $t = 1; } return $s; }",
        "function main() { if (1) { $x = 1; $y = $nope; $z = 1; } $after = 1; }",
        "function f() { if (1) { f(); } } function main() { f(); }",
        "function f() { $c++; } function f() { $c = $c * 10; } function main() { $c = 1; f(); f(); return $c; }",
        "function f() { if ($n < 2) { return $n; } $n--; f(); $n--; f(); $n = $n + 2; }"
        " function main() { $n = 9; f(); $x = f(); return f(); }",
        "function f() { $e = 'g();'; eval($e); g(); } function g() { $c++; } function main() { f(); return $c; }",
        "function f() { if ($n > 0) { $n--; return f() + 1; } return 0; } function main() { $n = 12; return f(); }",
        "function f() { { $x = 5; } } function main() { $r = f(); return $r; }",
        "function f() { if ($n < 2) return $n; $n--; return; } function main() { $n = 5; $a = f(); $n = 1; $b = f(); }",
        "function main() { $x = 2; return;; $x = 3; }",
        "function main() { $x = 2; return $x * 2; $x = 3; }",
        "function main() { if ($q < 1) { $r = 1; } }",
        "function main() { $i = 0; while ($i < 3) { if ($i == 1) { $i = 5; return 'one'; } $i++; } }",
        "function main() { $s = 0; for ($i = 0; $i < 5; $i++) $s = $s + $i; for (; $s < 30; ) $s++; return $s; }",
        "function main() { $s = 0; for ($i = 0; $i < 4; $i += 1) { for ($j = $i; $j < 4; $j++) { $s = $s + $j; } }"
        " return $s; }",
        "function main() { $t = 'abc'; for ($i = 0; $i < $t.stringLength(); $i++) { $u = $i; } while ($t) { $t = 0; } }",
        "function main() { for ($i = 0; $i < 5; $i++) { $x = $i / ($i - 2); } }",
        "function main() { $i = 0; while ($i < 4) $i++; while ($i) { $i--; } return $i; }",
        "function main() { for ($i = 0; $i < 3; $i++) { $a[$i] = $i * $i; } for ($i = 2; $i >= 0; $i--) { $b[] = $a[$i]; }"
        " return $b; }",
        "function main() { for ($i = 0; $i < 3; $i++) ; return $i; }",
        "function main() { $n = 2; while ($n) { $n--; } ; $m = 1; }",
        "function main() { $e = 'for ($i = 0; $i < 5; $i++) { $s = $s + $i * 2; } return $s;'; $s = 1; $r = eval($e);"
        " return $r; }",
        "function main() { $g = function() { $k = 0; while ($k < 4) { $k++; $list[] = $k; } return $k; };"
        " for ($j = 0; $j < 3; $j++) { $v = $g(); } return $list; }",
        "function main() { $g = function() { if ($q > 1) { return $q * 2; } $q++; }; $q = 0; $g(); $g(); return $g(); }",
        "function f() { if ($d < 100000) { $d++; f(); $e++; } } function main() { $d = 0; f(); return $e; }",
        "function f() { if ($n < 2) { $r = $r + $n; } else { $n--; f(); $n--; f(); $n = $n + 2; } }"
        " function main() { $r = 0; $n = 9; f(); return $r; }",
        "function f() { if ($n > 3) { return $n; } else $n++; f(); } function main() { $n = 0; $x = f(); return $x; }",
        "function f() { $n--; if ($n > 0) f(); elseif ($n == 0) { $z = 1; } } function main() { $n = 4; f(); }",
        "function f() { if ($n) { $n = 0; } + 1; $k = 2; } function main() { $n = 1; return f(); }",
        "function f() { { $a = 1; }.isSet(); $b = 2; } function main() { f(); }",
        "function f() { if ($s < 1) { $s = 'x'; f(); } $t = $s + 1; } function main() { $s = 0; f(); return $t; }",
        "function f() { $c++; if ($c < 3) { f(); return $c; } return; } function main() { $c = 0; $v = f(); return $v; }",
        "function f() { if ($n < 1) { return 7; } $n--; f() } function main() { $n = 3; return f(); }",
        "function f() { if ($n < 1) return $m; $n--; f(); } function main() { $n = 2; $m = 'text'; return f(); }",
        "function main() { $a = 2; $b = 'x'; $f = 1.5; $c = $a + $b; $d = $b + $a; $g = $a * $f; $h = $f < 2;"
        " $e = $a - $nope; }",
        "function g() { if ($n < 3) { $n = $n + 'a'; $m = $n; $n = 9; } $k = $n; if ($k) { return; } $k = 0; }"
        " function main() { $n = 1; g(); $n = 1.5; g(); $n = 'b'; g(); return $m; }",
        "function g() { $d++; if ($d < 2000) { $e = $d; } g(); } function main() { $d = 0; g(); return $e; }",
        "function g() { if ($n) { $n--; return $n; } } function main() { $n = 2; $a = g(); $b = g(); $c = g(); }",
        "function main() { $s = 0; for ($i = 0; $i < 6; $i++) { $x = $i; $s = $s + $x; unset($x); $x = $s * 2;"
        " unDefine('x'); $x++; $s = $s + $x; } unDefine('x'); $y = $x + 1; }",
        // Appends in place, with the statement's value read and dropped.
        "function main() { $s = 'a'; $copy = $s; $s = $s + 'b' + 1; $a[0] = $s; $s = $s + $a[0]; $s = $s + $nope; }",
        "function g() { $s = $s + 'x'; {} + 'y'; } function main() { $s = 'a'; $r = g();"
        " for ($i = 0; $i < 3; $i++) { $s = $s + $i; $k = 1; } while ($i > 0) { $s = $s + 'w'; $i--; } return $r; }",
        "function add() { $s = $s + 'z'; } function main() { $s = ''; for ($i = 0; $i < 5; $i++) { add(); }"
        " if ($i) { $s = $s + 'i'; } $g = function() { $c = 1; }; $i = 0;"
        " while ($i < 1) { $g = $g; $s = $s + 'q'; {}(); $i++; } }",
    };
    // No stop requests here, so each program goes on to its end or to its own error.
    for (const char *program : programs)
        EXPECT_EQ(runLeavingTrace(program, true, -1), runLeavingTrace(program, false, -1)) << program;
    // Stop requests come after the same statements, in calls and branches
    // too.
    for (const char *program : programs) {
        // The three limits put the stop near the start of a program, a little way in and, where a
        // program is long enough, inside its loops and calls. Programs that end sooner simply give
        // their full trace.
        for (int questions : {2, 9, 40})
            EXPECT_EQ(runLeavingTrace(program, true, questions), runLeavingTrace(program, false, questions))
                << program << " stopped after " << questions;
    }

    // Parentheses nested 300 deep, built as text because they are too long to write out. The
    // result is 300 times $x, which is 1, and the innermost 1, so 301; here too only the equality
    // of the two ways is checked.
    std::string nested = "function main() { $x = 1; $y = ";
    for (int i = 0; i < 300; ++i)
        nested += "($x + ";
    nested += "1" + std::string(300, ')') + "; }";
    EXPECT_EQ(runLeavingTrace(nested, true, -1), runLeavingTrace(nested, false, -1));

    // Stop requests come after the same statements.
    const char *endless = "function main() { $i = 0; while (1) { $i++; $j = $i * 2; } }";
    // This program can end only by the stop request. $i and $j in the trace show how far it got,
    // so being one statement early or late makes the texts differ.
    EXPECT_EQ(runLeavingTrace(endless, true, 40), runLeavingTrace(endless, false, 40));
}

// The first file calls helper(), which is defined only in the second, so main works only when both
// names in the list, parted by a semicolon, were loaded into one program.
TEST(InterpreterWTest, FunctionsFilesAndTheRunner)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    QFile a(first);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    // The first file has Windows line ends and the second plain ones, and both must load.
    a.write("function main() {\r\n  ProgressMessage('hello', 2, 3);\r\n  return helper() + 1;\r\n}\r\n");
    a.close();
    QFile b(second);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("function helper() { return 41; }\nfunction broken() { $x = $nope; }\n");
    b.close();

    InterpreterW interpreter;
    ErrorStoreW errors;
    const std::u16string list = (first + u';' + second).toStdU16String();
    // Loading returns true on an error, so false is the good result here.
    EXPECT_FALSE(interpreter.loadFunctionsFile(&errors, list.c_str(), InterpreterW::kLoadList));
    const std::u16string missingList = (first + QStringLiteral(";") + dir.filePath(QStringLiteral("none.txt"))).toStdU16String();
    EXPECT_TRUE(interpreter.loadFunctionsFile(&errors, missingList.c_str(), InterpreterW::kLoadList));
    // One missing file fails the whole list, and the program loaded just before is gone as well. A
    // caller cannot count on the old functions after a failed load.
    EXPECT_EQ(interpreter.loadedProgram(), nullptr);

    QProcess runner;
    runner.start(QString::fromUtf8(QX_SCRIPT_RUNNER), {first + u';' + second, QStringLiteral("main")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0);
    // The output shows the message first, with level 3 and the flags 2 and 0x800 together, and
    // then main's result: 41 from helper plus 1. A run without an error ends with exit code 0.
    EXPECT_EQ(runner.readAllStandardOutput().toStdString(), "PROGRESS 3 0x802: hello\n42\n");
    runner.start(QString::fromUtf8(QX_SCRIPT_RUNNER), {second, QStringLiteral("broken")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    // A script error gives exit code 1, and the message still goes to standard output.
    EXPECT_EQ(runner.exitCode(), 1);
    // The 51 characters compared end just inside the word "source", which covers the code, the
    // message and the start of the excerpt but leaves the excerpt's own text out.
    EXPECT_EQ(runner.readAllStandardOutput().toStdString().substr(0, 51),
              "ERROR 2013101801: undefined variable '$nope' (sourc");
}

} // namespace
