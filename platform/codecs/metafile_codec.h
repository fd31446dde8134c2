// Windows metafiles read into a TBitmap32: enhanced metafiles (.emf) and
// Windows metafiles (.wmf), with or without the placeable header. The kind
// is told by the content, not by the name.
//
// The picture is the metafile's frame at 96 pixels an inch, on opaque white:
//  - EMF: the header's frame (hundredths of a millimetre); the records'
//    device units are mapped through the reference device (its size in
//    pixels and millimetres) onto the frame;
//  - WMF with the placeable header: its bounding box in logical units, at
//    its logical units an inch;
//  - WMF without it: the first window extent (and origin) of its records,
//    one logical unit a pixel.
// The records are read with the layouts and numbers of libuemf and drawn by
// TMetafilePainter: lines, polylines, polygons, poly-polygons, Béziers,
// rectangles, rounded rectangles, ellipses, arcs, chords, pies, pixels,
// text (ExtTextOut, TextOut), bitmaps (StretchDIBits, BitBlt, StretchBlt and
// the WMF DIB records) and pattern fills, with pens, brushes (solid, hatched,
// DIB patterns), fonts, colours, background and fill modes, text alignment,
// mapping modes, window and viewport, world transforms (EMF), clip
// rectangles, paths (EMF) and saved states. Other records are skipped; so is
// a bitmap the BMP reader cannot decode (run-length compressed, say).
//
// Every record's size, count and offset is checked against the record and
// the file before it is used. A file that fails a check (a truncated header
// or record, a record size of 0 or past the end of the file, a count or
// offset past its record, an object index past the header's table, no end
// record, a frame of no size) is refused with EPictureError; a frame beyond
// the bitmap's limits or the memory budget (see picture_error.h) is refused
// as too large before anything is allocated. Errors leave the target bitmap
// as it was; its drawing properties are never touched.
#pragma once

#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// Reads and draws a metafile held in memory. Throws EPictureError.
void DecodeMetafile(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget = kDefaultPictureMemoryBudget);

// The bytes at the start of a metafile that hold its headers.
inline constexpr size_t kMetafileHeadBytes = 44;
// The header check of DecodeMetafile on the first kMetafileHeadBytes of a
// file of fileSize bytes (fewer when the file is shorter), so that a file
// without a metafile header is refused before the rest of it is read.
// Throws EPictureError.
void CheckMetafileHeader(std::string_view head, uint64_t fileSize);

}  // namespace qtx
