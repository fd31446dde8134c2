// The list of filters found in a plug-in folder tree: one description per
// filter (a module may describe several), sorted by category, then name.
// Modules are read as data and never loaded here (plugins/module_reader.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugins/pipl.h"

namespace qtx {

class TPSPluginList {
 public:
  TPSPluginList() = default;
  TPSPluginList(const TPSPluginList&) = delete;
  TPSPluginList& operator=(const TPSPluginList&) = delete;
  // From the last entry to the first: frees each filter's private data block
  // (a handle of the host's table; anything else is left alone), then the entry.
  ~TPSPluginList();

  // Adds the filters of every ".8bf" file of dir (letter case ignored) and,
  // with recurse, of its sub-folders at any depth (hidden folders, whose
  // names start with '.', are left out); then sorts the whole list.
  void LoadFromDir(const std::string& dir, bool recurse);
  // Adds the filters one module describes: its description resources, else
  // its older "PIMI"/"_8BFM" pairs. A file that cannot be read as a module
  // adds nothing; a description that does not read is skipped.
  void ReadPluginInfo(const std::string& pluginName);
  // By category, then name, both as case-sensitive byte strings (stable).
  void Sort();

  int Count() const { return int(FList.size()); }
  TPIPLManager* GetManager(int index) const;
  void Add(std::unique_ptr<TPIPLManager> manager) { FList.push_back(std::move(manager)); }
  void Clear();

 private:
  std::vector<std::unique_ptr<TPIPLManager>> FList;
  std::string FPluginName;  // the module being read
};

}  // namespace qtx
