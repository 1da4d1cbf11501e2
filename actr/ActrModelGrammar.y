/* The grammar of ACT-R model files. Each call of the parser reads one top-level form (or
   recovers from one error) and returns; the reader calls it until the text is done. The
   semantic actions call the reader, which builds the model through its ordinary
   operations. Semantic values are plain data: texts are indices into the reader's pool. */

%code requires {
class ActrModelReader;
struct ActrYYVal {
  int str;      /* a text of the reader's pool, -1 = none */
  double num;   /* a number */
  void* ptr;    /* a slot or a chunk made by a rule */
};
}

%code {
#include "ActrModelReader.h"
static int actryylex(ActrYYVal* lval, ActrModelReader& rd) { return rd.Lex(*lval); }
static void actryyerror(ActrModelReader& rd, const char* msg) { rd.SyntaxError(msg); }
}

%define api.prefix {actryy}
%define api.pure full
%define api.value.type {struct ActrYYVal}
%define parse.error verbose
%define parse.trace
%parse-param {ActrModelReader& rd}
%lex-param {ActrModelReader& rd}

%token END 0 "$end"
%token AP_CHUNK_TYPE 258
%token AP_PROD 259
%token AP_ISA 260
%token AP_CLEAR_ALL 261
%token AP_DEFINE_MODEL 262
%token AP_ADD_DM 263
%token AP_DEF_CHUNKS 264
%token AP_SGP 265
%token AP_GOAL_FOCUS 266
%token AP_SPP 267
%token AP_NUMBER 268
%token AP_NAME 269
%token AP_STRING 270
%token AP_BANG_EXPR 271
%token AP_DEFVAR 272
%token AP_DEFMETHOD 273
%token AP_DEFUN 274
%token AP_SETF 275

%start list

%%

list
  : %empty                { rd.ResetParse(); }
  | list clear_all        { rd.ResetParse(); YYACCEPT; }
  | list define_model     { rd.ResetParse(); YYACCEPT; }
  | list sgp              { rd.ResetParse(); YYACCEPT; }
  | list chunktype        { rd.ResetParse(); YYACCEPT; }
  | list add_dm           { rd.ResetParse(); YYACCEPT; }
  | list def_chunks       { rd.ResetParse(); YYACCEPT; }
  | list prod             { rd.ResetParse(); YYACCEPT; }
  | list goal_focus       { rd.ResetParse(); YYACCEPT; }
  | list spp_expr         { rd.ResetParse(); YYACCEPT; }
  | list def_ignore       { rd.ResetParse(); YYACCEPT; }
  | list ')'              { rd.ResetParse(); YYACCEPT; }
  | list error            { rd.ResetParse(); rd.SetState(-2); YYACCEPT; }
  ;

clear_all : '(' AP_CLEAR_ALL ')' ;
define_model : '(' AP_DEFINE_MODEL AP_NAME { rd.DefineModel($3.str); } ;
def_ignore
  : '(' AP_DEFVAR
  | '(' AP_DEFMETHOD
  | '(' AP_DEFUN
  | '(' AP_SETF
  ;
goal_focus : '(' AP_GOAL_FOCUS AP_NAME ')' { rd.GoalFocus($3.str); } ;

sgp : '(' AP_SGP sgp_params ')' ;
sgp_params : sgp_param | sgp_params sgp_param ;
sgp_param
  : sgp_param_nm AP_NAME                  { rd.SgpText($1.str, $2.str); }
  | sgp_param_nm apnum                    { rd.SgpNum($1.str, $2.num); }
  | sgp_param_nm '(' apnum apnum ')'      { rd.SgpNum2($1.str, $3.num, $4.num); }
  ;
sgp_param_nm : ':' AP_NAME { $$ = $2; } ;
spp_expr : '(' AP_SPP spp_prod ':' AP_NAME apnum ')' { rd.SppParam($5.str, $6.num); } ;
spp_prod : AP_NAME { rd.FindMakeProd($1.str, false, -1); } ;
apnum
  : AP_NUMBER             { $$ = $1; }
  | '-' AP_NUMBER         { $$ = $2; $$.num = -$2.num; }
  ;

chunktype : chunktype_nm slots ')' ;
chunktype_nm : '(' AP_CHUNK_TYPE AP_NAME { rd.ChunkTypeName($3.str); } ;
slots : slot | slots slot ;
slot : AP_NAME { rd.ChunkTypeSlot($1.str); } ;

add_dm : '(' AP_ADD_DM dm_items ')' ;
dm_items : dm_item | dm_items dm_item | dm_items error ;
dm_item
  : dm_item_nm dm_item_typ ')'
  | dm_item_nm dm_item_typ chunk_vals ')'
  ;
dm_item_nm : '(' AP_NAME { rd.ChunkName($2.str, true); } ;
dm_item_typ : AP_ISA AP_NAME { rd.ChunkType($2.str); } ;
chunk_vals : chunk_val | chunk_vals chunk_val ;
chunk_val
  : chunk_slot AP_NAME    { rd.ChunkValText($1.ptr, $2.str); }
  | chunk_slot apnum      { rd.ChunkValNum($1.ptr, $2.num); }
  ;
chunk_slot : AP_NAME { $$.ptr = rd.ChunkSlot($1.str); } ;
def_chunks : '(' AP_DEF_CHUNKS dc_items ')' ;
dc_items : dc_item | dc_items dc_item | dc_items error ;
dc_item
  : dc_item_nm dm_item_typ ')'
  | dc_item_nm dm_item_typ chunk_vals ')'
  ;
dc_item_nm : '(' AP_NAME { rd.ChunkName($2.str, false); } ;

prod : prod_name prod_lhs '=' '=' '>' prod_rhs ')' ;
prod_name
  : '(' AP_PROD AP_NAME                   { rd.FindMakeProd($3.str, false, -1); }
  | '(' AP_PROD '*' AP_NAME               { rd.FindMakeProd($4.str, true, -1); }
  | '(' AP_PROD AP_NAME AP_STRING         { rd.FindMakeProd($3.str, false, $4.str); }
  | '(' AP_PROD '*' AP_NAME AP_STRING     { rd.FindMakeProd($4.str, true, $5.str); }
  ;
prod_lhs : prod_cond | prod_lhs prod_cond | prod_lhs error ;
prod_cond
  : prod_cond_name prod_cond_vals
  | prod_cond_name prod_cond_type
  | prod_cond_name prod_cond_type prod_cond_vals
  | prod_query_name
  | prod_query_name prod_query_vals
  | prod_cond_bang                        { rd.ClearBang(); }
  | prod_cond_bang bang_expr              { rd.ClearBang(); }
  ;
prod_cond_name : '=' AP_NAME '>' { rd.NewCond($2.str, false); } ;
prod_cond_type : AP_ISA AP_NAME { rd.CondType($2.str); } ;
prod_cond_vals : prod_cond_val | prod_cond_vals prod_cond_val ;
prod_cond_val
  : cond_slot slot_val                    { rd.CondVal($1.ptr, $2.str, 0, false); }
  | '-' cond_slot slot_val                { rd.CondVal($2.ptr, $3.str, 0, true); }
  | '>' cond_slot slot_val                { rd.CondVal($2.ptr, $3.str, 3, false); }
  | '<' cond_slot slot_val                { rd.CondVal($2.ptr, $3.str, 2, false); }
  | '>' '=' cond_slot slot_val            { rd.CondVal($3.ptr, $4.str, 5, false); }
  | '<' '=' cond_slot slot_val            { rd.CondVal($3.ptr, $4.str, 4, false); }
  ;
cond_slot : AP_NAME { $$.ptr = rd.CondSlot($1.str); } ;
slot_val
  : AP_NAME               { $$ = $1; }
  | '=' AP_NAME           { $$.str = rd.VarText($2.str); }
  | apnum                 { $$.str = rd.NumText($1.num); }
  ;
prod_query_name : '?' AP_NAME '>' { rd.NewCond($2.str, true); } ;
prod_query_vals : prod_query_val | prod_query_vals prod_query_val ;
prod_query_val
  : query_first AP_NAME                   { rd.QueryVal($1.str, $2.str, false, false); }
  | '-' query_first AP_NAME               { rd.QueryVal($2.str, $3.str, true, false); }
  | query_first '=' AP_NAME               { rd.QueryVal($1.str, $3.str, false, true); }
  | '-' query_first '=' AP_NAME           { rd.QueryVal($2.str, $4.str, true, true); }
  ;
query_first : AP_NAME { $$ = $1; } ;
prod_cond_bang : '!' AP_NAME '!' { rd.CondBang($2.str); } ;

/* The right-hand side is read as a flat sequence of action heads, types and values (each
   applying to the action last begun), so that a clear such as -goal> can follow an action
   with values: as nested rules, "-" after a value would always be taken as a negated
   value and the clear refused as a syntax error. */
prod_rhs : prod_act | prod_rhs prod_act | prod_rhs error ;
prod_act
  : prod_act_name
  | prod_act_type
  | prod_act_val
  | prod_act_bang                         { rd.ClearBang(); }
  | prod_act_bang bang_expr               { rd.ActBangExpr($2.str); rd.ClearBang(); }
  ;
prod_act_name
  : '=' AP_NAME '>'       { rd.NewAct($2.str, 0); }
  | '+' AP_NAME '>'       { rd.NewAct($2.str, 2); }
  | '-' AP_NAME '>'       { rd.NewAct($2.str, 4); }
  ;
prod_act_bang : '!' AP_NAME '!' { rd.ActBang($2.str); } ;
prod_act_type : AP_ISA AP_NAME { rd.ActType($2.str); } ;
prod_act_val
  : act_slot slot_val                     { rd.ActVal($1.ptr, $2.str, 0, false); }
  | '-' act_slot slot_val                 { rd.ActVal($2.ptr, $3.str, 0, true); }
  | '>' act_slot slot_val                 { rd.ActVal($2.ptr, $3.str, 3, false); }
  | '<' act_slot slot_val                 { rd.ActVal($2.ptr, $3.str, 2, false); }
  | '>' '=' act_slot slot_val             { rd.ActVal($3.ptr, $4.str, 5, false); }
  | '<' '=' act_slot slot_val             { rd.ActVal($3.ptr, $4.str, 4, false); }
  | act_param slot_val                    { rd.ActParamVal($2.str); }
  ;
act_slot : AP_NAME { $$.ptr = rd.ActSlot($1.str); } ;
act_param : ':' AP_NAME { rd.ActParam($2.str); } ;
bang_expr : AP_BANG_EXPR { $$ = $1; } ;

%%
