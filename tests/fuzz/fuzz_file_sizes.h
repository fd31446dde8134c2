// The readers of the file_sizes target, in the order its input's first byte
// picks them: the name of the file each reads, and the seed (of another
// target) whose bytes make the file's start.
#pragma once

namespace qtx::fuzz {

struct TFileSizeReader {
  const char* FileName;
  const char* SeedTarget;
  int SeedIndex = 0;
};

inline constexpr TFileSizeReader kFileSizeReaders[] = {
    // LoadPictureFile, by extension
    {"big.png", "png"}, {"big.jpg", "jpeg"}, {"big.gif", "gif"}, {"big.tif", "tiff"},
    {"big.ico", "ico"}, {"big.bmp", "bmp"}, {"big.emf", "metafile"}, {"big.wmf", "metafile", 1},
    // the picture formats' file readers
    {"big.png", "png"}, {"big.jpg", "jpeg"}, {"big.gif", "gif"}, {"big.tif", "tiff"},
    {"big.ico", "ico"}, {"big.bmp", "bmp"},
    // scrambled pictures, meshes, exchange and hand-off files, the plug-in's exchange file
    {"big.cvx", "cvx"}, {"big.msh", "mesh"}, {"big.qtxx", "exchange_stream"}, {"data.cfg", "hand_off"},
    {"big.qtxx2", "exchange_bmp"},
    // readers with limits of their own
    {"big.ini", "ini"}, {"big.qvx", "tool_file"}, {"big.3ds", "model_3ds"},
    // documents, read as they come: the container, its version check, the
    // old container
    {"big.qtx", "container"}, {"newer.qtx", "container"}, {"old.qtx", "old_container"},
    // settings, language files (read whole, and scanned for their header),
    // mail attachments
    {"settings.ini", "ini"}, {"big.lng", "messages"}, {"scanned.lng", "messages"}, {"attached.jpg", "jpeg"},
};

}  // namespace qtx::fuzz
