/*
 * Keeps a process-wide map from type name to factory, which Register fills and Make calls.
 */
#include "iDialogRegexpPopulator.h"

#include <map>

namespace {
std::map<taString, iDialogRegexpPopulator::Factory>& factories() {
  static std::map<taString, iDialogRegexpPopulator::Factory> f;
  return f;
}
}  // namespace

iDialogRegexpPopulator::~iDialogRegexpPopulator() = default;

// An empty factory is ignored; registering a name again replaces its earlier factory.
void iDialogRegexpPopulator::Register(const taString& type_name, Factory make) {
  if (make) factories()[type_name] = std::move(make);
}

iDialogRegexpPopulator* iDialogRegexpPopulator::Make(const taString& type_name) {
  auto it = factories().find(type_name);
  return it == factories().end() ? nullptr : it->second();
}
