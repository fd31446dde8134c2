// When the Image menu's items that depend on the document are enabled, as it
// opens.
#pragma once

namespace qtx {

// "Free &Transform": the background is not empty, a layer is selected and no
// selection rectangle is pending (Selector = -1).
inline bool FreeTransformEnabled(bool backgroundEmpty, bool layerSelected, int selector) {
  return !backgroundEmpty && layerSelected && selector == -1;
}

// "&Crop to Selection": exactly when a selection rectangle is pending.
inline bool CropToSelectionEnabled(int selector) { return selector != -1; }

}  // namespace qtx
