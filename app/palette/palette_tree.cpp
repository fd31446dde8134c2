/*
 * Turns the flat palette list into a two-level tree whose toolbox nodes hold line numbers into
 * that list. Build marks the nodes it meets, creates the missing ones and passes the unmarked ones
 * to Delete, which tells OnDelete before a node is freed. The finders and Next hand out plain
 * pointers, good until their node is deleted. The line numbers fit only the list last given to
 * Build, so a changed list needs a new Build.
 */
#include "palette/palette_tree.h"

#include <algorithm>

#include "textures/tool_palette_list.h"
#include "text/text_codec.h"

namespace qtx {

namespace {

// A line of fewer than two fields gives an empty name.
std::string Field2(const std::string& line) {
  const std::vector<std::string> f = PaletteFields(line);
  return f.size() >= 2 ? f[1] : std::string();
}

}  // namespace

// Counts the ancestors: a gallery has 0 and a toolbox 1, so both show their text alone.
std::string TreeNT1Hint(const TPaletteNode* node) {
  if (!node) return std::string();
  int level = 0;
  for (const TPaletteNode* p = node->Parent; p; p = p->Parent) ++level;
  return level <= 1 ? node->Text : node->Text + " (" + node->Parent->Text + ")";
}

void TPaletteTree::Build(const std::vector<std::string>& lines) {
  for (auto& g : FRoots) {
    g->Seen = false;
    for (auto& t : g->Children) t->Seen = false;
  }
  const int n = int(lines.size());
  // Lines past the end read as Other, so the last line can also be compared with its successor.
  auto kindAt = [&](int i) { return i < n ? PaletteLineKind(lines[size_t(i)]) : TPaletteLineKind::Other; };
  TPaletteNode* gallery = nullptr;
  for (int i = 0; i < n; ++i) {
    const TPaletteLineKind kind = kindAt(i), next = kindAt(i + 1);
    if (kind == TPaletteLineKind::Gallery && next == TPaletteLineKind::Toolbox) {
      const std::string name = Field2(lines[size_t(i)]);
      TPaletteNode* node = FindChildNode(name, nullptr);
      if (!node) {
        auto created = std::make_unique<TPaletteNode>();
        created->Text = name;
        node = created.get();
        auto at = FRoots.end();
        // When no gallery has been handled yet in this pass, the new one goes to the end, even on
        // a later build.
        if (FFirstBuildDone && gallery) {
          at = std::find_if(FRoots.begin(), FRoots.end(), [&](const auto& p) { return p.get() == gallery; });
          if (at != FRoots.end()) ++at;
        }
        FRoots.insert(at, std::move(created));
      }
      node->Seen = true;
      gallery = node;
    } else if (kind == TPaletteLineKind::Toolbox && next == TPaletteLineKind::Button && gallery) {
      // With the "tlx" line at 5 and buttons on 6 to 9, j stops at 10, which gives Num 5, Debut 6
      // and Fin 9.
      int j = i + 1;
      while (j < n && kindAt(j) == TPaletteLineKind::Button) ++j;
      const std::string name = Field2(lines[size_t(i)]);
      TPaletteNode* node = FindChildNode(name, gallery);
      if (!node) {
        auto created = std::make_unique<TPaletteNode>();
        created->Text = name;
        created->Parent = gallery;
        created->Data = std::make_unique<TTlxData>();
        node = created.get();
        gallery->Children.push_back(std::move(created));
      }
      node->Data->Num = i;
      node->Data->Debut = i + 1;
      node->Data->Fin = j - 1;
      // Tab numbers do not outlive a build; they are handed out again when the gallery is opened.
      node->Data->TlxTab = -1;
      node->Seen = true;
    }
  }
  FFirstBuildDone = true;
  // Nodes of galleries and toolboxes that left the list go.
  for (size_t g = FRoots.size(); g-- > 0;) {
    // Both loops run backwards because Delete erases from the vector being walked.
    TPaletteNode* node = FRoots[g].get();
    for (size_t t = node->Children.size(); t-- > 0;)
      if (!node->Children[t]->Seen) Delete(node->Children[t].get());
    // A gallery left without toolboxes goes even if its line was seen.
    if (!node->Seen || node->Children.empty()) Delete(node);
  }
}

// Positions are found by comparing addresses. After a gallery's last toolbox comes the next
// gallery.
TPaletteNode* TPaletteTree::Next(const TPaletteNode* node) const {
  if (!node) return nullptr;
  if (!node->IsToolbox() && !node->Children.empty()) return node->Children.front().get();
  const TPaletteNode* gallery = node->IsToolbox() ? node->Parent : node;
  if (node->IsToolbox()) {
    const auto& siblings = gallery->Children;
    for (size_t k = 0; k + 1 < siblings.size(); ++k)
      if (siblings[k].get() == node) return siblings[k + 1].get();
  }
  for (size_t k = 0; k + 1 < FRoots.size(); ++k)
    if (FRoots[k].get() == gallery) return FRoots[k + 1].get();
  return nullptr;
}

std::vector<TPaletteNode*> TPaletteTree::Nodes() const {
  std::vector<TPaletteNode*> nodes;
  for (const auto& g : FRoots) {
    nodes.push_back(g.get());
    for (const auto& t : g->Children) nodes.push_back(t.get());
  }
  return nodes;
}

int TPaletteTree::Count() const { return int(Nodes().size()); }

TPaletteNode* TPaletteTree::FindChildNode(const std::string& name, const TPaletteNode* parent) const {
  const auto& list = parent ? parent->Children : FRoots;
  for (const auto& node : list)
    if (SameText(node->Text, name)) return node.get();
  return nullptr;
}

// The search includes `start` itself and does not end with its gallery, unlike FindToolboxNode. A
// start that is not in the tree finds nothing.
TPaletteNode* TPaletteTree::FindNodeFrom(const std::string& name, const TPaletteNode* start) const {
  bool started = start == nullptr;
  for (TPaletteNode* node : Nodes()) {
    if (node == start) started = true;
    if (started && SameText(node->Text, name)) return node;
  }
  return nullptr;
}

TPaletteNode* TPaletteTree::FindToolboxNode(const std::string& toolbox, const std::string& gallery) const {
  for (const auto& g : FRoots)
    if (SameText(g->Text, gallery))
      for (const auto& t : g->Children)
        if (SameText(t->Text, toolbox)) return t.get();
  return nullptr;
}

// Children are reported before their parent, while all of them still exist. The erase then frees
// the node with its children, so the caller's pointer is dead afterwards.
void TPaletteTree::Delete(TPaletteNode* node) {
  if (!node) return;
  for (auto& child : node->Children)
    if (OnDelete) OnDelete(child.get());
  if (OnDelete) OnDelete(node);
  auto& list = node->Parent ? node->Parent->Children : FRoots;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == node; }), list.end());
}

}  // namespace qtx
