/*
 * Gives scripts their built-in calls through three constant tables: statics and values named by
 * class, String methods, and operations on objects. A lookup by name yields a pointer or an index
 * into a table, and the entry found holds the argument limits, the help text and the function to
 * run. The functions take their arguments as a vector of Variants and do not check its size
 * themselves, so the count has to be compared with min_args and max_args before the call.
 * WrongArgCount and DidYouMean build the text of the errors when a count or a name does not fit.
 */
#include "ZscBuiltins.h"
#include "ZscError.h"
#include "taBase.h"
#include "taMisc.h"
#include "taiMiscCore.h"
#include "TypeDef.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include <new>

namespace {

// An argument the script left out reads as an empty String instead of going past the end of the
// vector. This lets one entry serve a range of counts: a report with two pieces still fills its
// other seven places, with empty text.
taString Arg(std::vector<Variant>& a, size_t i) { return i < a.size() ? a[i].toString() : taString(); }
// The default applies only when the argument is absent. One that is present goes through toInt,
// whatever its type.
int IntArg(std::vector<Variant>& a, size_t i, int def) { return i < a.size() ? a[i].toInt() : def; }

// the pieces of a report, as many as the script gave
#define ZSC_PIECES(a) Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6), Arg(a, 7), Arg(a, 8)

// The functions are lambdas without captures, because only those convert to the plain function
// pointer in the struct. An entry for a value has nullptr as args and is_value true, and its
// function reads the setting anew at each call, so a script sees the current one. Entries that
// only act return an empty Variant.
const ZscBuiltinFun kStatics[] = {
  {"taMisc", "Info", "String a, String b, ... up to 9 pieces", "print a line of information: the pieces joined by spaces (numbers and objects as their text)", 1, 9, false, [](std::vector<Variant>& a) { taMisc::Info(ZSC_PIECES(a)); return Variant(); }},
  {"taMisc", "Warning", "String a, String b, ... up to 9 pieces", "report a warning: \"**WARNING: \" and the pieces joined by spaces; the script goes on and the run's exit code stays 0", 1, 9, false, [](std::vector<Variant>& a) { taMisc::Warning(ZSC_PIECES(a)); return Variant(); }},
  {"taMisc", "Error", "String a, String b, ... up to 9 pieces", "report an error: \"***ERROR: \" and the pieces joined by spaces; the script goes on with the next statement, and the batch run exits with code 2", 1, 9, false, [](std::vector<Variant>& a) { taMisc::Error(ZSC_PIECES(a)); return Variant(); }},
  {"taMisc", "Choice", "String text, String a, ... up to 9 buttons", "ask a question with up to nine answers and return the index of the one chosen (0 = the first); in a batch run no one answers: 0", 1, 10, false, [](std::vector<Variant>& a) {
     // Ten arguments in all: the question first, then up to nine answers, which is why max_args is
     // 10 here and 9 for the reports. Answers that were not given are passed as empty Strings.
     return Variant(taMisc::Choice(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5),
                                   Arg(a, 6), Arg(a, 7), Arg(a, 8), Arg(a, 9)));
   }},
  {"taMisc", "Confirm", "String question", "ask a yes/no question; in a batch run the question is printed and the answer is true", 1, 1, false, [](std::vector<Variant>& a) { return Variant(taMisc::Confirm(Arg(a, 0))); }},
  {"taMisc", "ConsoleOutput", "String line", "print a line as it is, without a prefix", 1, 1, false, [](std::vector<Variant>& a) { taMisc::ConsoleOutput(Arg(a, 0)); return Variant(); }},
  {"taiMiscCore", "Quit", "", "end the program, without asking, once the script has run to its end", 0, 0, false, [](std::vector<Variant>&) {
     // CO_NO_PROMPT is what makes this quit without asking. The line after it still has to return
     // a Variant, since the table's function type demands one.
     taiMiscCore::Quit(taiMiscCore::CO_NO_PROMPT);
     return Variant();
   }},
  {"taMisc", "ProcessEvents", "", "let the window handle its pending events (keeps it responsive during a long loop); nothing in a batch run", 0, 0, false, [](std::vector<Variant>&) { taMisc::ProcessEvents(); return Variant(); }},
  {"taMisc", "StringCVar", "String s", "s made into a valid name: every character other than a letter, digit or _ becomes _, and _ goes before a leading digit", 1, 1, false, [](std::vector<Variant>& a) { return Variant(taMisc::StringCVar(Arg(a, 0))); }},
  {"taMisc", "LeadingZeros", "int num, int len", "num as text, padded with zeros in front to len characters", 2, 2, false, [](std::vector<Variant>& a) {
     // Both arguments are required by the entry's limits, so the zeros given as defaults matter
     // only if the function is called without the count having been checked.
     return Variant(taMisc::LeadingZeros(IntArg(a, 0, 0), IntArg(a, 1, 0)));
   }},
  {"taMisc", "gui_active", nullptr, "true when the main window runs (false in a -nogui batch run)", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::gui_active); }},
  {"taMisc", "interactive", nullptr, "true when a user may answer questions", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::interactive); }},
  {"taMisc", "dmem_nprocs", nullptr, "the number of processes of a distributed run (1 here)", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::dmem_nprocs); }},
  {"taMisc", "dmem_proc", nullptr, "this process's number in a distributed run (0 here)", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::dmem_proc); }},
  {"taMisc", "app_name", nullptr, "the program's name", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::app_name); }},
  {"taMisc", "version", nullptr, "the program's version", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::version); }},
};

// positions and counts are ints in scripts; a text argument is a String
const ZscStringMethod kStringMethods[] = {
  {"length", "", "the number of characters", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.length()); }},
  {"empty", "", "true when there are no characters", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.empty()); }},
  {"nonempty", "", "true when there are characters", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.nonempty()); }},
  {"contains", "String sub, int start = 0", "true when sub occurs at or after start", 1, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.contains(Arg(a, 0), IntArg(a, 1, 0))); }},
  {"index", "String sub, int start = 0", "position of the first sub at or after start, -1 when none", 1, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.index(Arg(a, 0), IntArg(a, 1, 0))); }},
  {"freq", "String sub", "how many times sub occurs", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.freq(Arg(a, 0))); }},
  {"startsWith", "String prefix", "true when the text begins with prefix", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.startsWith(Arg(a, 0))); }},
  {"endsWith", "String suffix", "true when the text ends with suffix", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.endsWith(Arg(a, 0))); }},
  // before/after/from with a number cut at a position, with text at an occurrence
  {"before", "String sub or int pos, int occurrence = 0", "the text before the given occurrence of sub (or before position pos)", 1, 2, false, [](taString& s, std::vector<Variant>& a) {
     // The type of the first argument picks the meaning: a strictly numeric value is a position,
     // any other is text to look for. a[0] is read without a bound check, which relies on min_args
     // being 1. In the numeric case a second argument is accepted by the count but ignored.
     if (a[0].isNumericStrict()) return Variant(s.before(a[0].toInt()));
     // Without a second argument the occurrence is 0, the same default the entry's args text
     // announces; the two have to be changed together.
     return Variant(s.before(Arg(a, 0), IntArg(a, 1, 0)));
   }},
  {"after", "String sub or int pos, int occurrence = 0", "the text after the given occurrence of sub (or after position pos)", 1, 2, false, [](taString& s, std::vector<Variant>& a) {
     // The same choice as in before: the number test must come first, because Arg would turn a
     // position such as 3 into the text "3" and search for that.
     if (a[0].isNumericStrict()) return Variant(s.after(a[0].toInt()));
     // Reached for text only, so IntArg here reads an occurrence and not a position.
     return Variant(s.after(Arg(a, 0), IntArg(a, 1, 0)));
   }},
  {"from", "String sub or int pos, int occurrence = 0", "the text from the given occurrence of sub on, sub included (or from position pos)", 1, 2, false, [](taString& s, std::vector<Variant>& a) {
     // A position again takes precedence over text, so from(2) cuts at position 2 while from("2")
     // is meant to look for the character.
     if (a[0].isNumericStrict()) return Variant(s.from(a[0].toInt()));
     // The result begins with the text that was found, where after begins behind it. With "a_b"
     // and "_", from gives "_b" and after gives "b".
     return Variant(s.from(Arg(a, 0), IntArg(a, 1, 0)));
   }},
  {"through", "String sub, int occurrence = 0", "the text up to and including the given occurrence of sub", 1, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.through(Arg(a, 0), IntArg(a, 1, 0))); }},
  {"between", "String start, String end", "the text between the first start and the end after it", 2, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.between(Arg(a, 0), Arg(a, 1))); }},
  {"at", "int pos, int len", "the len characters from position pos", 2, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.at(IntArg(a, 0, 0), IntArg(a, 1, 0))); }},
  {"left", "int n", "the first n characters", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.left(IntArg(a, 0, 0))); }},
  {"right", "int n", "the last n characters", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.right(IntArg(a, 0, 0))); }},
  {"elem", "int pos", "the character at position pos, as a String", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(taString(s.elem(IntArg(a, 0, 0)))); }},
  {"trim", "", "the text without white space at either end", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.trim()); }},
  {"triml", "", "the text without white space at its start", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.triml()); }},
  {"trimr", "", "the text without white space at its end", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.trimr()); }},
  {"upcase", "", "the text in upper case", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.upcase()); }},
  {"downcase", "", "the text in lower case", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.downcase()); }},
  {"capitalize", "", "the text with its first letter in upper case", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.capitalize()); }},
  {"reverse", "", "the text backwards", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.reverse()); }},
  {"repeat", "int n", "the text n times over (refused when it would not fit in memory)", 1, 1, false, [](taString& s, std::vector<Variant>& a) {
     // The count is read once, so that both checks and the repetition work with the same number.
     // The products below are computed in double because an int would overflow: 100000 characters
     // repeated 100000 times make 10000000000, far past INT_MAX. The checks come before the call
     // to repeat, so a refused size is never built.
     const int n = IntArg(a, 0, 0);
     // both reported by the run: past the memory limit, past the most a string holds
     if (!taMisc::FitsInMemory((double)s.length() * (double)n)) throw std::bad_alloc();
     // Only a positive count can make the text longer, so zero and negative counts skip the length
     // check and go straight to repeat.
     if (n > 0) taString::CheckLength((double)s.length() * (double)n);
     return Variant(s.repeat(n));
   }},
  {"quoted", "", "the text in double quotes, its quotes and backslashes escaped", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.quoted()); }},
  {"toInt", "", "the text read as an integer (an error when its number is past the range of an int)", 0, 0, false, [](taString& s, std::vector<Variant>&) {
     // its number past the range is no int: the wrapped value would be taken for it
     const long long v = s.toInt64();
     if (v < INT_MIN || v > INT_MAX)
       throw ZscError(0, "toInt: " + taMisc::StringMaxLen(s, 60).quoted() + " is past the range of an int (" + taString(INT_MIN) + " to " + taString(INT_MAX) + ")");
     // The range has been checked, so this cast keeps the value exactly. It also makes the Variant
     // an int, the type scripts use for positions and counts.
     return Variant((int)v);
   }},
  {"toFloat", "", "the text read as a number", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.toFloat()); }},
  {"toDouble", "", "the text read as a double-precision number", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.toDouble()); }},
  {"toBool", "", "the text read as true or false", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.toBool()); }},
  {"isInt", "", "true when the text is an integer", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.isInt()); }},
  {"isFloat", "", "true when the text is a number", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.isFloat()); }},
  // editing: the string itself changes, and the call gives the new text
  {"gsub", "String pat, String repl", "replace every pat by repl (edits the variable; gives the new text)", 2, 2, true, [](taString& s, std::vector<Variant>& a) { s.gsub(Arg(a, 0), Arg(a, 1)); return Variant(s); }},
  {"repl", "String pat, String repl", "the same as gsub", 2, 2, true, [](taString& s, std::vector<Variant>& a) { s.repl(Arg(a, 0), Arg(a, 1)); return Variant(s); }},
  {"cat", "String s", "append s (edits the variable; gives the new text)", 1, 1, true, [](taString& s, std::vector<Variant>& a) { s.cat(Arg(a, 0)); return Variant(s); }},
  {"prepend", "String s", "put s in front (edits the variable; gives the new text)", 1, 1, true, [](taString& s, std::vector<Variant>& a) { s.prepend(Arg(a, 0)); return Variant(s); }},
  {"insert", "String s, int pos", "insert s at position pos (edits the variable; gives the new text)", 2, 2, true, [](taString& s, std::vector<Variant>& a) { s.insert(Arg(a, 0), IntArg(a, 1, 0)); return Variant(s); }},
  {"truncate", "int len", "keep the first len characters (edits the variable; gives the new text)", 1, 1, true, [](taString& s, std::vector<Variant>& a) { s.truncate(IntArg(a, 0, 0)); return Variant(s); }},
  {"del", "String sub or int pos, int n", "delete the first sub at or after position n (or n characters from position pos; edits the variable; gives the new text)", 1, 2, true, [](taString& s, std::vector<Variant>& a) {
     // The second argument changes its meaning and its default with the first. After a position it
     // is a number of characters, 1 when absent, so del(4) removes one character. After text it is
     // the position where the search starts, 0 when absent, so del("x") searches from the
     // beginning.
     if (a[0].isNumericStrict()) s.del(a[0].toInt(), IntArg(a, 1, 1));
     else s.del(Arg(a, 0), IntArg(a, 1, 0));
     // s is a reference, so the caller's string already holds the edit at this point. The returned
     // Variant gives the new text to the expression, and the entry's edits flag tells the caller
     // that the string has to be written back to its variable.
     return Variant(s);
   }},
};

// Each function uses the object pointer at once, without a null test, so the caller must have
// ruled out a null object. There is no edits flag as for strings: the functions work on the object
// itself, and what they change stays changed. GetUserData returns the stored Variant as it comes,
// where the other getters wrap their result in one.
const ZscObjMethod kObjMethods[] = {
  {"UpdateAfterEdit", "", "apply the changes made to the object's members (recomputes what depends on them and tells its views)", 0, 0, [](taBase* o, std::vector<Variant>&) { o->UpdateAfterEdit(); return Variant(); }},
  {"UpdateAfterEdit_NoGui", "", "apply the changes made to the object's members, without telling the views", 0, 0, [](taBase* o, std::vector<Variant>&) { o->UpdateAfterEdit_NoGui(); return Variant(); }},
  {"SigEmitUpdated", "", "tell the object's views that it has changed", 0, 0, [](taBase* o, std::vector<Variant>&) { o->SigEmitUpdated(); return Variant(); }},
  {"GetName", "", "the object's name", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetName()); }},
  {"GetDisplayName", "", "the name the browser shows for the object", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetDisplayName()); }},
  {"GetDesc", "", "the object's description", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetDesc()); }},
  {"GetPath", "", "the path from the root to the object (.projects[0].networks[0] ...)", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetPath()); }},
  {"GetTypeName", "", "the name of the object's type", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetTypeDef()->name); }},
  {"GetOwner", "", "the object that owns it (its list or group, or the object it is a member of)", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetOwner()); }},
  {"GetIndex", "", "its position in the list that owns it, -1 when none", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetIndex()); }},
  {"InheritsFromName", "String type_name", "true when the object's type is type_name or derives from it", 1, 1, [](taBase* o, std::vector<Variant>& a) { return Variant(o->InheritsFromName(Arg(a, 0))); }},
  {"CheckConfig", "bool quiet = false", "check the object's configuration; reports what is wrong unless quiet, and returns true when all is well", 0, 1, [](taBase* o, std::vector<Variant>& a) {
     // The argument is optional, so a[0] may be read only when the vector is not empty. Without it
     // quiet is false and problems are reported.
     return Variant(o->CheckConfig(a.empty() ? false : a[0].toBool()));
   }},
  {"GetValStr", "", "the object's value as text", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetValStr()); }},
  {"GetMemberStrVal", "String member", "a member's value as text", 1, 1, [](taBase* o, std::vector<Variant>& a) { return Variant(o->GetMemberStrVal(Arg(a, 0))); }},
  {"SetMemberStr", "String member, String value", "set a member from text; false when it has no such member or the text does not fit", 2, 2, [](taBase* o, std::vector<Variant>& a) { return Variant(o->SetMemberStr(Arg(a, 0), Arg(a, 1))); }},
  {"GetUserData", "String key", "the user data stored under key (an empty Variant when none)", 1, 1, [](taBase* o, std::vector<Variant>& a) { return o->GetUserData(Arg(a, 0)); }},
  {"SetUserData", "String key, Variant value", "store value as user data under key", 2, 2, [](taBase* o, std::vector<Variant>& a) { o->SetUserData(Arg(a, 0), a[1]); return Variant(); }},
  {"HasUserData", "String key", "true when user data is stored under key", 1, 1, [](taBase* o, std::vector<Variant>& a) { return Variant(o->HasUserData(Arg(a, 0))); }},
};

}  // namespace

// This list of classes is separate from the cls column of kStatics. An entry under a new class
// name needs that name added here too, or this test will deny a class that FindStatic can find.
bool ZscBuiltins::IsBuiltinClass(const taString& cls) { return cls == "taMisc" || cls == "taiMiscCore"; }

// Class and name must both match, letter case included. The search goes through the table in order
// and returns the first match, so a second entry with the same pair could not be reached by name.
// The pointer refers to a constant table and stays valid while the program runs; callers do not
// own it.
const ZscBuiltinFun* ZscBuiltins::FindStatic(const taString& cls, const taString& nm) {
  for (const ZscBuiltinFun& f : kStatics)
    if (cls == f.cls && nm == f.name) return &f;
  // Null covers both an unknown class and an unknown name in a known class; IsBuiltinClass tells
  // the two apart.
  return nullptr;
}

// The count comes from the array itself, so adding an entry needs no change here. The cast gives
// the int that callers use to step through the entries.
int ZscBuiltins::NStatics() { return (int)std::size(kStatics); }
// There is no bound check: i must be from 0 to NStatics() - 1.
const ZscBuiltinFun& ZscBuiltins::Static(int i) { return kStatics[i]; }
// The upper bound for the indexes that StringMethod takes.
int ZscBuiltins::NStringMethods() { return (int)std::size(kStringMethods); }
// The upper bound for the indexes that ObjMethod takes.
int ZscBuiltins::NObjMethods() { return (int)std::size(kObjMethods); }

// Returns the place in the table instead of a pointer: "length" gives 0, "empty" gives 1. Such an
// index depends on the order of the entries, so it holds only within one build and should not be
// stored in files.
int ZscBuiltins::FindStringMethod(const taString& nm) {
  for (size_t i = 0; i < std::size(kStringMethods); ++i)
    if (nm == kStringMethods[i].name) return (int)i;
  // -1 cannot be a place in the table, so it is free to mean not found. It must be tested for
  // before the result goes to StringMethod.
  return -1;
}
// Expects an index from FindStringMethod or one below NStringMethods(); anything else reads
// outside the table.
const ZscStringMethod& ZscBuiltins::StringMethod(int i) { return kStringMethods[i]; }

// Works as FindStringMethod does, on the object table. The indexes of the two tables are
// unrelated, so one must not be used with the other's accessor.
int ZscBuiltins::FindObjMethod(const taString& nm) {
  for (size_t i = 0; i < std::size(kObjMethods); ++i)
    if (nm == kObjMethods[i].name) return (int)i;
  // The name is none of the operations listed for objects in general; it may still be a method
  // that the object's type registers.
  return -1;
}
// The same precondition as for StringMethod, with NObjMethods() as the limit.
const ZscObjMethod& ZscBuiltins::ObjMethod(int i) { return kObjMethods[i]; }

// The range is written only when the limits differ, and the singular only when exactly one
// argument is taken. Limits 1 and 1 with 2 given read "takes 1 argument, got 2"; limits 1 and 2
// with 3 given read "takes 1 to 2 arguments, got 3"; limits 0 and 0 read "takes 0 arguments".
taString ZscBuiltins::WrongArgCount(const taString& callee, int min_args, int max_args, int got) {
  taString r = "wrong number of arguments: " + callee + " takes " + taString(min_args);
  if (max_args != min_args) r += " to " + taString(max_args);
  r += (max_args == 1 && min_args == 1) ? " argument" : " arguments";
  return r + ", got " + taString(got);
}

// Turns a type into a plain list of names and leaves the comparison to the overload below.
taString ZscBuiltins::DidYouMean(const TypeDef* td, const taString& name, bool methods) {
  // Without a type there is nothing to compare with. The empty result can be appended to an error
  // message without changing it.
  if (!td) return taString();
  std::vector<taString> names;
  // Members and methods are kept apart, so that a misspelled call is not answered with the name of
  // a member.
  if (methods) {
    for (const MethodDef* m : td->methods()) names.push_back(m->name);
  } else {
    for (const MemberDef* m : td->members()) names.push_back(m->name);
  }
  // The list may be empty, for a type that registers nothing of the kind asked for.
  return DidYouMean(names, name);
}

// Both overloads end here, so suggestions for registered names and for any other list follow the
// same rule of closeness.
taString ZscBuiltins::DidYouMean(const std::vector<taString>& names, const taString& name) {
  return taMisc::DidYouMean(names, name);
}
