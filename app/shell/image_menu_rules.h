// When the Image menu's items that depend on the document are enabled, as it
// opens.
#pragma once

namespace qtx {

// ("Free &Transform" follows FreeTransformAllowed of the transform code.)

// "&Crop to Selection": exactly when a selection rectangle is pending.
inline bool CropToSelectionEnabled(int selector) { return selector != -1; }

}  // namespace qtx
