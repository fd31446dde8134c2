// The news window of the download list ("Download Center"): the list's
// version and promotion lines, a button (and the picture) that open the
// download-centre page for the installed packs, and the check box that
// allows the automatic check of the list, kept in the settings file.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qtx {

class TFormStorage;

class TDownloadv2Form : public QDialog {
  Q_OBJECT
 public:
  explicit TDownloadv2Form(QWidget* parent = nullptr);
  ~TDownloadv2Form() override;

  QPlainTextEdit* Memo = nullptr;
  QCheckBox* CheckBox = nullptr;  // "Automatic check of the new downloads"
  QPushButton* btnOk = nullptr;   // "Go to Corvalin Downloads Site"
  QPushButton* btnClose = nullptr;
  QLabel* Image = nullptr;

  // Opens the download-centre page of the last list read.
  void btnOkClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
