/*
 * Derives both menus' states from the document alone; without a document, or for Arrange without a
 * selection, the defaults of the structs are returned.
 */
#include "shell/layer_menu_rules.h"

namespace qtx {

int CollectionCount(const TDocument& doc) { return doc.LayerCount() + (doc.HasSelectionFrame() ? 1 : 0); }

TLayersMenuState LayersMenuRules(const TDocument* doc) {
  TLayersMenuState s;
  if (!doc) return s;
  const bool e = !doc->Background.Empty();
  const TBitmapLayer* selected = doc->Selection();
  const bool sel = selected != nullptr;
  const int n = CollectionCount(*doc);
  const auto* plus = doc->SelectedBitmapLayer();
  s.NewBitmapLayer = e;
  s.MaskAlpha = e && sel;
  s.SaveLayerAs = e && plus && !plus->NoSave;
  // The selection frame counts in n, so a single selected layer with its frame already reaches 2.
  s.FlattenLayer = e && n >= 2 && sel && doc->Background.DrawMode == dmOpaque;
  s.FlattenAll = e && n > 1;
  s.SelectLayer = e && n > 1;
  s.LayerName = e && sel;
  s.EditText = e && sel;
  return s;
}

TArrangeMenuState ArrangeMenuRules(const TDocument* doc) {
  TArrangeMenuState s;
  if (!doc) return s;
  const TBitmapLayer* selected = doc->Selection();
  if (!selected) return s;
  const int index = doc->IndexOf(selected);
  const int count = CollectionCount(*doc);
  // The layers above a bitmap layer that it cannot pass: the selection
  // frame, and the mask overlay when there is one.
  const int a = doc->MaskLayer() ? 3 : 2;
  // With three bitmap layers and the frame, count is 4 and a is 2: index 1 can rise, index 2
  // cannot. A mask raises both numbers by one, which leaves the limit unchanged.
  s.BringToFront = index < count - a;
  s.SendToBack = index > 0;
  s.Scaled = true;
  s.ScaledChecked = selected->Scaled;
  s.Delete = true;
  s.ShowHide = true;
  s.ShowHideHides = selected->Visible;
  return s;
}

}  // namespace qtx
