// Round trips with a host program: the plug-in tool bar's Apply and Cancel,
// and the timer that watches the exchange and hand-off files.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

#include "codecs/bmp_codec.h"
#include "codecs/png_codec.h"
#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "document/forms/view_form.h"
#include "document/image_export.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"

namespace qtx {

namespace fs = std::filesystem;

// ------------------------------------------------------------- round trips

bool TMainFormQTX::btnApplyClick(TView& view, bool fromButton) {
  TDocument& d = view.Doc();
  const TProgramState& st = ProgramState();
  TBusyScope busy;
  if (d.FromHost) {
    if (d.MaskLayer()) d.MaskLayer()->Visible = false;
    FlattenToBitmap(d, CompositeBitmap, true);
    if (!WriteExchangeFile(d.HostFileName, CompositeBitmap, TByteMap(10, 10))) {
      if (d.MaskLayer()) d.MaskLayer()->Visible = true;
      view.ViewDraw();
      ShowError(this, ESaveError(d.HostFileName).what());
      return false;
    }
    CompositeBitmap.SetSize(10, 10);
    if (fromButton) {
      CloseHostView(view);
      HandBackToHost();
      return true;
    }
  }
  if (d.FromHost2) {
    FlattenToBitmap(d, CompositeBitmap, true);
    try {
      if (st.StartedByHostEditor) {
        MessagePanel->setText("The image return to PhotoFiltre 11. Please wait...");
        QApplication::processEvents();
        SaveBitmap32ToPng(d.HostFileName, CompositeBitmap);
      } else {
        SaveBitmap32ToBmp(d.HostFileName, CompositeBitmap);
      }
    } catch (const std::exception&) {
      // The round trip stays pending; nothing is lost.
      ShowError(this, ESaveError(d.HostFileName).what());
      return false;
    }
    CompositeBitmap.SetSize(10, 10);
    if (fromButton) CloseHostView(view);
    if (st.StartedByHostEditor) {
      EndHostEditorRoundTrip();
      return true;
    }
  }
  HandBackToHost();
  return true;
}

void TMainFormQTX::btnCancelClick(TView& view, bool fromButton) {
  TDocument& d = view.Doc();
  if (d.FromHost) {
    if (d.MaskLayer()) d.MaskLayer()->Visible = false;
    std::error_code ec;
    fs::remove(d.HostFileName, ec);
  } else if (d.FromHost2) {
    TouchFile(d.HostFileName);
  }
  if (fromButton) CloseHostView(view);
  if (ProgramState().StartedByHostEditor)
    EndHostEditorRoundTrip();
  else
    HandBackToHost();
}

void TMainFormQTX::HandBackToHost() {
  // The answer is given: the program steps aside (minimised) so that the
  // host, which waits for it, comes forward. A program that is closing
  // anyway (its documents answering their close question) stays as it is.
  if (!ProgramState().MainClosing) showMinimized();
}

void TMainFormQTX::EndHostEditorRoundTrip() {
  // The program ends with its one round trip, once the document window that
  // answered (maybe from its own close question) is gone.
  QTimer::singleShot(0, this, &QWidget::close);
}

void TMainFormQTX::CloseHostView(TView& view) {
  // The answer has been given: the window closes without another question.
  view.Doc().FromHost = false;
  view.Doc().FromHost2 = false;
  view.Doc().UndoRedo().SetModified(false);
  CloseView(&view);
  InitLayerPalette(false);
}

void TMainFormQTX::TouchFile(const std::string& file) {
  std::error_code ec;
  fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
}

// ------------------------------------------------------------- hand-over timer

void TMainFormQTX::Timer5Timer() {
  const TProgramState& st = ProgramState();
  if (st.GeneratingTexture || st.WorkInProgress) return;
  if (TView* v = ActiveView()) {
    TDocument& d = v->Doc();
    std::error_code ec;
    if ((d.FromHost || d.FromHost2) && !fs::exists(d.HostFileName, ec)) {
      // The exchange file is gone: the round trip is over.
      d.FromHost = d.FromHost2 = false;
      PlugInToolBar->hide();
      UpdateHelpContext();
    }
  }
  // A hand-off file from the plug-in: read it once it has been there a moment,
  // so the plug-in has finished writing it.
  const fs::path handOff = GetWorkFolder() / "data.cfg";
  std::error_code ec;
  if (!fs::exists(handOff, ec)) {
    FHandOffSeen.invalidate();
    return;
  }
  if (!FHandOffSeen.isValid()) {
    FHandOffSeen.start();
    return;
  }
  if (FHandOffSeen.elapsed() < 2000) return;
  FHandOffSeen.invalidate();
  const std::string path = ReadHandOffFile(handOff);
  if (!path.empty() && fs::exists(path, ec)) {
    OpenExternalFile(path);
    showNormal();
    raise();
    RaiseToolWindows();
  }
}

}  // namespace qtx
