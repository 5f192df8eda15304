/*
** Parser of the script language: recursive descent over the tokens of llex,
** compiling straight into Lua 5.1 virtual-machine code through lcode.c.
**
** The language is Lua 5.1 plus `continue'. For a chunk without it the code
** generator must be driven in exactly the order of the stock parser, so the
** chunk compiles to the same bytes: the order of the luaK_ calls, of the
** constants and of the debug information below is part of the contract.
** The other differences from stock Lua 5.1: a vararg function gets no
** implicit local `arg' (its extra arguments are reached through "..." only).
*/

#include <string.h>

#include "lua.h"

#include "lcode.h"
#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "llex.h"
#include "lmem.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lparser.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"


/* an open block of the function being compiled */
typedef struct BlockCnt {
  struct BlockCnt *previous;  /* enclosing block of the same function */
  int breaklist;  /* jumps of `break's that leave this block */
  int continuelist;  /* jumps of `continue's aimed at this (loop) block */
  lu_byte nactvar;  /* active locals when the block was entered */
  lu_byte upval;  /* some local of this block is captured by a closure */
  lu_byte isbreakable;  /* the block is a loop */
} BlockCnt;


static void statement_list (LexState *ls);
static void expression (LexState *ls, expdesc *v);


/* ======================================================================
** Tokens and errors
** ====================================================================== */

static void error_expected (LexState *ls, int token) {
  luaX_syntaxerror(ls, luaO_pushfstring(ls->L, LUA_QS " expected",
                                        luaX_token2str(ls, token)));
}


/* limit messages quote no token */
static void error_limit (FuncState *fs, int limit, const char *what) {
  const char *msg = (fs->f->linedefined == 0)
    ? luaO_pushfstring(fs->L, "main function has more than %d %s",
                       limit, what)
    : luaO_pushfstring(fs->L, "function at line %d has more than %d %s",
                       fs->f->linedefined, limit, what);
  luaX_lexerror(fs->ls, msg, 0);
}


static void check_limit (FuncState *fs, int value, int limit,
                         const char *what) {
  if (value > limit)
    error_limit(fs, limit, what);
}


static bool test_next (LexState *ls, int token) {
  if (ls->t.token != token)
    return false;
  luaX_next(ls);
  return true;
}


static void check (LexState *ls, int token) {
  if (ls->t.token != token)
    error_expected(ls, token);
}


static void check_next (LexState *ls, int token) {
  check(ls, token);
  luaX_next(ls);
}


static void check_condition (LexState *ls, bool ok, const char *msg) {
  if (!ok)
    luaX_syntaxerror(ls, msg);
}


/* the closing `what' of `who' opened at line `where' */
static void check_match (LexState *ls, int what, int who, int where) {
  if (test_next(ls, what))
    return;
  if (where == ls->linenumber)
    error_expected(ls, what);
  else
    luaX_syntaxerror(ls, luaO_pushfstring(ls->L,
        LUA_QS " expected (to close " LUA_QS " at line %d)",
        luaX_token2str(ls, what), luaX_token2str(ls, who), where));
}


static TString *check_name (LexState *ls) {
  check(ls, TK_NAME);
  TString *ts = ls->t.seminfo.ts;
  luaX_next(ls);
  return ts;
}


static TString *literal_string (LexState *ls, const char *s) {
  return luaX_newstring(ls, s, strlen(s));
}


/* C recursion guard shared with the rest of the core */
static void enter_level (LexState *ls) {
  if (++ls->L->nCcalls > LUAI_MAXCCALLS)
    luaX_lexerror(ls, "chunk has too many syntax levels", 0);
}


static void leave_level (LexState *ls) {
  ls->L->nCcalls--;
}


/* ======================================================================
** Expression descriptors
** ====================================================================== */

static void init_exp (expdesc *e, expkind k, int info) {
  e->f = e->t = NO_JUMP;
  e->k = k;
  e->u.s.info = info;
}


static void string_constant (LexState *ls, expdesc *e, TString *s) {
  init_exp(e, VK, luaK_stringK(ls->fs, s));
}


static void name_constant (LexState *ls, expdesc *e) {
  string_constant(ls, e, check_name(ls));
}


static bool is_multi_value (expkind k) {
  return k == VCALL || k == VVARARG;
}


/* ======================================================================
** Local variables and upvalues
** ====================================================================== */

static LocVar *active_local (FuncState *fs, int i) {
  return &fs->f->locvars[fs->actvar[i]];
}


/* a new entry of the prototype's debug list of locals */
static int register_local (LexState *ls, TString *name) {
  FuncState *fs = ls->fs;
  Proto *f = fs->f;
  int oldsize = f->sizelocvars;
  luaM_growvector(ls->L, f->locvars, fs->nlocvars, f->sizelocvars,
                  LocVar, SHRT_MAX, "too many local variables");
  while (oldsize < f->sizelocvars)
    f->locvars[oldsize++].varname = NULL;
  f->locvars[fs->nlocvars].varname = name;
  luaC_objbarrier(ls->L, f, name);
  return fs->nlocvars++;
}


/* declares the n-th of a group of locals; activate_locals makes them seen */
static void declare_local (LexState *ls, TString *name, int n) {
  FuncState *fs = ls->fs;
  check_limit(fs, fs->nactvar + n + 1, LUAI_MAXVARS, "local variables");
  fs->actvar[fs->nactvar + n] = cast(unsigned short, register_local(ls, name));
}


static void activate_locals (LexState *ls, int n) {
  FuncState *fs = ls->fs;
  fs->nactvar = cast_byte(fs->nactvar + n);
  for (; n > 0; n--)
    active_local(fs, fs->nactvar - n)->startpc = fs->pc;
}


static void remove_locals (LexState *ls, int level) {
  FuncState *fs = ls->fs;
  while (fs->nactvar > level)
    active_local(fs, --fs->nactvar)->endpc = fs->pc;
}


/* index of the upvalue that `v' (a local or upvalue one level out) gives */
static int upvalue_index (FuncState *fs, TString *name, expdesc *v) {
  Proto *f = fs->f;
  for (int i = 0; i < f->nups; i++)
    if (fs->upvalues[i].k == v->k && fs->upvalues[i].info == v->u.s.info)
      return i;
  check_limit(fs, f->nups + 1, LUAI_MAXUPVALUES, "upvalues");
  int oldsize = f->sizeupvalues;
  luaM_growvector(fs->L, f->upvalues, f->nups, f->sizeupvalues,
                  TString *, MAX_INT, "");
  while (oldsize < f->sizeupvalues)
    f->upvalues[oldsize++] = NULL;
  f->upvalues[f->nups] = name;
  luaC_objbarrier(fs->L, f, name);
  fs->upvalues[f->nups].k = cast_byte(v->k);
  fs->upvalues[f->nups].info = cast_byte(v->u.s.info);
  return f->nups++;
}


/* innermost active local of that name, or -1 */
static int find_local (FuncState *fs, TString *name) {
  for (int i = fs->nactvar - 1; i >= 0; i--)
    if (active_local(fs, i)->varname == name)
      return i;
  return -1;
}


/* the block that declared local `level' must close it when it ends */
static void mark_captured (FuncState *fs, int level) {
  BlockCnt *bl = fs->bl;
  while (bl && bl->nactvar > level)
    bl = bl->previous;
  if (bl)
    bl->upval = 1;
}


/*
** Resolves a name from function fs outward: a local of fs, an upvalue
** (registered in every function between), or a global.
*/
static expkind resolve_name (FuncState *fs, TString *name, expdesc *var,
                             bool here) {
  if (fs == NULL) {
    init_exp(var, VGLOBAL, NO_REG);
    return VGLOBAL;
  }
  int v = find_local(fs, name);
  if (v >= 0) {
    init_exp(var, VLOCAL, v);
    if (!here)
      mark_captured(fs, v);
    return VLOCAL;
  }
  if (resolve_name(fs->prev, name, var, false) == VGLOBAL)
    return VGLOBAL;
  var->u.s.info = upvalue_index(fs, name, var);
  var->k = VUPVAL;
  return VUPVAL;
}


static void variable (LexState *ls, expdesc *var) {
  TString *name = check_name(ls);
  FuncState *fs = ls->fs;
  if (resolve_name(fs, name, var, true) == VGLOBAL)
    var->u.s.info = luaK_stringK(fs, name);
}


/*
** Makes nexps values fill nvars places: a trailing call or "..." is asked
** for what is missing, otherwise nils are loaded.
*/
static void adjust_values (LexState *ls, int nvars, int nexps, expdesc *e) {
  FuncState *fs = ls->fs;
  int extra = nvars - nexps;
  if (is_multi_value(e->k)) {
    extra++;  /* the call itself gives one */
    if (extra < 0) extra = 0;
    luaK_setreturns(fs, e, extra);
    if (extra > 1)
      luaK_reserveregs(fs, extra - 1);
    return;
  }
  if (e->k != VVOID)
    luaK_exp2nextreg(fs, e);
  if (extra > 0) {
    int reg = fs->freereg;
    luaK_reserveregs(fs, extra);
    luaK_nil(fs, reg, extra);
  }
}


/* ======================================================================
** Blocks
** ====================================================================== */

static void enter_block (FuncState *fs, BlockCnt *bl, bool is_loop) {
  bl->breaklist = NO_JUMP;
  bl->continuelist = NO_JUMP;
  bl->isbreakable = is_loop;
  bl->nactvar = fs->nactvar;
  bl->upval = 0;
  bl->previous = fs->bl;
  fs->bl = bl;
  lua_assert(fs->freereg == fs->nactvar);
}


/* ends the block's locals (closing captured ones) and lands its breaks */
static void leave_block (FuncState *fs) {
  BlockCnt *bl = fs->bl;
  fs->bl = bl->previous;
  remove_locals(fs->ls, bl->nactvar);
  if (bl->upval)
    luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
  /* a loop block declares no locals of its own, so it has none to close */
  lua_assert(!bl->isbreakable || !bl->upval);
  lua_assert(bl->nactvar == fs->nactvar);
  fs->freereg = fs->nactvar;
  luaK_patchtohere(fs, bl->breaklist);
}


/*
** Lands a loop's `continue' jumps at pc. Nothing is done without them: a
** label here would stop lcode from merging a LOADNIL with the one before,
** and chunks without `continue' must compile as under the stock parser.
*/
static void land_continues_here (FuncState *fs, BlockCnt *loop) {
  if (loop->continuelist != NO_JUMP)
    luaK_patchtohere(fs, loop->continuelist);
}


static void block (LexState *ls) {
  FuncState *fs = ls->fs;
  BlockCnt bl;
  enter_block(fs, &bl, false);
  statement_list(ls);
  leave_block(fs);
}


/* ======================================================================
** Functions
** ====================================================================== */

static void open_function (LexState *ls, FuncState *fs) {
  lua_State *L = ls->L;
  Proto *f = luaF_newproto(L);
  fs->f = f;
  fs->prev = ls->fs;
  fs->ls = ls;
  fs->L = L;
  ls->fs = fs;
  fs->pc = 0;
  fs->lasttarget = -1;
  fs->jpc = NO_JUMP;
  fs->freereg = 0;
  fs->nk = 0;
  fs->np = 0;
  fs->nlocvars = 0;
  fs->nactvar = 0;
  fs->bl = NULL;
  f->source = ls->source;
  f->maxstacksize = 2;  /* registers 0 and 1 are always valid */
  fs->h = luaH_new(L, 0, 0);
  /* the stack keeps the constant table and the prototype from the GC */
  sethvalue2s(L, L->top, fs->h);
  incr_top(L);
  setptvalue2s(L, L->top, f);
  incr_top(L);
}


/* the current token's string was anchored in the function just closed */
static void reanchor_token (LexState *ls) {
  if (ls->fs == NULL)
    return;
  if (ls->t.token == TK_NAME || ls->t.token == TK_STRING) {
    TString *ts = ls->t.seminfo.ts;
    luaX_newstring(ls, getstr(ts), ts->tsv.len);
  }
}


static void close_function (LexState *ls) {
  lua_State *L = ls->L;
  FuncState *fs = ls->fs;
  Proto *f = fs->f;
  remove_locals(ls, 0);
  luaK_ret(fs, 0, 0);
  luaM_reallocvector(L, f->code, f->sizecode, fs->pc, Instruction);
  f->sizecode = fs->pc;
  luaM_reallocvector(L, f->lineinfo, f->sizelineinfo, fs->pc, int);
  f->sizelineinfo = fs->pc;
  luaM_reallocvector(L, f->k, f->sizek, fs->nk, TValue);
  f->sizek = fs->nk;
  luaM_reallocvector(L, f->p, f->sizep, fs->np, Proto *);
  f->sizep = fs->np;
  luaM_reallocvector(L, f->locvars, f->sizelocvars, fs->nlocvars, LocVar);
  f->sizelocvars = fs->nlocvars;
  luaM_reallocvector(L, f->upvalues, f->sizeupvalues, f->nups, TString *);
  f->sizeupvalues = f->nups;
  lua_assert(luaG_checkcode(f));
  lua_assert(fs->bl == NULL);
  ls->fs = fs->prev;
  reanchor_token(ls);
  L->top -= 2;
}


/* OP_CLOSURE for the function just compiled, with its upvalue moves */
static void push_closure (LexState *ls, FuncState *func, expdesc *v) {
  FuncState *fs = ls->fs;
  Proto *f = fs->f;
  int oldsize = f->sizep;
  luaM_growvector(ls->L, f->p, fs->np, f->sizep, Proto *,
                  MAXARG_Bx, "constant table overflow");
  while (oldsize < f->sizep)
    f->p[oldsize++] = NULL;
  f->p[fs->np++] = func->f;
  luaC_objbarrier(ls->L, f, func->f);
  init_exp(v, VRELOCABLE, luaK_codeABx(fs, OP_CLOSURE, 0, fs->np - 1));
  for (int i = 0; i < func->f->nups; i++) {
    OpCode o = (func->upvalues[i].k == VLOCAL) ? OP_MOVE : OP_GETUPVAL;
    luaK_codeABC(fs, o, 0, func->upvalues[i].info, 0);
  }
}


/*
** parameters -> [ NAME {`,' NAME} [`,' `...'] | `...' ]
** "..." only marks the function vararg; no local `arg' is made for it.
*/
static void parameters (LexState *ls) {
  FuncState *fs = ls->fs;
  Proto *f = fs->f;
  int n = 0;
  f->is_vararg = 0;
  if (ls->t.token != ')') {
    do {
      if (ls->t.token == TK_NAME)
        declare_local(ls, check_name(ls), n++);
      else if (ls->t.token == TK_DOTS) {
        luaX_next(ls);
        f->is_vararg = VARARG_ISVARARG;
      }
      else
        luaX_syntaxerror(ls, "<name> or " LUA_QL("...") " expected");
    } while (!f->is_vararg && test_next(ls, ','));
  }
  activate_locals(ls, n);
  f->numparams = cast_byte(fs->nactvar);
  luaK_reserveregs(fs, fs->nactvar);
}


/* body -> `(' parameters `)' statements END */
static void function_body (LexState *ls, expdesc *e, bool method, int line) {
  FuncState new_fs;
  open_function(ls, &new_fs);
  new_fs.f->linedefined = line;
  check_next(ls, '(');
  if (method) {
    declare_local(ls, literal_string(ls, "self"), 0);
    activate_locals(ls, 1);
  }
  parameters(ls);
  check_next(ls, ')');
  statement_list(ls);
  new_fs.f->lastlinedefined = ls->linenumber;
  check_match(ls, TK_END, TK_FUNCTION, line);
  close_function(ls);
  push_closure(ls, &new_fs, e);
}


/* ======================================================================
** Expressions
** ====================================================================== */

/* explist -> expr { `,' expr }; all but the last go to the stack */
static int expression_list (LexState *ls, expdesc *v) {
  int n = 1;
  expression(ls, v);
  while (test_next(ls, ',')) {
    luaK_exp2nextreg(ls->fs, v);
    expression(ls, v);
    n++;
  }
  return n;
}


/* `.' NAME or `:' NAME, as an index of v */
static void field_access (LexState *ls, expdesc *v) {
  FuncState *fs = ls->fs;
  expdesc key;
  luaK_exp2anyreg(fs, v);
  luaX_next(ls);
  name_constant(ls, &key);
  luaK_indexed(fs, v, &key);
}


/* `[' expr `]' */
static void bracket_index (LexState *ls, expdesc *v) {
  luaX_next(ls);
  expression(ls, v);
  luaK_exp2val(ls->fs, v);
  check_next(ls, ']');
}


/* ---------------------------------------------------------------------
** Table constructors
** --------------------------------------------------------------------- */

typedef struct Constructor {
  expdesc v;  /* last positional item, not yet on the stack */
  expdesc *t;  /* the table */
  int nh;  /* keyed items */
  int na;  /* positional items */
  int tostore;  /* positional items on the stack, not yet stored */
} Constructor;


/* (NAME | `[' expr `]') `=' expr */
static void keyed_item (LexState *ls, Constructor *cc) {
  FuncState *fs = ls->fs;
  int reg = fs->freereg;
  expdesc key, val;
  if (ls->t.token == TK_NAME) {
    check_limit(fs, cc->nh, MAX_INT, "items in a constructor");
    name_constant(ls, &key);
  }
  else
    bracket_index(ls, &key);
  cc->nh++;
  check_next(ls, '=');
  int rkkey = luaK_exp2RK(fs, &key);
  expression(ls, &val);
  luaK_codeABC(fs, OP_SETTABLE, cc->t->u.s.info, rkkey, luaK_exp2RK(fs, &val));
  fs->freereg = reg;
}


static void positional_item (LexState *ls, Constructor *cc) {
  expression(ls, &cc->v);
  check_limit(ls->fs, cc->na, MAX_INT, "items in a constructor");
  cc->na++;
  cc->tostore++;
}


/* puts the pending item on the stack; stores a full batch */
static void flush_item (FuncState *fs, Constructor *cc) {
  if (cc->v.k == VVOID)
    return;
  luaK_exp2nextreg(fs, &cc->v);
  cc->v.k = VVOID;
  if (cc->tostore == LFIELDS_PER_FLUSH) {
    luaK_setlist(fs, cc->t->u.s.info, cc->na, cc->tostore);
    cc->tostore = 0;
  }
}


/* stores what is left; a trailing call or "..." gives all its values */
static void flush_last_items (FuncState *fs, Constructor *cc) {
  if (cc->tostore == 0)
    return;
  if (is_multi_value(cc->v.k)) {
    luaK_setmultret(fs, &cc->v);
    luaK_setlist(fs, cc->t->u.s.info, cc->na, LUA_MULTRET);
    cc->na--;  /* its count is not known here */
  }
  else {
    if (cc->v.k != VVOID)
      luaK_exp2nextreg(fs, &cc->v);
    luaK_setlist(fs, cc->t->u.s.info, cc->na, cc->tostore);
  }
}


static void constructor_item (LexState *ls, Constructor *cc) {
  switch (ls->t.token) {
    case TK_NAME:  /* NAME `=' is keyed, any other NAME starts a value */
      luaX_lookahead(ls);
      if (ls->lookahead.token != '=')
        positional_item(ls, cc);
      else
        keyed_item(ls, cc);
      break;
    case '[':
      keyed_item(ls, cc);
      break;
    default:
      positional_item(ls, cc);
      break;
  }
}


/* `{' [ item { (`,' | `;') item } [`,' | `;'] ] `}' */
static void constructor (LexState *ls, expdesc *t) {
  FuncState *fs = ls->fs;
  int line = ls->linenumber;
  int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
  Constructor cc;
  cc.na = cc.nh = cc.tostore = 0;
  cc.t = t;
  init_exp(t, VRELOCABLE, pc);
  init_exp(&cc.v, VVOID, 0);
  luaK_exp2nextreg(fs, t);  /* the table sits on the stack (for the GC) */
  check_next(ls, '{');
  do {
    if (ls->t.token == '}')
      break;
    flush_item(fs, &cc);
    constructor_item(ls, &cc);
  } while (test_next(ls, ',') || test_next(ls, ';'));
  check_match(ls, '}', '{', line);
  flush_last_items(fs, &cc);
  SETARG_B(fs->f->code[pc], luaO_int2fb(cc.na));  /* initial sizes */
  SETARG_C(fs->f->code[pc], luaO_int2fb(cc.nh));
}


/* ---------------------------------------------------------------------
** Calls and primary expressions
** --------------------------------------------------------------------- */

/* `(' [explist] `)' | constructor | STRING, then the OP_CALL on f */
static void call_arguments (LexState *ls, expdesc *f) {
  FuncState *fs = ls->fs;
  expdesc args;
  int line = ls->linenumber;
  switch (ls->t.token) {
    case '(':
      if (line != ls->lastline)  /* "f\n(g)" may be two statements */
        luaX_syntaxerror(ls, "ambiguous syntax (function call x new statement)");
      luaX_next(ls);
      if (ls->t.token == ')')
        args.k = VVOID;
      else {
        expression_list(ls, &args);
        luaK_setmultret(fs, &args);
      }
      check_match(ls, ')', '(', line);
      break;
    case '{':
      constructor(ls, &args);
      break;
    case TK_STRING:
      string_constant(ls, &args, ls->t.seminfo.ts);
      luaX_next(ls);
      break;
    default:
      luaX_syntaxerror(ls, "function arguments expected");
      return;
  }
  lua_assert(f->k == VNONRELOC);
  int base = f->u.s.info;
  int nparams;
  if (is_multi_value(args.k))
    nparams = LUA_MULTRET;
  else {
    if (args.k != VVOID)
      luaK_exp2nextreg(fs, &args);
    nparams = fs->freereg - (base + 1);
  }
  init_exp(f, VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
  luaK_fixline(fs, line);
  fs->freereg = base + 1;  /* one result stays, in the function's place */
}


/* NAME | `(' expr `)' */
static void prefix_expression (LexState *ls, expdesc *v) {
  switch (ls->t.token) {
    case '(': {
      int line = ls->linenumber;
      luaX_next(ls);
      expression(ls, v);
      check_match(ls, ')', '(', line);
      luaK_dischargevars(ls->fs, v);  /* parentheses give one value */
      return;
    }
    case TK_NAME:
      variable(ls, v);
      return;
    default:
      luaX_syntaxerror(ls, "unexpected symbol");
      return;
  }
}


/* prefix { `.' NAME | `[' expr `]' | `:' NAME args | args } */
static void primary_expression (LexState *ls, expdesc *v) {
  FuncState *fs = ls->fs;
  prefix_expression(ls, v);
  for (;;) {
    switch (ls->t.token) {
      case '.':
        field_access(ls, v);
        break;
      case '[': {
        expdesc key;
        luaK_exp2anyreg(fs, v);
        bracket_index(ls, &key);
        luaK_indexed(fs, v, &key);
        break;
      }
      case ':': {
        expdesc key;
        luaX_next(ls);
        name_constant(ls, &key);
        luaK_self(fs, v, &key);
        call_arguments(ls, v);
        break;
      }
      case '(': case TK_STRING: case '{':
        luaK_exp2nextreg(fs, v);
        call_arguments(ls, v);
        break;
      default:
        return;
    }
  }
}


/* NUMBER | STRING | nil | true | false | ... | constructor | function | primary */
static void simple_expression (LexState *ls, expdesc *v) {
  switch (ls->t.token) {
    case TK_NUMBER:
      init_exp(v, VKNUM, 0);
      v->u.nval = ls->t.seminfo.r;
      break;
    case TK_STRING:
      string_constant(ls, v, ls->t.seminfo.ts);
      break;
    case TK_NIL:
      init_exp(v, VNIL, 0);
      break;
    case TK_TRUE:
      init_exp(v, VTRUE, 0);
      break;
    case TK_FALSE:
      init_exp(v, VFALSE, 0);
      break;
    case TK_DOTS: {
      FuncState *fs = ls->fs;
      check_condition(ls, fs->f->is_vararg != 0,
                      "cannot use " LUA_QL("...") " outside a vararg function");
      init_exp(v, VVARARG, luaK_codeABC(fs, OP_VARARG, 0, 1, 0));
      break;
    }
    case '{':
      constructor(ls, v);
      return;
    case TK_FUNCTION:
      luaX_next(ls);
      function_body(ls, v, false, ls->linenumber);
      return;
    default:
      primary_expression(ls, v);
      return;
  }
  luaX_next(ls);
}


/* ---------------------------------------------------------------------
** Operators
** --------------------------------------------------------------------- */

static UnOpr unary_operator (int token) {
  switch (token) {
    case TK_NOT: return OPR_NOT;
    case '-': return OPR_MINUS;
    case '#': return OPR_LEN;
    default: return OPR_NOUNOPR;
  }
}


static BinOpr binary_operator (int token) {
  switch (token) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MUL;
    case '/': return OPR_DIV;
    case '%': return OPR_MOD;
    case '^': return OPR_POW;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_NE: return OPR_NE;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
  }
}


/*
** Binding power of each binary operator on its left and right, in the
** order of BinOpr. A right power below the left makes it right associative.
*/
static const struct {
  lu_byte left;
  lu_byte right;
} kPriority[] = {
  {6, 6}, {6, 6}, {7, 7}, {7, 7}, {7, 7},  /* + - * / % */
  {10, 9}, {5, 4},                          /* ^ .. */
  {3, 3}, {3, 3},                           /* ~= == */
  {3, 3}, {3, 3}, {3, 3}, {3, 3},           /* < <= > >= */
  {2, 2}, {1, 1}                            /* and or */
};

static const int kUnaryPriority = 8;


/*
** subexpr -> (simpleexp | unop subexpr) { binop subexpr }, taking binary
** operators that bind tighter than `limit'. Returns the first one it left.
*/
static BinOpr subexpression (LexState *ls, expdesc *v, int limit) {
  enter_level(ls);
  UnOpr uop = unary_operator(ls->t.token);
  if (uop != OPR_NOUNOPR) {
    luaX_next(ls);
    subexpression(ls, v, kUnaryPriority);
    luaK_prefix(ls->fs, uop, v);
  }
  else
    simple_expression(ls, v);
  BinOpr op = binary_operator(ls->t.token);
  while (op != OPR_NOBINOPR && kPriority[op].left > limit) {
    expdesc v2;
    luaX_next(ls);
    luaK_infix(ls->fs, op, v);
    BinOpr next = subexpression(ls, &v2, kPriority[op].right);
    luaK_posfix(ls->fs, op, v, &v2);
    op = next;
  }
  leave_level(ls);
  return op;
}


static void expression (LexState *ls, expdesc *v) {
  subexpression(ls, v, 0);
}


/* ======================================================================
** Statements
** ====================================================================== */

static bool ends_block (int token) {
  switch (token) {
    case TK_ELSE: case TK_ELSEIF: case TK_END:
    case TK_UNTIL: case TK_EOS:
      return true;
    default:
      return false;
  }
}


/* a condition's exit when false */
static int condition (LexState *ls) {
  expdesc v;
  expression(ls, &v);
  if (v.k == VNIL) v.k = VFALSE;  /* all falses test alike */
  luaK_goiftrue(ls->fs, &v);
  return v.f;
}


/* ---------------------------------------------------------------------
** Assignment and calls
** --------------------------------------------------------------------- */

/* one target of a multiple assignment; the list runs backwards */
typedef struct Target {
  struct Target *prev;
  expdesc v;  /* a local, upvalue, global or indexed variable */
} Target;


/*
** A local assigned in the list may be the table or key of an earlier
** indexed target: those get a copy of the local's old value, since the
** stores run after all values are computed.
*/
static void protect_from_local (LexState *ls, Target *lh, expdesc *v) {
  FuncState *fs = ls->fs;
  int extra = fs->freereg;
  bool conflict = false;
  for (; lh; lh = lh->prev) {
    if (lh->v.k != VINDEXED)
      continue;
    if (lh->v.u.s.info == v->u.s.info) {
      conflict = true;
      lh->v.u.s.info = extra;
    }
    if (lh->v.u.s.aux == v->u.s.info) {
      conflict = true;
      lh->v.u.s.aux = extra;
    }
  }
  if (conflict) {
    luaK_codeABC(fs, OP_MOVE, fs->freereg, v->u.s.info, 0);
    luaK_reserveregs(fs, 1);
  }
}


/* assignment -> `,' primary assignment | `=' explist; stores run last first */
static void assignment (LexState *ls, Target *lh, int nvars) {
  expdesc e;
  check_condition(ls, VLOCAL <= lh->v.k && lh->v.k <= VINDEXED,
                  "syntax error");
  if (test_next(ls, ',')) {
    Target nv;
    nv.prev = lh;
    primary_expression(ls, &nv.v);
    if (nv.v.k == VLOCAL)
      protect_from_local(ls, lh, &nv.v);
    check_limit(ls->fs, nvars, LUAI_MAXCCALLS - ls->L->nCcalls,
                "variables in assignment");
    assignment(ls, &nv, nvars + 1);
  }
  else {
    check_next(ls, '=');
    int nexps = expression_list(ls, &e);
    if (nexps == nvars) {
      luaK_setoneret(ls->fs, &e);
      luaK_storevar(ls->fs, &lh->v, &e);
      return;
    }
    adjust_values(ls, nvars, nexps, &e);
    if (nexps > nvars)
      ls->fs->freereg -= nexps - nvars;  /* drop the extra values */
  }
  init_exp(&e, VNONRELOC, ls->fs->freereg - 1);
  luaK_storevar(ls->fs, &lh->v, &e);
}


/* a call, or the first target of an assignment */
static void expression_statement (LexState *ls) {
  FuncState *fs = ls->fs;
  Target v;
  primary_expression(ls, &v.v);
  if (v.v.k == VCALL) {
    SETARG_C(getcode(fs, &v.v), 1);  /* a call statement keeps no result */
    return;
  }
  v.prev = NULL;
  assignment(ls, &v, 1);
}


/* ---------------------------------------------------------------------
** local, function
** --------------------------------------------------------------------- */

/* LOCAL NAME {`,' NAME} [`=' explist] */
static void local_statement (LexState *ls) {
  int nvars = 0;
  int nexps;
  expdesc e;
  do {
    declare_local(ls, check_name(ls), nvars++);
  } while (test_next(ls, ','));
  if (test_next(ls, '='))
    nexps = expression_list(ls, &e);
  else {
    e.k = VVOID;
    nexps = 0;
  }
  adjust_values(ls, nvars, nexps, &e);
  activate_locals(ls, nvars);
}


/* LOCAL FUNCTION NAME body: the name is in scope inside the body */
static void local_function (LexState *ls) {
  FuncState *fs = ls->fs;
  expdesc v, b;
  declare_local(ls, check_name(ls), 0);
  init_exp(&v, VLOCAL, fs->freereg);
  luaK_reserveregs(fs, 1);
  activate_locals(ls, 1);
  function_body(ls, &b, false, ls->linenumber);
  luaK_storevar(fs, &v, &b);
  /* the debugger sees the local from its assignment on */
  active_local(fs, fs->nactvar - 1)->startpc = fs->pc;
}


/* funcname -> NAME {`.' NAME} [`:' NAME]; true for a method */
static bool function_name (LexState *ls, expdesc *v) {
  variable(ls, v);
  while (ls->t.token == '.')
    field_access(ls, v);
  if (ls->t.token != ':')
    return false;
  field_access(ls, v);
  return true;
}


/* FUNCTION funcname body */
static void function_statement (LexState *ls, int line) {
  expdesc v, b;
  luaX_next(ls);
  bool method = function_name(ls, &v);
  function_body(ls, &b, method, line);
  luaK_storevar(ls->fs, &v, &b);
  luaK_fixline(ls->fs, line);  /* the definition happens on its first line */
}


/* ---------------------------------------------------------------------
** if, do, return
** --------------------------------------------------------------------- */

/* [IF | ELSEIF] cond THEN block; returns the condition's false exit */
static int test_then_block (LexState *ls) {
  luaX_next(ls);
  int condexit = condition(ls);
  check_next(ls, TK_THEN);
  block(ls);
  return condexit;
}


static void if_statement (LexState *ls, int line) {
  FuncState *fs = ls->fs;
  int escapelist = NO_JUMP;  /* jumps from the end of each part to the end */
  int flist = test_then_block(ls);
  while (ls->t.token == TK_ELSEIF) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    flist = test_then_block(ls);
  }
  if (ls->t.token == TK_ELSE) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    luaX_next(ls);  /* after the patch, for the line info */
    block(ls);
  }
  else
    luaK_concat(fs, &escapelist, flist);
  luaK_patchtohere(fs, escapelist);
  check_match(ls, TK_END, TK_IF, line);
}


static void do_statement (LexState *ls, int line) {
  luaX_next(ls);
  block(ls);
  check_match(ls, TK_END, TK_DO, line);
}


/* RETURN [explist]; a lone call becomes a tail call */
static void return_statement (LexState *ls) {
  FuncState *fs = ls->fs;
  expdesc e;
  int first, nret;
  luaX_next(ls);
  if (ends_block(ls->t.token) || ls->t.token == ';') {
    luaK_ret(fs, 0, 0);
    return;
  }
  nret = expression_list(ls, &e);
  if (is_multi_value(e.k)) {
    luaK_setmultret(fs, &e);
    if (e.k == VCALL && nret == 1)
      SET_OPCODE(getcode(fs, &e), OP_TAILCALL);
    first = fs->nactvar;
    nret = LUA_MULTRET;
  }
  else if (nret == 1)
    first = luaK_exp2anyreg(fs, &e);
  else {
    luaK_exp2nextreg(fs, &e);
    first = fs->nactvar;  /* the values are the registers above the locals */
  }
  luaK_ret(fs, first, nret);
}


/* ---------------------------------------------------------------------
** Loops, break and continue
** --------------------------------------------------------------------- */

/*
** The innermost loop block of the function, with *captured telling whether
** a block passed on the way out holds a captured local (it must be closed
** before jumping); null when the function has no enclosing loop.
*/
static BlockCnt *enclosing_loop (FuncState *fs, bool *captured) {
  BlockCnt *bl = fs->bl;
  *captured = false;
  while (bl && !bl->isbreakable) {
    *captured = *captured || bl->upval;
    bl = bl->previous;
  }
  return bl;
}


/* a jump out of the blocks inside `loop', onto one of its lists */
static void loop_jump (FuncState *fs, BlockCnt *loop, bool captured,
                       int *list) {
  if (captured)
    luaK_codeABC(fs, OP_CLOSE, loop->nactvar, 0, 0);
  luaK_concat(fs, list, luaK_jump(fs));
}


static void break_statement (LexState *ls) {
  FuncState *fs = ls->fs;
  bool captured;
  BlockCnt *loop = enclosing_loop(fs, &captured);
  if (!loop)
    luaX_syntaxerror(ls, "no loop to break");
  loop_jump(fs, loop, captured, &loop->breaklist);
}


/* lands on the loop's next test or step; each loop patches its own list */
static void continue_statement (LexState *ls) {
  FuncState *fs = ls->fs;
  bool captured;
  BlockCnt *loop = enclosing_loop(fs, &captured);
  if (!loop)
    luaX_syntaxerror(ls, "no loop to continue");
  loop_jump(fs, loop, captured, &loop->continuelist);
}


/* WHILE cond DO block END; continue evaluates the condition again */
static void while_statement (LexState *ls, int line) {
  FuncState *fs = ls->fs;
  BlockCnt bl;
  luaX_next(ls);
  int whileinit = luaK_getlabel(fs);
  int condexit = condition(ls);
  enter_block(fs, &bl, true);
  check_next(ls, TK_DO);
  block(ls);
  luaK_patchlist(fs, luaK_jump(fs), whileinit);
  luaK_patchlist(fs, bl.continuelist, whileinit);
  check_match(ls, TK_END, TK_WHILE, line);
  leave_block(fs);
  luaK_patchtohere(fs, condexit);
}


/*
** REPEAT block UNTIL cond. The condition is inside the body's scope, so it
** sees the body's locals; continue lands on it.
*/
static void repeat_statement (LexState *ls, int line) {
  FuncState *fs = ls->fs;
  int repeat_init = luaK_getlabel(fs);
  BlockCnt loop, scope;
  enter_block(fs, &loop, true);
  enter_block(fs, &scope, false);
  luaX_next(ls);
  statement_list(ls);
  land_continues_here(fs, &loop);
  check_match(ls, TK_UNTIL, TK_REPEAT, line);
  int condexit = condition(ls);
  if (!scope.upval) {
    leave_block(fs);
    luaK_patchlist(fs, condexit, repeat_init);
  }
  else {
    /* captured locals are closed on both ways out of the pass */
    break_statement(ls);
    luaK_patchtohere(fs, condexit);
    leave_block(fs);
    luaK_patchlist(fs, luaK_jump(fs), repeat_init);
  }
  leave_block(fs);
}


/* an expression into the next register */
static void expression_to_register (LexState *ls) {
  expdesc e;
  expression(ls, &e);
  luaK_exp2nextreg(ls->fs, &e);
}


/*
** forbody -> DO block. The loop's three control registers are at base;
** continue lands on the step instruction (OP_FORLOOP or OP_TFORLOOP).
*/
static void for_body (LexState *ls, int base, int line, int nvars,
                      bool numeric) {
  FuncState *fs = ls->fs;
  BlockCnt scope;
  activate_locals(ls, 3);
  check_next(ls, TK_DO);
  int prep = numeric ? luaK_codeAsBx(fs, OP_FORPREP, base, NO_JUMP)
                     : luaK_jump(fs);
  enter_block(fs, &scope, false);
  activate_locals(ls, nvars);
  luaK_reserveregs(fs, nvars);
  block(ls);
  leave_block(fs);
  luaK_patchtohere(fs, prep);
  land_continues_here(fs, fs->bl);  /* the loop block of for_statement */
  int endfor = numeric ? luaK_codeAsBx(fs, OP_FORLOOP, base, NO_JUMP)
                       : luaK_codeABC(fs, OP_TFORLOOP, base, 0, nvars);
  luaK_fixline(fs, line);  /* the loop instruction belongs to the `for' line */
  luaK_patchlist(fs, numeric ? endfor : luaK_jump(fs), prep + 1);
}


/* NAME `=' exp `,' exp [`,' exp] forbody */
static void numeric_for (LexState *ls, TString *varname, int line) {
  FuncState *fs = ls->fs;
  int base = fs->freereg;
  declare_local(ls, literal_string(ls, "(for index)"), 0);
  declare_local(ls, literal_string(ls, "(for limit)"), 1);
  declare_local(ls, literal_string(ls, "(for step)"), 2);
  declare_local(ls, varname, 3);
  check_next(ls, '=');
  expression_to_register(ls);
  check_next(ls, ',');
  expression_to_register(ls);
  if (test_next(ls, ','))
    expression_to_register(ls);
  else {
    luaK_codeABx(fs, OP_LOADK, fs->freereg, luaK_numberK(fs, 1));
    luaK_reserveregs(fs, 1);
  }
  for_body(ls, base, line, 1, true);
}


/* NAME {`,' NAME} IN explist forbody */
static void generic_for (LexState *ls, TString *first) {
  FuncState *fs = ls->fs;
  expdesc e;
  int nvars = 0;
  int base = fs->freereg;
  declare_local(ls, literal_string(ls, "(for generator)"), nvars++);
  declare_local(ls, literal_string(ls, "(for state)"), nvars++);
  declare_local(ls, literal_string(ls, "(for control)"), nvars++);
  declare_local(ls, first, nvars++);
  while (test_next(ls, ','))
    declare_local(ls, check_name(ls), nvars++);
  check_next(ls, TK_IN);
  int line = ls->linenumber;
  adjust_values(ls, 3, expression_list(ls, &e), &e);
  luaK_checkstack(fs, 3);  /* room to call the generator */
  for_body(ls, base, line, nvars - 3, false);
}


/* FOR (numeric | generic) END; the loop block holds the control variables */
static void for_statement (LexState *ls, int line) {
  FuncState *fs = ls->fs;
  BlockCnt loop;
  enter_block(fs, &loop, true);
  luaX_next(ls);
  TString *varname = check_name(ls);
  switch (ls->t.token) {
    case '=':
      numeric_for(ls, varname, line);
      break;
    case ',': case TK_IN:
      generic_for(ls, varname);
      break;
    default:
      luaX_syntaxerror(ls, LUA_QL("=") " or " LUA_QL("in") " expected");
  }
  check_match(ls, TK_END, TK_FOR, line);
  leave_block(fs);
}


/* ---------------------------------------------------------------------
** Statement dispatch
** --------------------------------------------------------------------- */

/* returns true for a statement that must be the last of its block */
static bool statement (LexState *ls) {
  int line = ls->linenumber;
  switch (ls->t.token) {
    case TK_IF:
      if_statement(ls, line);
      return false;
    case TK_WHILE:
      while_statement(ls, line);
      return false;
    case TK_DO:
      do_statement(ls, line);
      return false;
    case TK_FOR:
      for_statement(ls, line);
      return false;
    case TK_REPEAT:
      repeat_statement(ls, line);
      return false;
    case TK_FUNCTION:
      function_statement(ls, line);
      return false;
    case TK_LOCAL:
      luaX_next(ls);
      if (test_next(ls, TK_FUNCTION))
        local_function(ls);
      else
        local_statement(ls);
      return false;
    case TK_RETURN:
      return_statement(ls);
      return true;
    case TK_BREAK:
      luaX_next(ls);
      break_statement(ls);
      return true;
    case TK_CONTINUE:
      luaX_next(ls);
      continue_statement(ls);
      return true;
    default:
      expression_statement(ls);
      return false;
  }
}


/* chunk -> { stat [`;'] }; a statement's temporaries die with it */
static void statement_list (LexState *ls) {
  bool last = false;
  enter_level(ls);
  while (!last && !ends_block(ls->t.token)) {
    last = statement(ls);
    test_next(ls, ';');
    lua_assert(ls->fs->f->maxstacksize >= ls->fs->freereg &&
               ls->fs->freereg >= ls->fs->nactvar);
    ls->fs->freereg = ls->fs->nactvar;
  }
  leave_level(ls);
}


/* ======================================================================
** Entry
** ====================================================================== */

Proto *luaY_parser (lua_State *L, ZIO *z, Mbuffer *buff, const char *name) {
  LexState lexstate;
  FuncState funcstate;
  lexstate.buff = buff;
  luaX_setinput(L, &lexstate, z, luaS_new(L, name));
  open_function(&lexstate, &funcstate);
  funcstate.f->is_vararg = VARARG_ISVARARG;  /* a chunk takes "..." */
  luaX_next(&lexstate);
  statement_list(&lexstate);
  check(&lexstate, TK_EOS);
  close_function(&lexstate);
  lua_assert(funcstate.prev == NULL);
  lua_assert(funcstate.f->nups == 0);
  lua_assert(lexstate.fs == NULL);
  return funcstate.f;
}
