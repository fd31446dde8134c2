#include "shell/forms/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "os/instance_socket.h"

namespace qtx {

// The same path the launcher asks (a folder only the user can enter), so the
// launcher sees the running copy that listens here.
QString TMainInstance::DefaultName() { return QString::fromStdString(MainInstanceSocketPath().string()); }

TMainInstance::TMainInstance(QString name, QObject* parent) : QObject(parent), FName(std::move(name)) {}

TMainInstance::~TMainInstance() = default;

bool TMainInstance::HandOver(const QString& text) {
  QLocalSocket socket;
  socket.connectToServer(FName);
  if (!socket.waitForConnected(1000)) return false;
  QByteArray payload = text.toUtf8();
  if (payload.size() > kMaxPayload) payload.clear();  // too long to be a path: only bring it forward
  socket.write(payload);
  socket.write("\n", 1);
  socket.flush();
  socket.waitForBytesWritten(2000);
  // The running copy answers once it has queued the text.
  socket.waitForReadyRead(3000);
  socket.disconnectFromServer();
  return true;
}

bool TMainInstance::Listen() {
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!FServer->listen(FName)) {
    // A socket left behind by a copy that did not end cleanly.
    QLocalServer::removeServer(FName);
    if (!FServer->listen(FName)) return false;
  }
  connect(FServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = FServer->nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      connect(s, &QLocalSocket::readyRead, s, [this, s, buffer] {
        buffer->append(s->readAll());
        if (buffer->size() > kMaxPayload + 1) {
          s->abort();
          return;
        }
        const int end = buffer->indexOf('\n');
        if (end < 0) return;
        const QString text = QString::fromUtf8(buffer->left(end));
        buffer->clear();
        s->write("ok", 2);
        s->flush();
        s->disconnectFromServer();  // one line per connection
        if (OnText) OnText(text);
      });
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
  });
  return true;
}

}  // namespace qtx
