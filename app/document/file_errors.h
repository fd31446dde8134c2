// Errors of the program's own file formats, with the texts the user sees.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace qtx {

// A file could not be read: "Load Error : File "<name>" is corrupted.".
class ELoadError : public std::runtime_error {
 public:
  explicit ELoadError(const std::filesystem::path& file)
      : std::runtime_error("Load Error : File \"" + file.string() + "\" is corrupted."), File(file) {}
  std::filesystem::path File;
};

// A file could not be written: "System Error : File "<name>" is not saved.".
class ESaveError : public std::runtime_error {
 public:
  explicit ESaveError(const std::filesystem::path& file)
      : std::runtime_error("System Error : File \"" + file.string() + "\" is not saved."), File(file) {}
  std::filesystem::path File;
};

}  // namespace qtx
