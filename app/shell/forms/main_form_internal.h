// Shared by the files of the main window (main_form*.cpp) only: the open
// dialog's filter, the recent-file capacity and small file-name helpers.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "services/translated_text.h"
#include "text/text_codec.h"

class QPoint;

namespace qtx {
class TMainFormQTX;
class TParametersForm;
class TView;
}

class QMdiSubWindow;

namespace qtx::main_form {

// The texture parameters window, made on its first use.
TParametersForm& ParametersWindow(TMainFormQTX& owner);
// The texture parameters window when it has been made (none is made here).
TParametersForm* ParametersWindowIfMade();

// Starts `program` with `arguments` in `folder` (none: the current one) and
// waits, pumping events, until it ends or the program closes; false when it
// could not start.
bool StartAndWait(const QString& program, const QStringList& arguments, const QString& folder);

// The image point under the middle of a document window.
QPoint ViewCentre(const TView& v);

inline constexpr int kMruCapacity = 9;
// The main window's own section of the settings file.
inline constexpr const char* kMainFormSection = "TMainFormQTX";

// The smallest document window that still shows a usable view.
inline constexpr QSize kMinDocumentWindow{160, 120};

// The open dialog's filter; its text also decides which extensions open as pictures.
inline constexpr const char* kOpenFilter =
    "All (*.qtx;*.gif;*.jpg;*.jpeg;*.bmp;*.tif;*.ico;*.emf;*.wmf;*.png;*.qvxl)|*.qtx;*.gif;*.jpg;*.jpeg;*.bmp;*.tif;"
    "*.emf;*.wmf;*.png;*.ico;*.qvxl|Corvalin Picture (*.qtx)|*.qtx|GIF Image (*.gif)|*.gif|JPEG Image File "
    "(*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|"
    "Portable Network Graphics (*.png)|*.png|Icons (*.ico)|*.ico|Corvalin Filter (*.qvxl)|*.qvxl|TIFF Image File "
    "(*.tif;*.tiff)|*.tif;*.tiff";

// The save dialog's six file types, in the order of SaveExtensions.
inline constexpr const char* kSaveFilter =
    "Corvalin Picture (*.qtx)|*.qtx|GIF Image (*.gif)|*.gif|JPEG Image (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|"
    "*.bmp|Portable Network Graphics (*.png)|*.png|TIF Image (*.tif;*.tiff)|*.tif;*.tiff";

// The filter of the samples' open dialog (no tool files, no TIFF).
inline constexpr const char* kSamplesFilter =
    "All (*.qtx;*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png)|*.qtx;*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf;*.png;"
    "*.ico|Corvalin Picture (*.qtx)|*.qtx|GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Portable Network Graphics "
    "(*.png)|*.png|Icons (*.ico)|*.ico";

// The opacity label's text for a slider value (0 to 100).
inline QString OpacityCaption(int value) {
  return QString::fromStdString(TranslatedText("SMsg_Opacity", " Opacity : %s % ", std::to_string(value)));
}

// The document window's own menu (restore, move, size, close...) in the
// language in use; the English texts are kept on its items.
void TranslateDocumentWindowMenu(QMdiSubWindow& window);

inline std::string UpperExt(const std::string& path) {
  return UpperCase(std::filesystem::path(path).extension().string());
}

inline std::string FilePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace qtx::main_form
