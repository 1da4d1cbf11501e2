#include "ActrModelReader.h"

#include "ActrAction.h"
#include "ActrBuffer.h"
#include "ActrChunk.h"
#include "ActrChunkType.h"
#include "ActrCondition.h"
#include "ActrDeclarativeModule.h"
#include "ActrGoalModule.h"
#include "ActrModel.h"
#include "ActrProceduralModule.h"
#include "ActrProduction.h"
#include "ActrModelGrammar.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

int actryyparse(ActrModelReader& rd);

namespace {
bool IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHex(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsWordChar(int c) { return IsAlpha(c) || IsDigit(c) || c == '_' || c == '-'; }

struct Keyword {
  const char* word;
  int tok;
};
// matched exactly, after "-" in a word became "_"
const Keyword kKeywords[] = {
    {"p", ActrModelReader::AP_PROD},           {"P", ActrModelReader::AP_PROD},
    {"ISA", ActrModelReader::AP_ISA},          {"isa", ActrModelReader::AP_ISA},
    {"chunk_type", ActrModelReader::AP_CHUNK_TYPE}, {"clear_all", ActrModelReader::AP_CLEAR_ALL},
    {"define_model", ActrModelReader::AP_DEFINE_MODEL}, {"add_dm", ActrModelReader::AP_ADD_DM},
    {"define_chunks", ActrModelReader::AP_DEF_CHUNKS}, {"sgp", ActrModelReader::AP_SGP},
    {"goal_focus", ActrModelReader::AP_GOAL_FOCUS}, {"spp", ActrModelReader::AP_SPP},
    {"defvar", ActrModelReader::AP_DEFVAR},    {"defmethod", ActrModelReader::AP_DEFMETHOD},
    {"defun", ActrModelReader::AP_DEFUN},      {"setf", ActrModelReader::AP_SETF},
};
constexpr int kUndefinedToken = 257;   // the parser's "invalid token"
constexpr size_t kMaxSkipShown = 2000; // characters of skipped code shown in the warning
}  // namespace

// Every report made while a file is read passes here on its way to the previous sink: the
// reports of the operations the reader calls get the file and position, and errors are
// counted for the result of the load.
class ActrModelReader::Sink : public taMsgSink {
 public:
  explicit Sink(ActrModelReader& rd) : rd_(rd), prev_(taMisc::GetMsgSink()) { taMisc::SetMsgSink(this); }
  ~Sink() override { taMisc::SetMsgSink(prev_); }
  void Message(const taMessage& m) override {
    if (rd_.in_report_ || m.level == taMisc::MSG_CONSOLE) {
      prev_->Message(m);
      return;
    }
    if (m.level == taMisc::MSG_ERROR) ++rd_.errors_;
    taMessage d = m;
    d.text = m.text + " -- " + rd_.Where();
    prev_->Message(d);
  }
  int Choice(const taString& text, const std::vector<taString>& labels) override { return prev_->Choice(text, labels); }
  void Busy(bool busy) override { prev_->Busy(busy); }
 private:
  ActrModelReader& rd_;
  taMsgSink* prev_;
};

ActrModelReader::ActrModelReader(ActrModel& model, const taString& fname, std::string text)
    : model_(model), fname_(fname), text_(std::move(text)) {
  pool_.resize(kPool);
  echo_ = model.load_debug > 2;
}

ActrModelReader::~ActrModelReader() { delete sink_; }

int ActrModelReader::Pool(const std::string& s) {
  const int i = pool_next_;
  pool_[i] = taString(s.c_str(), (int)s.size());
  pool_next_ = (pool_next_ + 1) % kPool;
  return i;
}

const taString& ActrModelReader::Str(int i) const {
  static const taString empty;
  return i >= 0 && i < kPool ? pool_[i] : empty;
}

int ActrModelReader::KeywordToken(const std::string& word) {
  if (word.size() > 13) return 0;   // longer than every keyword
  for (const Keyword& k : kKeywords) {
    if (word == k.word) return k.tok;
  }
  return 0;
}

bool ActrModelReader::Parse() {
  sink_ = new Sink(*this);
  extern int actryydebug;
  const int old_debug = actryydebug;
  actryydebug = echo_ ? 1 : 0;
  bool overflow = false;
  state_ = YYRet_Ok;
  while (state_ != YYRet_Exit) {
    const size_t before = pos_;
    const bool eof_before = at_eof_;
    const int rc = actryyparse(*this);
    if (rc == 2) {   // the parser's stack limit
      overflow = true;
      break;
    }
    if (rc == 1 && at_eof_) cut_off_ = true;   // error recovery ran into the end
    // every call reads at least one token; a call that read none at the end stops here
    if (pos_ == before && eof_before) break;
  }
  actryydebug = old_debug;
  delete sink_;
  sink_ = nullptr;
  if (reports_ > kMaxReports)
    taMisc::Error("model file:", fname_, "--", taString(reports_ - kMaxReports), "further errors were not shown");
  return !overflow && !cut_off_;
}

// ---------------------------------------------------------------- characters

int ActrModelReader::Peekc() const { return pos_ < text_.size() ? (unsigned char)text_[pos_] : -1; }

int ActrModelReader::Getc() {
  if (pos_ >= text_.size()) return -1;
  const int c = (unsigned char)text_[pos_++];
  line_text_.push_back((char)c);
  ++col_;
  if (echo_) {
    const bool printable = c >= 32 && c < 127;
    taMisc::Info("C!!: =>" + taMisc::LeadingZeros(line_, 5) + ":\t" +
                 (printable ? taString(std::string(1, (char)c).c_str()) : taString(" <np>")));
  }
  // a line feed, a carriage return with its line feed, or a carriage return alone
  if (c == '\n' || (c == '\r' && Peekc() != '\n')) {
    ++line_;
    col_ = 0;
    line_text_.clear();
    line_start_ = pos_;
  }
  return c;
}

void ActrModelReader::unGetc(int c) {
  if (pos_ == 0 || c < 0) return;
  --pos_;
  if (col_ > 0) --col_;
  if (!line_text_.empty()) line_text_.pop_back();
}

int ActrModelReader::skipwhite() {
  int c;
  while ((c = Getc()) == ' ' || c == '\t' || c == '\r' || c == '\n') {}
  return c;
}

int ActrModelReader::skipwhite_peek() {
  int c;
  while ((c = Peekc()) == ' ' || c == '\t' || c == '\r' || c == '\n') Getc();
  return c;
}

int ActrModelReader::skipwhite_nocr() {
  int c;
  while ((c = Peekc()) == ' ' || c == '\t') Getc();
  return c;
}

int ActrModelReader::skipline() {
  tok_.clear();
  int prev = -1;
  for (;;) {
    const int c = Getc();
    if (c == -1) return c;
    if ((c == '\n' || c == '\r') && prev != '\\') {
      if (c == '\r' && Peekc() == '\n') Getc();
      return c;
    }
    tok_.push_back((char)c);
    prev = c;
  }
}

int ActrModelReader::readword(int first) {
  tok_.clear();
  tok_.push_back(first == '-' ? '_' : (char)first);
  while (IsWordChar(Peekc())) {
    const int c = Getc();
    tok_.push_back(c == '-' ? '_' : (char)c);
  }
  const int end = Peekc();
  if (end == '\n' || end == '\r') Getc();   // a line end that ends the word goes with it
  return end;
}

int ActrModelReader::skip_till_rp(int depth, bool warn) {
  tok_.clear();
  int c = skipwhite();
  const std::string line_then = line_text_;
  if (c != -1) {
    tok_.push_back((char)c);
    // nesting counted, never recursed: a hostile depth costs nothing
    while ((c = Peekc()) != -1) {
      if (c == ')' && depth < 1) break;
      Getc();
      tok_.push_back((char)c);
      if (c == '(') ++depth;
      else if (c == ')') --depth;
    }
  }
  // a form still open at the end of the text: the file was cut off
  if (c == -1) cut_off_ = true;
  if (!warn) return c;
  taString shown(tok_.size() > kMaxSkipShown ? (tok_.substr(0, kMaxSkipShown) + " ...").c_str() : tok_.c_str());
  model_.TestWarning_impl(true, "Skip", "skipping over lisp code that cannot be imported:\n", line_then.c_str(),
                          shown);
  return c;
}

// the expression quoted whole, with the production it is in and that production's first line
void ActrModelReader::BangSkipped(const std::string& expr) const {
  auto cut = [](std::string t) {
    for (char& ch : t)
      if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    return t.size() > kMaxLineShown ? t.substr(0, kMaxLineShown) + " ..." : t;
  };
  std::string where;
  if (cur_prod_) {
    const size_t e = std::min(text_.find_first_of("\r\n", prod_line_start_), text_.size());
    where = " in production \"" + cur_prod_->name.str() + "\", whose first line is \"" +
            cut(text_.substr(prod_line_start_, e - prod_line_start_)) + "\"";
  }
  model_.TestWarning_impl(true, "Skip", "skipping over lisp code that cannot be imported: the !" + bang_name_ +
                          "! expression \"" + cut(expr) + "\"" + where);
}

// ---------------------------------------------------------------- tokens

int ActrModelReader::Lex(ActrYYVal& val) {
  val.str = -1;
  val.num = 0.0;
  val.ptr = nullptr;
  tok_line_ = line_;
  tok_col_ = col_;
  tok_pos_ = pos_;
  for (;;) {
    const int c = skipwhite();
    if (c == -1) {
      state_ = YYRet_Exit;
      at_eof_ = true;
      tok_real_col_ = col_;
      return 0;
    }
    tok_real_col_ = col_;
    if (c == ';') {
      skipline();
      tok_line_ = line_;
      tok_col_ = col_;
      tok_pos_ = pos_;
      continue;
    }
    if (bang_) {
      bang_ = false;
      if (c == '(' || c == '=') {
        skip_till_rp(c == '(' ? 0 : -1, false);
        const std::string expr = tok_;
        Getc();   // the closing parenthesis
        BangSkipped(c == '(' ? "(" + expr + ")" : std::string(1, char(c)) + expr);
        val.str = Pool(expr);
        return AP_BANG_EXPR;
      }
    }
    if (c == '.' || IsDigit(c)) {
      tok_.assign(1, (char)c);
      for (int n = Peekc(); n == '.' || IsHex(n) || n == 'x' || n == 'X' || n == '-'; n = Peekc())
        tok_.push_back((char)Getc());
      errno = 0;
      double v = std::strtod(tok_.c_str(), nullptr);
      if (errno == ERANGE && std::isinf(v)) {
        ParseErr(("number out of range: " + tok_ + " -- read as 0").c_str());
        v = 0.0;
      }
      val.num = v;
      return AP_NUMBER;
    }
    if (c == '"') {
      tok_.clear();
      for (int s = Getc(); s != -1 && s != '"'; s = Getc()) {
        if (s != '\\') {
          tok_.push_back((char)s);
          continue;
        }
        const int e = Getc();
        switch (e) {
          case -1: break;
          case '"': tok_.push_back('"'); break;
          case '\'': tok_.push_back('\''); break;
          case '0': tok_.push_back('0'); break;
          case '?': tok_.push_back('?'); break;
          case '\\': tok_.push_back('\\'); break;
          case 'b': tok_.push_back('\b'); break;
          case 'f': tok_.push_back('\f'); break;
          case 'n': tok_.push_back('\n'); break;
          case 'r': tok_.push_back('\r'); break;
          case 't': tok_.push_back('\t'); break;
          case 'v': tok_.push_back('\v'); break;
          case '\n': break;   // the lines are joined
          case '\r':
            if (Peekc() == '\n') Getc();
            break;
          default: tok_.push_back(' ');
        }
        if (e == -1) break;
      }
      val.str = Pool(tok_);
      return AP_STRING;
    }
    if (IsAlpha(c) || c == '_') {
      readword(c);
      const int kw = KeywordToken(tok_);
      if (!kw) {
        val.str = Pool(tok_);
        return AP_NAME;
      }
      if (kw >= AP_DEFVAR) skip_till_rp(0);
      return kw;
    }
    // a NUL byte would read as the end of the text
    return c == 0 ? kUndefinedToken : c;
  }
}

// ---------------------------------------------------------------- reports

taString ActrModelReader::Where() const {
  return "file: " + fname_ + " line: " + taString(tok_line_) + " column: " + taString(tok_real_col_);
}

void ActrModelReader::ParseErr(const char* msg) {
  const taString m(msg);
  const bool warning = m.startsWith("Warning:");
  if (!warning) ++errors_;
  // a hostile file can hold an error per byte: the first ones are shown, the rest counted
  if (++reports_ > kMaxReports) return;
  const size_t from = line_text_.size() > kMaxLineShown ? line_text_.size() - kMaxLineShown : 0;
  std::string shown = line_text_.substr(from);
  for (char& ch : shown) {
    if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
  }
  int caret = tok_col_ + 1;
  if (from > 0) {
    shown = "..." + shown;
    caret = std::max(0, caret - (int)from + 3);
  }
  taString out = m + " line: " + taString(tok_line_) + ": column: " + taString(tok_real_col_) + " file: " + fname_ +
                 "\n" + taString(shown.c_str());
  if (m.startsWith("syntax error")) out += "\n" + taString(std::string((size_t)caret, ' ').c_str()) + "^";
  in_report_ = true;
  if (taMisc::err_cancel) taMisc::Info(out);
  else taMisc::Error(out);
  in_report_ = false;
}

void ActrModelReader::SyntaxError(const char* msg) {
  // an error met at the end of the text leaves a form unfinished: the file was cut off
  if (at_eof_) cut_off_ = true;
  ParseErr(msg);
}

// ---------------------------------------------------------------- actions

void ActrModelReader::ResetParse() {
  cur_type_ = nullptr;
  cur_chunk_ = nullptr;
  cur_prod_ = nullptr;
  bang_ = false;
}

void ActrModelReader::DefineModel(int nm) {
  model_.name = Str(nm);
  model_.SigEmitUpdated();
}

void ActrModelReader::GoalFocus(int nm) {
  const taString& name = Str(nm);
  auto it = init_chunks_.find(name.str());
  if (it == init_chunks_.end()) {
    taMisc::Error("goal-focus cannot find declarative init chunk:", name);
    return;
  }
  ActrGoalModule* gm = model_.GoalModule();
  if (!gm) return;
  // one initial goal: a later goal-focus replaces an earlier one
  gm->init_chunk.Reset();
  ActrChunk* g = gm->init_chunk.New(1);
  g->CopyFrom(it->second);
  g->name = name;
}

void ActrModelReader::SgpText(int nm, int txt) { model_.SetParam(Str(nm), Variant(Str(txt))); }
void ActrModelReader::SgpNum(int nm, double v) { model_.SetParam(Str(nm), Variant(v)); }
void ActrModelReader::SgpNum2(int nm, double v1, double v2) { model_.SetParam(Str(nm), Variant(v1), Variant(v2)); }

void ActrModelReader::FindMakeProd(int nm, bool pstar, int desc) {
  ActrProceduralModule* pm = model_.ProceduralModule();
  if (!pm) return;
  const taString& name = Str(nm);
  ActrProduction*& p = prods_[name.str()];
  if (!p) {
    p = pm->productions.New(1);
    p->name = name;
  }
  cur_prod_ = p;
  prod_line_start_ = line_start_;
  cur_cond_ = nullptr;
  cur_act_ = nullptr;
  further_conds_.clear();
  if (pstar) p->SetProdFlag(ActrProduction::PSTAR);
  if (desc >= 0) p->desc = Str(desc);
}

void ActrModelReader::SppParam(int nm, double v) {
  if (cur_prod_) cur_prod_->SetParam(Str(nm), (float)v);
}

ActrChunkType* ActrModelReader::FindType(const taString& nm) {
  auto it = types_.find(nm.str());
  if (it != types_.end()) return it->second;
  return model_.FindChunkType(nm);   // system types, and the report of a missing one
}

void ActrModelReader::ChunkTypeName(int nm) {
  const taString& name = Str(nm);
  ActrChunkType*& ct = types_[name.str()];
  if (!ct) {
    bool made = false;
    ct = model_.chunk_types.FindMakeNameType(name, nullptr, made);
  }
  cur_type_ = ct;
}

void ActrModelReader::ChunkTypeSlot(int nm) {
  if (!cur_type_) return;
  bool made = false;
  cur_type_->slots.FindMakeNameType(Str(nm), nullptr, made);
}

void ActrModelReader::ChunkName(int nm, bool init_chunk) {
  const taString& name = Str(nm);
  ActrChunk_List* list = nullptr;
  std::unordered_map<std::string, ActrChunk*>* by_name = init_chunk ? &init_chunks_ : &chunks_;
  if (init_chunk) {
    ActrDeclarativeModule* dm = model_.DeclarativeModule();
    if (dm) list = &dm->init_chunks;
  } else {
    list = &model_.chunks;
  }
  cur_chunk_ = nullptr;
  if (!list) return;
  ActrChunk*& ck = (*by_name)[name.str()];
  if (!ck) {
    ck = list->New(1);
    ck->name = name;
  }
  cur_chunk_ = ck;
}

void ActrModelReader::ChunkType(int nm) {
  ActrChunkType* ct = FindType(Str(nm));
  if (ct && cur_chunk_) cur_chunk_->SetChunkType(ct);
}

void* ActrModelReader::ChunkSlot(int nm) { return cur_chunk_ ? cur_chunk_->FindSlot(Str(nm)) : nullptr; }

void ActrModelReader::ChunkValText(void* slot, int txt) {
  if (slot) static_cast<ActrSlot*>(slot)->val = Str(txt);
}

void ActrModelReader::ChunkValNum(void* slot, double v) {
  if (slot) static_cast<ActrSlot*>(slot)->val = taString::format("%lg", v);
}

int ActrModelReader::VarText(int nm) { return Pool(("=" + Str(nm)).str()); }
int ActrModelReader::NumText(double v) { return Pool(taString::format("%lg", v).str()); }

void ActrModelReader::NewCond(int buf_nm, bool query) {
  cur_cond_ = nullptr;
  further_conds_.clear();
  if (!cur_prod_) return;
  ActrCondition* c = cur_prod_->conds.New(1);
  c->cond_src = query ? ActrCondition::BUFFER_QUERY : ActrCondition::BUFFER_EQ;
  c->src = model_.buffers.FindName(Str(buf_nm));
  c->UpdateAfterEdit_NoGui();
  cur_cond_ = c;
}

void ActrModelReader::CondType(int nm) {
  ActrChunkType* ct = FindType(Str(nm));
  if (ct && cur_cond_) cur_cond_->cmp_chunk.SetChunkType(ct);
}

void* ActrModelReader::CondSlot(int nm) {
  const taString& name = Str(nm);
  if (name == "buffer") {
    ParseErr("Warning: use of 'buffer' state query in =buffer (BUFFER_EQ) tests not supported");
    return nullptr;
  }
  return cur_cond_ ? cur_cond_->cmp_chunk.FindSlot(name) : nullptr;
}

// a condition may test a slot once: a second test of the slot goes into a further
// condition on the same buffer (the production reads the buffer once for both)
ActrCondition* ActrModelReader::FurtherCond(ActrSlot* slot) {
  for (ActrCondition* c : further_conds_) {
    ActrSlot* s = c->cmp_chunk.slots.FindName(slot->name);
    if (s && s->val.empty()) return c;
  }
  ActrCondition* c = cur_prod_->conds.New(1);
  c->cond_src = ActrCondition::BUFFER_EQ;
  c->src = cur_cond_->src.ptr();
  c->UpdateAfterEdit_NoGui();
  if (cur_cond_->cmp_chunk.chunk_type.ptr()) c->cmp_chunk.SetChunkType(cur_cond_->cmp_chunk.chunk_type.ptr());
  further_conds_.push_back(c);
  return c;
}

void ActrModelReader::CondVal(void* slot, int val, int rel, bool neg) {
  if (!slot || !cur_cond_ || !cur_prod_) return;
  ActrSlot* sl = static_cast<ActrSlot*>(slot);
  const taString v = neg ? Str(val) + "-" : Str(val);
  ActrCondition* c = cur_cond_;
  if (sl->val.nonempty()) {
    c = FurtherCond(sl);
    sl = c->cmp_chunk.slots.FindName(sl->name);
    if (!sl) return;
  }
  c->SetVal(sl, v, (Relation::Relations)rel);
}

void ActrModelReader::QueryVal(int query, int val, bool neg, bool var) {
  if (!cur_cond_) return;
  taString v = Str(val);
  if (var) {
    ParseErr("Warning: use of variable expression (=varname) query tests not supported");
    v = "=" + v;
  }
  cur_cond_->SetQuery(Str(query), v, neg);
}

void ActrModelReader::CondBang(int nm) {
  bang_name_ = Str(nm).str();
  ParseErr(("Warning: use of !" + Str(nm) + "! expression not supported for conditions").chars());
  bang_ = true;
}

void ActrModelReader::NewAct(int buf_nm, int act_type) {
  cur_act_ = nullptr;
  if (!cur_prod_) return;
  ActrAction* a = cur_prod_->acts.New(1);
  a->dest = model_.buffers.FindName(Str(buf_nm));
  a->action = (ActrAction::ActType)act_type;
  a->UpdateAfterEdit_NoGui();
  cur_act_ = a;
}

void ActrModelReader::ActBang(int nm) {
  bang_ = true;
  bang_name_ = Str(nm).str();
  cur_act_ = nullptr;
  if (!cur_prod_) return;
  ActrAction* a = cur_prod_->acts.New(1);
  a->SetBangAction(Str(nm));
  // nothing of a file is run: an action that is not an output or a stop stays off
  if (a->action != ActrAction::OUTPUT && a->action != ActrAction::STOP) a->SetActionFlag(ActrAction::OFF);
  a->UpdateAfterEdit_NoGui();
  cur_act_ = a;
}

void ActrModelReader::ActBangExpr(int txt) {
  if (cur_act_) cur_act_->val += Str(txt);
}

void ActrModelReader::ActType(int nm) {
  ActrChunkType* ct = FindType(Str(nm));
  if (ct && cur_act_) cur_act_->chunk.SetChunkType(ct);
}

void* ActrModelReader::ActSlot(int nm) {
  if (!cur_act_) {
    ParseErr(("slot value outside an action: " + Str(nm)).chars());
    return nullptr;
  }
  return cur_act_->chunk.FindSlot(Str(nm));
}

void ActrModelReader::ActVal(void* slot, int val, int rel, bool neg) {
  if (!slot) return;
  static_cast<ActrSlot*>(slot)->SetVal(neg ? Str(val) + "-" : Str(val), (Relation::Relations)rel);
}

void ActrModelReader::ActParam(int nm) {
  if (cur_act_) cur_act_->params = Str(nm);
}

void ActrModelReader::ActParamVal(int val) {
  if (cur_act_) cur_act_->params += " " + Str(val);
}
