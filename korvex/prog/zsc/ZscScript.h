#pragma once
// ZscScript: one compiled script. Compile parses and checks the text against a host (the
// names it resolves stay bound to that host) and Run walks the tree as often as wanted. Every
// error, at compile or at run time, is reported once through taMisc::Error as
// "<script name>:<line>: <what>" and ends the compile or the run; the process goes on.
// A run stops quietly, between two statements, when the host asks for it.

#include "ZscNode.h"
#include "taString.h"

#include <memory>
#include <vector>

class ZscHost;

class ZscScript {
 public:
  enum RunStatus { RUN_OK = 0, RUN_ERROR, RUN_STOPPED, RUN_NOT_COMPILED };

  ZscScript();
  ~ZscScript();
  ZscScript(const ZscScript&) = delete;
  ZscScript& operator=(const ZscScript&) = delete;

  // replaces what was compiled before; false (reported) on an error
  bool Compile(const taString& text, ZscHost* host);
  bool compiled() const { return root_ != nullptr; }
  // the compiled script calls a static method of that name somewhere (run or not)
  bool CallsStatic(const taString& method_name) const;
  RunStatus Run();
  void Clear();

  // name=value settings applied to the top-level declarations of the next Compile (see
  // ZscParser::SetTopSettings); after it, top_settings_used tells which were taken
  std::vector<std::pair<taString, taString>> top_settings;
  std::vector<bool> top_settings_used;
  // the variables the last compiled script declares at its top level
  std::vector<taString> top_names;

  const Variant& return_value() const { return ret_val_; }
  // the last error: its line (0 = none) and text without the name and line
  int error_line() const { return err_line_; }
  const taString& error_msg() const { return err_msg_; }
  ZscHost* host() const { return host_; }

 private:
  friend class ZscRunner;
  void Report(int line, const taString& msg);

  std::unique_ptr<ZscNode> root_;
  std::vector<TypeDef*> slot_types_;
  std::vector<ZscNum::Kind> slot_nk_;   // per slot: the number kind of a typed local, else NONE
  ZscHost* host_ = nullptr;
  Variant ret_val_;
  int err_line_ = 0;
  taString err_msg_;
  int running_ = 0;   // a script that calls back into itself must not be cleared under it
};
