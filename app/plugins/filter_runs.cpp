/*
 * Groups the plug-in list into menu categories and carries out one filter run. A run closes its
 * undo step first, then gives the host the target bitmap, a copy to read from and the alpha mask,
 * loads the module and executes it. A local guard takes that set-up down when the execution
 * returns or throws.
 */
#include "plugins/filter_runs.h"

#include "services/app_flags.h"
#include "document/document.h"

namespace qtx {

std::vector<TFilterMenuCategory> BuildFilterMenuModel(const TPSPluginList& list) {
  std::vector<TFilterMenuCategory> menu;
  int current = -1;
  for (int i = 0; i < list.Count(); ++i) {
    const TPIPLManager* m = list.GetManager(i);
    const std::string name = m->Name();
    if (name == kOwnPluginName) continue;
    const std::string category = m->Category();
    // Neighbours of one category skip the search. Filters of categories A, B, A give two
    // categories, the third filter joining the first.
    if (current >= 0 && menu[size_t(current)].Caption != category) {
      current = -1;
      for (size_t k = 0; k < menu.size(); ++k)
        if (menu[k].Caption == category) current = int(k);
    }
    if (current < 0) {
      menu.push_back({"CategoryItem" + std::to_string(menu.size()), category, {}});
      current = int(menu.size()) - 1;
    }
    menu[size_t(current)].Items.push_back({"FilterItem" + std::to_string(i), name, i});
  }
  return menu;
}

std::string FilterProgressCaption(std::string filterName) {
  if (filterName.size() < 3 || filterName.compare(filterName.size() - 3, 3, "...") != 0) filterName += "...";
  return "Applying Filter [ " + filterName + " ]";
}

TFilterRunResult RunFilterOnDocument(TPSFilterHost& host, TPIPLManager& manager, TDocument& doc, bool lastFilter) {
  doc.UndoRedo().BeginModify();
  doc.UndoRedo().EndModify();
  TBitmap32& source = doc.TargetBitmap();
  TByteMap mask;
  mask.ReadFrom(source, ctAlpha);
  host.DisplayOutput = true;
  host.SetBuffer(&source);
  host.InBuffer().Assign(source);
  host.SetMask(&mask);
  host.LoadPlugin(&manager);
  TProgramState& state = ProgramState();
  state.WorkInProgress = true;
  // Declared after mask, so it is destroyed before it: the host drops its pointer while the mask
  // still exists.
  struct TAfterRun {
    TPSFilterHost& Host;
    TProgramState& State;
    ~TAfterRun() {
      State.WorkInProgress = false;
      Host.UnloadPlugin();
      Host.SetMask(nullptr);
      Host.SetBuffer(nullptr);
      Host.InBuffer().SetSize(10, 10);
    }
  } after{host, state};
  host.ExecuteLastFilter = lastFilter;
  return host.ExecuteFilter() ? TFilterRunResult::Finished : TFilterRunResult::Aborted;
}

}  // namespace qtx
