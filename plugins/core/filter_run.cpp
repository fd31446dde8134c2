/*
 * Runs one selector call of an image filter for the host and turns failures into result codes.
 * RunFilterSelector builds a TFilterRun for that call alone; what must outlast it sits in two host
 * handles, parameters and data, which the run creates when missing, locks, and unlocks in its
 * destructor. Start does the main work: it pulls the filter area tile by tile into an image,
 * passes that to the exchange step, then pushes it back over the same tiles.
 */
#include "filter_run.h"

#include <cstring>
#include <exception>

#include "filter_scripting.h"
#include "filter_tiles.h"
#include "plugin_parameters.h"

namespace qtx::plugin {

namespace {

// A selector's early end with a result code.
struct TFilterRunStop {
  int16_t Result;
};

class TFilterRun {
 public:
  // Every selector but About: with the host's 32-bit coordinates at hand
  // the plug-in uses them, for sizes, the filter area and its requests.
  TFilterRun(PIFilterRecord& r, intptr_t* data) : R(r), Data(data), Big(r.bigDocumentData) {
    if (Big) Big->PluginUsing32BitCoordinates = 1;
  }
  ~TFilterRun() {
    // After every selector but About both handles are unlocked.
    if (!R.handleProcs || !R.handleProcs->unlockProc) return;
    // Each flag is set only after a successful lock, so a run stopped between the two locks
    // releases just the first handle.
    if (FParametersLocked) R.handleProcs->unlockProc(R.parameters);
    if (FDataLocked) R.handleProcs->unlockProc(DataHandle());
  }

  void Parameters() {
    CreateMissing();
    LockBoth();
    SetDefaults();
  }

  void Prepare() {
    // Noted before CreateMissing fills the gaps. If either handle was absent both are reset to
    // defaults; otherwise their contents are kept.
    const bool missing = !R.parameters || !DataHandle();
    if (missing) CreateMissing();
    LockBoth();
    if (missing) SetDefaults();
    R.bufferSpace = 0;
    const TPluginRect area = Area();
    R.maxSpace = int32_t(LowerMaxSpace(R.maxSpace, area, R.planes, R.maskData != nullptr));
  }

  int16_t Start(const TExchangeStep& exchange) {
    LockBoth();
    TParameters params = ReadParameters();
    ReadScriptParameters(R, params);
    // Written back so that Finish, which rereads the handle in a later run object, reports the
    // values this run used.
    StoreParametersInHandle(params);
    const int32_t tileWidth = R.outTileWidth, tileHeight = R.outTileHeight;
    if (tileWidth <= 0 || tileHeight <= 0) return piFilterBadParameters;
    if (R.planes > 4) return piFilterBadMode;

    // Sized to the whole image, not the filter area, with four channels whatever R.planes is; the
    // check above keeps plane numbers within 0 to 3.
    TExchangeImage image(Big ? Big->imageSize32.h : R.imageSize.h, Big ? Big->imageSize32.v : R.imageSize.v, 4);
    const TPluginRect area = Area();
    const TTileGrid grid = TileGrid(area, tileWidth, tileHeight);
    R.inputRate = 0x10000;
    R.maskRate = 0x10000;
    FProgressTotal = grid.ProgressTotal();
    FProgress = 0;
    const TSampleDepth depth = R.depth == 16 ? TSampleDepth::Bits16 : R.depth == 32 ? TSampleDepth::Bits32
                                                                                      : TSampleDepth::Bits8;
    // Walks the grid once per direction. Both passes request the same rectangles and planes; only
    // the host buffer and the copy direction differ.
    auto pass = [&](bool in) {
      for (int32_t i = 0; i < grid.Rows; ++i) {
        for (int32_t j = 0; j < grid.Columns; ++j) {
          const TPluginRect tile = TileRect(area, i, j, tileWidth, tileHeight);
          Ask(tile);
          for (int16_t k = 0; k < R.planes; ++k) {
            // One plane per request: low and high both equal k. The data pointers and row strides
            // are read again after each advanceState, since that call may change them.
            R.inLoPlane = R.inHiPlane = R.outLoPlane = R.outHiPlane = k;
            if (!R.advanceState) throw TFilterRunStop{piFilterBadParameters};
            if (const PIOSErr err = R.advanceState(); err != piNoErr) throw TFilterRunStop{err};
            TTileCopy copy;
            copy.host = static_cast<uint8_t*>(in ? R.inData : R.outData);
            copy.rowBytes = in ? R.inRowBytes : R.outRowBytes;
            copy.mask = R.haveMask ? static_cast<const uint8_t*>(R.maskData) : nullptr;
            copy.maskRowBytes = R.maskRowBytes;
            copy.tile = tile;
            // Offsets count from the grid's first tile, not from the document: with tiles 128
            // wide, column 2 starts at 256 wherever the filter area lies.
            copy.offsetX = j * tileWidth;
            copy.offsetY = i * tileHeight;
            copy.plane = k;
            copy.depth = depth;
            copy.ignoreSelection = params.ignoreSelection;
            if (!copy.host) throw TFilterRunStop{piFilterBadParameters};
            if (in) {
              CopyTileIn(copy, image);
            } else {
              CopyTileOut(copy, image);
            }
          }
          ++FProgress;
          if (R.progressProc) R.progressProc(int32_t(FProgress), int32_t(FProgressTotal));
          if (R.abortProc && R.abortProc()) throw TFilterRunStop{piUserCanceledErr};
        }
      }
    };
    try {
      // The image must be filled before the exchange sees it, and no tile is copied out until the
      // exchange succeeds, so a cancel in the first pass stops the run before any output is
      // written.
      pass(true);
      const TExchangeOutcome outcome = exchange(image);
      if (outcome.Result != piNoErr) {
        // With a text and a place to put it, the outcome's own code gives way to
        // piErrReportString, which tells the host to show the string.
        if (!outcome.Message.empty() && R.errorString) {
          StoreErrorString(R.errorString, outcome.Message);
          return piErrReportString;
        }
        return outcome.Result;
      }
      pass(false);
    } catch (const TFilterRunStop& stop) {
      return stop.Result;
    }
    return piNoErr;
  }

  void Finish() {
    LockBoth();
    WriteScriptParameters(R, ReadParameters());
  }

  void Continue() {
    // Start has already gone through the tiles with advanceState, so empty rectangles ask the host
    // for nothing further.
    R.inRect = PIRect{};
    R.outRect = PIRect{};
    R.maskRect = PIRect{};
    if (Big) Big->inRect32 = Big->outRect32 = Big->maskRect32 = PIVRect{};
  }

 private:
  PIHandle DataHandle() const { return Data ? reinterpret_cast<PIHandle>(*Data) : nullptr; }

  TPluginRect Area() const {
    if (Big) return {Big->filterRect32.top, Big->filterRect32.left, Big->filterRect32.bottom, Big->filterRect32.right};
    return {R.filterRect.top, R.filterRect.left, R.filterRect.bottom, R.filterRect.right};
  }

  // Asks for one tile: in, out and (with a mask) mask rectangle.
  void Ask(const TPluginRect& tile) {
    if (Big) {
      const PIVRect rect{tile.top, tile.left, tile.bottom, tile.right};
      Big->inRect32 = rect;
      Big->outRect32 = rect;
      if (R.haveMask) Big->maskRect32 = rect;
      return;
    }
    const PIRect rect{int16_t(tile.top), int16_t(tile.left), int16_t(tile.bottom), int16_t(tile.right)};
    R.inRect = rect;
    R.outRect = rect;
    if (R.haveMask) R.maskRect = rect;
  }

  void CreateMissing() {
    if (!R.handleProcs || !R.handleProcs->newProc) throw TFilterRunStop{piMemFullErr};
    if (!R.parameters) {
      R.parameters = R.handleProcs->newProc(kParametersHandleSize);
      if (!R.parameters) throw TFilterRunStop{piMemFullErr};
    }
    // The slot holds the handle as an integer, zero meaning none yet. A null Data is passed over
    // here and stops the run later, in Lock, with piFilterBadParameters.
    if (Data && !*Data) {
      const PIHandle h = R.handleProcs->newProc(kDataHandleSize);
      if (!h) throw TFilterRunStop{piMemFullErr};
      *Data = reinterpret_cast<intptr_t>(h);
    }
  }

  char* Lock(PIHandle h, bool& locked) {
    if (!h) throw TFilterRunStop{piFilterBadParameters};
    if (!R.handleProcs || !R.handleProcs->lockProc) throw TFilterRunStop{piMemFullErr};
    char* p = R.handleProcs->lockProc(h, false);
    if (!p) throw TFilterRunStop{piMemFullErr};
    locked = true;
    return p;
  }

  // SetDefaults, ReadParameters and StoreParametersInHandle work through the pointers set here, so
  // this must come first in each selector that uses them.
  void LockBoth() {
    FParameters = Lock(R.parameters, FParametersLocked);
    FDataBlock = Lock(DataHandle(), FDataLocked);
  }

  void SetDefaults() {
    StoreParametersInHandle(TParameters{});
    std::memset(FDataBlock, 0, kDataHandleSize);
  }

  void StoreParametersInHandle(const TParameters& p) {
    const auto bytes = StoreParameters(p);
    std::memcpy(FParameters, bytes.data(), bytes.size());
  }

  TParameters ReadParameters() const {
    std::array<uint8_t, kParametersHandleSize> bytes{};
    std::memcpy(bytes.data(), FParameters, bytes.size());
    return LoadParameters(bytes);
  }

  PIFilterRecord& R;
  intptr_t* Data;
  PIBigDocument* Big;
  char* FParameters = nullptr;
  char* FDataBlock = nullptr;
  bool FParametersLocked = false, FDataLocked = false;
  int64_t FProgress = 0, FProgressTotal = 0;
};

}  // namespace

void StoreErrorString(unsigned char* errorString, const std::string& message) {
  if (!errorString) return;
  // A Pascal string: the length byte comes first and no terminator follows, so the buffer needs
  // 256 bytes. A 300-byte message is cut to 255.
  const size_t n = std::min<size_t>(message.size(), 255);
  errorString[0] = static_cast<unsigned char>(n);
  std::memcpy(errorString + 1, message.data(), n);
}

void RunFilterSelector(int16_t selector, PIFilterRecord* record, intptr_t* data, int16_t* result,
                       const TExchangeStep& exchange, const std::function<void()>& about) {
  int16_t code = piNoErr;
  try {
    if (selector == filterSelectorAbout) {
      if (about) about();
      // An About call that returns normally needs no record and leaves *result as the caller set
      // it.
      return;
    }
    if (!record) {
      code = piFilterBadParameters;
    } else {
      TFilterRun run(*record, data);
      try {
        switch (selector) {
          case filterSelectorParameters:
            run.Parameters();
            break;
          case filterSelectorPrepare:
            run.Prepare();
            break;
          case filterSelectorStart:
            code = run.Start(exchange);
            break;
          case filterSelectorContinue:
            run.Continue();
            break;
          case filterSelectorFinish:
            run.Finish();
            break;
          default:
            break;
        }
      } catch (const TFilterRunStop& stop) {
        // Caught while run still exists; its destructor then unlocks the handles before the result
        // is stored.
        code = stop.Result;
      }
    }
  } catch (...) {
    // Exceptions must not cross into the host. Whatever is not a TFilterRunStop, such as a failed
    // allocation in Start, becomes -1.
    code = -1;
  }
  if (result) *result = code;
}

}  // namespace qtx::plugin
