#include "shell/forms/http_get_file.h"

#include <QMetaObject>
#include <QPointer>

namespace qtx {

THTTPGetFile::THTTPGetFile(QObject* parent) : QObject(parent) { setObjectName("HTTPGetFile"); }

THTTPGetFile::~THTTPGetFile() {
  FAbort = true;
  JoinWorker();
}

void THTTPGetFile::JoinWorker() {
  if (FWorker.joinable()) FWorker.join();
}

bool THTTPGetFile::GetFile() {
  if (FBusy) return false;
  JoinWorker();  // the last one has reported; its thread is at its end
  FBusy = true;
  FAbort = false;
  THttpDownloadOptions options = Options;
  options.Abort = &FAbort;
  const std::string url = URL.toStdString();
  const QString fileName = FileName;
  FWorker = std::thread([this, url, fileName, options] {
    const THttpDownloadResult result = HttpDownloadFile(url, fileName.toStdString(), options);
    // Reported on the GUI thread; dropped when this object is gone by then.
    QMetaObject::invokeMethod(this, [this, result, fileName] { Finished(result, fileName); }, Qt::QueuedConnection);
  });
  return true;
}

void THTTPGetFile::Finished(const THttpDownloadResult& result, const QString& fileName) {
  JoinWorker();
  FBusy = false;
  if (result.Ok) {
    if (OnDoneFile) OnDoneFile(this, fileName, qint64(result.Size));
  } else if (OnError) {
    OnError(this, QString::fromStdString(result.Error));
  }
}

}  // namespace qtx
