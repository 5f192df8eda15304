/*
** Lexer of the script language: Lua 5.1 with `continue` as a reserved word.
** The code generator (lcode.c) reads LexState, so its layout is the one the
** rest of the Lua core was compiled against.
*/

#ifndef llex_h
#define llex_h

#include "lobject.h"
#include "lzio.h"


#define FIRST_RESERVED	257

/* longest reserved word, with its terminator */
#define TOKEN_LEN	(sizeof("continue")/sizeof(char))


/*
** Token codes. The reserved words come first, in alphabetical order, so a
** word's code follows from its index in luaX_tokens; `continue' sits between
** `break' and `do', which shifts every later code by one against stock Lua.
*/
enum RESERVED {
  TK_AND = FIRST_RESERVED, TK_BREAK, TK_CONTINUE,
  TK_DO, TK_ELSE, TK_ELSEIF, TK_END, TK_FALSE, TK_FOR, TK_FUNCTION,
  TK_IF, TK_IN, TK_LOCAL, TK_NIL, TK_NOT, TK_OR, TK_REPEAT,
  TK_RETURN, TK_THEN, TK_TRUE, TK_UNTIL, TK_WHILE,
  /* tokens that are not words */
  TK_CONCAT, TK_DOTS, TK_EQ, TK_GE, TK_LE, TK_NE, TK_NUMBER,
  TK_NAME, TK_STRING, TK_EOS
};

#define NUM_RESERVED	(cast(int, TK_WHILE-FIRST_RESERVED+1))


/* texts of the tokens from FIRST_RESERVED on, in code order, then NULL */
LUAI_DATA const char *const luaX_tokens [];


typedef union {
  lua_Number r;
  TString *ts;
} SemInfo;


typedef struct Token {
  int token;
  SemInfo seminfo;
} Token;


typedef struct LexState {
  int current;  /* character under the cursor, or EOZ */
  int linenumber;  /* line of the cursor */
  int lastline;  /* line of the last token consumed (for line info) */
  Token t;  /* current token */
  Token lookahead;  /* token after it, TK_EOS when not read yet */
  struct FuncState *fs;  /* function being compiled (parser's) */
  struct lua_State *L;
  ZIO *z;  /* input */
  Mbuffer *buff;  /* text of the token being read */
  TString *source;  /* chunk name */
  char decpoint;  /* decimal point numerals are converted with */
} LexState;


LUAI_FUNC void luaX_init (lua_State *L);
LUAI_FUNC void luaX_setinput (lua_State *L, LexState *ls, ZIO *z,
                              TString *source);
LUAI_FUNC TString *luaX_newstring (LexState *ls, const char *str, size_t l);
LUAI_FUNC void luaX_next (LexState *ls);
LUAI_FUNC void luaX_lookahead (LexState *ls);
LUAI_FUNC void luaX_lexerror (LexState *ls, const char *msg, int token);
LUAI_FUNC void luaX_syntaxerror (LexState *ls, const char *s);
LUAI_FUNC const char *luaX_token2str (LexState *ls, int token);


#endif
