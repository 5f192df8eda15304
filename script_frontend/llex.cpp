/*
** Lexer of the script language.
**
** Lua 5.1 lexing with `continue' reserved. Chunks without the word must give
** exactly the tokens, token texts and error messages of the stock lexer, so
** the quirks of its character handling are kept on purpose (each is noted).
*/

#include <ctype.h>
#include <locale.h>
#include <string.h>

#include "lua.h"

#include "ldo.h"
#include "lgc.h"
#include "llex.h"
#include "lobject.h"
#include "lparser.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "lzio.h"


const char *const luaX_tokens [] = {
  "and", "break", "continue", "do", "else", "elseif",
  "end", "false", "for", "function", "if",
  "in", "local", "nil", "not", "or", "repeat",
  "return", "then", "true", "until", "while",
  "..", "...", "==", ">=", "<=", "~=",
  "<number>", "<name>", "<string>", "<eof>",
  NULL
};


/* room for a chunk name in messages, as luaO_chunkid abbreviates it */
static const int kMaxSourceText = 80;


/* ----------------------------------------------------------------------
** The reader: one character of look-ahead plus the token text buffer
** ---------------------------------------------------------------------- */

static void advance (LexState *ls) {
  ls->current = zgetc(ls->z);
}


static bool at_newline (LexState *ls) {
  return ls->current == '\n' || ls->current == '\r';
}


static void save (LexState *ls, int c) {
  Mbuffer *b = ls->buff;
  if (b->n + 1 > b->buffsize) {
    if (b->buffsize >= MAX_SIZET/2)
      luaX_lexerror(ls, "lexical element too long", 0);
    size_t newsize = b->buffsize * 2;
    luaZ_resizebuffer(ls->L, b, newsize);
  }
  b->buffer[b->n++] = cast(char, c);
}


static void save_and_advance (LexState *ls) {
  save(ls, ls->current);
  advance(ls);
}


/*
** Takes the current character when it is one of `set'. Like strchr, this
** also matches the terminator, so a NUL byte is taken wherever a set is
** tried; the stock lexer behaves so and chunks must lex the same.
*/
static bool accept (LexState *ls, const char *set) {
  if (strchr(set, ls->current) == NULL)
    return false;
  save_and_advance(ls);
  return true;
}


/* "\n", "\r", "\n\r" and "\r\n" each end one line */
static void new_line (LexState *ls) {
  int first = ls->current;
  advance(ls);
  if (at_newline(ls) && ls->current != first)
    advance(ls);
  if (++ls->linenumber >= MAX_INT)
    luaX_syntaxerror(ls, "chunk has too many lines");
}


/* ----------------------------------------------------------------------
** Errors
** ---------------------------------------------------------------------- */

const char *luaX_token2str (LexState *ls, int token) {
  if (token >= FIRST_RESERVED)
    return luaX_tokens[token - FIRST_RESERVED];
  if (iscntrl(token))
    return luaO_pushfstring(ls->L, "char(%d)", token);
  return luaO_pushfstring(ls->L, "%c", token);
}


/* a message quotes names, strings and numerals as far as they were read */
static const char *token_text (LexState *ls, int token) {
  switch (token) {
    case TK_NAME: case TK_STRING: case TK_NUMBER:
      save(ls, '\0');
      return luaZ_buffer(ls->buff);
    default:
      return luaX_token2str(ls, token);
  }
}


/* token 0 means "no token to quote" (so a NUL-byte token is not quoted) */
void luaX_lexerror (LexState *ls, const char *msg, int token) {
  char where[kMaxSourceText];
  luaO_chunkid(where, getstr(ls->source), kMaxSourceText);
  msg = luaO_pushfstring(ls->L, "%s:%d: %s", where, ls->linenumber, msg);
  if (token)
    luaO_pushfstring(ls->L, "%s near " LUA_QS, msg, token_text(ls, token));
  luaD_throw(ls->L, LUA_ERRSYNTAX);
}


void luaX_syntaxerror (LexState *ls, const char *msg) {
  luaX_lexerror(ls, msg, ls->t.token);
}


/* ----------------------------------------------------------------------
** Set-up
** ---------------------------------------------------------------------- */

/* marks each reserved word's string with its index + 1 and pins it */
void luaX_init (lua_State *L) {
  for (int i = 0; i < NUM_RESERVED; i++) {
    TString *ts = luaS_new(L, luaX_tokens[i]);
    luaS_fix(ts);
    ts->tsv.reserved = cast_byte(i + 1);
  }
}


/*
** Interns a string of the chunk. Its entry in the constant table of the
** function being compiled keeps it alive until the function is done. A new
** entry gives the collector its step, as everywhere else that allocates, so
** a huge chunk does not pile up the garbage of the functions it closed.
*/
TString *luaX_newstring (LexState *ls, const char *str, size_t l) {
  lua_State *L = ls->L;
  TString *ts = luaS_newlstr(L, str, l);
  TValue *slot = luaH_setstr(L, ls->fs->h, ts);
  if (ttisnil(slot)) {
    setbvalue(slot, 1);
    luaC_checkGC(L);
  }
  return ts;
}


void luaX_setinput (lua_State *L, LexState *ls, ZIO *z, TString *source) {
  ls->decpoint = '.';
  ls->L = L;
  ls->lookahead.token = TK_EOS;
  ls->z = z;
  ls->fs = NULL;
  ls->linenumber = 1;
  ls->lastline = 1;
  ls->source = source;
  luaZ_resizebuffer(ls->L, ls->buff, LUA_MINBUFFER);
  advance(ls);
}


/* ----------------------------------------------------------------------
** Numerals
** ---------------------------------------------------------------------- */

static void replace_in_buffer (LexState *ls, char from, char to) {
  char *p = luaZ_buffer(ls->buff);
  for (size_t n = luaZ_bufflen(ls->buff); n-- > 0; )
    if (p[n] == from) p[n] = to;
}


/*
** The numeral did not convert with the decimal point we assumed: the C
** library may be in a locale with another one, so try that before failing.
*/
static void convert_with_locale_point (LexState *ls, SemInfo *seminfo) {
  struct lconv *cv = localeconv();
  char old = ls->decpoint;
  ls->decpoint = cv ? cv->decimal_point[0] : '.';
  replace_in_buffer(ls, old, ls->decpoint);
  if (!luaO_str2d(luaZ_buffer(ls->buff), &seminfo->r)) {
    replace_in_buffer(ls, ls->decpoint, '.');  /* show it as written */
    luaX_lexerror(ls, "malformed number", TK_NUMBER);
  }
}


/*
** A numeral is read generously (digits and dots, an exponent, then any
** letters, digits and underscores, which takes hexadecimal numerals) and
** then judged by the number converter as a whole.
*/
static void read_numeral (LexState *ls, SemInfo *seminfo) {
  do {
    save_and_advance(ls);
  } while (isdigit(ls->current) || ls->current == '.');
  if (accept(ls, "Ee"))
    accept(ls, "+-");
  while (isalnum(ls->current) || ls->current == '_')
    save_and_advance(ls);
  save(ls, '\0');
  replace_in_buffer(ls, '.', ls->decpoint);
  if (!luaO_str2d(luaZ_buffer(ls->buff), &seminfo->r))
    convert_with_locale_point(ls, seminfo);
}


/* ----------------------------------------------------------------------
** Long brackets: [[ ]], [=[ ]=], ... for strings and comments
** ---------------------------------------------------------------------- */

/*
** Reads a run "[" "="* or "]" "="* and returns its level (the count of
** '=') when the same bracket follows, else -(level) - 1. What it reads is
** kept in the buffer either way.
*/
static int bracket_level (LexState *ls) {
  int bracket = ls->current;
  int level = 0;
  save_and_advance(ls);
  while (ls->current == '=') {
    save_and_advance(ls);
    level++;
  }
  return (ls->current == bracket) ? level : -level - 1;
}


/* an opening "[[" inside a level-0 long bracket is refused, as of old */
static void check_nested_open (LexState *ls, int level) {
#if defined(LUA_COMPAT_LSTR) && LUA_COMPAT_LSTR == 1
  if (level == 0)
    luaX_lexerror(ls, "nesting of [[...]] is deprecated", '[');
#else
  (void)ls; (void)level;
#endif
}


/*
** The body of a long string (seminfo given) or long comment (seminfo null),
** the cursor on its second opening bracket. A first newline is dropped;
** every newline sequence becomes one '\n'.
*/
static void read_long_bracket (LexState *ls, SemInfo *seminfo, int level) {
  save_and_advance(ls);
  if (at_newline(ls))
    new_line(ls);
  for (;;) {
    switch (ls->current) {
      case EOZ:
        luaX_lexerror(ls, seminfo ? "unfinished long string"
                                  : "unfinished long comment", TK_EOS);
        break;
      case '[':
        if (bracket_level(ls) == level) {
          save_and_advance(ls);
          check_nested_open(ls, level);
        }
        break;
      case ']':
        if (bracket_level(ls) == level) {
          save_and_advance(ls);
          goto closed;
        }
        break;
      case '\n': case '\r':
        save(ls, '\n');
        new_line(ls);
        if (!seminfo)  /* a comment's text is never needed */
          luaZ_resetbuffer(ls->buff);
        break;
      default:
        if (seminfo) save_and_advance(ls);
        else advance(ls);
    }
  }
closed:
  if (seminfo) {
    size_t delimiters = 2 + level;
    seminfo->ts = luaX_newstring(ls, luaZ_buffer(ls->buff) + delimiters,
                                 luaZ_bufflen(ls->buff) - 2*delimiters);
  }
}


/* ----------------------------------------------------------------------
** Quoted strings
** ---------------------------------------------------------------------- */

/* "\ddd": up to three decimal digits, one byte */
static void read_decimal_escape (LexState *ls) {
  int c = 0;
  int digits = 0;
  do {
    c = 10*c + (ls->current - '0');
    advance(ls);
  } while (++digits < 3 && isdigit(ls->current));
  if (c > UCHAR_MAX)
    luaX_lexerror(ls, "escape sequence too large", TK_STRING);
  save(ls, c);
}


/* the cursor is on the character after a backslash */
static void read_escape (LexState *ls) {
  int c;
  switch (ls->current) {
    case 'a': c = '\a'; break;
    case 'b': c = '\b'; break;
    case 'f': c = '\f'; break;
    case 'n': c = '\n'; break;
    case 'r': c = '\r'; break;
    case 't': c = '\t'; break;
    case 'v': c = '\v'; break;
    case '\n': case '\r':  /* an escaped line break is a '\n' */
      save(ls, '\n');
      new_line(ls);
      return;
    case EOZ:  /* the string loop reports it */
      return;
    default:
      if (isdigit(ls->current))
        read_decimal_escape(ls);
      else
        save_and_advance(ls);  /* \\, \", \' and any other stand for themselves */
      return;
  }
  save(ls, c);
  advance(ls);
}


static void read_quoted_string (LexState *ls, int quote, SemInfo *seminfo) {
  save_and_advance(ls);
  while (ls->current != quote) {
    switch (ls->current) {
      case EOZ:
        luaX_lexerror(ls, "unfinished string", TK_EOS);
        break;
      case '\n': case '\r':
        luaX_lexerror(ls, "unfinished string", TK_STRING);
        break;
      case '\\':
        advance(ls);  /* the backslash is not kept */
        read_escape(ls);
        break;
      default:
        save_and_advance(ls);
    }
  }
  save_and_advance(ls);
  seminfo->ts = luaX_newstring(ls, luaZ_buffer(ls->buff) + 1,
                               luaZ_bufflen(ls->buff) - 2);
}


/* ----------------------------------------------------------------------
** Tokens
** ---------------------------------------------------------------------- */

/* "--" read: a long comment when a long bracket opens, else to line end */
static void skip_comment (LexState *ls) {
  if (ls->current == '[') {
    int level = bracket_level(ls);
    luaZ_resetbuffer(ls->buff);
    if (level >= 0) {
      read_long_bracket(ls, NULL, level);
      luaZ_resetbuffer(ls->buff);
      return;
    }
  }
  while (!at_newline(ls) && ls->current != EOZ)
    advance(ls);
}


/* "[": a long string, or the single character */
static int read_open_bracket (LexState *ls, SemInfo *seminfo) {
  int level = bracket_level(ls);
  if (level >= 0) {
    read_long_bracket(ls, seminfo, level);
    return TK_STRING;
  }
  if (level != -1)  /* "[=" without a second "[" */
    luaX_lexerror(ls, "invalid long string delimiter", TK_STRING);
  return '[';
}


/* c, or the two-character token when '=' follows ("==", "<=", ">=", "~=") */
static int one_or_with_equals (LexState *ls, int two) {
  int c = ls->current;
  advance(ls);
  if (ls->current != '=')
    return c;
  advance(ls);
  return two;
}


/* ".", "..", "..." or a numeral that starts with its decimal point */
static int read_dot (LexState *ls, SemInfo *seminfo) {
  save_and_advance(ls);
  if (accept(ls, "."))
    return accept(ls, ".") ? TK_DOTS : TK_CONCAT;
  if (!isdigit(ls->current))
    return '.';
  read_numeral(ls, seminfo);
  return TK_NUMBER;
}


static int read_name (LexState *ls, SemInfo *seminfo) {
  do {
    save_and_advance(ls);
  } while (isalnum(ls->current) || ls->current == '_');
  TString *ts = luaX_newstring(ls, luaZ_buffer(ls->buff),
                               luaZ_bufflen(ls->buff));
  if (ts->tsv.reserved > 0)
    return ts->tsv.reserved - 1 + FIRST_RESERVED;
  seminfo->ts = ts;
  return TK_NAME;
}


static int read_token (LexState *ls, SemInfo *seminfo) {
  luaZ_resetbuffer(ls->buff);
  for (;;) {
    switch (ls->current) {
      case '\n': case '\r':
        new_line(ls);
        continue;
      case '-':
        advance(ls);
        if (ls->current != '-')
          return '-';
        advance(ls);
        skip_comment(ls);
        continue;
      case '[':
        return read_open_bracket(ls, seminfo);
      case '=':
        return one_or_with_equals(ls, TK_EQ);
      case '<':
        return one_or_with_equals(ls, TK_LE);
      case '>':
        return one_or_with_equals(ls, TK_GE);
      case '~':
        return one_or_with_equals(ls, TK_NE);
      case '"': case '\'':
        read_quoted_string(ls, ls->current, seminfo);
        return TK_STRING;
      case '.':
        return read_dot(ls, seminfo);
      case EOZ:
        return TK_EOS;
      default:
        break;
    }
    int c = ls->current;
    if (isspace(c)) {
      advance(ls);
      continue;
    }
    if (isdigit(c)) {
      read_numeral(ls, seminfo);
      return TK_NUMBER;
    }
    if (isalpha(c) || c == '_')
      return read_name(ls, seminfo);
    advance(ls);
    return c;  /* any other character is a token of its own */
  }
}


/* lastline is the line where the consumed token ended: line info uses it */
void luaX_next (LexState *ls) {
  ls->lastline = ls->linenumber;
  if (ls->lookahead.token != TK_EOS) {
    ls->t = ls->lookahead;
    ls->lookahead.token = TK_EOS;
  }
  else
    ls->t.token = read_token(ls, &ls->t.seminfo);
}


void luaX_lookahead (LexState *ls) {
  lua_assert(ls->lookahead.token == TK_EOS);
  ls->lookahead.token = read_token(ls, &ls->lookahead.seminfo);
}
