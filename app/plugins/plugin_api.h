// The records, selectors and procedure signatures a filter plug-in and its
// host exchange. Host and plug-in must agree on every byte of these layouts,
// so they are declared once here (our own declarations of the published
// filter interface) and compiled into both sides: the host and the test
// plug-ins the project builds. Records use 4-byte packing, the layout of the
// interface's Windows builds (the colour-services record is 52 bytes in a
// 64-bit build).
//
// Plain C-compatible types only: a plug-in may be written in C.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QTX_PLUGIN_EXTERN_C extern "C"
#else
#define QTX_PLUGIN_EXTERN_C
#endif
#ifdef _WIN32
#define QTX_PLUGIN_EXPORT QTX_PLUGIN_EXTERN_C __declspec(dllexport)
#else
#define QTX_PLUGIN_EXPORT QTX_PLUGIN_EXTERN_C __attribute__((visibility("default")))
#endif

#pragma pack(push, 4)

typedef int16_t PIOSErr;
typedef unsigned char PIBoolean;
typedef int32_t PIFixed;  // 16.16 fixed point
typedef uint32_t PIType;  // four-character code, first character in the top byte
typedef char** PIHandle;  // a movable memory block: *handle is its address while locked
typedef struct PIBufferStruct* PIBufferID;

// Four-character code from a four-character string literal.
#define QTX_FOURCC(s)                                                                                   \
  (((uint32_t)(uint8_t)(s)[0] << 24) | ((uint32_t)(uint8_t)(s)[1] << 16) | ((uint32_t)(uint8_t)(s)[2] << 8) | \
   (uint32_t)(uint8_t)(s)[3])

// Selectors of the entry function.
enum {
  filterSelectorAbout = 0,
  filterSelectorParameters = 1,
  filterSelectorPrepare = 2,
  filterSelectorStart = 3,
  filterSelectorContinue = 4,
  filterSelectorFinish = 5
};

// Result codes with a meaning of their own.
enum {
  piNoErr = 0,
  piUserCanceledErr = -128,
  piErrReportString = -30904,  // the host shows the plug-in's errorString
  piErrPlugInPropertyUndefined = -30901,
  piErrPlugInHostInsufficient = -30900,
  piFilterBadMode = -30101,
  piFilterBadParameters = -30100,
  piFreeBlockErr = -111,
  piNilHandleErr = -109,
  piMemFullErr = -108,
  piParamErr = -50,
  piVLckdErr = -46,
  piFLckdErr = -45,
  piFnfErr = -43,
  piEofErr = -39,
  piIoErr = -36,
  piDskFulErr = -34,
  piPermErr = -23,
  piWritErr = -20,
  piReadErr = -19
};

// filterCase values of the record and bits of the filter-case information.
enum { filterCaseFlatImageNoSelection = 1, filterCaseFlatImageWithSelection = 2, filterCaseFloatingSelection = 3 };
enum { PIFilterWritesOutsideSelectionBit = 3 };

typedef struct PIPoint {
  int16_t v, h;
} PIPoint;

// Image rectangles: top and left included, bottom and right excluded.
typedef struct PIRect {
  int16_t top, left, bottom, right;
} PIRect;

typedef struct PIVRect {
  int32_t top, left, bottom, right;
} PIVRect;

typedef struct PIRGBColor {
  uint16_t red, green, blue;
} PIRGBColor;

typedef struct PIPlugInMonitor {
  PIFixed gamma;
  PIFixed redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
  PIFixed ambient;
} PIPlugInMonitor;

typedef struct PIPlatformData {
  intptr_t hwnd;  // the host's window
} PIPlatformData;

// --- callbacks of the filter record ---
typedef PIBoolean (*PITestAbortProc)(void);
typedef void (*PIProgressProc)(int32_t done, int32_t total);
typedef void (*PIHostProc)(int16_t selector, intptr_t* data);
typedef void (*PIProcessEventProc)(void* event);
typedef PIOSErr (*PIAdvanceStateProc)(void);

typedef struct PIPixelMap {
  int32_t version;
  PIVRect bounds;
  int32_t imageMode;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t planeBytes;
  void* baseAddr;
  void* mat;
  void* masks;
  int32_t maskPhaseRow;
  int32_t maskPhaseCol;
} PIPixelMap;
typedef PIOSErr (*PIDisplayPixelsProc)(const PIPixelMap* source, const PIVRect* srcRect, int32_t dstRow,
                                       int32_t dstCol, void* platformContext);

typedef struct PIColorServicesInfo {
  int32_t infoSize;
  int16_t selector;
  int16_t sourceSpace;
  int16_t resultSpace;
  PIBoolean resultGamutInfoValid;
  PIBoolean resultInGamut;
  void* reservedSourceSpaceInfo;
  void* reservedResultSpaceInfo;
  int16_t colorComponents[4];
  void* reserved;
  union {
    unsigned char* pickerPrompt;
    PIPoint* globalSamplePoint;
    int32_t specialColorID;
  } selectorParameter;
} PIColorServicesInfo;
typedef PIOSErr (*PIColorServicesProc)(PIColorServicesInfo* info);

// --- buffer procedures ---
typedef PIOSErr (*PIAllocateBufferProc)(int32_t size, PIBufferID* bufferID);
typedef char* (*PILockBufferProc)(PIBufferID bufferID, PIBoolean moveHigh);
typedef void (*PIUnlockBufferProc)(PIBufferID bufferID);
typedef void (*PIFreeBufferProc)(PIBufferID bufferID);
typedef int32_t (*PIBufferSpaceProc)(void);

typedef struct PIBufferProcs {
  int16_t bufferProcsVersion;
  int16_t numBufferProcs;
  PIAllocateBufferProc allocateProc;
  PILockBufferProc lockProc;
  PIUnlockBufferProc unlockProc;
  PIFreeBufferProc freeProc;
  PIBufferSpaceProc spaceProc;
} PIBufferProcs;

// --- handle procedures ---
typedef PIHandle (*PINewHandleProc)(int32_t size);
typedef void (*PIDisposeHandleProc)(PIHandle h);
typedef int32_t (*PIGetHandleSizeProc)(PIHandle h);
typedef PIOSErr (*PISetHandleSizeProc)(PIHandle h, int32_t newSize);
typedef char* (*PILockHandleProc)(PIHandle h, PIBoolean moveHigh);
typedef void (*PIUnlockHandleProc)(PIHandle h);
typedef void (*PIRecoverSpaceProc)(int32_t size);

typedef struct PIHandleProcs {
  int16_t handleProcsVersion;
  int16_t numHandleProcs;
  PINewHandleProc newProc;
  PIDisposeHandleProc disposeProc;
  PIGetHandleSizeProc getSizeProc;
  PISetHandleSizeProc setSizeProc;
  PILockHandleProc lockProc;
  PIUnlockHandleProc unlockProc;
  PIRecoverSpaceProc recoverSpaceProc;
} PIHandleProcs;

// --- property procedures ---
typedef PIOSErr (*PIGetPropertyProc)(PIType signature, PIType key, int32_t index, intptr_t* simpleProperty,
                                     PIHandle* complexProperty);
typedef PIOSErr (*PISetPropertyProc)(PIType signature, PIType key, int32_t index, intptr_t simpleProperty,
                                     PIHandle complexProperty);

typedef struct PIPropertyProcs {
  int16_t propertyProcsVersion;
  int16_t numPropertyProcs;
  PIGetPropertyProc getPropertyProc;
  PISetPropertyProc setPropertyProc;
} PIPropertyProcs;

// --- the basic suite ---
typedef int32_t PISPErr;
typedef PISPErr (*PIAcquireSuiteProc)(const char* name, int32_t version, const void** suite);
typedef PISPErr (*PIReleaseSuiteProc)(const char* name, int32_t version);
typedef PIBoolean (*PIIsEqualProc)(const char* token1, const char* token2);
typedef PISPErr (*PIAllocateBlockProc)(size_t size, void** block);
typedef PISPErr (*PIFreeBlockProc)(void* block);
typedef PISPErr (*PIReallocateBlockProc)(void* block, size_t newSize, void** newblock);
typedef PISPErr (*PIUndefinedProc)(void);

typedef struct PISPBasicSuite {
  PIAcquireSuiteProc AcquireSuite;
  PIReleaseSuiteProc ReleaseSuite;
  PIIsEqualProc IsEqual;
  PIAllocateBlockProc AllocateBlock;
  PIFreeBlockProc FreeBlock;
  PIReallocateBlockProc ReallocateBlock;
  PIUndefinedProc Undefined;
} PISPBasicSuite;

typedef struct PIAboutRecord {
  void* platformData;
  PISPBasicSuite* sSPBasic;
  void* plugInRef;
  char reserved[244];
} PIAboutRecord;

typedef unsigned char PIFilterColor[4];

// --- scripting: descriptors the host records and replays ---
typedef uint32_t PIDescriptorKeyID;   // four-character key
typedef uint32_t PIDescriptorTypeID;  // four-character type of a value
typedef uint32_t PIDescriptorUnitID;  // four-character unit of a unit float
typedef uint32_t PIDescriptorEnumTypeID;
typedef uint32_t PIDescriptorEnumID;
typedef PIHandle PIDescriptorHandle;  // an action descriptor as the host keeps it in a handle
typedef struct PIOpaqueReadDescriptor* PIReadDescriptor;
typedef struct PIOpaqueWriteDescriptor* PIWriteDescriptor;
typedef struct PIOpaqueActionDescriptor* PIActionDescriptor;

// Reading a descriptor handle key by key: open (with the zero-ended list
// of keys the plug-in knows), getKey until it answers false, a get
// procedure for each key's value, close.
typedef PIReadDescriptor (*PIOpenReadDescriptorProc)(PIDescriptorHandle descriptor, PIDescriptorKeyID* keys);
typedef PIOSErr (*PICloseReadDescriptorProc)(PIReadDescriptor token);
typedef PIBoolean (*PIGetKeyProc)(PIReadDescriptor token, PIDescriptorKeyID* key, PIDescriptorTypeID* type,
                                  int32_t* flags);
typedef PIOSErr (*PIGetIntegerProc)(PIReadDescriptor token, int32_t* value);
typedef PIOSErr (*PIGetFloatProc)(PIReadDescriptor token, double* value);
typedef PIOSErr (*PIGetUnitFloatProc)(PIReadDescriptor token, PIDescriptorUnitID* unit, double* value);
typedef PIOSErr (*PIGetBooleanProc)(PIReadDescriptor token, PIBoolean* value);
typedef PIOSErr (*PIGetEnumeratedProc)(PIReadDescriptor token, PIDescriptorEnumID* value);

typedef struct PIReadDescriptorProcs {
  int16_t readDescriptorProcsVersion;
  int16_t numReadDescriptorProcs;
  PIOpenReadDescriptorProc openReadDescriptorProc;
  PICloseReadDescriptorProc closeReadDescriptorProc;
  PIGetKeyProc getKeyProc;
  PIGetIntegerProc getIntegerProc;
  PIGetFloatProc getFloatProc;
  PIGetUnitFloatProc getUnitFloatProc;
  PIGetBooleanProc getBooleanProc;
  void* getTextProc;
  void* getAliasProc;
  PIGetEnumeratedProc getEnumeratedProc;
  void* getClassProc;
  void* getSimpleReferenceProc;
  void* getObjectProc;
  void* getCountProc;
  void* getStringProc;
  void* getPinnedIntegerProc;
  void* getPinnedFloatProc;
  void* getPinnedUnitFloatProc;
} PIReadDescriptorProcs;

// Writing a new descriptor: open, a put procedure per key, close, which
// hands back the descriptor handle.
typedef PIWriteDescriptor (*PIOpenWriteDescriptorProc)(void);
typedef PIOSErr (*PICloseWriteDescriptorProc)(PIWriteDescriptor token, PIDescriptorHandle* descriptor);
typedef PIOSErr (*PIPutIntegerProc)(PIWriteDescriptor token, PIDescriptorKeyID key, int32_t value);
typedef PIOSErr (*PIPutFloatProc)(PIWriteDescriptor token, PIDescriptorKeyID key, const double* value);
typedef PIOSErr (*PIPutUnitFloatProc)(PIWriteDescriptor token, PIDescriptorKeyID key, PIDescriptorUnitID unit,
                                      const double* value);
typedef PIOSErr (*PIPutBooleanProc)(PIWriteDescriptor token, PIDescriptorKeyID key, PIBoolean value);
typedef PIOSErr (*PIPutEnumeratedProc)(PIWriteDescriptor token, PIDescriptorKeyID key, PIDescriptorTypeID type,
                                       PIDescriptorEnumID value);

typedef struct PIWriteDescriptorProcs {
  int16_t writeDescriptorProcsVersion;
  int16_t numWriteDescriptorProcs;
  PIOpenWriteDescriptorProc openWriteDescriptorProc;
  PICloseWriteDescriptorProc closeWriteDescriptorProc;
  PIPutIntegerProc putIntegerProc;
  PIPutFloatProc putFloatProc;
  PIPutUnitFloatProc putUnitFloatProc;
  PIPutBooleanProc putBooleanProc;
  void* putTextProc;
  void* putAliasProc;
  PIPutEnumeratedProc putEnumeratedProc;
  void* putClassProc;
  void* putSimpleReferenceProc;
  void* putObjectProc;
  void* putCountProc;
  void* putStringProc;
  void* putScopedClassProc;
  void* putScopedObjectProc;
} PIWriteDescriptorProcs;

// playInfo: whether the plug-in shows its dialog on a replay.
enum { plugInDialogDontDisplay = 0, plugInDialogDisplay = 1, plugInDialogSilent = 2 };
// recordInfo: how the recorded step treats the dialog.
enum { plugInDialogOptional = 0, plugInDialogRequired = 1, plugInDialogNone = 2 };

// What the record's descriptorParameters points to.
typedef struct PIDescriptorParameters {
  int16_t descriptorVersion;
  int16_t playInfo;
  int16_t recordInfo;
  PIDescriptorHandle descriptor;
  PIWriteDescriptorProcs* writeDescriptorProcs;
  PIReadDescriptorProcs* readDescriptorProcs;
} PIDescriptorParameters;

// The host's descriptor registry (a suite of the basic suite): descriptors
// kept under a text key between runs, and for good when persistent.
#define kPIDescriptorRegistrySuite "61e608b0-40fd-11d1-8da3-00c04fd5f7ee"
#define kPIDescriptorRegistrySuiteVersion 1
typedef struct PIDescriptorRegistryProcs {
  PIOSErr (*Register)(const char* key, PIActionDescriptor descriptor, PIBoolean isPersistent);
  PIOSErr (*Erase)(const char* key);
  PIOSErr (*Get)(const char* key, PIActionDescriptor* descriptor);
} PIDescriptorRegistryProcs;

// The host's action descriptors (a suite of the basic suite), as far as a
// filter that keeps numbers, enumerations and switches uses it: the
// leading procedures of the suite, in the suite's order.
#define kPIActionDescriptorSuite "df135115-c769-11d0-8079-00c04fd7ec47"
#define kPIActionDescriptorSuiteVersion 5
typedef struct PIActionDescriptorProcs {
  PIOSErr (*Make)(PIActionDescriptor* descriptor);
  PIOSErr (*Free)(PIActionDescriptor descriptor);
  PIOSErr (*GetType)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIDescriptorTypeID* type);
  PIOSErr (*GetKey)(PIActionDescriptor descriptor, uint32_t index, PIDescriptorKeyID* key);
  PIOSErr (*HasKey)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIBoolean* hasKey);
  PIOSErr (*GetCount)(PIActionDescriptor descriptor, uint32_t* count);
  PIOSErr (*IsEqual)(PIActionDescriptor descriptor, PIActionDescriptor other, PIBoolean* isEqual);
  PIOSErr (*Erase)(PIActionDescriptor descriptor, PIDescriptorKeyID key);
  PIOSErr (*Clear)(PIActionDescriptor descriptor);
  PIOSErr (*PutInteger)(PIActionDescriptor descriptor, PIDescriptorKeyID key, int32_t value);
  PIOSErr (*PutFloat)(PIActionDescriptor descriptor, PIDescriptorKeyID key, double value);
  PIOSErr (*PutUnitFloat)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIDescriptorUnitID unit, double value);
  void* PutString;
  PIOSErr (*PutBoolean)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIBoolean value);
  void* PutList;
  void* PutObject;
  void* PutGlobalObject;
  PIOSErr (*PutEnumerated)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIDescriptorEnumTypeID type,
                           PIDescriptorEnumID value);
  void* PutReference;
  void* PutClass;
  void* PutGlobalClass;
  void* PutAlias;
  PIOSErr (*GetInteger)(PIActionDescriptor descriptor, PIDescriptorKeyID key, int32_t* value);
  PIOSErr (*GetFloat)(PIActionDescriptor descriptor, PIDescriptorKeyID key, double* value);
  PIOSErr (*GetUnitFloat)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIDescriptorUnitID* unit,
                          double* value);
  void* GetStringLength;
  void* GetString;
  PIOSErr (*GetBoolean)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIBoolean* value);
  void* GetList;
  void* GetObject;
  void* GetGlobalObject;
  PIOSErr (*GetEnumerated)(PIActionDescriptor descriptor, PIDescriptorKeyID key, PIDescriptorEnumTypeID* type,
                           PIDescriptorEnumID* value);
} PIActionDescriptorProcs;

// Large documents: 32-bit coordinates beside the record's 16-bit ones.
// A plug-in that sets PluginUsing32BitCoordinates reads the image's size
// and the filter area from here and asks for its rectangles here; the
// host then reads them from here as well.
typedef struct PIVPoint {
  int32_t v, h;
} PIVPoint;

typedef struct PIBigDocument {
  int32_t PluginUsing32BitCoordinates;
  PIVPoint imageSize32;
  PIVRect filterRect32;
  PIVRect inRect32;
  PIVRect outRect32;
  PIVRect maskRect32;
  PIVPoint floatCoord32;
  PIVPoint wholeSize32;
} PIBigDocument;

// The filter record handed to selectors 1 to 5.
typedef struct PIFilterRecord {
  int32_t serialNumber;
  PITestAbortProc abortProc;
  PIProgressProc progressProc;
  PIHandle parameters;
  PIPoint imageSize;
  int16_t planes;
  PIRect filterRect;
  PIRGBColor background;
  PIRGBColor foreground;
  int32_t maxSpace;
  int32_t bufferSpace;
  PIRect inRect;
  int16_t inLoPlane;
  int16_t inHiPlane;
  PIRect outRect;
  int16_t outLoPlane;
  int16_t outHiPlane;
  void* inData;
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;
  PIBoolean isFloating;
  PIBoolean haveMask;
  PIBoolean autoMask;
  PIRect maskRect;
  void* maskData;
  int32_t maskRowBytes;
  PIFilterColor backColor;
  PIFilterColor foreColor;
  PIType hostSig;
  PIHostProc hostProc;
  int16_t imageMode;
  PIFixed imageHRes;
  PIFixed imageVRes;
  PIPoint floatCoord;
  PIPoint wholeSize;
  PIPlugInMonitor monitor;
  void* platformData;
  PIBufferProcs* bufferProcs;
  void* resourceProcs;
  PIProcessEventProc processEvent;
  PIDisplayPixelsProc displayPixels;
  PIHandleProcs* handleProcs;
  PIBoolean supportsDummyChannels;
  PIBoolean supportsAlternateLayouts;
  int16_t wantLayout;
  int16_t filterCase;
  int16_t dummyPlaneValue;
  void* premiereHook;
  PIAdvanceStateProc advanceState;
  PIBoolean supportsAbsolute;
  PIBoolean wantsAbsolute;
  void* getPropertyObsolete;
  PIBoolean cannotUndo;
  PIBoolean supportsPadding;
  int16_t inputPadding;
  int16_t outputPadding;
  int16_t maskPadding;
  char samplingSupport;
  char reservedByte;
  PIFixed inputRate;
  PIFixed maskRate;
  PIColorServicesProc colorServices;
  int16_t inLayerPlanes;
  int16_t inTransparencyMask;
  int16_t inLayerMasks;
  int16_t inInvertedLayerMasks;
  int16_t inNonLayerPlanes;
  int16_t outLayerPlanes;
  int16_t outTransparencyMask;
  int16_t outLayerMasks;
  int16_t outInvertedLayerMasks;
  int16_t outNonLayerPlanes;
  int16_t absLayerPlanes;
  int16_t absTransparencyMask;
  int16_t absLayerMasks;
  int16_t absInvertedLayerMasks;
  int16_t absNonLayerPlanes;
  int16_t inPreDummyPlanes;
  int16_t inPostDummyPlanes;
  int16_t outPreDummyPlanes;
  int16_t outPostDummyPlanes;
  int32_t inColumnBytes;
  int32_t inPlaneBytes;
  int32_t outColumnBytes;
  int32_t outPlaneBytes;
  void* imageServicesProcs;
  PIPropertyProcs* propertyProcs;
  int16_t inTileHeight;
  int16_t inTileWidth;
  PIPoint inTileOrigin;
  int16_t absTileHeight;
  int16_t absTileWidth;
  PIPoint absTileOrigin;
  int16_t outTileHeight;
  int16_t outTileWidth;
  PIPoint outTileOrigin;
  int16_t maskTileHeight;
  int16_t maskTileWidth;
  PIPoint maskTileOrigin;
  PIDescriptorParameters* descriptorParameters;
  unsigned char* errorString;  // a length-prefixed string of at most 255 bytes
  void* channelPortProcs;
  void* documentInfo;
  PISPBasicSuite* sSPBasic;
  void* plugInRef;
  int32_t depth;
  PIHandle iCCprofileData;
  int32_t iCCprofileSize;
  int32_t canUseICCProfiles;
  int32_t hasImageScrap;
  PIBigDocument* bigDocumentData;
  void* input3DScene;
  void* output3DScene;
  PIBoolean createNewScene;
  char reserved[223];
} PIFilterRecord;

#pragma pack(pop)

// The entry function every plug-in exports under the name its description gives.
typedef void (*PIPluginEntry)(int16_t selector, void* pluginParamBlock, intptr_t* data, int16_t* result);

#if defined(__cplusplus) && (defined(__x86_64__) || defined(_M_X64))
static_assert(sizeof(PIColorServicesInfo) == 52, "colour-services record of the 64-bit layout");
#endif

#include "plugin_api_layout.h"
