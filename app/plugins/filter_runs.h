// The Filters menu as data, and one filter run on a document.
#pragma once

#include <string>
#include <vector>

#include "plugins/filter_host.h"
#include "plugins/plugin_list.h"

namespace qtx {

class TDocument;

// The program's own plug-in, which only hands an image over to this
// program: it gets no menu item.
inline constexpr const char* kOwnPluginName = "Corvalin Pattern Loom...";

struct TFilterMenuEntry {
  std::string Name;     // "FilterItem" + list index
  std::string Caption;  // the filter's name
  int Tag = 0;          // the list index
};

struct TFilterMenuCategory {
  std::string Name;     // "CategoryItem" + running number from 0
  std::string Caption;  // the category
  std::vector<TFilterMenuEntry> Items;
};

// The category items of the Filters menu with their filter items, in the
// list's order: a filter goes into the current category when the captions
// match, else into an earlier category of that caption, else into a new one.
std::vector<TFilterMenuCategory> BuildFilterMenuModel(const TPSPluginList& list);

// The progress window's label for a filter: "Applying Filter [ " + name +
// " ]", the name ending with "...".
std::string FilterProgressCaption(std::string filterName);

enum class TFilterRunResult { Finished, Aborted };

// Runs a filter on the document's target bitmap (the selected bitmap
// layer's, else the background's) with one undo step taken first: the host
// filters the target in place from an unchanged copy, masked by the
// target's alpha. The program counts as working (WorkInProgress) while the
// plug-in runs; the module is unloaded afterwards, also after an error.
// A module that does not load changes nothing (the run then finishes).
// EFilterPluginError passes on, with the target as it was.
TFilterRunResult RunFilterOnDocument(TPSFilterHost& host, TPIPLManager& manager, TDocument& doc, bool lastFilter);

}  // namespace qtx
