// The tool palette's gallery tree without a window: galleries at the root,
// their toolboxes below, built from the palette list.
//
// A "gal" line makes a gallery only when a "tlx" line follows it; a "tlx"
// line makes a toolbox of the gallery above only when a "btn" line follows
// it, and the toolbox holds the unbroken run of "btn" lines after it. Names
// are matched without regard to case. The first build appends galleries in
// list order; a later build keeps the existing nodes (and with them the
// pages' saved states), places a new gallery after the gallery handled
// before it and a new toolbox last in its gallery, and removes the nodes
// whose gallery or toolbox is no longer in the list, so that no node points
// at lines that now hold something else.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qtx {

// The record of a toolbox node.
struct TTlxData {
  int Num = 0;    // its "tlx" line
  int Debut = 0;  // its first button line (Num + 1)
  int Fin = 0;    // its last button line
  std::string TlxName;
  int TlxTab = -1;  // its tab while its gallery is open
};

struct TPaletteNode {
  std::string Text;
  TPaletteNode* Parent = nullptr;
  std::vector<std::unique_ptr<TPaletteNode>> Children;
  // Toolboxes only.
  std::unique_ptr<TTlxData> Data;
  bool IsToolbox() const { return Parent != nullptr; }
  bool Seen = false;
};

// The hint of a node: its text, and for a node below a toolbox also its
// parent's text in brackets.
std::string TreeNT1Hint(const TPaletteNode* node);

class TPaletteTree {
 public:
  // Builds or updates the tree from the palette list.
  void Build(const std::vector<std::string>& lines);
  bool FirstBuildDone() const { return FFirstBuildDone; }

  const std::vector<std::unique_ptr<TPaletteNode>>& Galleries() const { return FRoots; }
  bool Empty() const { return FRoots.empty(); }
  TPaletteNode* First() const { return FRoots.empty() ? nullptr : FRoots.front().get(); }
  // The next node in tree order (a gallery, then its toolboxes), or nullptr.
  TPaletteNode* Next(const TPaletteNode* node) const;
  // Every node in tree order.
  std::vector<TPaletteNode*> Nodes() const;
  int Count() const;

  // The first node whose text is `name` and whose parent is `parent`
  // (nullptr: a gallery).
  TPaletteNode* FindChildNode(const std::string& name, const TPaletteNode* parent) const;
  // The first node at or after `start`, in tree order over both levels,
  // whose text is `name`.
  TPaletteNode* FindNodeFrom(const std::string& name, const TPaletteNode* start) const;
  // The first toolbox `toolbox` of a gallery named `gallery`.
  TPaletteNode* FindToolboxNode(const std::string& toolbox, const std::string& gallery) const;

  // Removes a node and its children. OnDelete runs for each node first.
  void Delete(TPaletteNode* node);
  std::function<void(TPaletteNode*)> OnDelete;

 private:
  std::vector<std::unique_ptr<TPaletteNode>> FRoots;
  bool FFirstBuildDone = false;
};

}  // namespace qtx
