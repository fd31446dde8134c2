// The filter record's layout pinned at compile time: the offset of every
// field and the record's size (and those of the records it points to for
// scripting and large documents), as the interface lays them out in its
// Windows builds (4-byte packing), for 32-bit builds (4-byte pointers) and
// 64-bit builds (8-byte pointers). The host and the plug-ins share
// plugin_api.h, so a field of the wrong type or in the wrong place there
// would still agree with itself and pass every round trip; these numbers
// are written down apart from the declaration and do not move with it.
// plugin_api.h includes this file, so every build of every side (the host,
// both Windows modules, the test hosts) compiles the checks.
#pragma once

#if defined(__cplusplus)

#include <cstddef>

// offsetof(record, field) must be `at32` in a 32-bit build and `at64` in a
// 64-bit one.
#define QTX_PIN_FIELD(record, field, at32, at64)                                     \
  static_assert(offsetof(record, field) == (sizeof(void*) == 8 ? (at64) : (at32)), \
                "offset of " #record "::" #field " in the interface's layout")
// The size check guards what offsets cannot see: a last field that grows or shrinks, or a field
// added after it, moves no earlier offset but changes sizeof.
#define QTX_PIN_SIZE(record, size32, size64)                                  \
  static_assert(sizeof(record) == (sizeof(void*) == 8 ? (size64) : (size32)), \
                "size of " #record " in the interface's layout")

// The macros take every pointer size other than 8 as the 32-bit case, so this check keeps any
// third size from being measured against the 32-bit numbers.
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "the interface has 32-bit and 64-bit layouts only");

QTX_PIN_FIELD(PIFilterRecord, serialNumber, 0, 0);
// Offset 4 in a 64-bit build holds only with 4-byte packing. Under the usual 8-byte alignment of
// pointers this field would move to 8, so a lost packing directive stops the build here.
QTX_PIN_FIELD(PIFilterRecord, abortProc, 4, 4);
// Each pointer ahead of a field adds 4 to the gap between its two offsets: one pointer here, 12 -
// 8 = 4. A new pair of numbers can be checked the same way.
QTX_PIN_FIELD(PIFilterRecord, progressProc, 8, 12);
QTX_PIN_FIELD(PIFilterRecord, parameters, 12, 20);
QTX_PIN_FIELD(PIFilterRecord, imageSize, 16, 28);
QTX_PIN_FIELD(PIFilterRecord, planes, 20, 32);
QTX_PIN_FIELD(PIFilterRecord, filterRect, 22, 34);
QTX_PIN_FIELD(PIFilterRecord, background, 30, 42);
QTX_PIN_FIELD(PIFilterRecord, foreground, 36, 48);
// Two bytes of padding come before this field: background takes 6 bytes (30 to 36), and a
// foreground of the same size ends at 42, which rounds up to 44.
QTX_PIN_FIELD(PIFilterRecord, maxSpace, 44, 56);
QTX_PIN_FIELD(PIFilterRecord, bufferSpace, 48, 60);
QTX_PIN_FIELD(PIFilterRecord, inRect, 52, 64);
QTX_PIN_FIELD(PIFilterRecord, inLoPlane, 60, 72);
QTX_PIN_FIELD(PIFilterRecord, inHiPlane, 62, 74);
QTX_PIN_FIELD(PIFilterRecord, outRect, 64, 76);
QTX_PIN_FIELD(PIFilterRecord, outLoPlane, 72, 84);
QTX_PIN_FIELD(PIFilterRecord, outHiPlane, 74, 86);
QTX_PIN_FIELD(PIFilterRecord, inData, 76, 88);
QTX_PIN_FIELD(PIFilterRecord, inRowBytes, 80, 96);
QTX_PIN_FIELD(PIFilterRecord, outData, 84, 100);
QTX_PIN_FIELD(PIFilterRecord, outRowBytes, 88, 108);
QTX_PIN_FIELD(PIFilterRecord, isFloating, 92, 112);
QTX_PIN_FIELD(PIFilterRecord, haveMask, 93, 113);
QTX_PIN_FIELD(PIFilterRecord, autoMask, 94, 114);
// The three one-byte flags end at 95 (115 in 64-bit builds), and one byte of padding brings the
// rectangle to an even offset.
QTX_PIN_FIELD(PIFilterRecord, maskRect, 96, 116);
QTX_PIN_FIELD(PIFilterRecord, maskData, 104, 124);
QTX_PIN_FIELD(PIFilterRecord, maskRowBytes, 108, 132);
QTX_PIN_FIELD(PIFilterRecord, backColor, 112, 136);
QTX_PIN_FIELD(PIFilterRecord, foreColor, 116, 140);
QTX_PIN_FIELD(PIFilterRecord, hostSig, 120, 144);
QTX_PIN_FIELD(PIFilterRecord, hostProc, 124, 148);
QTX_PIN_FIELD(PIFilterRecord, imageMode, 128, 156);
QTX_PIN_FIELD(PIFilterRecord, imageHRes, 132, 160);
QTX_PIN_FIELD(PIFilterRecord, imageVRes, 136, 164);
QTX_PIN_FIELD(PIFilterRecord, floatCoord, 140, 168);
QTX_PIN_FIELD(PIFilterRecord, wholeSize, 144, 172);
QTX_PIN_FIELD(PIFilterRecord, monitor, 148, 176);
// The monitor record takes 40 bytes in both builds (188 - 148 and 216 - 176), so the gap stays at
// 28, the seven pointers before it. From here six pointers in a row raise it to 52.
QTX_PIN_FIELD(PIFilterRecord, platformData, 188, 216);
QTX_PIN_FIELD(PIFilterRecord, bufferProcs, 192, 224);
QTX_PIN_FIELD(PIFilterRecord, resourceProcs, 196, 232);
QTX_PIN_FIELD(PIFilterRecord, processEvent, 200, 240);
QTX_PIN_FIELD(PIFilterRecord, displayPixels, 204, 248);
QTX_PIN_FIELD(PIFilterRecord, handleProcs, 208, 256);
QTX_PIN_FIELD(PIFilterRecord, supportsDummyChannels, 212, 264);
QTX_PIN_FIELD(PIFilterRecord, supportsAlternateLayouts, 213, 265);
QTX_PIN_FIELD(PIFilterRecord, wantLayout, 214, 266);
QTX_PIN_FIELD(PIFilterRecord, filterCase, 216, 268);
QTX_PIN_FIELD(PIFilterRecord, dummyPlaneValue, 218, 270);
QTX_PIN_FIELD(PIFilterRecord, premiereHook, 220, 272);
QTX_PIN_FIELD(PIFilterRecord, advanceState, 224, 280);
QTX_PIN_FIELD(PIFilterRecord, supportsAbsolute, 228, 288);
QTX_PIN_FIELD(PIFilterRecord, wantsAbsolute, 229, 289);
// Two one-byte flags end at 230 and 290, and packing rounds up to a multiple of 4, not 8: hence
// 292 and not 296 in 64-bit builds.
QTX_PIN_FIELD(PIFilterRecord, getPropertyObsolete, 232, 292);
QTX_PIN_FIELD(PIFilterRecord, cannotUndo, 236, 300);
QTX_PIN_FIELD(PIFilterRecord, supportsPadding, 237, 301);
QTX_PIN_FIELD(PIFilterRecord, inputPadding, 238, 302);
QTX_PIN_FIELD(PIFilterRecord, outputPadding, 240, 304);
QTX_PIN_FIELD(PIFilterRecord, maskPadding, 242, 306);
QTX_PIN_FIELD(PIFilterRecord, samplingSupport, 244, 308);
QTX_PIN_FIELD(PIFilterRecord, reservedByte, 245, 309);
QTX_PIN_FIELD(PIFilterRecord, inputRate, 248, 312);
QTX_PIN_FIELD(PIFilterRecord, maskRate, 252, 316);
QTX_PIN_FIELD(PIFilterRecord, colorServices, 256, 320);
// Nineteen 2-byte counts run from here to outPostDummyPlanes without padding. Two of them swapped
// in the declaration would leave the record's size and all later offsets unchanged, so each one is
// pinned by name.
QTX_PIN_FIELD(PIFilterRecord, inLayerPlanes, 260, 328);
QTX_PIN_FIELD(PIFilterRecord, inTransparencyMask, 262, 330);
QTX_PIN_FIELD(PIFilterRecord, inLayerMasks, 264, 332);
QTX_PIN_FIELD(PIFilterRecord, inInvertedLayerMasks, 266, 334);
QTX_PIN_FIELD(PIFilterRecord, inNonLayerPlanes, 268, 336);
QTX_PIN_FIELD(PIFilterRecord, outLayerPlanes, 270, 338);
QTX_PIN_FIELD(PIFilterRecord, outTransparencyMask, 272, 340);
QTX_PIN_FIELD(PIFilterRecord, outLayerMasks, 274, 342);
QTX_PIN_FIELD(PIFilterRecord, outInvertedLayerMasks, 276, 344);
QTX_PIN_FIELD(PIFilterRecord, outNonLayerPlanes, 278, 346);
QTX_PIN_FIELD(PIFilterRecord, absLayerPlanes, 280, 348);
QTX_PIN_FIELD(PIFilterRecord, absTransparencyMask, 282, 350);
QTX_PIN_FIELD(PIFilterRecord, absLayerMasks, 284, 352);
QTX_PIN_FIELD(PIFilterRecord, absInvertedLayerMasks, 286, 354);
QTX_PIN_FIELD(PIFilterRecord, absNonLayerPlanes, 288, 356);
QTX_PIN_FIELD(PIFilterRecord, inPreDummyPlanes, 290, 358);
QTX_PIN_FIELD(PIFilterRecord, inPostDummyPlanes, 292, 360);
QTX_PIN_FIELD(PIFilterRecord, outPreDummyPlanes, 294, 362);
QTX_PIN_FIELD(PIFilterRecord, outPostDummyPlanes, 296, 364);
// The 2-byte run ends at 298 (366), and two bytes of padding bring this field to a multiple of 4.
QTX_PIN_FIELD(PIFilterRecord, inColumnBytes, 300, 368);
QTX_PIN_FIELD(PIFilterRecord, inPlaneBytes, 304, 372);
QTX_PIN_FIELD(PIFilterRecord, outColumnBytes, 308, 376);
QTX_PIN_FIELD(PIFilterRecord, outPlaneBytes, 312, 380);
QTX_PIN_FIELD(PIFilterRecord, imageServicesProcs, 316, 384);
QTX_PIN_FIELD(PIFilterRecord, propertyProcs, 320, 392);
// Four tile groups of 8 bytes follow, each a 2-byte height, a 2-byte width and a 4-byte origin.
// Their order is in, abs, out, mask, while the plane counts above go in, out, abs.
QTX_PIN_FIELD(PIFilterRecord, inTileHeight, 324, 400);
QTX_PIN_FIELD(PIFilterRecord, inTileWidth, 326, 402);
QTX_PIN_FIELD(PIFilterRecord, inTileOrigin, 328, 404);
QTX_PIN_FIELD(PIFilterRecord, absTileHeight, 332, 408);
QTX_PIN_FIELD(PIFilterRecord, absTileWidth, 334, 410);
QTX_PIN_FIELD(PIFilterRecord, absTileOrigin, 336, 412);
QTX_PIN_FIELD(PIFilterRecord, outTileHeight, 340, 416);
QTX_PIN_FIELD(PIFilterRecord, outTileWidth, 342, 418);
QTX_PIN_FIELD(PIFilterRecord, outTileOrigin, 344, 420);
QTX_PIN_FIELD(PIFilterRecord, maskTileHeight, 348, 424);
QTX_PIN_FIELD(PIFilterRecord, maskTileWidth, 350, 426);
QTX_PIN_FIELD(PIFilterRecord, maskTileOrigin, 352, 428);
QTX_PIN_FIELD(PIFilterRecord, descriptorParameters, 356, 432);
QTX_PIN_FIELD(PIFilterRecord, errorString, 360, 440);
QTX_PIN_FIELD(PIFilterRecord, channelPortProcs, 364, 448);
QTX_PIN_FIELD(PIFilterRecord, documentInfo, 368, 456);
QTX_PIN_FIELD(PIFilterRecord, sSPBasic, 372, 464);
QTX_PIN_FIELD(PIFilterRecord, plugInRef, 376, 472);
QTX_PIN_FIELD(PIFilterRecord, depth, 380, 480);
QTX_PIN_FIELD(PIFilterRecord, iCCprofileData, 384, 484);
QTX_PIN_FIELD(PIFilterRecord, iCCprofileSize, 388, 492);
QTX_PIN_FIELD(PIFilterRecord, canUseICCProfiles, 392, 496);
QTX_PIN_FIELD(PIFilterRecord, hasImageScrap, 396, 500);
QTX_PIN_FIELD(PIFilterRecord, bigDocumentData, 400, 504);
QTX_PIN_FIELD(PIFilterRecord, input3DScene, 404, 512);
QTX_PIN_FIELD(PIFilterRecord, output3DScene, 408, 520);
QTX_PIN_FIELD(PIFilterRecord, createNewScene, 412, 528);
QTX_PIN_FIELD(PIFilterRecord, reserved, 413, 529);
// From reserved to the end there are 223 bytes in both builds (636 - 413 and 752 - 529), which
// only this check covers. The sizes differ by 116, that is 29 pointers of 4 extra bytes each.
QTX_PIN_SIZE(PIFilterRecord, 636, 752);

// The records the filter record points to for scripting and for large
// documents.
QTX_PIN_FIELD(PIDescriptorParameters, descriptorVersion, 0, 0);
QTX_PIN_FIELD(PIDescriptorParameters, playInfo, 2, 2);
QTX_PIN_FIELD(PIDescriptorParameters, recordInfo, 4, 4);
// The 2-byte fields end at 6 and are padded to 8, already a multiple of 8, so this record has the
// same layout with or without 4-byte packing.
QTX_PIN_FIELD(PIDescriptorParameters, descriptor, 8, 8);
QTX_PIN_FIELD(PIDescriptorParameters, writeDescriptorProcs, 12, 16);
QTX_PIN_FIELD(PIDescriptorParameters, readDescriptorProcs, 16, 24);
QTX_PIN_SIZE(PIDescriptorParameters, 20, 32);
// Four bytes precede the table of procedures, which then holds one pointer per entry.
// getEnumeratedProc has nine entries before it: 4 + 9 * 4 = 40 and 4 + 9 * 8 = 76. The size gives
// 18 entries in all.
QTX_PIN_FIELD(PIReadDescriptorProcs, openReadDescriptorProc, 4, 4);
QTX_PIN_FIELD(PIReadDescriptorProcs, getEnumeratedProc, 40, 76);
QTX_PIN_SIZE(PIReadDescriptorProcs, 76, 148);
QTX_PIN_FIELD(PIWriteDescriptorProcs, openWriteDescriptorProc, 4, 4);
// Eight entries come before this one: 4 + 8 * 4 = 36 and 4 + 8 * 8 = 68. The size below leaves
// room for 16.
QTX_PIN_FIELD(PIWriteDescriptorProcs, putEnumeratedProc, 36, 68);
QTX_PIN_SIZE(PIWriteDescriptorProcs, 68, 132);
// This table starts with its pointers, so an offset is the entry's index times the pointer size:
// PutUnitFloat is index 11, at 44 or 88. An entry lost or added earlier would make callers reach
// the wrong procedure, and shifts these offsets.
QTX_PIN_FIELD(PIActionDescriptorProcs, PutUnitFloat, 44, 88);
QTX_PIN_FIELD(PIActionDescriptorProcs, PutBoolean, 52, 104);
QTX_PIN_FIELD(PIActionDescriptorProcs, PutEnumerated, 68, 136);
QTX_PIN_FIELD(PIActionDescriptorProcs, GetUnitFloat, 96, 192);
QTX_PIN_FIELD(PIActionDescriptorProcs, GetBoolean, 108, 216);
QTX_PIN_FIELD(PIActionDescriptorProcs, GetEnumerated, 124, 248);
// No pointers here, so both builds share one layout. Coordinates are 4 bytes wide: filterRect32
// takes 16 bytes (12 to 28), where filterRect in the filter record takes 8.
QTX_PIN_FIELD(PIBigDocument, PluginUsing32BitCoordinates, 0, 0);
QTX_PIN_FIELD(PIBigDocument, imageSize32, 4, 4);
QTX_PIN_FIELD(PIBigDocument, filterRect32, 12, 12);
QTX_PIN_FIELD(PIBigDocument, inRect32, 28, 28);
QTX_PIN_FIELD(PIBigDocument, outRect32, 44, 44);
QTX_PIN_FIELD(PIBigDocument, maskRect32, 60, 60);
QTX_PIN_FIELD(PIBigDocument, floatCoord32, 76, 76);
QTX_PIN_FIELD(PIBigDocument, wholeSize32, 84, 84);
QTX_PIN_SIZE(PIBigDocument, 92, 92);

#endif  // __cplusplus
