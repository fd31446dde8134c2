// The help pages' pictures: shots of the program's windows made by the shot
// tools, kept small in the help folder: at most a given width and as 8-bit
// palette PNGs (screen pictures have few colours).
#pragma once

#include <QImage>
#include <QString>
#include <cstdio>
#include <filesystem>

namespace qtx::tools {

// The widest picture the help window shows without a horizontal scroll bar
// at its first size.
inline constexpr int kHelpPictureWidth = 560;

// Writes `shot` as the help picture `file`, scaled down to `maxWidth` when it
// is wider. False when the shot cannot be read or the file not written.
inline bool SaveHelpPicture(const std::filesystem::path& shot, const std::filesystem::path& file, int maxWidth) {
  QImage image(QString::fromStdString(shot.string()));
  if (image.isNull()) {
    std::fprintf(stderr, "no shot %s\n", shot.string().c_str());
    return false;
  }
  if (image.width() > maxWidth) image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
  image = image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  if (!image.save(QString::fromStdString(file.string()), "PNG", 9)) {
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

}  // namespace qtx::tools
