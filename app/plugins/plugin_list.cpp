#include "plugins/plugin_list.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "ini/ini_file.h"
#include "os/folder_scanner.h"
#include "plugins/module_reader.h"
#include "plugins/plugin_memory.h"

namespace qtx {

namespace {

// The whole file, when it is a regular file of a size a module may have.
bool ReadModuleFile(const std::string& path, std::string& bytes) {
  try {
    bytes = ReadFileBytes(path, {kMaxModuleFileSize, "the " + MemorySizeText(kMaxModuleFileSize) + " a module may hold"});
  } catch (const EFileError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The zero-terminated text at offset 2 of an older description resource.
std::string TextAfterWord(std::string_view data) {
  if (data.size() <= 2) return {};
  data.remove_prefix(2);
  return std::string(data.substr(0, data.find('\0')));
}

bool SameName(const TModuleResource& r, const char* name) { return r.TypeId == 0 && r.TypeName == name; }

}  // namespace

TPSPluginList::~TPSPluginList() { Clear(); }

void TPSPluginList::Clear() {
  while (!FList.empty()) {
    // Only blocks of the host's table are freed: a plug-in may keep anything
    // in its data word.
    DisposePluginHandle(reinterpret_cast<PIHandle>(FList.back()->PluginData));
    FList.pop_back();
  }
}

TPIPLManager* TPSPluginList::GetManager(int index) const {
  return index >= 0 && size_t(index) < FList.size() ? FList[size_t(index)].get() : nullptr;
}

void TPSPluginList::LoadFromDir(const std::string& dir, bool recurse) {
  const std::filesystem::path root(dir);
  TScruteDossier scan;
  scan.SetDossier(dir);
  scan.SetFiltre("*.8bf");
  scan.SetSousDossier(recurse);
  scan.SetMaxPenetration(-1);
  scan.OnFichier = [&](TScruteDossier&, const std::string& file) {
    // Nothing under a hidden folder.
    const std::filesystem::path relative = std::filesystem::path(file).lexically_relative(root);
    for (auto it = relative.begin(); it != relative.end() && std::next(it) != relative.end(); ++it)
      if (!it->empty() && it->string()[0] == '.') return;
    ReadPluginInfo(file);
  };
  scan.execute();
  Sort();
}

void TPSPluginList::ReadPluginInfo(const std::string& pluginName) {
  FPluginName = pluginName;
  std::string bytes;
  if (!ReadModuleFile(pluginName, bytes)) return;
  auto addDescription = [&](std::string_view resource) {
    // The property list follows a leading 16-bit word.
    if (resource.size() < 2) return;
    auto manager = std::make_unique<TPIPLManager>();
    try {
      manager->LoadPropertyList(resource.substr(2));
    } catch (const EPiPLFormatError&) {
      return;  // a description that does not read is skipped
    }
    manager->SetPluginName(FPluginName);
    Add(std::move(manager));
  };
  try {
    switch (ModuleKindOf(bytes)) {
      case TModuleKind::Native:
        for (std::string_view d : ReadNativeDescriptions(bytes)) addDescription(d);
        return;
      case TModuleKind::Windows: {
        const std::vector<TModuleResource> resources = ReadWindowsResources(bytes);
        bool described = false;
        for (const TModuleResource& r : resources)
          if (SameName(r, "PIPL")) {
            addDescription(r.Data);
            described = true;
          }
        if (described) return;
        // The older description: "PIMI" and "_8BFM" pairs with ids 1, 2, ...
        std::map<uint32_t, const TModuleResource*> infos, filters;
        for (const TModuleResource& r : resources) {
          if (!r.Name.empty()) continue;
          if (SameName(r, "PIMI")) infos.emplace(r.NameId, &r);
          if (SameName(r, "_8BFM")) filters.emplace(r.NameId, &r);
        }
        for (uint32_t n = 1;; ++n) {
          const auto info = infos.find(n), filter = filters.find(n);
          if (info == infos.end() || filter == filters.end()) break;
          auto manager = std::make_unique<TPIPLManager>();
          manager->SetName(TextAfterWord(filter->second->Data));
          manager->SetCategory(TextAfterWord(info->second->Data));
          manager->SetEntrypoint("ENTRYPOINT" + std::to_string(n));
          manager->SetPluginName(FPluginName);
          Add(std::move(manager));
        }
        return;
      }
      case TModuleKind::Unknown:
        return;
    }
  } catch (const EModuleFormatError&) {
    // Not a module that can be read: nothing is added.
  }
}

void TPSPluginList::Sort() {
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
    const std::string ca = a->Category(), cb = b->Category();
    if (ca != cb) return ca < cb;
    return a->Name() < b->Name();
  });
}

}  // namespace qtx
