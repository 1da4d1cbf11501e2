#pragma once
// ActrModelReader: reads one ACT-R model file into a model. It holds all the state of one
// read (the text, the position, the objects under construction), so any number of files
// can be read at once and nothing one read does reaches another. The lexer works over the
// whole text held in memory; the grammar (ActrModelGrammar.y) calls back into it, one
// top-level form per parser call.
//
// Model files are untrusted: nothing in them is evaluated (Lisp forms and the expressions
// after !name! are skipped with a warning), the lexer is safe on any byte, nesting is
// counted and never recursed, and every report made while reading -- the reader's own and
// those of the operations it calls -- names the file, line and column.

#include "taString.h"
#include "Relation.h"

#include <string>
#include <unordered_map>
#include <vector>

class ActrModel;
class ActrChunk;
class ActrChunkType;
class ActrSlot;
class ActrProduction;
class ActrCondition;
class ActrAction;
struct ActrYYVal;

class ActrModelReader {
 public:
  // the parse result states
  enum YYRet { YYRet_Exit = 0, YYRet_Ok = 1, YYRet_NoSrc = -2, YYRet_Err = -3, YYRet_Blank = -4, YYRet_Parse = -5 };
  // token numbers of the grammar
  enum Token {
    AP_CHUNK_TYPE = 258, AP_PROD, AP_ISA, AP_CLEAR_ALL, AP_DEFINE_MODEL, AP_ADD_DM, AP_DEF_CHUNKS, AP_SGP,
    AP_GOAL_FOCUS, AP_SPP, AP_NUMBER, AP_NAME, AP_STRING, AP_BANG_EXPR, AP_DEFVAR, AP_DEFMETHOD, AP_DEFUN, AP_SETF,
  };

  ActrModelReader(ActrModel& model, const taString& fname, std::string text);
  ~ActrModelReader();
  ActrModelReader(const ActrModelReader&) = delete;
  ActrModelReader& operator=(const ActrModelReader&) = delete;

  // reads the whole text; true when it was read to its end (no form cut off by the end of
  // the file, no parser overflow), whatever errors were met on the way
  bool Parse();
  int errors() const { return errors_; }   // errors reported while reading

  // --- lexer
  int Lex(ActrYYVal& val);
  int Getc();
  int Peekc() const;
  void unGetc(int c);
  int skipwhite();
  int skipwhite_peek();
  int skipwhite_nocr();
  int skipline();
  int readword(int first);
  int skip_till_rp(int depth, bool warn = true);   // warn: say what was skipped
  void BangSkipped(const std::string& expr) const;
  static int KeywordToken(const std::string& word);   // 0 when not a keyword

  // --- reports
  void ParseErr(const char* msg);
  void SyntaxError(const char* msg);   // the parser's reports
  // the position of the current token, for reports made while reading
  taString Where() const;

  // --- the parser's actions
  void ResetParse();
  void SetState(int s) { state_ = s; }
  void ClearBang() { bang_ = false; }
  void DefineModel(int nm);
  void GoalFocus(int nm);
  void SgpText(int nm, int txt);
  void SgpNum(int nm, double v);
  void SgpNum2(int nm, double v1, double v2);
  void FindMakeProd(int nm, bool pstar, int desc);
  void SppParam(int nm, double v);
  void ChunkTypeName(int nm);
  void ChunkTypeSlot(int nm);
  void ChunkName(int nm, bool init_chunk);
  void ChunkType(int nm);
  void* ChunkSlot(int nm);
  void ChunkValText(void* slot, int txt);
  void ChunkValNum(void* slot, double v);
  void NewCond(int buf_nm, bool query);
  void CondType(int nm);
  void* CondSlot(int nm);
  void CondVal(void* slot, int val, int rel, bool neg);
  void QueryVal(int query, int val, bool neg, bool var);
  void CondBang(int nm);
  void NewAct(int buf_nm, int act_type);
  void ActBang(int nm);
  void ActBangExpr(int txt);
  void ActType(int nm);
  void* ActSlot(int nm);
  void ActVal(void* slot, int val, int rel, bool neg);
  void ActParam(int nm);
  void ActParamVal(int val);
  int VarText(int nm);         // "=" and the name
  int NumText(double v);       // the number written with %lg

  const taString& Str(int i) const;

  static constexpr size_t kMaxLineShown = 300;   // characters of a line shown in a report
  static constexpr int kMaxReports = 100;         // reports shown per file; the rest are counted

 private:
  class Sink;
  int Pool(const std::string& s);
  ActrCondition* FurtherCond(ActrSlot* slot);
  ActrChunkType* FindType(const taString& nm);

  ActrModel& model_;
  taString fname_;
  std::string text_;
  size_t pos_ = 0;
  int line_ = 1;
  int col_ = 0;
  size_t line_start_ = 0;
  std::string line_text_;
  int tok_line_ = 1, tok_col_ = 0, tok_real_col_ = 0;
  size_t tok_pos_ = 0;
  std::string tok_;             // token text buffer
  bool bang_ = false;
  std::string bang_name_;        // the !name! whose expression is read next
  size_t prod_line_start_ = 0;   // where the line of the current production's start begins
  bool at_eof_ = false;
  bool cut_off_ = false;        // an error at the end of the text: a form was not finished
  int state_ = YYRet_Ok;
  int errors_ = 0;
  int reports_ = 0;
  bool echo_ = false;           // load_debug above 2: every character and the parser trace
  bool in_report_ = false;

  // texts of semantic values: a ring, since a value lives only until its rule is reduced
  // (the grammar keeps the parser stack shallow)
  static constexpr int kPool = 4096;
  std::vector<taString> pool_;
  int pool_next_ = 0;

  // under construction
  ActrChunkType* cur_type_ = nullptr;
  ActrChunk* cur_chunk_ = nullptr;
  ActrProduction* cur_prod_ = nullptr;
  ActrCondition* cur_cond_ = nullptr;
  ActrAction* cur_act_ = nullptr;
  std::vector<ActrCondition*> further_conds_;   // further conditions on cur_cond_'s buffer

  // names found through hashes, the lists keeping their order
  std::unordered_map<std::string, ActrChunk*> init_chunks_;
  std::unordered_map<std::string, ActrChunk*> chunks_;
  std::unordered_map<std::string, ActrProduction*> prods_;
  std::unordered_map<std::string, ActrChunkType*> types_;

  Sink* sink_ = nullptr;
};
