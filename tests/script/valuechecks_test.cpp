// The check, conversion and dissection built-ins with their result
// variables.
#include "script_test_util.h"

#include "script/valuechecks.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// The expected text starts with the value's type, then a colon. Bodies that join results with ':'
// return a string, type 1, while bare numbers and sums return type 2. So "1:0:x" is the string
// "0:x", and "2:1" is the number 1.
struct Row {
    const char *body;
    const char *expected;
};

// Runs each body in a fresh interpreter; the body returns what is compared.
void expectBodies(const Row *rows, size_t n)
{
    // A new interpreter per row keeps result variables such as $checkarray1duplist from reaching
    // the next row, where they could hide a check that failed to set its own.
    for (size_t i = 0; i < n; ++i) {
        const Outcome o = runBody(rows[i].body);
        // Checked apart from the value, so a body that stops with an error shows its message and
        // not just a wrong result.
        EXPECT_EQ(o.error, "") << rows[i].body;
        EXPECT_EQ(o.value, rows[i].expected) << rows[i].body;
    }
}

TEST(ValueChecksTest, ArrayChecks)
{
    // A first argument of 0 makes check 1 ignore case, so 'a' and 'A' are duplicates, while 1
    // keeps them apart. A value repeated several times is listed once. Check 11 wants its tokens
    // in a fixed order: section, shipping or billing, home or work, then the field, so 'home
    // email' passes and 'email home' does not. In checkArrayKeys a first argument of 0x6 puts two
    // more numbers before the array.
    const Row rows[] = {
        {"$a = dissect(3, 'a,b,A'); return checkArray(0, 1, $a) + ':' + $checkarray1duplistnum + ':'"
         " + $checkarray1duplist;",
         "1:0:1:\"a\""},
        {"$a = dissect(3, 'a,b,A'); return checkArray(1, 1, $a);", "2:1"},
        {"$a = dissect(3, 'x,x,x'); return checkArray(0, 1, $a) + ':' + $checkarray1duplist;", "1:0:\"x\""},
        {"$a = dissect(3, 'x,Y,y'); $a[] = 5; return checkArray(0, 9, $a) + ':' + $checkarray9badlistnum + ':'"
         " + $checkarray9badlist;",
         "1:0:2:\"x\" and \"Y\""},
        {"$a[0] = 1; return checkArray(0, 9, $a);", "2:1"},
        {"$a = dissect(2, 'shipping street-address'); return checkArray(0, 11, $a);", "2:1"},
        {"$a = dissect(2, 'section- email'); return checkArray(0, 11, $a) + ':' + $checkarray11details;",
         "1:0:missing section name in token \"section-\""},
        {"$a = dissect(2, 'section-x billing home tel'); return checkArray(0, 11, $a);", "2:1"},
        {"$a = dissect(2, 'home email'); return checkArray(0, 11, $a);", "2:1"},
        {"$a = dissect(2, 'work name'); return checkArray(0, 11, $a) + ':' + $checkarray11details;",
         "1:0:bad token \"name\""},
        {"$a = dissect(2, 'email home'); return checkArray(0, 11, $a) + ':' + $checkarray11details;",
         "1:0:too many autofill tokens starting with token \"home\""},
        {"$a = dissect(2, 'given-name'); return checkArray(0, 11, $a) + ':' + $checkarray11narrowfield;", "1:1:1"},
        {"$a.resetArray(); return checkArray(0, 11, $a) + ':' + $checkarray11details;",
         "1:0:no autofill detail tokens"},
        {"$a = dissect(2, 'shipping'); return checkArray(0, 11, $a) + ':' + $checkarray11details;",
         "1:0:missing or bad token after \"shipping\""},
        {"$a = dissect(2, '5 reversed'); return checkArray(0, 12, $a);", "2:1"},
        {"$a = dissect(2, '0'); return checkArray(0, 12, $a);", "2:0"},
        {"$a = dissect(2, '+5'); return checkArray(0, 12, $a);", "2:0"},
        {"$a = dissect(2, '5 6'); return checkArray(0, 12, $a);", "2:0"},
        {"$a = dissect(3, '1.5,-2'); return checkArray(0, 13, $a);", "2:1"},
        {"$a = dissect(3, ' 3'); return (checkArray(0, 13, $a) * 10) + checkArray(1, 13, $a);", "2:1"},
        {"$a = dissect(3, '3%'); return checkArray(0, 13, $a);", "2:0"},
        {"$a.x = 1; $a.Y = 2; return checkArrayKeys(0, 1, $a, 'y', 'X');", "2:1"},
        {"$a.x = 1; $a.z = 2; return checkArrayKeys(0x6, 1, 5, 6, $a, 'x');", "2:0"},
    };
    expectBodies(rows, std::size(rows));
    // Passing something other than an array raises an error instead of returning 0. The source
    // excerpt is cut off first, so the comparison does not depend on how the body is laid out.
    const Outcome o = runBody("$s = 'x'; $r = checkArray(0, 1, $s);");
    EXPECT_EQ(withoutExcerpt(o.error), "2006051203 checkArrayRP(): variable is not an array");
}

TEST(ValueChecksTest, StringChecks)
{
    // Several calls share a row by weighting their results with 1, 10 and 100, so each digit
    // answers one call: "2:101" means the first and third passed and the second did not.
    // Backslashes are escaped twice, once for C++ and once for the script, so four of them here
    // are one in the checked string. Lists of repeated words ignore case when the first argument
    // is 0: 'a, b,, a, B' counts two of each and one empty word, and names the second by its later
    // spelling.
    const Row rows[] = {
        {"return checkString(4, 'www.example.com') + ':' + $checkstring4domain;", "1:1:com"},
        {"return checkString(4, 'page.html');", "2:0"},
        {"return checkString(4, 'nodot');", "2:0"},
        {"return checkString(0x100000, '0;') + checkString(0x100000, ' 00 ;') * 10 + checkString(0x100000, '1;');",
         "2:11"},
        {"return checkString(1, ' a') + (checkString(2, 'a') * 10);", "2:1"},
        {"return checkString(0x800, 'a b') + (checkString(0x1000, '%zz') * 10);", "2:11"},
        {"return checkString(0x40, 'a#') + (checkString(0x100, '#ab') * 10) + (checkString(0x80, 'a #b') * 100);",
         "2:111"},
        {"return checkString(0x2000, 'C:\\\\abc.txt') + (checkString(0x2000, 'Ab') * 10);", "2:1"},
        {"return checkString(0x4000, 'a_b.c') + (checkString(0x4000, 'a.b.c') * 10);", "2:1"},
        {"return checkString(0x80000, '  ') + (checkString(0x20000, ' _x') * 10);", "2:0"},
        {"return checkStringEx(0, 8, 'a, b,, a, B') + ':' + $repeatedlist + ':' + $numemptywords;",
         "1:2:\"a\" (2x), \"B\" (2x):1"},
        {"return checkStringEx(1, 12, 'folder/index.html') + ':' + $checkstringex12docname + ':'"
         " + $checkstringex12recommendedurl;",
         "1:1:index.html:folder/"},
        {"return checkStringEx(1, 12, 'index.htm') + ':' + $checkstringex12recommendedurl;", "1:1:./"},
        {"return checkStringEx(1, 12, 'xindex.html');", "2:0"},
        {"return checkStringEx(0, 37, '16x16 32x32');", "2:1"},
        {"return checkStringEx(0, 37, '16x16 16X16') + ':' + $checkstringex37badlist;",
         "1:0:1 duplicate size; each size should be unique"},
        {"return checkStringEx(0, 37, '016x16') + ':' + $checkstringex37badlist;", "1:0:\"016x16\""},
        {"return checkStringEx(0, 37, 'any');", "2:1"},
        {"return checkStringEx(0, 44, '5') + ':' + $checkstringex44time;", "1:1:5"},
        {"return checkStringEx(0, 44, '5;URL=a.html') + ':' + $checkstringex44details;",
         "1:0:missing one or more space characters after the semicolon"},
        {"return checkStringEx(0, 44, \"5; URL='a.html'\") + ':' + $checkstringex44details;",
         "1:0:URL appears to be in quotes when it must not be"},
        {"return checkStringEx(0, 44, 'x') + ':' + $checkstringex44details;", "1:0:missing or invalid time interval"},
        {"return checkStringEx(0, 44, '5; a.html') + ':' + $checkstringex44details;", "1:0:missing \"URL=\" string"},
        {"return checkStringEx(0, 74, 'a(b') + ':' + $checkstringex74details;",
         "1:0:missing closing parenthesis"},
        {"return checkStringEx(0, 74, 'a|b');", "2:1"},
        {"return checkStringEx(0, 90, '@abc_1') + checkStringEx(0, 90, '@') + checkStringEx(0, 90, '@abcdefghijklmnop');",
         "2:1"},
        {"return checkStringEx(0, 14, ' 12 px') + ':' + $checkstringex14unit;", "1:1:px"},
        {"return checkStringEx(0, 13, 'a@b.c;d@e.f');", "2:1"},
        {"return checkStringEx(0, 15, 'say \"hi') + (checkStringEx(0, 15, 'a \"b\" c') * 10);", "2:1"},
        {"return checkStringEx(0, 17, 'http://a.com//b') + (checkStringEx(0, 17, 'http://a.com/?x=//') * 10);",
         "2:1"},
        {"return checkStringEx(0, 16, 'a\\\\b') + (checkStringEx(0, 16, 'C:\\\\b') * 10);", "2:1"},
        {"return checkStringEx(0, 43, 'text/html; charset=utf-8') + (checkStringEx(0, 43, 'text/html;') * 10);",
         "2:1"},
        {"return checkStringEx(0, 64, 'Googlebot-Image') + (checkStringEx(1, 64, 'slurp') * 10)"
         " + (checkStringEx(0, 64, 'slurp') * 100);",
         "2:101"},
        {"return checkStringEx(0, 73, 'ie=edge') + checkStringEx(0, 68, '') + checkStringEx(0, 75, 'x');", "2:2"},
        {"return checkStringEx(0x14, 10, '-1.5') + (checkStringEx(0, 10, '1.5') * 10);", "2:1"},
        {"return checkStringEx(0, 7, ' one two  three ') + checkStringEx(0, 18, 'a,b,c');", "2:5"},
        {"return checkStringEx(0, 42, '  ') + (checkStringEx(0, 35, 'a b') * 10) + (checkStringEx(0, 36, 'a-1_b') * 100);",
         "2:101"},
    };
    expectBodies(rows, std::size(rows));
}

TEST(ValueChecksTest, ConversionsAndDissection)
{
    // json_encode shows the shape of a dissected array as well as its values: square brackets for
    // a plain list, braces for named members. A repeated name keeps its first place but takes the
    // later value, so 'a=1&b=2&a=3' ends with a as 3. Splitting at commas keeps empty parts, while
    // splitting at spaces or semicolons drops them. A name without '=' becomes a member that is
    // not set. Kind 7 needs its separator as third argument and gives an empty array without one,
    // as does the unknown kind 9.
    const Row rows[] = {
        {"return convertString(0x10, 'a b  c');", "1:abc"},
        {"return convertString(0x8, 'a b  c');", "1:a b c"},
        {"return convertString(0x4, 'text/html; CHARSET=utf-8');", "1:utf-8"},
        {"return convertString(0x1 | 0x20, 'a&amp;b%20c');", "1:a&b c"},
        {"return convertString(0x2, \"linkpage('x.html')\");", "1:x.html"},
        {"return convertString(0x10000, '  a  ');", "1:a"},
        {"return convertStringEx(4, 'Left');", "1:, like style=\"clear: left\""},
        {"return convertStringEx(4, 'ALL');", "1:, like style=\"clear: both\""},
        {"return convertStringEx(4, 'both');", "1:"},
        {"return convertStringEx(5, 'a.html?x=1,2');", "1:a.html"},
        {"return convertStringEx(5, 'a,b?c');", "1:a"},
        {"return convertStringEx(1, 'a1\u00e9-b');", "1:a\u00e9b"},
        {"return convertStringEx(2, 'a1\u00e9-b');", "1:a1\u00e9b"},
        {"return convertStringEx(3, 'dir/file.HTML?x');", "1:HTML"},
        {"return convertStringEx(6, '  a   b ');", "1:a b"},
        {"$d = dissect(1, 'a=1&b=2&a=3'); return json_encode($d);", "1:{\"a\":\"3\",\"b\":\"2\"}"},
        {"$d = dissect(3, 'x,,y'); return json_encode($d);", "1:[\"x\",\"\",\"y\"]"},
        {"$d = dissect(2, 'x  y'); return json_encode($d);", "1:[\"x\",\"y\"]"},
        {"$d = dissect(4, 'k'); return $d.arrayLength() + ':' + $d.k.isNotSet();", "1:1:1"},
        {"$d = dissect(5, ' a=1 ;; b '); return json_encode($d);", "1:{\"a\":\"1\",\"b\":null}"},
        {"$d = dissect(6, ' k=v '); return json_encode($d);", "1:{\"k\":\"v\"}"},
        {"$d = dissect(7, 'a;b', ';'); return json_encode($d);", "1:[\"a\",\"b\"]"},
        {"$d = dissect(7, 'a;b'); return $d.arrayLength();", "2:0"},
        {"$d = dissect(3, 'a b', 1); return json_encode($d);", "1:[\"a b\"]"},
        {"$d = dissect(9, 'a'); return $d.isArray() + $d.arrayLength();", "2:1"},
    };
    expectBodies(rows, std::size(rows));
}

// Calls the built-in's C++ function directly, because the repeated name is reported through an
// error store passed by the caller. The script rows above dissect the same text without an error.
TEST(ValueChecksTest, DissectReportsRepeatedMembers)
{
    InterpreterW interpreter;
    VariableStore result;
    ErrorStoreW duplicates;
    // Only "a" occurs twice, so the message must name it and leave "b" out.
    StrStoreW text(u"a=1&b=2&a=3");
    dissectRP(&interpreter, nullptr, &result, 1, 0, &text, &duplicates, 0);
    EXPECT_EQ(u8(duplicates.getMessage()->view()), "\"a\" used more than once");
    // A second error store and a second result keep the two calls apart, so the message checked
    // last cannot be left over from the first call.
    ErrorStoreW styled;
    VariableStore again;
    // Only the last argument differs in meaning from the first call: 0 gives the short wording and
    // 1 the one that speaks of a property. The same text object is passed again, so the first call
    // must have left its content usable.
    dissectRP(&interpreter, nullptr, &again, 1, 0, &text, &styled, 1);
    EXPECT_EQ(u8(styled.getMessage()->view()), "the \"a\" property was used more than once");
}

} // namespace
