// The document window: an MDI child that shows one document, zoomed and
// scrolled, and asks before a modified document is closed.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/document.h"
#include "document/forms/image_view.h"

class QFrame;

namespace qtx {

class TView : public QWidget {
  Q_OBJECT

 public:
  explicit TView(const std::filesystem::path& workFolder, QWidget* parent = nullptr);
  ~TView() override;

  TDocument& Doc() { return *FDocument; }
  const TDocument& Doc() const { return *FDocument; }

  // Recomposes the picture, sets the scroll bars and repaints.
  void ViewDraw();
  // The caption: file name (no folder), " (", zoom, "%) ", width "x" height.
  void SetCaption();
  // The zoom in percent of the document, applied to the view.
  void SetScale(int percent);

  // The main window's Save command for this document; true when it saved.
  std::function<bool(TView&)> OnSave;
  // The plug-in tool bar's Apply (true) or Cancel (false), without closing.
  std::function<void(TView&, bool apply)> OnHostAnswer;
  // Sets the last-write time of a picture exchange file to now.
  std::function<void(const std::string& file)> OnTouchHostFile;

  QFrame* PanelView = nullptr;
  TImageView* ImageView = nullptr;
  bool InitSize = false;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  std::unique_ptr<TDocument> FDocument;
};

}  // namespace qtx
