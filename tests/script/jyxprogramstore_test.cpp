// The program tokenizer: kinds, rewrites and foldings, the function list,
// syntax errors with their excerpts, and the cursor helpers.
#include "script/jyxprogramstore.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using JyxToken::JyxTokenClass;

// Passes the length along with the pointer, because a view need not end in a null character.
std::string u8(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString();
}

// Takes null-terminated UTF-8, so test sources can be written as ordinary literals.
std::u16string u16(const char *s)
{
    return QString::fromUtf8(s).toStdU16String();
}

// Tokenizes one source on construction and renders the result as text, so that a whole token
// stream or error can be checked with a single string comparison. The store stays public because
// the cursor tests move through it directly.
struct Program {
    JyxProgramStore store;
    explicit Program(const char *source, uint32_t options = JyxProgramStore::kBuildFunctionList)
    {
        // This text object ends with the constructor while tokens and error excerpts are read
        // later, so the store must not depend on it staying alive.
        StrStoreExW text(u16(source));
        store.tokenize(text, options);
    }
    // Gives the code, a space and the message, or an empty string when the store holds no error.
    // Tests compare with "" to require a clean run.
    std::string error() const
    {
        if (!store.hasError())
            return "";
        return std::to_string(store.errorStore->getCode()) + " " + u8(store.errorStore->getMessage()->view());
    }
    // "text:kind" per token; folded parts in brackets.
    std::string kinds() const
    {
        std::string out;
        for (uint32_t i = 0; i < store.tokenCount; ++i) {
            const JyxTokenClass *t = store.tokenAt(i);
            if (!out.empty())
                out += ' ';
            // Literals get quotes here because the token's own text has none; without them 'x' and
            // the name x would differ only in their kind number.
            out += (t->isStringLiteral() ? "'" + u8(t->view()) + "'" : u8(t->view())) + ":" + std::to_string(t->kind);
            if (t->hasValue)
                out += "=" + std::to_string(t->value);
            // A float keeps its number in auxData and not in value, so 0.5 prints as "0.5:24=0.5".
            if (t->kind == TokenKind::kFloatLiteral)
                out += "=" + QString::number(t->auxData->floatValue).toStdString();
            // A literal folded into its comparison hangs on the operator as subToken: == with 'x'
            // prints as "==:21{x}".
            if (t->subToken)
                out += "{" + u8(t->subToken->view()) + "}";
            // Both auxData and its list may be absent. When present, the list holds integer
            // arguments that were taken out of the token stream, printed like <1,2>.
            if (t->auxData && t->auxData->intList) {
                out += "<";
                for (uint32_t k = 0; k < t->auxData->intList->getCount(); ++k)
                    out += (k ? "," : "") + std::to_string((*t->auxData->intList)[int(k)]);
                out += ">";
            }
        }
        return out;
    }
};

// The expected strings hold raw kind numbers, so renumbering the token kinds breaks these rows.
// Operators must match at their longest: "<<=" is one token of kind 4, not "<<" and "=". Some
// kinds depend on context: the dot in a.b() is 43, a lone one 42. Keywords may share a kind, as
// stripos and getStringStartIndex do. In "::1" the token is a colon of kind 1.
TEST(JyxProgramStoreTest, TokenKinds)
{
    struct Row {
        const char *source;
        const char *kinds;
    } rows[] = {
        {"= &= <<= |= >>= ^= /= -= %= *= +=", "=:2 &=:3 <<=:4 |=:5 >>=:6 ^=:7 /=:8 -=:9 %=:10 *=:11 +=:12"},
        {"* & << | >> ^ , -- == => !", "*:13 &:14 <<:15 |:16 >>:17 ^:18 ,:19 --:20 ==:21 =>:22 !:23"},
        {"/ > >= === !== ++ != <> < <= && || - % . +",
         "/:25 >:26 >=:27 ===:28 !==:29 ++:30 !=:31 <>:31 <:36 <=:37 &&:38 ||:39 -:40 %:41 .:42 +:44"},
        {"{ ( [ ] ) } ; # :", "{:33 (:34 [:35 ]:48 ):47 }:46 ;:49 #:50 ::1"},
        {"do else for if return while function", "do:74 else:75 for:83 if:94 return:130 while:155 function:84"},
        {"strpos getStringStartIndex stripos CurrentTarget addTarget_ASync array",
         "strpos:144 getStringStartIndex:140 stripos:140 CurrentTarget:20001 addTarget_ASync:20005 array:56"},
        {"name _x True T", "name:1 _x:1 True:1 T:1"},
        {"'lit' \"lit\"", "'lit':45 'lit':45"},
        {"a.b() .5", "a:1 .:43 b:1 (:34 ):47 .5:42"},
    };
    for (const Row &row : rows) {
        Program p(row.source);
        EXPECT_EQ(p.error(), "") << row.source;
        EXPECT_EQ(p.kinds(), row.kinds) << row.source;
    }
}

// A leading zero does not mean octal, so 010 is 10, and integers too large for 32 signed bits stop
// at 2147483647. Constants become integer tokens of kind 32 and lose a leading sigil: $TRUE gives
// TRUE with value 1. Only some spellings count, since True and T are plain names in the test
// above.
TEST(JyxProgramStoreTest, NumbersAndConstants)
{
    struct Row {
        const char *source;
        const char *kinds;
    } rows[] = {
        {"0x10 010 0.5 0.5e3 5.0e3 1.2.3", "0x10:32=16 010:32=10 0.5:24=0.5 0.5e3:1 5.0e3:24=5000 1.2.3:24=1.2"},
        {"99999999999 0x1FFFFFFFF 0x", "99999999999:32=2147483647 0x1FFFFFFFF:32=2147483647 0x:32=0"},
        {"$TRUE TRUE true t f FALSE $f", "TRUE:32=1 TRUE:32=1 true:32=1 t:32=1 f:32=0 FALSE:32=0 f:32=0"},
        {"MSG_ERROR MSGBOX_YESNOQUESTION SET_NOVALUEREQUIRED", "MSG_ERROR:32=16 MSGBOX_YESNOQUESTION:32=128 SET_NOVALUEREQUIRED:32=8"},
    };
    for (const Row &row : rows) {
        Program p(row.source);
        EXPECT_EQ(p.kinds(), row.kinds) << row.source;
    }
}

// Each row shows tokens being merged, dropped or given another kind. A folded minus changes the
// value but not the text, so foo(-5) yields "5:32=-5"; after an assignment the minus stays a token
// of its own. A literal folds into == or != before a closing parenthesis or brace, but not when +
// follows, as it is then part of a longer expression. The sigil is 51 for a variable that is a
// whole argument, 52 for one assigned to directly, and otherwise 50.
TEST(JyxProgramStoreTest, Rewrites)
{
    struct Row {
        const char *name;
        const char *source;
        const char *kinds;
    } rows[] = {
        {"negative after paren", "foo(-5)", "foo:1 (:34 5:32=-5 ):47"},
        {"negative after comparison", "$a == -1", "$:50 a:1 ==:21 1:32=-1"},
        {"negative after not", "!-1", "!:23 1:32=-1"},
        {"sign after assign stays", "; $x = -5;", ";:49 $:52 x:1 =:2 -:40 5:32=5 ;:49"},
        {"joined literals", "'ab' + 'cd' + 'ef' + $x", "'abcdef':45 +:44 $:50 x:1"},
        {"folded equals literal", "($a == 'x')", "(:34 $:50 a:1 ==:21{x} ):47"},
        {"folded not-equals before brace", "g($a != 'x' {})", "g:1 (:34 $:50 a:1 !=:31{x} {:33 }:46 ):47"},
        {"no fold before plus", "$a == 'x' + $b", "$:50 a:1 ==:21 'x':45 +:44 $:50 b:1"},
        {"dropped call parenthesis", "beginsWithCase($s, 'a')", "beginsWithCase:59 $:51 s:1 ,:19 'a':45 ):47"},
        {"kept without call", "beginsWithCase + 1", "beginsWithCase:59 +:44 1:32=1"},
        {"folded integer list", "getValueInt(1, 2)", "getValueInt:90<1,2>"},
        {"partly folded list", "getValueInt(1, $x)", "getValueInt:90<1> (:34 $:51 x:1 ):47"},
        {"no list", "getValueString($x)", "getValueString:91 (:34 $:51 x:1 ):47"},
        {"setToVar drops sigil", "$a.setToVar($b)", "$:50 a:1 .:43 setToVar:135 (:34 b:1 ):47"},
        {"sigil kinds", "; $x = 1; foo($x); $x[1] = 2;",
         ";:49 $:52 x:1 =:2 1:32=1 ;:49 foo:1 (:34 $:51 x:1 ):47 ;:49 $:50 x:1 [:35 1:32=1 ]:48 =:2 2:32=2 ;:49"},
        {"at and end removed", "@a", "a:1"},
    };
    for (const Row &row : rows) {
        Program p(row.source);
        EXPECT_EQ(p.error(), "") << row.name;
        EXPECT_EQ(p.kinds(), row.kinds) << row.name;
    }
    // The literal of "'s'," ends an argument.
    Program args("f('s', 't')");
    // Tokens are f ( 's' , 't' ), so index 2 ends its argument at the comma and index 4 at the
    // closing parenthesis.
    EXPECT_TRUE(args.store.tokenAt(2)->flags & JyxToken::kFlagEndsArgument);
    EXPECT_TRUE(args.store.tokenAt(4)->flags & JyxToken::kFlagEndsArgument);
    EXPECT_TRUE(args.store.tokenAt(0)->called);
}

// Opening brackets store the index of their partner in value, and each elseif or else stores the
// index of the brace that closes the whole chain, so a reader can jump past the remaining branches
// at once.
TEST(JyxProgramStoreTest, BracketsAndElseChains)
{
    Program p("if ($a == 'x') { 1; } elseif ($a == 'y') { 2; } else { 3; } $z;");
    ASSERT_EQ(p.error(), "");
    // Tokens: if ( $ a == ) { 1 ; } elseif ( $ a == ) { 2 ; } else { 3 ; } $ z ;
    const JyxTokenClass *open = p.store.tokenAt(1);
    // Folding 'x' into == removes a token, so the closing parenthesis is at 5, not 6. Indexes
    // count the tokens left after rewriting.
    EXPECT_EQ(open->value, 5);
    EXPECT_TRUE(open->flags & JyxToken::kFlagRelatedIndex);
    EXPECT_EQ(p.store.tokenAt(6)->value, 9);
    const JyxTokenClass *elseIf = p.store.tokenAt(10);
    const JyxTokenClass *elseToken = p.store.tokenAt(20);
    ASSERT_EQ(elseIf->kind, TokenKind::kElseIf);
    ASSERT_EQ(elseToken->kind, TokenKind::kElse);
    EXPECT_EQ(elseIf->value, 24);
    EXPECT_EQ(elseToken->value, 24);
    EXPECT_EQ(p.store.tokenAt(24)->kind, TokenKind::kCloseBrace);
    EXPECT_TRUE(p.store.tokenAt(4)->flags & JyxToken::kFlagStringOperand);
}

// The excerpt marks the offending token with [[[ ]]]. With "x { { }" that is the first brace,
// since the second one pairs with the closing brace. For "f( {" the curly bracket is reported and
// not the open parenthesis. The row with %s%n requires source text to appear in the message
// unchanged, not expanded as a format.
TEST(JyxProgramStoreTest, SyntaxErrors)
{
    struct Row {
        const char *source;
        const char *error;
    } rows[] = {
        {"a ) b", "2011070300 mismatched parenthesis; found right parenthesis with no matching left parenthesis(s)"
                  " (source: ...a  [[[ ) ]]]  b...)"},
        {"x { { }", "2011062901 mismatched curly brackets; found left bracket(s) with no matching right bracket(s)"
                    " (source: ...x  [[[ { ]]]  { }...)"},
        {"} y", "2011062900 mismatched curly brackets; found right bracket(s) with no matching left bracket(s)"
                " (source: ... [[[ } ]]]  y...)"},
        {"f( {", "2011062901 mismatched curly brackets; found left bracket(s) with no matching right bracket(s)"
                 " (source: ...f(  [[[ { ]]] ...)"},
        {"g(a", "2011070301 mismatched parenthesis; found left parenthesis with no matching right parenthesis"
                " (source: ...g [[[ ( ]]] a...)"},
        {"if (1) {} elseif (2) x", "2016092101 missing token or statement block after 'else' or 'elseif'"
                                   " (source: ...if (1) {} elseif (2)  [[[ x ]]] ...)"},
        {"'%s%n' `", "98012905 cannot determine token type in source \"'%s%n'  [[[ ` ]]] \""},
        {"'unclosed", "98012904 missing closing quotation mark for a string"},
    };
    for (const Row &row : rows) {
        Program p(row.source);
        EXPECT_EQ(p.error(), row.error) << row.source;
    }
    // A source holding nothing but comments and spaces is valid and gives zero tokens.
    Program quiet("// only a comment\n  /* and more */ ");
    EXPECT_EQ(quiet.error(), "");
    EXPECT_EQ(quiet.store.tokenCount, 0u);
}

// Functions are listed in source order and duplicates are kept. The second argument of
// findFunction is the list index to start from, so a search for "a" from 1 finds the entry at 2.
// Names are case-sensitive, and -1 means not found.
TEST(JyxProgramStoreTest, FunctionList)
{
    Program p("function a() { } function b() { } function a() { 2; }");
    ASSERT_NE(p.store.functionList, nullptr);
    ASSERT_EQ(p.store.functionList->inarray, 3u);
    EXPECT_EQ(p.store.findFunction(StrStoreW(u"a"), 0), 0);
    EXPECT_EQ(p.store.findFunction(StrStoreW(u"a"), 1), 2);
    EXPECT_EQ(p.store.findFunction(StrStoreW(u"A"), 0), -1);
    // ownerValue is the token index of the parenthesis after the function name: the first function
    // takes tokens 0 to 5, then function, b and ( are 6, 7 and 8.
    EXPECT_EQ(p.store.functionList->items[1]->ownerValue, 8u);
    EXPECT_EQ(p.store.tokenAt(8)->kind, TokenKind::kOpenParen);
    // Without the build option no list is made, so functionList stays null and callers must check
    // it.
    Program none("function a() {}", 0);
    EXPECT_EQ(none.store.functionList, nullptr);
}

TEST(JyxProgramStoreTest, CursorHelpers)
{
    Program p("f(1, (2), 3); x; { a; { b; } } ; $v[1]");
    JyxProgramStore &s = p.store;
    // Index 1 is the opening parenthesis. The nested (2) must not end the skip early.
    s.cursor = 1;
    s.skipArgumentList();
    EXPECT_EQ(s.peekToken()->kind, TokenKind::kSemicolon);
    s.cursor = 0;
    // skipStatement expects the statement's first token to be consumed already and passed in,
    // while skipNextStatement below fetches it itself. Both also consume the closing semicolon.
    s.skipStatement(s.nextToken());
    EXPECT_EQ(u8(s.peekToken()->view()), "x");
    s.cursor = 0;
    s.skipNextStatement();
    EXPECT_EQ(u8(s.peekToken()->view()), "x");
    s.nextToken();
    s.skipOptionalSemicolon();
    s.skipNextStatement();  // the block
    EXPECT_EQ(s.peekToken()->kind, TokenKind::kSemicolon);
    s.skipOptionalSemicolon();
    EXPECT_TRUE(s.isVariableReferenceNext());
    s.nextToken();
    EXPECT_FALSE(s.isVariableReferenceNext());
    EXPECT_TRUE(s.expectEndBracket(u" x") == false);
    EXPECT_EQ(p.error(), "99072001 misplaced or missing end bracket where token '[' found x (source: ...f(1, (2), 3); x; { a; { b; } } ; $v "
                         "[[[ [ ]]] 1]...)");
    s.errorStore->clear();
    // At the end nextToken returns null and records an error, whereas throwNoMoreTokens raises an
    // exception.
    s.cursor = s.tokenCount;
    EXPECT_EQ(s.nextToken(), nullptr);
    EXPECT_EQ(p.error(), "2011062800 no more program tokens");
    EXPECT_THROW(s.throwNoMoreTokens(nullptr), JyxPrgStore_NoMoreTokens_Exception);

    // With no semicolon to stop at, the skip runs to the end and the excerpt marks the last token,
    // c.
    Program skipping("a b c");
    skipping.store.skipStatement(skipping.store.nextToken());
    EXPECT_EQ(skipping.error(), "2005032900 can't find end of skipped single statement; looking for ';'; inpar is 0"
                                " (source: ...a b  [[[ c ]]] ...)");
    Program block("x y");
    block.store.skipBlock(u')', u'(');
    EXPECT_EQ(block.error(), "98081707 ran out of tokens trying to skip a block looking for ')'"
                             " (source: ...x  [[[ y ]]] ...)");
    Program literal("'lit'");
    literal.store.skipStatement(literal.store.nextToken());
    EXPECT_EQ(literal.error(), "98081706 found token 'lit' where { expected to start a statement block"
                               " (source: ... [[[ 'lit' ]]] ...)");
}

// The inner spaces of "[ 1 ]" survive, so the text follows the source and is not joined from
// tokens. The sigil and the space before = are left out.
TEST(JyxProgramStoreTest, SourceTextOfVariables)
{
    Program p("$ab[ 1 ].c = 2;");
    JyxProgramStore &s = p.store;
    s.cursor = 7;  // at "="
    StrStoreW text;
    s.getVariableTextBeforeCursor(text);
    EXPECT_EQ(u8(text.view()), "ab[ 1 ].c");
}

} // namespace
