// "Add this filter setting into the ToolPalette" (TAddFilterForm): shows a
// library tool file's icon, name, group and author and, on Yes, installs it
// as a user tool of the gallery "Library", refreshes the tool palette and
// selects the new tool. A corrupt file shows the error and the dialog closes
// by itself.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "palette/add_filter.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace qtx {

class TFormStorage;
class TPictureView;

class TAddFilterForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddFilterForm(QWidget* parent = nullptr);
  ~TAddFilterForm() override;

  // The library tool file; set before the dialog is shown.
  std::string FileName;

  QFrame* Panel2 = nullptr;
  TPictureView* Image2 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr;
  QTimer* Timer1 = nullptr;

  bool FormShow();
  void Button1Click();
  const TLibraryFilter& Filter() const { return FFilter; }
  bool ErrorShown() const { return FError; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ShowMessage(const std::string& text);
  TLibraryFilter FFilter;
  bool FError = false;
  // The window's place, kept in the settings (section TAddFilterForm) once
  // it was shown.
  std::unique_ptr<TFormStorage> FormPlacement1;
  bool FPlaced = false;
};

}  // namespace qtx
