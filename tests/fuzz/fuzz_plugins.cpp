// Filter plug-in modules (the Plug-Ins folder), read as data and never
// loaded: a Windows module's resource tree, a native module's description
// section and every description's property list are read within their
// bytes or refused with the reader's own error; what is read points into
// the input only.
#include "fuzz_targets.h"
#include "ini/ini_file.h"
#include "plugins/filter_host.h"
#include "plugins/module_reader.h"
#include "plugins/pipl.h"
#include "plugins/plugin_list.h"

namespace qtx::fuzz {

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// Every accessor of a description stays inside its properties.
void ReadDescription(std::string_view resource) {
  TPIPLManager m;
  try {
    m.LoadPropertyList(resource.size() >= 2 ? resource.substr(2) : resource);
  } catch (const EPiPLFormatError&) {
    Expect(m.Count() == 0);
    return;
  }
  Expect(m.Name().size() <= 255 && m.Category().size() <= 255);
  (void)m.Entrypoint(), (void)m.EnableInfo(), (void)m.Modes(), (void)m.Host(), (void)m.Version();
  for (int i = 0; i < m.Count(); ++i) Expect(m.PropertySize(i) >= 16);
}

}  // namespace

void FuzzPluginModule(std::string_view input) {
  try {
    for (const TModuleResource& r : ReadWindowsResources(input)) {
      Expect(Inside(r.Data, input));
      if (r.TypeName == "PIPL") ReadDescription(r.Data);
    }
  } catch (const EModuleFormatError&) {
  }
  try {
    WindowsModuleMachine(input);
    for (const std::string& name : ReadWindowsExports(input)) Expect(name.size() < 4096);
  } catch (const EModuleFormatError&) {
  }
  try {
    for (std::string_view d : ReadNativeDescriptions(input)) {
      Expect(Inside(d, input));
      ReadDescription(d);
    }
  } catch (const EModuleFormatError&) {
  }
  ReadDescription(input);
  // The same bytes as a file of the plug-in folder.
  TPSPluginList list;
  list.ReadPluginInfo(Scratch().Write("module.8bf", input).string());
  for (int i = 0; i < list.Count(); ++i) Expect(list.GetManager(i)->PluginData == 0);
}

// The plug-in parameter file: any file within the size limit becomes the
// parameter block as it is, and saves back to the same bytes.
void FuzzPluginParameters(std::string_view input) {
  TPSFilterHost host;
  Expect(host.LoadParameters(Scratch().Write("parameters.bin", input).string()));
  const std::filesystem::path saved = Scratch().Path / "parameters.out";
  if (input.empty()) return;  // an empty block
  Expect(host.SaveParameters(saved.string()));
  Expect(ReadFileBytes(saved) == input);
}

}  // namespace qtx::fuzz
