#pragma once
// taMisc: the toolkit's global settings and its report calls. Reports go to the installed
// message sink (stderr in batch, dialogs in the GUI, a capturing sink in tests); every call is
// safe from worker threads. Pieces of a message are joined by single spaces, empty pieces
// left out.

#include "taString.h"
#include "taVersion.h"

#include <iosfwd>
#include <vector>

class taMsgSink;
class TypeDef;
class taBase;
class DumpFileCvt;
class DumpFileCvtList;
class ViewColor_List;
class NamedURL;
class MemberDef;

class taMisc {
 public:
  enum MsgLevel { MSG_INFO = 0, MSG_WARNING = 1, MSG_ERROR = 2, MSG_CONSOLE = 3 };
  enum ReadTagStatus { TAG_GOT = 0, TAG_END = 1, TAG_NONE = 2, TAG_EOF = 3 };

  // --- identity and run mode
  static taString app_name;          // set by the launcher
  static taString app_prefs_key;     // key of the user's preferences
  static taString app_dir;           // the application folder (shared data: data/atlases ...)
  static taString user_dir;          // the user's own folder for the same kinds of data
  static taString version;           // version text
  static taVersion version_bin;      // parsed version
  static taString svn_rev;
  static taString default_app_install_folder_name;
  static taString web_home;
  static taString web_help_wiki;
  static taString web_help_general;
  static NamedURL wiki1_url;         // the application's wiki (defined in korvex/app)
  static NamedURL wiki2_url;         // a second wiki, e.g. a textbook's
  static ViewColor_List* view_colors;  // colours of object kinds; made at start-up
  static bool use_plugins;
  static bool gui_active;            // a GUI runs
  static bool gui_no_win;            // a GUI runs without windows
  static bool interactive;           // a user may answer prompts
  static bool server_active;
  static bool in_dev_exe;

  // --- load and copy state
  static bool is_loading;
  static bool is_saving;
  static bool is_duplicating;
  static bool is_undo_loading;
  static bool is_undo_saving;
  static bool undo;                  // undo diagnostics
  static int undo_depth;             // the most undo steps a project keeps
  static int undo_mem_mb;            // the most memory (MB) a project's undo steps take
  static taVersion loading_version;  // version of the file being loaded
  static int no_auto_expand;
  static int dmem_nprocs;
  static int dmem_proc;
  static int indent;                 // indentation of dump output
  static bool err_cancel;            // the user cancelled further error messages

  // --- preferences that the core reads
  static int thread_defaults_n_threads;   // 0 = the machine's cores

  // --- memory: a size that a file or a script asks for is checked before it is made, so
  // that a hostile size is refused with a report instead of ending the process
  static int max_alloc_mb;                // the most one object may take; 0 = the machine's memory
  static bool FitsInMemory(double bytes);
  static taString MemText(double bytes);   // "12 MB" (rounded up), for the reports of a refusal

  // --- messages
  static void Error(const taString& a, const taString& b = "", const taString& c = "",
                    const taString& d = "", const taString& e = "", const taString& f = "",
                    const taString& g = "", const taString& h = "", const taString& i = "");
  static void Warning(const taString& a, const taString& b = "", const taString& c = "",
                      const taString& d = "", const taString& e = "", const taString& f = "",
                      const taString& g = "", const taString& h = "", const taString& i = "");
  static void Info(const taString& a, const taString& b = "", const taString& c = "",
                   const taString& d = "", const taString& e = "", const taString& f = "",
                   const taString& g = "", const taString& h = "", const taString& i = "");
  static void ConsoleOutput(const taString& line);
  // a yes/no question; without a user, the sink's default answer
  static bool Confirm(const taString& question);
  // a question with up to nine buttons; returns the chosen index (0 = first)
  static int Choice(const taString& text, const taString& a = "", const taString& b = "",
                    const taString& c = "", const taString& d = "", const taString& e = "",
                    const taString& f = "", const taString& g = "", const taString& h = "",
                    const taString& i = "");
  static void Busy(bool busy = true);
  static int busy_count();
  // clears rval and reports (unless quiet) when test holds; returns test
  static bool CheckError(bool test, bool quiet, bool& rval, const taString& a = "",
                         const taString& b = "", const taString& c = "", const taString& d = "",
                         const taString& e = "", const taString& f = "", const taString& g = "",
                         const taString& h = "");
  static bool TestError(const taBase* obj, bool test, const char* fun, const taString& a = "",
                        const taString& b = "", const taString& c = "", const taString& d = "",
                        const taString& e = "", const taString& f = "", const taString& g = "",
                        const taString& h = "");
  static bool TestWarning(const taBase* obj, bool test, const char* fun, const taString& a = "",
                          const taString& b = "", const taString& c = "", const taString& d = "",
                          const taString& e = "", const taString& f = "", const taString& g = "",
                          const taString& h = "");
  // joins the non-empty pieces with single spaces
  static taString JoinPieces(std::initializer_list<const taString*> pieces);
  // lets the GUI handle its pending events (a long script keeps the window alive); nothing
  // in batch
  static void ProcessEvents();
  static void (*process_events_gui)();   // set by the GUI

  // number of errors reported so far in this process, whichever sink took them: a batch run
  // that reported one did not go well
  static int ErrorCount();
  // the errors (MSG_ERROR) or warnings (MSG_WARNING) reported so far, and the text of the
  // n-th of them (from 1): what an operation reported is told by the counts before and after
  // it. Only the latest few texts are kept: an older one is "".
  static int ReportCount(int level);
  static taString ReportText(int level, int n);

  // the sink that receives reports (null restores the default)
  static void SetMsgSink(taMsgSink* sink);
  static taMsgSink* GetMsgSink();

  // While one is in scope, the errors and warnings this thread reports carry the place
  // (taMessage::where, "file:line") of the script statement under way: a report from inside
  // a method a script called names the script line that called it. The name is made only
  // when something is reported; places nest (the innermost counts; one without a name, as
  // around a report that names its own place, stops the outer ones).
  class ReportPlace {
   public:
    // the place's text, "file:line" and what else locates the line
    using NameFn = taString (*)(const void* ctx, int line);
    ReportPlace(NameFn name, const void* ctx, int line);
    ~ReportPlace();
    ReportPlace(const ReportPlace&) = delete;
    ReportPlace& operator=(const ReportPlace&) = delete;
    static taString Current();   // "" outside any place
   private:
    NameFn name_;
    const void* ctx_;
    int line_;
    ReportPlace* prev_;
  };

  // --- script recording: while record_on, user actions are appended to record_script as
  // script lines that redo them; paths in the lines are the objects' own paths
  static bool record_on;
  static taString record_script;
  static void RecordScript(const taString& line);
  // names the object the following "ths->" lines act on
  static void StartScript(const taBase* obj);
  // "path.member = value;" for an enum member, the value as a class-scoped constant
  static void SREAssignment(const taBase* obj, const MemberDef* md);
  // "path.member = value;" for any member: strings quoted, object references as paths
  static void ScriptRecordAssignment(const taBase* obj, const MemberDef* md);
  // the value of a member as script text (what the assignments above write)
  static taString ScriptValueText(const taBase* obj, const MemberDef* md);

  // --- text helpers
  static taString StringMaxLen(const taString& s, int len) { return s.elidedTo(len); }
  static taString StringCVar(const taString& s);   // a valid C identifier made from s
  static bool IsValidIdent(const taString& s);
  static taString LeadingZeros(int num, int len);
  static taString FormatValue(float val, int width, int precision);
  static taString Indent(int n);
  static bool ToNameValuePairs(const taString& text, std::vector<std::pair<taString, taString>>& out);
  // " (did you mean x?)": the names closest in spelling to one that is not there (up to
  // three of them); "" when none is close
  static taString DidYouMean(const std::vector<taString>& names, const taString& name);

  // --- types
  static TypeDef* FindTypeName(const taString& nm) ;

  // --- file converters (applied by the dump loader)
  static DumpFileCvtList& file_converters();

  // --- lexer helpers for file readers (io): each reads from the stream, returns the
  // character that stopped it (EOF at the end) and leaves the text read in LexBuf
  static taString LexBuf;
  static int skip_white(std::istream& strm, bool peek = false);
  static int skip_white_noeol(std::istream& strm, bool peek = false);
  static int skip_till_start_quote_or_semi(std::istream& strm, bool peek = false);
  static int read_word(std::istream& strm, bool peek = false);
  static int read_alnum(std::istream& strm, bool peek = false);
  static int read_alnum_noeol(std::istream& strm, bool peek = false);
  static int read_till_eol(std::istream& strm, bool peek = false);
  static int read_till_semi(std::istream& strm, bool peek = false);
  static int read_till_lbracket(std::istream& strm, bool peek = false);
  static int read_till_lb_or_semi(std::istream& strm, bool peek = false);
  static int read_till_rbracket(std::istream& strm, bool peek = false);
  static int read_till_rb_or_semi(std::istream& strm, bool peek = false);
  static int read_till_quote(std::istream& strm, bool peek = false);
  static int read_till_end_quote(std::istream& strm, bool peek = false);
  static int skip_past_err(std::istream& strm, bool peek = false);
  static int skip_past_err_rb(std::istream& strm, bool peek = false);
  // reads "<tag attrs>" or "</tag>"; tag name in tag, the rest up to '>' in val
  static ReadTagStatus read_tag(std::istream& strm, taString& tag, taString& val);
};

// tabMisc: the root object and deferred GUI calls.
class tabMisc {
 public:
  static taBase* root;
  // while an undo record is saved (taMisc::is_undo_saving): the object whose contents are
  // saved in full (null: only what holds cur_undo_mod_obj) and the object the change concerns
  static taBase* cur_undo_save_owner;
  static taBase* cur_undo_mod_obj;
  // the change may reach anything below cur_undo_mod_obj (a method run on it that changes
  // structure or weights): what the record otherwise leaves out there (a network's units and
  // connections) is saved too
  static bool cur_undo_deep;
  // runs the browser action fun_name ("BrowserSelectMe", "BrowserExpandAll") on obj once the
  // GUI is idle; nothing without a GUI
  static void DelayedFunCall_gui(taBase* obj, const taString& fun_name);
  static void (*delayed_fun_gui)(taBase* obj, const taString& fun_name);   // set by the GUI
};
