// Error messages of the front end: for every broken chunk the message is the
// stock compiler's (checked against frontend_ref, the stock front end), and
// the texts that quote tokens use this language's token table.
#include <gtest/gtest.h>

#include "chunk_support.h"
#include "lauxlib.h"
#include "lua.h"

// Internal: the lexer's token table and the string marks it sets.
#include "llex.h"
#include "lstate.h"
#include "lstring.h"

using namespace frontend_test;

namespace {

// Checks the front end's error texts by compiling small broken chunks and comparing status and
// text with expected values and with the stock front end's outcome. The two tables hold rows of
// this type; a test hands a whole table's chunks to the reference in one go, then compiles them
// one by one and pairs the results by index, so order and count must stay in step. Rows from the
// first table must agree with stock, rows about `continue' must differ from it. The remaining
// tests look below the messages, at token codes, token texts and the marks on interned strings
// that make a word reserved.
struct Case {
  const char* name;
  // A std::string and not a C string because some rows hold a NUL byte; those rows pass an
  // explicit length, as the chunk would otherwise end at the NUL.
  std::string chunk;
  std::string message;  // "chunk:<line>: ...", the whole message
  // Rows that leave this out expect a syntax error. Limits raised as run-time errors set
  // LUA_ERRRUN, and chunks that must compile set 0.
  int status = LUA_ERRSYNTAX;
};

// Adds no separator, so the caller puts the space or newline into s: Repeat("do ", 2) gives "do do
// ". A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

// "a1, a2, ..., an" with a separator
std::string Names(const char* prefix, int n, const char* sep = ", ") {
  std::string r;
  // The separator goes before each item but the first, so none trails. Names("a", 3) gives "a1,
  // a2, a3"; with an empty prefix the items are the numerals 1, 2, 3, which the rows use as
  // distinct constants or arguments.
  for (int i = 1; i <= n; i++) r += (i > 1 ? sep : "") + std::string(prefix) + std::to_string(i);
  return r;
}

// Many constructs have a plain row and a "far" row: the "(to close ... at line N)" part appears
// only when the missing token is noticed on another line than the opening one. An empty message
// means the text is checked against stock alone.
std::vector<Case> StockCases() {
  std::vector<Case> c = {
      // strings and long brackets
      {"string at end", "x = \"abc", "chunk:1: unfinished string near '<eof>'"},
      {"string at newline", "x = 'abc\ny'", "chunk:1: unfinished string near ''abc'"},
      {"string escaped end", "x = \"abc\\", "chunk:1: unfinished string near '<eof>'"},
      {"escape too large", "x = \"a\\400\"", "chunk:1: escape sequence too large near '\"a'"},
      {"long string", "x = [[abc\n", "chunk:2: unfinished long string near '<eof>'"},
      {"long string level", "x = [==[abc]=]\n]]", "chunk:2: unfinished long string near '<eof>'"},
      {"long comment", "--[==[ abc\n\n", "chunk:3: unfinished long comment near '<eof>'"},
      {"bad delimiter", "x = [==x", "chunk:1: invalid long string delimiter near '[=='"},
      {"nested long string", "x = [[ a [[ b ]] ]]",
       "chunk:1: nesting of [[...]] is deprecated near '['"},
      {"nested long comment", "--[[ a [[ b ]] ]]",
       "chunk:1: nesting of [[...]] is deprecated near '['"},
      // numerals
      {"two points", "x = 3.4.5", "chunk:1: malformed number near '3.4.5'"},
      {"bare exponent", "x = 1e", "chunk:1: malformed number near '1e'"},
      {"letters", "x = 12abc", "chunk:1: malformed number near '12abc'"},
      {"bad hex digit", "x = 0xfg", "chunk:1: malformed number near '0xfg'"},
      {"point numeral", "x = .5.", "chunk:1: malformed number near '.5.'"},
      // "'%s' expected"
      {"close paren", "x = (1", "chunk:1: ')' expected near '<eof>'"},
      {"close paren far", "f(a,\nb", "chunk:2: ')' expected (to close '(' at line 1) near '<eof>'"},
      {"close bracket", "x = a[1", "chunk:1: ']' expected near '<eof>'"},
      {"close brace", "x = {1 2}", "chunk:1: '}' expected near '2'"},
      {"close brace far", "x = {\n1\n",
       "chunk:3: '}' expected (to close '{' at line 1) near '<eof>'"},
      {"if end", "if x then", "chunk:1: 'end' expected near '<eof>'"},
      {"if end far", "if x\nthen\n",
       "chunk:3: 'end' expected (to close 'if' at line 1) near '<eof>'"},
      {"then", "if x end", "chunk:1: 'then' expected near 'end'"},
      {"while do", "while x end", "chunk:1: 'do' expected near 'end'"},
      {"while end far", "while x do\n",
       "chunk:2: 'end' expected (to close 'while' at line 1) near '<eof>'"},
      {"do end far", "do\nx = 1\n",
       "chunk:3: 'end' expected (to close 'do' at line 1) near '<eof>'"},
      {"until", "repeat x = 1", "chunk:1: 'until' expected near '<eof>'"},
      {"until far", "repeat\n",
       "chunk:2: 'until' expected (to close 'repeat' at line 1) near '<eof>'"},
      {"for comma", "for i = 1 do end", "chunk:1: ',' expected near 'do'"},
      {"for end far", "for i = 1, 2 do\n",
       "chunk:2: 'end' expected (to close 'for' at line 1) near '<eof>'"},
      {"for in", "for a, b = 1, 2 do end", "chunk:1: 'in' expected near '='"},
      {"function end far", "function f()\n",
       "chunk:2: 'end' expected (to close 'function' at line 1) near '<eof>'"},
      {"name", "local function (", "chunk:1: '<name>' expected near '('"},
      {"name after dot", "x = a.(", "chunk:1: '<name>' expected near '('"},
      {"parameter list", "function f(a b) end", "chunk:1: ')' expected near 'b'"},
      {"equals", "x == 1", "chunk:1: '=' expected near '=='"},
      {"end of chunk", "return 1 x = 2", "chunk:1: '<eof>' expected near 'x'"},
      {"open paren", "function f end", "chunk:1: '(' expected near 'end'"},
      // other messages of the parser
      {"= or in", "for i do end", "chunk:1: '=' or 'in' expected near 'do'"},
      {"ambiguous", "f\n(g)", "chunk:2: ambiguous syntax (function call x new statement) near '('"},
      {"function arguments", "x = a:b", "chunk:1: function arguments expected near '<eof>'"},
      {"vararg outside", "function f() return ... end",
       "chunk:1: cannot use '...' outside a vararg function near '...'"},
      {"parameter", "function f(1) end", "chunk:1: <name> or '...' expected near '1'"},
      {"break outside", "break", "chunk:1: no loop to break near '<eof>'"},
      {"break in function", "while 1 do local f = function() break end end",
       "chunk:1: no loop to break near 'end'"},
      {"unexpected", "local x = = 1", "chunk:1: unexpected symbol near '='"},
      {"unexpected word", "x = while", "chunk:1: unexpected symbol near 'while'"},
      {"unexpected char", "x = @", "chunk:1: unexpected symbol near '@'"},
      {"control char", "x = \x01", "chunk:1: unexpected symbol near 'char(1)'"},
      // a NUL byte after a numeral or a dot is taken into the token, as stock
      {"nul after numeral", std::string("x = 1\0 y = 2", 12), "", 0},
      {"nul after dot", std::string("x = a .\0 b", 10), "", 0},
      {"nul token quotes nothing", std::string("x = \0", 5), "chunk:1: unexpected symbol"},
      {"equals after target", "x", "chunk:1: '=' expected near '<eof>'"},
      {"syntax error", "(a) = 1", "chunk:1: syntax error near '='"},
      {"call is no target", "x, f() = 1", "chunk:1: syntax error near '='"},
      {"call statement then =", "f() = 1", "chunk:1: unexpected symbol near '='"},
      {"string token", "x = 1 'abc'", "chunk:1: unexpected symbol near ''abc''"},
      {"number token", "x = 1 2", "chunk:1: unexpected symbol near '2'"},
      {"line endings", "x = 1\r\n\n\r\r\n= 2", "chunk:4: unexpected symbol near '='"},
      // limits
      {"locals in main", "local " + Names("a", 201),
       "chunk:1: main function has more than 200 local variables"},
      {"locals in function", "\nfunction f()\n" + Repeat("local a\n", 201) + "end",
       "chunk:204: function at line 2 has more than 200 local variables"},
      {"upvalues",
       "local " + Names("a", 61) + "\nfunction f() return " + Names("a", 61, " + ") + " end",
       "chunk:2: function at line 2 has more than 60 upvalues"},
      {"syntax levels in expressions", "x = " + Repeat("(", 200) + "1" + Repeat(")", 200),
       "chunk:1: chunk has too many syntax levels"},
      {"syntax levels in blocks", Repeat("do ", 200) + Repeat("end ", 200),
       "chunk:1: chunk has too many syntax levels"},
      {"variables in assignment", Names("a", 250) + " = 1", ""},
      {"too complex", "f(" + Names("", 300) + ")",
       "chunk:1: function or expression too complex near '250'"},
      {"control structure too long", "while x do\n" + Repeat("a = b\n", 140000) + "end", ""},
      {"too many constants", "t = {" + Names("", 262144) + "}", "constant table overflow",
       LUA_ERRRUN},
      {"too many locals in all", Repeat("do local a end ", 32768), "too many local variables",
       LUA_ERRRUN},
  };
  return c;
}

// Messages for chunks that stock Lua accepts or reads otherwise: `continue'.
std::vector<Case> ContinueCases() {
  // The rows cover three rules: the word can't stand where a name is wanted, it needs a loop
  // within the same function, and it must be the last statement of its block. The "no loop"
  // messages quote the token after the word, since that one is already read: `if x then continue
  // end' reports 'end'.
  return {
      {"local named continue", "local continue = 1", "chunk:1: '<name>' expected near 'continue'"},
      {"function named continue", "function continue() end",
       "chunk:1: '<name>' expected near 'continue'"},
      {"field named continue", "x = t.continue", "chunk:1: '<name>' expected near 'continue'"},
      {"method named continue", "t:continue()", "chunk:1: '<name>' expected near 'continue'"},
      {"parameter named continue", "function f(continue) end",
       "chunk:1: <name> or '...' expected near 'continue'"},
      {"constructor key continue", "t = {continue = 1}",
       "chunk:1: unexpected symbol near 'continue'"},
      {"continue outside", "continue", "chunk:1: no loop to continue near '<eof>'"},
      {"continue after statements", "x = 1\ncontinue", "chunk:2: no loop to continue near '<eof>'"},
      {"continue in if outside", "if x then continue end",
       "chunk:1: no loop to continue near 'end'"},
      {"continue in function in loop", "for i = 1, 2 do local f = function() continue end end",
       "chunk:1: no loop to continue near 'end'"},
      {"continue in nested function", "while x do\nfunction g()\nif y then continue end\nend\nend",
       "chunk:3: no loop to continue near 'end'"},
      {"statement after continue", "while true do continue x = 1 end",
       "chunk:1: 'end' expected near 'x'"},
      {"statement after continue far", "while true do\ncontinue\nx = 1 end",
       "chunk:3: 'end' expected (to close 'while' at line 1) near 'x'"},
      {"statement after continue in repeat", "repeat continue x = 1 until true",
       "chunk:1: 'until' expected near 'x'"},
      {"statement after continue in if", "for i = 1, 2 do if x then continue print(i) end end",
       "chunk:1: 'end' expected near 'print'"},
      {"continue is a word", "x = continue", "chunk:1: unexpected symbol near 'continue'"},
  };
}

// The stock front end's outcome for each case's chunk.
std::vector<Compiled> StockResults(const std::vector<Case>& cases) {
  std::vector<std::string> chunks;
  for (const Case& c : cases) chunks.push_back(c.chunk);
  // The results are used by position, so they must come back in the order of the cases.
  return StockCompileChunks(chunks);
}

}  // namespace

TEST(Errors, SameMessagesAsStockCompiler) {
  std::vector<Case> cases = StockCases();
  std::vector<Compiled> stock = StockResults(cases);
  // Fatal on purpose: the loop indexes stock by i and would read past its end if results were
  // lacking.
  ASSERT_EQ(stock.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The leading '=' makes Lua use the rest as the chunk's name unchanged, so messages begin
    // "chunk:1:". The reference compiles under the same name, which bytecode needs too, as a dump
    // carries its source name.
    Compiled ours = CompileBuffer(c.chunk, "=chunk");
    EXPECT_EQ(ours.status, c.status);
    EXPECT_EQ(ours.status, stock[i].status);
    // For a chunk that compiles, text is the bytecode, so the rows with status 0 compare dumps
    // here.
    EXPECT_EQ(ours.text, stock[i].text);
    if (c.message.empty()) continue;
    // Syntax errors must match to the last character. For the table overflows, raised as run-time
    // errors, the row gives only a part that must occur in the text.
    if (c.status == LUA_ERRSYNTAX)
      EXPECT_EQ(ours.text, c.message);
    else
      EXPECT_NE(ours.text.find(c.message), std::string::npos) << ours.text;
  }
}

TEST(Errors, NamedLimitsReadAsStock) {
  // Where the text depends on the C call depth or on the code size, check its form.
  Compiled assign = CompileBuffer("x, " + Names("a", 200) + " = 1", "=chunk");
  // The chunk assigns to 201 targets, x and a1 to a200. The two searches below check the words on
  // either side of the limit and leave the number itself open.
  EXPECT_EQ(assign.status, LUA_ERRSYNTAX);
  EXPECT_NE(assign.text.find("chunk:1: main function has more than"), std::string::npos);
  EXPECT_NE(assign.text.find("variables in assignment"), std::string::npos) << assign.text;
  Compiled jump = CompileBuffer("while x do\n" + Repeat("a = b\n", 140000) + "end", "=chunk");
  EXPECT_EQ(jump.text, "chunk:140002: control structure too long near 'end'");
}

TEST(Errors, ContinueMessages) {
  std::vector<Case> cases = ContinueCases();
  std::vector<Compiled> stock = StockResults(cases);
  ASSERT_EQ(stock.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    Compiled ours = CompileBuffer(cases[i].chunk, "=chunk");
    // Stock's status isn't compared, because it accepts some of these chunks: to it, `x =
    // continue' reads a global variable.
    EXPECT_EQ(ours.status, LUA_ERRSYNTAX);
    EXPECT_EQ(ours.text, cases[i].message);
    // Guards the table itself: a row whose text equals stock's would show nothing about the
    // reserved word.
    EXPECT_NE(ours.text, stock[i].text) << "stock Lua reads `continue' as a name";
  }
}

// Only the bare word is a keyword. In quotes it reaches the parser as a string token, although the
// string itself bears the reserved mark, so such keys must still store and read back.
TEST(Errors, ContinueInBracketsIsAnOrdinaryKey) {
  EXPECT_EQ(RunChunk("local t = {[\"continue\"] = 'ok'} return t[\"continue\"]"), "ok");
  EXPECT_EQ(RunChunk("local t = {} t['continue'] = 'set' return t['continue']"), "set");
}

TEST(Tokens, CodesAndTexts) {
  // Codes below this one are left to single characters, which stand for themselves as tokens.
  EXPECT_EQ(FIRST_RESERVED, 257);
  EXPECT_EQ(TK_BREAK, 258);
  // `continue' sits in alphabetical order between `break' and `do', so the codes from TK_DO on
  // depend on its place.
  EXPECT_EQ(TK_CONTINUE, 259);
  EXPECT_EQ(TK_DO, 260);
  EXPECT_EQ(TK_WHILE, 278);
  EXPECT_EQ(TK_NUMBER, 285);
  EXPECT_EQ(TK_EOS, 288);
  // The words run from 257 to 278, which makes 22; the operators and the other tokens follow them.
  EXPECT_EQ(NUM_RESERVED, 22);
  const char* texts[] = {
      "and",    "break",    "continue", "do",   "else",     "elseif", "end",      "false",
      "for",    "function", "if",       "in",   "local",    "nil",    "not",      "or",
      "repeat", "return",   "then",     "true", "until",    "while",  "..",       "...",
      "==",     ">=",       "<=",       "~=",   "<number>", "<name>", "<string>", "<eof>"};
  // A token's text is found at its code minus FIRST_RESERVED, so 288 - 257 = 31 is the last index
  // and 32 texts are compared. Enum and table must therefore change together.
  for (int i = 0; i <= TK_EOS - FIRST_RESERVED; i++) EXPECT_STREQ(luaX_tokens[i], texts[i]) << i;
  // The table ends with a null pointer right after '<eof>', so an entry added to it without a code
  // fails here.
  EXPECT_EQ(luaX_tokens[TK_EOS - FIRST_RESERVED + 1], nullptr);
}

TEST(Tokens, ReservedWordsAreMarkedInEveryState) {
  // No chunk is loaded and no library opened before the checks, so the marks must come from
  // creating the state.
  lua_State* L = luaL_newstate();
  // The mark is the word's place in the token table counted from 1, leaving 0 for ordinary
  // strings. `continue' is third, so 3 + 257 - 1 = 259.
  EXPECT_EQ(luaS_new(L, "continue")->tsv.reserved + FIRST_RESERVED - 1, TK_CONTINUE);
  EXPECT_EQ(luaS_new(L, "while")->tsv.reserved + FIRST_RESERVED - 1, TK_WHILE);
  // Reserved words are case-sensitive. Nothing anchors this new string against the collector, so
  // its mark is read at once and the pointer isn't kept.
  EXPECT_EQ(luaS_new(L, "Continue")->tsv.reserved, 0);
  lua_close(L);
}
