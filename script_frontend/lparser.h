/*
** Parser of the script language: Lua 5.1 with a `continue' statement.
** The code generator (lcode.c) works on expdesc and FuncState, so their
** layout is the one the rest of the Lua core was compiled against.
*/

#ifndef lparser_h
#define lparser_h

#include "llimits.h"
#include "lobject.h"
#include "lzio.h"


/* what an expression is while it is being compiled */
typedef enum {
  VVOID,	/* no value (empty expression list) */
  VNIL,
  VTRUE,
  VFALSE,
  VK,		/* info = index of constant in `k' */
  VKNUM,	/* nval = numerical value */
  VLOCAL,	/* info = local register */
  VUPVAL,       /* info = index of upvalue in `upvalues' */
  VGLOBAL,	/* info = index of table; aux = index of global name in `k' */
  VINDEXED,	/* info = table register; aux = index register (or `k') */
  VJMP,		/* info = instruction pc */
  VRELOCABLE,	/* info = instruction pc */
  VNONRELOC,	/* info = result register */
  VCALL,	/* info = instruction pc */
  VVARARG	/* info = instruction pc */
} expkind;

typedef struct expdesc {
  expkind k;
  union {
    struct { int info, aux; } s;
    lua_Number nval;
  } u;
  int t;  /* jumps to patch with the exit when true */
  int f;  /* jumps to patch with the exit when false */
} expdesc;


/* where a closure's upvalue comes from in the enclosing function */
typedef struct upvaldesc {
  lu_byte k;  /* VLOCAL or VUPVAL */
  lu_byte info;  /* its register or upvalue index */
} upvaldesc;


struct BlockCnt;  /* private to the parser */


/* a function being compiled */
typedef struct FuncState {
  Proto *f;  /* the prototype being filled */
  Table *h;  /* constants already in `k', to reuse them */
  struct FuncState *prev;  /* enclosing function */
  struct LexState *ls;
  struct lua_State *L;
  struct BlockCnt *bl;  /* innermost open block */
  int pc;  /* next instruction's index */
  int lasttarget;   /* pc of the last jump target */
  int jpc;  /* jumps waiting to be pointed at pc */
  int freereg;  /* first free register */
  int nk;  /* constants in `k' */
  int np;  /* prototypes in `p' */
  short nlocvars;  /* entries of `locvars' */
  lu_byte nactvar;  /* active local variables */
  upvaldesc upvalues[LUAI_MAXUPVALUES];
  unsigned short actvar[LUAI_MAXVARS];  /* active locals: `locvars' index */
} FuncState;


LUAI_FUNC Proto *luaY_parser (lua_State *L, ZIO *z, Mbuffer *buff,
                                            const char *name);


#endif
