// TPSFilterHost runs one filter plug-in on one 32-bit bitmap: it loads the
// module, fills the filter record, calls the entry function with the
// selectors in their fixed order, hands the plug-in the image in the
// rectangles and planes it asks for, writes its output back and answers its
// calls through the record's procedures.
//
// The host works on Buffer in place. Before a run the caller puts an
// unchanged copy into InBuffer and the bitmap's alpha as a byte map into
// Mask. The plug-in always reads the unchanged copy; its output goes into
// Buffer. An abort, and any error, puts the copy back: a run either
// finishes or leaves the bitmap as it was.
//
// What a plug-in hands back is checked before it is used: result codes go
// through CheckPluginResult, requested rectangles, planes and rates must
// describe the image, and a plug-in that keeps asking for more work than
// the image holds is stopped. A plug-in that crashes inside its own code
// cannot be survived in this process.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "gr32/bytemap.h"
#include "plugins/pipl.h"
#include "plugins/plugin_api.h"

namespace qtx {

// A plug-in reported an error (or asked for something the host cannot give).
class EFilterPluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run was stopped without a message (the user, or the plug-in's own
// cancel code).
class EPluginAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "The filter run was stopped."; }
};

// The message of a plug-in result code; empty for 0 and for the codes that
// stop a run silently (-128 and every positive code).
std::string PluginResultText(int16_t code);
// Nothing for 0; EPluginAbort for the silent codes; EFilterPluginError with the
// code's message otherwise.
void CheckPluginResult(int16_t code);

// Texts of the faults the host finds itself.
inline constexpr const char* kPluginImageTooLarge =
    "The image is too large for a filter plug-in (at most 32767 pixels a side).";
inline constexpr const char* kPluginBadRequest = "The plug-in asked for image data the host cannot give.";
inline constexpr const char* kPluginRunaway = "The plug-in did not finish its work.";

// Image rectangle of the interface: 16-bit, bottom and right excluded.
struct TRect16 {
  int16_t Top = 0, Left = 0, Bottom = 0, Right = 0;
  bool NonEmpty() const { return Top < Bottom && Left < Right; }
  int Width() const { return int(Right) - Left; }
  int Height() const { return int(Bottom) - Top; }
  bool operator==(const TRect16&) const = default;
};

// One block of image data handed to the plug-in.
struct TDataBlock {
  uint8_t* Data = nullptr;
  TRect16 Rect;
  int16_t LoPlane = 0, HiPlane = 0, PreDummyPlanes = 0, PostDummyPlanes = 0;
  PIFixed Rate = 0;  // 16.16 sampling rate
};

// A request of the plug-in: rectangle, planes, dummy planes, rate.
struct TDataRequest {
  TRect16 Rect;
  int16_t LoPlane = 0, HiPlane = 0, PreDummyPlanes = 0, PostDummyPlanes = 0;
  PIFixed Rate = 0;
};

class TPSFilterHost {
 public:
  using TProgressEvent = std::function<void(TPSFilterHost& sender, int done, int total)>;
  using TTestAbortEvent = std::function<void(TPSFilterHost& sender, bool& abort)>;
  using TNotifyEvent = std::function<void(TPSFilterHost& sender)>;
  using TColorServicesEvent = std::function<void(TPSFilterHost& sender, PIColorServicesInfo& info)>;
  using TDisplayPixelsEvent = std::function<void(const PIPixelMap& source, const PIVRect* srcRect, int dstRow,
                                                 int dstCol, void* platformContext)>;
  using TPropertyEvent = std::function<void(PIType signature, PIType key, int index, intptr_t* simpleProperty,
                                            PIHandle* complexProperty)>;
  // The picture a display-pixels call asks to show, opaque, at (dstCol, dstRow)
  // of the platform context.
  using TDrawPixelsEvent = std::function<void(const TBitmap32& picture, int dstCol, int dstRow, void* platformContext)>;
  // Part of the bitmap changed while the plug-in runs (DisplayOutput): the
  // view repaints it now.
  using TOutputChangedEvent = std::function<void(const TRect& changed)>;

  TPSFilterHost();
  ~TPSFilterHost();
  TPSFilterHost(const TPSFilterHost&) = delete;
  TPSFilterHost& operator=(const TPSFilterHost&) = delete;

  // Loads the manager's module and finds its entry function (named by the
  // description's entry-point property). False, with nothing loaded, when
  // the module does not load or has no such function; a run then changes nothing.
  bool LoadPlugin(TPIPLManager* manager);
  void UnloadPlugin();
  bool Loaded() const { return FEntryPoint != nullptr; }

  // Runs the loaded filter on Buffer. True when the run finished, false when
  // it was stopped (the bitmap is then as before). EFilterPluginError for a
  // plug-in error, after the bitmap was put back.
  bool ExecuteFilter();
  // The plug-in's about box (selector 0).
  void ExecuteAbout();

  // The bytes of the record's parameter block to a new file; false when
  // there is no block or the file cannot be written.
  bool SaveParameters(const std::string& fileName) const;
  // The whole file as the parameter block of the next run with
  // ExecuteLastFilter; false (block unchanged) when it cannot be read or is
  // longer than kMaxParametersFileSize, which is checked before anything is
  // read.
  bool LoadParameters(const std::string& fileName);
  // A parameter block holds a filter's settings, a few kilobytes at most:
  // a longer file is no parameter block.
  static constexpr uint64_t kMaxParametersFileSize = uint64_t(16) << 20;

  // --- settings ---
  bool DisplayOutput = false;
  bool ExecuteLastFilter = false;
  TColor32 ForeColor = 0, BackColor = 0;
  // The filter case whose entry of the plug-in's filter-case information
  // decides automatic masking.
  int FilterCase = 3;
  TPIPLManager* Manager() const { return FManager; }
  intptr_t HostHandle() const { return FPlatformData.hwnd; }
  void SetHostHandle(intptr_t handle) { FPlatformData.hwnd = handle; }
  TBitmap32* Buffer() const { return FBuffer; }
  void SetBuffer(TBitmap32* buffer) { FBuffer = buffer; }
  TBitmap32& InBuffer() { return FInBuffer; }
  const TByteMap* Mask() const { return FMask; }
  void SetMask(const TByteMap* mask) { FMask = mask; }
  PIDescriptorParameters* DescriptorParams() const { return FDescriptorParams; }
  const PIFilterRecord& FilterRecord() const { return FFilterRecord; }
  const PIAboutRecord& AboutRecord() const { return FAboutRecord; }
  PIHandle Parameters() const { return FParameters; }

  // --- events ---
  TProgressEvent OnProgress;
  TTestAbortEvent OnTestAbort;
  TNotifyEvent OnAdvanceState;
  TColorServicesEvent OnColorServices;
  TDisplayPixelsEvent OnDisplayPixels;
  TPropertyEvent OnGetProperty;
  TPropertyEvent OnSetProperty;
  TDrawPixelsEvent OnDrawPixels;
  TOutputChangedEvent OnOutputChanged;

  // Requests whose rectangle reaches further than this outside the image
  // are refused.
  static constexpr int kRequestMargin = 256;

 private:
  struct TCallbacks;
  friend struct TCallbacks;

  void FillFilterRecord();
  bool AutoMaskWanted() const;
  // Calls the entry function; the 16-bit result (0 when nothing is loaded).
  int16_t CallPluginEntry(int16_t selector);
  // Calls it and checks the result, an error a callback met and the abort flag.
  void CallChecked(int16_t selector);
  void AdvanceState();
  void FillDataBlock(const TDataRequest& request, TDataBlock& cache, std::vector<uint8_t>& buffer,
                     void*& data, int32_t& columnBytes, int32_t& rowBytes, int32_t& planeBytes);
  void CheckRequest(const TDataRequest& request, bool planesApply) const;
  void ReadMaskBlock();
  void WriteBackOutData(const TDataBlock& block);
  void FreeParameters();
  void RestoreBuffer();

  TDataBlock FCachedInData, FCachedOutData, FLastData;
  std::vector<uint8_t> FCachedInBuffer, FCachedOutBuffer;
  std::vector<uint8_t> FMaskData;
  TRect16 FMaskRect;
  TPIPLManager* FManager = nullptr;
  TBitmap32* FBuffer = nullptr;
  TBitmap32 FInBuffer;
  const TByteMap* FMask = nullptr;
  PIFilterRecord FFilterRecord{};
  PIAboutRecord FAboutRecord{};
  PIBufferProcs FBufferProcs{};
  PIHandleProcs FHandleProcs{};
  PIPropertyProcs FPropertyProcs{};
  PISPBasicSuite FSPBasicSuite{};
  PIPluginEntry FEntryPoint = nullptr;
  PIPlatformData FPlatformData{};
  void* FPluginHandle = nullptr;
  std::array<unsigned char, 256> FErrorString{};
  PIHandle FParameters = nullptr;
  bool FAbort = false;
  PIDescriptorParameters* FDescriptorParams = nullptr;
  // An error met inside a callback, raised once the plug-in's call returns
  // (an exception must not cross the plug-in's own frames).
  std::exception_ptr FCallbackError;
};

}  // namespace qtx
