// Errors of the program's own file formats, with the texts the user sees.
#pragma once

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "codecs/picture_error.h"
#include "ini/ini_file.h"
#include "services/translated_text.h"

namespace qtx {

// A file could not be read: "Load Error : File "<name>" is corrupted.";
// or, when the system could not read it, "Load Error : " and why
// ("Cannot read "<name>": Input/output error").
class ELoadError : public std::runtime_error {
 public:
  explicit ELoadError(const std::filesystem::path& file)
      : std::runtime_error("Load Error : File \"" + file.string() + "\" is corrupted."), File(file) {}
  ELoadError(const std::filesystem::path& file, const EFileError& unread)
      : std::runtime_error(std::string("Load Error : ") + unread.what()), File(file) {}
  // The error with its whole message as it stands.
  static ELoadError WithMessage(const std::filesystem::path& file, const std::string& message) {
    return ELoadError(file, message, 0);
  }
  std::filesystem::path File;

 private:
  ELoadError(const std::filesystem::path& file, const std::string& message, int)
      : std::runtime_error(message), File(file) {}
};

// A file named as a document that is none: "Load Error : File "<name>" is
// not a Corvalin Pattern Loom document.", or, when its first bytes show a
// picture format, "... is a PNG picture, not a Corvalin Pattern Loom
// document.".
inline ELoadError NotADocumentError(const std::filesystem::path& file, const std::string& pictureFormat) {
  const std::string name = "Load Error : File \"" + file.string() + "\" ";
  return ELoadError::WithMessage(file, pictureFormat.empty()
                                           ? name + "is not a Corvalin Pattern Loom document."
                                           : name + "is a " + pictureFormat + " picture, not a Corvalin Pattern Loom document.");
}

// The message for a path named to be opened that is no file the program can
// read (a folder, a named pipe, a device), in the language in use.
inline std::string NotAFileText(const std::filesystem::path& file) {
  return TranslatedText("SMsg_NotAFile", "%s is not a file: a folder, a pipe or a device cannot be opened.",
                        file.string());
}

// The message for a picture file that could not be opened: why, when the
// file cannot be read (the system's reason, or the size limit it passed) or
// the picture is too large (its size, or more than the memory could give);
// the corrupted-file text for everything else.
inline std::string PictureLoadErrorText(const std::filesystem::path& file, const std::exception& e) {
  if (const auto* notAFile = dynamic_cast<const ENotAFileError*>(&e)) return NotAFileText(notAFile->File);
  if (const auto* unread = dynamic_cast<const EFileError*>(&e)) return ELoadError(file, *unread).what();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return ELoadError(file, TooLargeForMemory(file)).what();
  const auto* picture = dynamic_cast<const EPictureError*>(&e);
  if (picture && picture->Kind() == TPictureErrorKind::TooLarge) return std::string("Load Error : File ") + e.what();
  return ELoadError(file).what();
}

// A file could not be written: "System Error : File "<name>" is not saved.",
// with the reason the system gave, when there is one.
class ESaveError : public std::runtime_error {
 public:
  explicit ESaveError(const std::filesystem::path& file, std::string reason = {})
      : std::runtime_error("System Error : File \"" + file.string() + "\" is not saved."), File(file),
        Reason(std::move(reason)) {}
  // What the user is shown: the message, then the reason on a line of its own.
  std::string UserText() const { return Reason.empty() ? what() : std::string(what()) + "\n" + Reason; }
  std::filesystem::path File;
  std::string Reason;
};

}  // namespace qtx
