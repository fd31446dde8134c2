// What the engine needs of the program around it.
//
// The engine runs headless; the main window fills in a host at start-up to
// show the busy cursor, repaint when the engine's visible result changes and
// hand out the image source. Without one installed the engine's own null
// host does nothing, so tests and tools run the engine without a window. Progress steps do not go through
// the host but through the program-wide progress sink (progress/progress.h).
#pragma once

#include "gr32/bitmap32.h"

namespace qtx {

class IEngineHost {
 public:
  virtual ~IEngineHost() = default;
  // The hourglass while the engine works (true) and the default cursor again (false).
  virtual void SetBusyCursor(bool busy) = 0;
  // The engine's visible result was replaced; a view showing it repaints.
  virtual void VisibleResultChanged(const TBitmap32& prima) = 0;
  // Copies the image source into `source`: the picture kept while a texture
  // reading it is edited or varied, else the active document's selected
  // bitmap layer, or its background when no layer is selected, taken anew.
  virtual void GetImageSource(TBitmap32& source) = 0;
  // The picture of the gradient style that loads a picture changed (the
  // loaded picture, or "Gradient.jpg" when there is none): the parameters
  // dialog shows it on that style's button.
  virtual void GsLoadPictureChanged(const TBitmap32& picture) { (void)picture; }
};

// The host that does nothing.
IEngineHost& NullEngineHost();

}  // namespace qtx
