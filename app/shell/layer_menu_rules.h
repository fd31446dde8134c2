// What the Layers menu and its Arrange submenu enable when they open, as a
// plain function of the active document, so that the rules can be checked as
// a table.
#pragma once

#include "document/document.h"

namespace qtx {

// The number of layers the menus count: the document's layers (the mask
// overlay included) plus the selection frame, which exists from the first
// selection of a layer on.
int CollectionCount(const TDocument& doc);

struct TLayersMenuState {
  bool NewBitmapLayer = false;
  bool MaskAlpha = false;
  bool SaveLayerAs = false;
  bool FlattenLayer = false;
  bool FlattenAll = false;
  bool SelectLayer = false;  // the "Select Layer" submenu
  bool LayerName = false;
  bool EditText = false;
};

// Without a document everything is off.
TLayersMenuState LayersMenuRules(const TDocument* doc);

struct TArrangeMenuState {
  bool BringToFront = false;  // and "Up one Level"
  bool SendToBack = false;    // and "Down one Level"
  bool Scaled = false;
  bool ScaledChecked = false;
  bool Delete = false;
  bool ShowHide = false;
  bool ShowHideHides = true;  // the entry reads "Hide Layer" (else "Show Layer")
};

TArrangeMenuState ArrangeMenuRules(const TDocument* doc);

}  // namespace qtx
